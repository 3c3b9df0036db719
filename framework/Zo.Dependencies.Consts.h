#pragma once

#include <QString>

class TDependenciesConsts
{
public:
    // The resource that lists the dependency archives the executable carries, one resource name a line.
    static QString ResourceListName() { return QStringLiteral("dependencies%1b").arg(QT_POINTER_SIZE * 8); }
};
