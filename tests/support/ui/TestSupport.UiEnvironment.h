#pragma once

#include "Zo.Dialogs.Types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

// The process-wide services a window test needs, built as start-up builds them: background tasks, the
// skin (White, Yale) and the dialogs with the program's icon resources. Exceptions that reach the
// central procedure are recorded here (and also told to an optional procedure) instead of showing a
// dialog.
class TUiTestEnvironment
{
public:
    TUiTestEnvironment() = delete;

    // The dialogs configuration of the program (resource names), with the title given.
    static TDialogsConfig DialogsConfig(const QString& ATitle = QStringLiteral("Vorlan Win"));
    // Builds the services once; later calls do nothing.
    static void Build();

    // Messages ("ClassName: message") of the exceptions handled since the last clear.
    static QStringList HandledExceptions();
    static QList<std::exception_ptr> HandledExceptionPointers();
    static void ClearHandledExceptions();
    // Replaces what the central procedure does (an empty one restores recording only).
    static void SetExceptionProc(TDialogsExceptionProc AProc);
};
