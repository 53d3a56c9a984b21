// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class WindowButtons;

// A window's frame of the application's own, the settings window's: the
// paper colour behind everything, a 30-pixel strip over the top with the
// window's buttons 13 in from the left and the title centred, and the
// content from 34 down, filling the rest. A drag on the strip or on any free
// background moves the window, and its edges resize it. It draws again at
// every change of the settings, so the window follows the theme.
class FlatWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 30;
    static constexpr int contentTop = 34;

    FlatWindow(const QString& title, bool canMinimise, QWidget* content = nullptr, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    QWidget* content() const { return m_content; }
    // Takes the content, in place of any earlier one.
    void setContent(QWidget* content);
    WindowButtons& buttons() const { return *m_buttons; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOut();

    QString m_title;
    WindowButtons* m_buttons = nullptr;
    QPointer<QWidget> m_content;
    bool m_framed = false;
};
