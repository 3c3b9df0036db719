#pragma once

#include <QString>

// The formatted text of the program's formatted labels: plain text with the tags [COLOR=#RRGGBB],
// [FONT=<family>], [SIZE=<points>], [B], [I] and [U], each closed by its [/...] tag; "[[" is a literal
// "[", line breaks and blanks are kept. ToHtml turns it into the rich text of a QLabel, escaping every
// piece of text, so nothing outside the tags above ever becomes markup (no links, no pictures).
class TFormattedText
{
public:
    TFormattedText() = delete;

    // Text that is to appear as it is inside formatted text ("[" doubled).
    static QString Escape(const QString& AText);
    static QString ToHtml(const QString& AFormattedText);
};
