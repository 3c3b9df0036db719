#pragma once

#include <QString>

// The class name of a window, frame or data module, as the program's wire data uses it (import
// schemes, report modules, the pairing of search and record windows). Put it in the public section.
#define VW_CLASS_NAME(AName)                                                                                           \
    static QString StaticClassName() { return QStringLiteral(AName); }                                                 \
    QString ClassName() const override { return StaticClassName(); }
