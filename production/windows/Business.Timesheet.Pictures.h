#pragma once

#include "Business.Timesheet.Enums.h"

#include <QIcon>
#include <QString>

// The pictures and texts of timesheet kinds and origins, shared by the grids, legends and dialogs.
class TTimesheetPictures
{
public:
    TTimesheetPictures() = delete;

    // Setup: a blue gear-like disc; production: a green "play" triangle; downtime: an orange "pause".
    static QIcon KindPicture(TTimesheetKindEnum AKind);
    // "Setup", "Produção", "Parada".
    static QString KindText(TTimesheetKindEnum AKind);
    // The kind of a name as a dataset stores it (without regard to case); an empty or unknown text gives
    // Setup.
    static TTimesheetKindEnum KindOf(const QString& AName);
    // "Eletrônica" for Eletronic, "Manual" for Manual; another text as it is.
    static QString OriginText(const QString& AName);
};
