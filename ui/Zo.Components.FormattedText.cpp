/*
 * Turns text with bracket tags into HTML. ToHtml scans the text once, collecting plain characters
 * and flushing them escaped before it adds the markup of a recognised tag; a list of open tag
 * names lets it close them in the right order. OpenTag and CloseTag decide which tags count and
 * what HTML stands for them.
 */
#include "Zo.Components.FormattedText.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The opening HTML of a tag with its value; empty when the tag is none of ours.
QString OpenTag(const QString& AName, const QString& AValue)
{
    if (AName == QLatin1String("COLOR")) {
        // The HTML gets the parsed colour written back by name(), not the value as typed.
        const QColor color = QColor::fromString(AValue);
        return color.isValid() ? QStringLiteral("<span style=\"color:%1\">").arg(color.name()) : QString();
    }
    if (AName == QLatin1String("SIZE")) {
        bool ok = false;
        const int size = AValue.toInt(&ok);
        // Sizes run from 1 to 200; [SIZE=0], [SIZE=201] and [SIZE=abc] give an empty result and so
        // stay visible as text.
        return ok && size > 0 && size <= 200 ? QStringLiteral("<span style=\"font-size:%1pt\">").arg(size) : QString();
    }
    if (AName == QLatin1String("FONT")) {
        // The pattern admits no quotes, semicolons or angle brackets, because the name goes
        // unescaped into a quoted style attribute.
        static const QRegularExpression family(QStringLiteral("^[A-Za-z0-9 _-]{1,64}$"));
        if (!family.match(AValue).hasMatch())
            return {};
        // A "Semibold" face falls back to its family in a heavier weight where the face is missing.
        QString style = QStringLiteral("font-family:'%1'").arg(AValue);
        // " Semibold" has 9 characters, so "Some Font Semibold" also names "Some Font".
        if (AValue.endsWith(QLatin1String(" Semibold"), Qt::CaseInsensitive))
            style = QStringLiteral("font-family:'%1','%2'; font-weight:600").arg(AValue, AValue.chopped(9));
        return QStringLiteral("<span style=\"%1\">").arg(style);
    }
    if (AValue.isEmpty()) {
        if (AName == QLatin1String("B"))
            return QStringLiteral("<b>");
        if (AName == QLatin1String("I"))
            return QStringLiteral("<i>");
        if (AName == QLatin1String("U"))
            return QStringLiteral("<u>");
    }
    return {};
}

// Must know the same names as OpenTag, since ToHtml closes with it whatever OpenTag opened.
QString CloseTag(const QString& AName)
{
    if (AName == QLatin1String("COLOR") || AName == QLatin1String("SIZE") || AName == QLatin1String("FONT"))
        return QStringLiteral("</span>");
    if (AName == QLatin1String("B") || AName == QLatin1String("I") || AName == QLatin1String("U"))
        return QStringLiteral("</%1>").arg(AName.toLower());
    return {};
}

} // namespace

// A closing bracket means nothing without an opening one, so it stays single: "a[b]" becomes
// "a[[b]".
QString TFormattedText::Escape(const QString& AText)
{
    QString text = AText;
    return text.replace(QLatin1Char('['), QStringLiteral("[["));
}

QString TFormattedText::ToHtml(const QString& AFormattedText)
{
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    QStringList open; // the tags open, innermost last
    QString text;
    const auto flushText = [&] {
        html += text.toHtmlEscaped();
        text.clear();
    };
    const qsizetype length = AFormattedText.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = AFormattedText.at(i);
        if (c != QLatin1Char('[')) {
            text += c;
            continue;
        }
        // The second bracket is skipped so that it cannot begin a tag: "[[B]" shows as "[B]".
        if (i + 1 < length && AFormattedText.at(i + 1) == QLatin1Char('[')) {
            text += c;
            ++i;
            continue;
        }
        const qsizetype end = AFormattedText.indexOf(QLatin1Char(']'), i + 1);
        // Without a closing bracket indexOf gives -1, the tag stays empty and the bracket ends up
        // as plain text.
        const QString tag = end > i ? AFormattedText.mid(i + 1, end - i - 1) : QString();
        QString replacement;
        bool handled = false;
        if (tag.startsWith(QLatin1Char('/'))) {
            const QString name = tag.mid(1).trimmed().toUpper();
            // Closes the innermost open tag of that name (and what was opened inside it).
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0) {
                while (open.size() > at)
                    replacement += CloseTag(open.takeLast());
                handled = true;
            }
        } else if (!tag.isEmpty()) {
            const qsizetype equals = tag.indexOf(QLatin1Char('='));
            const QString name = (equals >= 0 ? tag.left(equals) : tag).trimmed().toUpper();
            const QString value = equals >= 0 ? tag.mid(equals + 1).trimmed() : QString();
            replacement = OpenTag(name, value);
            if (!replacement.isEmpty()) {
                open.append(name);
                handled = true;
            }
        }
        if (!handled) {
            // Only the bracket is taken, so a tag further on is still found, as in "[x [B]".
            text += c; // not a tag of ours: plain text
            continue;
        }
        flushText();
        html += replacement;
        i = end;
    }
    flushText();
    while (!open.isEmpty())
        html += CloseTag(open.takeLast());
    html += QStringLiteral("</div>");
    return html;
}
