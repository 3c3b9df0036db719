/*
 * Binds the names an import script can call to C++ code: each table built here maps a script
 * declaration to a lambda that reads its arguments by position and returns a script variant.
 * Global functions and sheet methods run on the calling thread, while dataset methods go through
 * one of two helpers. One waits for the result; the other may leave the call in the import's queue
 * and return before it has run. Waited calls join the same queue behind the queued ones, so during
 * an import a function sees the effect of the procedures called before it.
 */
#include "Business.DataImport.Mappers.h"

#include "Business.DataImport.ThreadCall.h"
#include "Zo.DataSet.h"
#include "Zo.Functions.h"
#include "Zo.Spreadsheet.Impl.h"

namespace {

// A method of the dataset that the script object stands for, run on the dataset's thread; the script
// waits for its result.
template <typename F>
TScriptVariant OnDataSet(TScriptCall& ACall, F&& AWork)
{
    auto* dataSet = ACall.InstanceAs<TDataSet>();
    // The work can fill this local by reference because Run comes back only once the work has run,
    // or else throws.
    TScriptVariant result(0);
    TDataImportThreadCall::Run(dataSet, [&] { result = AWork(*dataSet); });
    return result;
}

// Unlike a procedure's arguments, those of a function are read by AWork on the dataset's thread.
// That works because the script's thread stands still in OnDataSet meanwhile, so the call object
// stays valid and unchanged.
template <typename F>
void AddDataSetMethod(TScripterMethods& AMethods, const char* ADeclaration, F AWork)
{
    // The work is moved into the stored lambda because the table lives on after this function has
    // returned.
    AMethods.insert(QString::fromLatin1(ADeclaration), [work = std::move(AWork)](TScriptCall& C) {
        return OnDataSet(C, [&](TDataSet& D) { return work(D, C); });
    });
}

// A dataset procedure: during an import, queued for the dataset's thread unless the call stands in a try
// block (whose except or finally part must see its error at once); otherwise run there and waited for.
// The arguments (a field name and a value, when it takes them) are read on the script's thread. A
// procedure that inserts a row counts against the rows one import may insert; past them the import ends
// with an error the script cannot catch.
void AddDataSetProcedure(TScripterMethods& AMethods, const char* ADeclaration, TDataImportDataSetCall::TApply AApply,
                         bool AInsertsRow = false)
{
    AMethods.insert(QString::fromLatin1(ADeclaration), [AApply, AInsertsRow](TScriptCall& C) {
        auto* dataSet = C.InstanceAs<TDataSet>();
        // A procedure without arguments, such as Post, gets an empty name and an invalid value
        // here, and its lambda ignores both.
        QString name = C.Size() > 0 ? C[0].AsString() : QString();
        QVariant value = C.Size() > 1 ? C[1].ToQVariant() : QVariant();
        TDataImportCallQueue* queue = TDataImportCallQueue::Current();
        // Counted when the script makes the call, not when the queued insert runs, and before the
        // choice between queuing and waiting, so inserts inside a try block count too. Without a
        // queue there is no limit.
        if (AInsertsRow && queue && !queue->CountInsertedRow())
            throw EScriptError(EScriptError::TKind::Aborted,
                               TDataImportConsts::InsertedRowsLimitMessage(queue->MaxInsertedRows()));
        // Serves is false for a dataset of another thread than the queue's target, and when the
        // script itself runs on that target thread; such calls take the waiting path. Line and
        // column travel with a queued call because the script has moved on by the time it fails,
        // and a script error without a position is given this one.
        if (queue && !C.Guarded && queue->Serves(dataSet))
            queue->Queue({AApply, dataSet, std::move(name), std::move(value), C.Line, C.Column});
        else
            TDataImportThreadCall::Run(dataSet, [&] { AApply(*dataSet, name, value); });
        // Only fills the return slot of a procedure. For a queued call it is returned while the
        // dataset may still be unchanged.
        return TScriptVariant(0);
    });
}

TSpreadsheet& Sheet(TScriptCall& ACall) { return *ACall.InstanceAs<TSpreadsheet>(); }

// The row is the second argument of every sheet getter below, after the column. There is no size
// check, so this relies on the declared default of -1 arriving when a script leaves the row out; a
// method declared without that parameter must not use it.
int RowArg(TScriptCall& ACall) { return static_cast<int>(ACall[1].AsInteger()); }

} // namespace

// RawRound gets its result from TruncDecimals, so how the surplus digits are treated is settled
// there. A script that leaves ADecimals out passes 2.
std::unique_ptr<TScripterMethods> TCommonsMethodMapper::GetMethods() const
{
    auto methods = std::make_unique<TScripterMethods>();
    methods->insert(QStringLiteral("function RawRound(const AValue: Double; const ADecimals: integer = 2): Double"),
                    [](TScriptCall& C) {
                        return TScriptVariant(TruncDecimals(C[0].AsDouble(), static_cast<int>(C[1].AsInteger())));
                    });
    methods->insert(QStringLiteral("function HoursToSeconds(const AHours: Double): integer"),
                    [](TScriptCall& C) { return TScriptVariant(HoursToSeconds(C[0].AsDouble())); });
    return methods;
}

