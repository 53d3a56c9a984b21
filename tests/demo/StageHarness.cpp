// SPDX-License-Identifier: MIT
// The application with the show's stage around its sheet window, for
// looking at the stage, the caption and the pointer by hand or in
// screenshots (on X11):
//   demo_harness [keys [sentence]]
// The pointer glides to an answer and back and forth until the window is
// closed or the process is ended.
#include "app/Application.h"
#include "app/SheetOpener.h"
#include "demo/Stage.h"
#include "demo/Task.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

Demo::Task wander(Stage& stage)
{
    QWidget* sheet = SheetOpener::window();
    const QPoint answer = sheet->mapToGlobal(QPoint(sheet->width() - 60, 70));
    const QPoint edge = sheet->mapToGlobal(QPoint(sheet->width() - 150, 120));
    while (true) {
        co_await stage.pointer().move(answer, Pointer::Look::PointingHand);
        co_await Demo::pause(1.5);
        co_await stage.pointer().move(edge, Pointer::Look::Resize);
        co_await Demo::pause(1.5);
        co_await stage.pointer().move(edge + QPoint(-200, 90), Pointer::Look::Arrow);
        co_await Demo::pause(1.5);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    Application application;
    const QStringList args = app.arguments();
    Stage* stage = nullptr;
    QTimer::singleShot(1000, [&] {
        stage = new Stage(SheetOpener::window(), &app);
        stage->show(std::nullopt);
        stage->caption().say(args.size() > 1 ? std::optional<QString>(args.at(1)) : std::nullopt,
                             args.size() > 2 ? args.at(2) : QStringLiteral("Copy the total"));
        Demo::spawn(wander(*stage));
    });
    return app.exec();
}
