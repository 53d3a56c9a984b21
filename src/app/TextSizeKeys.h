// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class Preferences;

// Ctrl with =, +, -, _ or 0 changes the text size in every window of the
// application. The key goes no further: no shortcut and no view sees it.
class TextSizeKeys : public QObject {
    Q_OBJECT
public:
    // Watches the whole application from now on.
    explicit TextSizeKeys(Preferences& preferences, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Preferences& m_preferences;
};
