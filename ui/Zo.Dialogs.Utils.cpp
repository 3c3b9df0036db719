/*
 * Turns the dialogs' configuration and message formats into what the windows show: pictures, icon
 * names, a caption and formatted text. The functions keep no state between calls. The icon lookups
 * only give a name, which a caller then passes to LoadPixmap; FormatText is a single pass over the
 * format that copies plain characters and replaces each specifier with its converted argument.
 */
#include "Zo.Dialogs.Utils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "Zo.ResourceUtils.h"
#include "Zo.Exception.h"

#include <QCoreApplication>
#include <QGuiApplication>

QPixmap TDialogsUtils::LoadPixmap(const QString& AResourceName)
{
    const QByteArray bytes = TResourceUtils::ReadResource(AResourceName);
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes))
        throw ERuntimeError(QStringLiteral("Resource %1 is not a picture").arg(AResourceName));
    return pixmap;
}

QString TDialogsUtils::Icon16ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
{
    switch (AKind) {
    case TDialogsKindEnum::Warning:
        return AConfig.WarnIcon16ResourceName;
    case TDialogsKindEnum::Error:
        return AConfig.ErrorIcon16ResourceName;
    case TDialogsKindEnum::Information:
        return AConfig.InfoIcon16ResourceName;
    case TDialogsKindEnum::Question:
        return AConfig.QuestionIcon16ResourceName;
    case TDialogsKindEnum::Success:
        return AConfig.SuccessIcon16ResourceName;
    }
    // Reached only by a value outside the five cases; the empty name then reads as "not
    // configured".
    return {};
}

QString TDialogsUtils::Icon32ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
{
    switch (AKind) {
    case TDialogsKindEnum::Warning:
        return AConfig.WarnIcon32ResourceName;
    case TDialogsKindEnum::Error:
        return AConfig.ErrorIcon32ResourceName;
    case TDialogsKindEnum::Information:
        return AConfig.InfoIcon32ResourceName;
    case TDialogsKindEnum::Question:
        return AConfig.QuestionIcon32ResourceName;
    case TDialogsKindEnum::Success:
        return AConfig.SuccessIcon32ResourceName;
    }
    return {};
}

QString TDialogsUtils::Caption(const TDialogsConfig& AConfig)
{
    if (!AConfig.DefaultTitle.isEmpty())
        return AConfig.DefaultTitle;
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

QString TDialogsUtils::FormatText(const QString& AFormat, const QVariantList& AArgs)
{
    const QLocale locale;
    QString result;
    result.reserve(AFormat.size());
    // Index of the argument to take next; an index such as "2:" moves it, and a "*" uses one up.
    qsizetype next = 0;
    const qsizetype size = AFormat.size();
    // A number of the specifier, or "*" (the next argument); -1 when absent.
    const auto number = [&](qsizetype& AAt) -> int {
        if (AAt < size && AFormat[AAt] == u'*') {
            ++AAt;
            return next < AArgs.size() ? AArgs[next++].toInt() : 0;
        }
        int value = -1;
        // The limit is tested before each digit, so the result is at most 999999 and cannot
        // overflow an int; max turns the -1 of "absent" into 0 for the first digit.
        while (AAt < size && AFormat[AAt].isDigit() && value < 100000)
            value = std::max(value, 0) * 10 + AFormat[AAt++].digitValue();
        return value;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = AFormat[i];
        if (c != u'%' || i + 1 >= size) {
            result.append(c);
            continue;
        }
        if (AFormat[i + 1] == u'%') {
            result.append(u'%');
            ++i;
            continue;
        }
        // %[index:][-][width][.precision]type
        qsizetype at = i + 1;
        // This number may be an index or a width; only a following ":" tells. In "%1:6d" the 1 is
        // an index and 6 is read later as the width, in "%6d" the 6 is already the width.
        int first = number(at);
        if (at < size && AFormat[at] == u':') {
            next = std::max(first, 0);
            ++at;
            first = -1;
        }
        const bool left = at < size && AFormat[at] == u'-';
        if (left)
            ++at;
        const int width = first >= 0 ? first : number(at);
        int precision = -1;
        if (at < size && AFormat[at] == u'.') {
            ++at;
            precision = std::max(number(at), 0);
        }
        const QChar type = at < size ? AFormat[at].toLower() : QChar();
        // Only the "%" is copied here and i is not moved, so the characters after it go through
        // the loop as usual: "50% done" comes out unchanged.
        if (!QStringLiteral("sdufnx").contains(type) || type.isNull()) {
            result.append(c); // not a specifier: kept as written
            continue;
        }
        const QVariant arg = next < AArgs.size() ? AArgs[next] : QVariant();
        ++next;
        QString text;
        switch (type.unicode()) {
        case u's':
            text = arg.toString();
            if (precision >= 0)
                text.truncate(precision);
            break;
        case u'd':
        case u'u':
        case u'x': {
            const qlonglong value = arg.toLongLong();
            // Negating in unsigned arithmetic is defined even for the smallest 64-bit value, which
            // has no positive counterpart. With u and x a negative value keeps its bit pattern, so
            // -1 as x gives sixteen F digits.
            const qulonglong magnitude =
                value < 0 && type == u'd' ? 0 - static_cast<qulonglong>(value) : static_cast<qulonglong>(value);
            text = QString::number(magnitude, type == u'x' ? 16 : 10).toUpper();
            if (precision > text.size())
                text = QString(precision - text.size(), u'0') + text;
            // The sign comes after the zero padding, so the precision counts digits only: -42 with
            // "%.5d" gives -00042.
            if (value < 0 && type == u'd')
                text.prepend(u'-');
            break;
        }
        default: { // f, n
            const double value = arg.toDouble();
            // QString::number writes "." in any locale, so the search below finds the point; the
            // locale's own separators are put in afterwards.
            text = QString::number(std::abs(value), 'f', precision >= 0 ? precision : 2);
            const qsizetype point = text.indexOf(u'.');
            QString whole = point < 0 ? text : text.left(point);
            if (type == u'n') {
                // Going from right to left keeps the remaining positions valid after each
                // insertion: 1234567 gets separators at 4 and then at 1. The sign is still absent,
                // so it cannot be counted as a digit.
                for (qsizetype g = whole.size() - 3; g > 0; g -= 3)
                    whole.insert(g, locale.groupSeparator());
            }
            text = point < 0 ? whole : whole + locale.decimalPoint() + text.mid(point + 1);
            if (std::signbit(value) && value != 0)
                text.prepend(u'-');
            break;
        }
        }
        // The width includes sign and separators and never cuts: 3.14159 with "%6.2f" becomes
        // "3.14" with two spaces before it.
        if (width > text.size())
            text = left ? text + QString(width - text.size(), u' ') : QString(width - text.size(), u' ') + text;
        result.append(text);
        // Now on the type letter; the loop's own increment steps past it.
        i = at;
    }
    return result;
}
