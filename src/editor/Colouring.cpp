// SPDX-License-Identifier: MIT
#include "editor/Colouring.h"

#include "model/Preferences.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace {

// The roles a line was last coloured with, and in which styles.
struct LineColours : QTextBlockUserData {
    QList<Syntax::RoleRange> roles;
    quint64 styles = 0;
};

} // namespace

Colouring::Colouring(QTextDocument& document)
    : m_document(document)
{
}

void Colouring::takeStyles()
{
    Look::Styles styles = Look::styles();
    if (styles == m_styles)
        return;
    m_styles = std::move(styles);
    ++m_stylesGeneration;
}

void Colouring::colour(const QTextBlock& block, bool mark)
{
    QTextLayout* layout = block.layout();
    // An input method's composition carries formats of its own; the
    // committed text is coloured when it arrives.
    if (!layout->preeditAreaText().isEmpty())
        return;
    // A line this long is data rather than a question to read: it keeps the
    // text's own ink, and its glyphs are looked up one by one instead of
    // shaped together, since colours and shaping cost per character at
    // every keystroke on it.
    const bool plain = block.length() - 1 > plainFrom;
    QList<Syntax::RoleRange> roles;
    if (!plain)
        roles = Syntax::roles(block.text(), m_names, Preferences::shared().nameSign());
    auto* last = static_cast<LineColours*>(block.userData());
    // Comparing roles is much cheaper than comparing formats; the count of
    // formats catches a composition that took them away.
    if (!plain && last && last->styles == m_stylesGeneration && last->roles == roles
        && layout->formats().size() == roles.size())
        return;
    QList<QTextLayout::FormatRange> ranges;
    if (plain) {
        QTextCharFormat unshaped;
        unshaped.setFontStyleStrategy(QFont::PreferNoShaping);
        ranges.append({0, block.length() - 1, unshaped});
    } else {
        ranges = Look::formats(roles, m_styles);
    }
    if (!last) {
        last = new LineColours;
        QTextBlock(block).setUserData(last);
    }
    last->roles = std::move(roles);
    last->styles = m_stylesGeneration;
    if (ranges == layout->formats())
        return;
    layout->setFormats(ranges);
    if (mark)
        m_document.markContentsDirty(block.position(), block.length());
}

void Colouring::colourAll(bool mark)
{
    takeStyles();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
        colour(block, mark);
}

void Colouring::highlight(const QSet<QString>& names)
{
    QSet<QString> changed = names;
    changed.unite(m_names).subtract(QSet<QString>(names).intersect(m_names));
    m_names = names;
    const Syntax::Sign sign = Preferences::shared().nameSign();
    const quint64 styles = m_stylesGeneration;
    takeStyles();
    // A line's colours depend on the names only through words it holds:
    // when only a few names came or went, only lines holding one of them
    // can change. Names beyond ASCII fold differently; those colour all.
    const bool few = sign == m_coloured && styles == m_stylesGeneration && !changed.isEmpty()
                     && changed.size() <= 8
                     && std::all_of(changed.begin(), changed.end(), [](const QString& name) {
                            return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; });
                        });
    m_coloured = sign;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        if (few) {
            const QString text = block.text();
            if (std::none_of(changed.begin(), changed.end(),
                             [&text](const QString& name) { return text.contains(name, Qt::CaseInsensitive); }))
                continue;
        }
        colour(block, true);
    }
}
