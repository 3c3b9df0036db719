#pragma once

#include <QString>

// Member names that other units address by name.
class TModelConsts
{
public:
    static QString IdFieldName() { return QStringLiteral("Id"); }
    static QString SlugFieldName() { return QStringLiteral("Slug"); }
    static QString InactiveFieldName() { return QStringLiteral("Inactive"); }
};
