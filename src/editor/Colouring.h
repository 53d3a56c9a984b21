// SPDX-License-Identifier: MIT
#pragma once

#include "editor/Look.h"
#include "engine/Syntax.h"

#include <QSet>
#include <QString>

class QTextBlock;
class QTextDocument;

// The colours of a sheet's text: each line's roles, found by Syntax for the
// sheet's defined names, become formats of its block's layout in the worn
// styles. Colouring never touches the document's character formats, so it
// makes no undo step; a line is coloured anew only when its roles or the
// styles changed.
class Colouring {
public:
    // Lines longer than this (in UTF-16 units) show in one ink, unshaped.
    static constexpr int plainFrom = 1000;

    explicit Colouring(QTextDocument& document);

    // The names of the last colouring, in lower case.
    const QSet<QString>& names() const { return m_names; }
    // Takes the worn styles; a change of them colours every line anew.
    void takeStyles();
    // Colours one line; `mark` asks for its layout again when its colours
    // changed (inside an edit the layout that follows measures them anyway).
    void colour(const QTextBlock& block, bool mark);
    void colourAll(bool mark);
    // Colours the whole text again for these names; only lines whose
    // colours change are laid out.
    void highlight(const QSet<QString>& names);

private:
    QTextDocument& m_document;
    QSet<QString> m_names;
    Look::Styles m_styles;
    quint64 m_stylesGeneration = 0;
    Syntax::Sign m_coloured = Syntax::Sign::Define;   // the naming sign of the last colouring
};
