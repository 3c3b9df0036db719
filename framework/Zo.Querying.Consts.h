/*
 * Supplies the fixed pieces of a parameter string: the two separators, the key tags and an error
 * text whose %1 is left open for the cause.
 */
#pragma once

#include <QString>

class TQueryingConsts
{
public:
    static QString EqualChar() { return QStringLiteral("="); }
    static QString SeparatorChar() { return QStringLiteral("&"); }
    static QString ConditionKeyTag() { return QStringLiteral("condition"); }
    static QString SortKeyTag() { return QStringLiteral("sort"); }
    static QString PaginationKeyTag() { return QStringLiteral("pagination"); }
    static QString OptionsKeyTag() { return QStringLiteral("options"); }
    static QString DefaultErrorMsg() { return QStringLiteral("Querying params error: %1"); }
};