// First, Last, Prior and Next move a position that the sheet object keeps between calls, so their
// order in the script matters. The getters share one argument layout and differ in the type they
// return: a call with column B and row 7 arrives as C[0] = B and RowArg = 7, and without a row as
// -1, whose meaning is left to the sheet.
std::unique_ptr<TScripterMethods> TSpreadsheetScriptMapper::GetMethods() const
{
    auto methods = std::make_unique<TScripterMethods>();
    auto& m = *methods;
    m.insert(QStringLiteral("procedure First"), [](TScriptCall& C) {
        Sheet(C).First();
        return TScriptVariant(0);
    });
    m.insert(QStringLiteral("procedure Last"), [](TScriptCall& C) {
        Sheet(C).Last();
        return TScriptVariant(0);
    });
    m.insert(QStringLiteral("procedure Prior"), [](TScriptCall& C) {
        Sheet(C).Prior();
        return TScriptVariant(0);
    });
    m.insert(QStringLiteral("procedure Next"), [](TScriptCall& C) {
        Sheet(C).Next();
        return TScriptVariant(0);
    });
    m.insert(QStringLiteral("function Bof: Boolean"), [](TScriptCall& C) { return TScriptVariant(Sheet(C).Bof()); });
    m.insert(QStringLiteral("function Eof: Boolean"), [](TScriptCall& C) { return TScriptVariant(Sheet(C).Eof()); });
    m.insert(QStringLiteral("function RecNo: integer"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).RecNo()); });
    m.insert(QStringLiteral("function RecordCount: integer"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).RecordCount()); });
    // The type of this result is known only once the cell is read, so it is converted from a
    // QVariant; the getters below each have a fixed type.
    m.insert(
        QStringLiteral("function GetValue(const AColumn: string; const ARow: integer = -1): Variant"),
        [](TScriptCall& C) { return TScriptVariant::FromQVariant(Sheet(C).GetValue(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function GetValueAsString(const AColumn: string; const ARow: integer = -1): string"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).GetValueAsString(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function GetValueAsInteger(const AColumn: string; const ARow: integer = -1): integer"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).GetValueAsInteger(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function GetValueAsFloat(const AColumn: string; const ARow: integer = -1): Double"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).GetValueAsFloat(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function GetValueAsBoolean(const AColumn: string; const ARow: integer = -1): Boolean"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).GetValueAsBoolean(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function GetValueAsDate(const AColumn: string; const ARow: integer = -1): TDate"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).GetValueAsDate(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function GetValueAsTime(const AColumn: string; const ARow: integer = -1): TTime"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).GetValueAsTime(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function GetValueAsDateTime(const AColumn: string; const ARow: integer = -1): TDateTime"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).GetValueAsDateTime(C[0].AsString(), RowArg(C))); });
    m.insert(QStringLiteral("function IsEmptyValue(const AColumn: string; const ARow: integer = -1): Boolean"),
             [](TScriptCall& C) { return TScriptVariant(Sheet(C).IsEmptyValue(C[0].AsString(), RowArg(C))); });
    return methods;
}

// One table serves all the dataset classes, since the derived mappers change only the class and
// ancestor names. What returns nothing may be queued, and what returns a value must be waited for:
// a loop that tests Eof waits once per pass, while the Next and SetFieldValue calls in between
// travel with it. Adding a function to a script's inner loop therefore costs far more than adding
// a procedure.
std::unique_ptr<TScripterMethods> TDataSetScripterMapperBase::GetMethods() const
{
    auto methods = std::make_unique<TScripterMethods>();
    auto& m = *methods;
    // Insert is the only procedure that passes true, so the row limit is charged here and not at
    // Post. Nothing in this table gives a count back when a row is deleted again.
    AddDataSetProcedure(
        m, "procedure Insert", [](TDataSet& D, const QString&, const QVariant&) { D.Insert(); }, true);
    AddDataSetProcedure(m, "procedure Edit", [](TDataSet& D, const QString&, const QVariant&) { D.Edit(); });
    AddDataSetProcedure(m, "procedure Delete", [](TDataSet& D, const QString&, const QVariant&) { D.Delete(); });
    AddDataSetProcedure(m, "procedure Post", [](TDataSet& D, const QString&, const QVariant&) { D.Post(); });
    AddDataSetProcedure(m, "procedure First", [](TDataSet& D, const QString&, const QVariant&) { D.First(); });
    AddDataSetProcedure(m, "procedure Last", [](TDataSet& D, const QString&, const QVariant&) { D.Last(); });
    AddDataSetProcedure(m, "procedure Prior", [](TDataSet& D, const QString&, const QVariant&) { D.Prior(); });
    AddDataSetProcedure(m, "procedure Next", [](TDataSet& D, const QString&, const QVariant&) { D.Next(); });
    AddDataSetProcedure(
        m, "procedure SetFieldValue(AFieldName: string; AValue: Variant)",
        [](TDataSet& D, const QString& AName, const QVariant& AValue) { D.FieldByName(AName).SetValue(AValue); });
    AddDataSetMethod(m, "function Eof: Integer", [](TDataSet& D, TScriptCall&) { return TScriptVariant(D.Eof()); });
    AddDataSetMethod(m, "function RecNo: Integer", [](TDataSet& D, TScriptCall&) { return TScriptVariant(D.RecNo()); });
    AddDataSetMethod(m, "function RecordCount: Integer",
                     [](TDataSet& D, TScriptCall&) { return TScriptVariant(D.RecordCount()); });
    // The wait also means that edits queued earlier are already in the dataset when the search
    // starts.
    AddDataSetMethod(m, "function Locate(AFieldName: string; AValue: Variant): Boolean",
                     [](TDataSet& D, TScriptCall& C) {
                         return TScriptVariant(D.Locate(C[0].AsString(), C[1].ToQVariant(), loCaseInsensitive));
                     });
    // Reads the field after the queued writes: SetFieldValue with 5 and then GetFieldValue on the
    // same field gives 5, unless the dataset's own handlers changed it in between.
    AddDataSetMethod(m, "function GetFieldValue(AFieldName: string): Variant", [](TDataSet& D, TScriptCall& C) {
        return TScriptVariant::FromQVariant(D.FieldByName(C[0].AsString()).Value());
    });
    return methods;
}
