#pragma once

#include "Zo.Dialogs.Enums.h"
#include "Zo.Dialogs.Types.h"

#include <QPixmap>
#include <QString>
#include <QVariantList>

class TDialogsUtils
{
public:
    TDialogsUtils() = delete;

    // The picture of a compiled-in resource. Raises EResNotFound when no resource bears the name and
    // ERuntimeError when its bytes are no picture.
    static QPixmap LoadPixmap(const QString& AResourceName);

    // The configured resource names of a kind's icons (empty when not configured).
    static QString Icon16ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind);
    static QString Icon32ResourceName(const TDialogsConfig& AConfig, TDialogsKindEnum AKind);

    // The caption of message dialogs: the configured title, else the application's title.
    static QString Caption(const TDialogsConfig& AConfig);

    // A message formatted as the usual run-time Format does: specifiers %[index:][-][width][.precision]type
    // take the arguments in order (an index moves to that argument; "*" takes a width or precision from the
    // next one): s text (precision: at most that many characters), d and u integers and x hexadecimal
    // (precision: at least that many digits), f fixed and n with thousands separators (precision: decimals,
    // 2 by default; the user's decimal and group separators). "%%" is "%". A missing argument gives an empty
    // or zero value; anything else after "%" stays as written.
    static QString FormatText(const QString& AFormat, const QVariantList& AArgs);
};
