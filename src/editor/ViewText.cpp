// SPDX-License-Identifier: MIT
#include "editor/ViewText.h"

#include <algorithm>

namespace ViewText {

namespace {

bool breaksBlocks(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

} // namespace

bool isViewForm(const QString& text)
{
    return std::none_of(text.begin(), text.end(), breaksBlocks);
}

QString viewForm(const QString& text)
{
    // Most sheets hold none of them: share the text as it is.
    if (isViewForm(text))
        return text;
    QString form;
    form.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        form.append(breaksBlocks(c) ? QChar(QChar::LineSeparator) : c);
    }
    return form;
}

} // namespace ViewText
