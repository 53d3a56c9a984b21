// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <optional>

// What the stage's caption says: the keys of the moment in a chip, and a
// sentence. Keys are given as glyphs ("⇧⌘C") and kept as the desktop
// writes them ("Ctrl+Shift+C").
class Caption : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString>& keys() const { return m_keys; }
    const std::optional<QString>& text() const { return m_text; }

    // Changes both at once; nothing and nothing empties the caption.
    void say(const std::optional<QString>& keys, const std::optional<QString>& text);

signals:
    void changed();

private:
    std::optional<QString> m_keys;
    std::optional<QString> m_text;
};

// The caption window's content: one capsule centred in it, which fades
// into the next over a quarter of a second when the caption changes. On a
// screen without a compositor the window cannot be see-through: it then
// shows the stage's backdrop around the capsule and is shaped to the
// capsule, so what lies beside it stays visible.
class CaptionView : public QWidget {
    Q_OBJECT
public:
    static constexpr auto fade = std::chrono::milliseconds(250);

    struct Said {
        std::optional<QString> keys;
        std::optional<QString> text;

        bool isEmpty() const { return !keys && !text; }
        friend bool operator==(const Said&, const Said&) = default;
    };

    // `translucent`: the window may be see-through, a compositor blends it.
    CaptionView(Caption& caption, bool translucent, QWidget* parent = nullptr);

    // Where the stage lies in the view's coordinates, for painting its
    // backdrop beneath the capsule.
    void setStage(const QRect& stage) { m_stage = stage; }
    void setFadeDuration(std::chrono::milliseconds duration);
    // The window is shown while there is a capsule to show.
    void setPresented(bool presented);

    const Said& shown() const { return m_now; }
    bool fading() const { return m_fade.state() == QAbstractAnimation::Running; }
    // The capsule of `said` in the view, empty for nothing said.
    QRect capsule(const Said& said) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void change(const Said& said);
    void reshape();
    void paintCapsule(QPainter& painter, const Said& said, qreal opacity) const;

    Caption& m_caption;
    bool m_translucent;
    bool m_presented = false;
    QRect m_stage;
    Said m_before;
    Said m_now;
    QVariantAnimation m_fade;
};
