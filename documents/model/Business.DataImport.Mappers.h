#pragma once

#include "Zo.Scripter.Mapper.h"

// What import scripts see besides the built-ins of the script service:
// - TCommonsMethodMapper: the global functions RawRound and HoursToSeconds;
// - TSpreadsheetScriptMapper: the sheet reader's class (the object "XLS");
// - the dataset mappers: TDataSet, TClientDataSet and TObjectDataSet with the same dataset methods.
// A script runs on a worker thread, but every dataset method runs on the dataset's own (UI) thread, so the
// dataset's events (lookups, field-change handlers, frames) run where they belong. The worker waits for
// the functions (their results) and for every call inside a try block; during an import the procedures
// outside try blocks are queued in order instead (TDataImportCallQueue). The sheet reader belongs to the
// worker and is read there.
class TCommonsMethodMapper : public TScripterMethodMapper
{
public:
    std::unique_ptr<TScripterMethods> GetMethods() const override;
};

class TSpreadsheetScriptMapper : public TScripterClassMapper
{
public:
    QString GetClass() const override { return QStringLiteral("TSpreadsheet"); }
    QString GetAncestor() const override { return QStringLiteral("TInterfacedObject"); }
    std::unique_ptr<TScripterMethods> GetMethods() const override;
};

// Locate compares texts without regard to case and never by prefix; SetFieldValue and GetFieldValue
// convert between the script's values and the field's type and raise the dataset's error for an unknown
// field. Eof answers the end-of-data flag although it is declared Integer.
class TDataSetScripterMapperBase : public TScripterClassMapper
{
public:
    std::unique_ptr<TScripterMethods> GetMethods() const override;
};

class TDataSetScripterMapper : public TDataSetScripterMapperBase
{
public:
    QString GetClass() const override { return QStringLiteral("TDataSet"); }
    QString GetAncestor() const override { return QStringLiteral("TComponent"); }
};

class TClientDataSetScripterMapper : public TDataSetScripterMapperBase
{
public:
    QString GetClass() const override { return QStringLiteral("TClientDataSet"); }
    QString GetAncestor() const override { return QStringLiteral("TCustomClientDataSet"); }
};

class TObjectDataSetScripterMapper : public TDataSetScripterMapperBase
{
public:
    QString GetClass() const override { return QStringLiteral("TObjectDataSet"); }
    QString GetAncestor() const override { return QStringLiteral("TCustomClientDataSet"); }
};
