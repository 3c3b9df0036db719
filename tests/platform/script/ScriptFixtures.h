#pragma once

#include "Zo.Script.Engine.h"

#include <QStringList>
#include <QVector>

// Small stand-ins of the objects that import scripts reach: a sheet of cells and a dataset, registered
// with the declarations the import engine uses.
struct TFakeSheet
{
    QVector<QVector<TScriptVariant>> Rows; // row 1 first; columns "A", "B", ...
    int RecNo = 1;

    TScriptVariant Cell(const QString& AColumn, int ARow) const;
};

struct TFakeDataSet
{
    enum TState { Browse, Edit, Insert };
    QString Name;
    QStringList Fields;
    QVector<QVector<TScriptVariant>> Records;
    int Current = -1; // index into Records
    TState State = Browse;
    QVector<TScriptVariant> Buffer;

    int FieldIndex(const QString& AName) const;
};

// Registers TSpreadsheet (ancestor TInterfacedObject) and TDataSet / TClientDataSet / TObjectDataSet
// with their methods, and a Log procedure that appends to ALog.
void RegisterImportClasses(TScriptEngine& AEngine);
void RegisterLog(TScriptEngine& AEngine, QStringList* ALog);
