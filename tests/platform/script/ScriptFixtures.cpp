/*
 * Implements the in-memory sheet and dataset and binds them to script classes through handler
 * lambdas. A handler gets its object back from the call with Sheet() or Data() and works on the
 * same struct the test filled, so a test can set data up before a run and inspect it afterwards.
 * The sheet keeps a 1-based RecNo, while the dataset keeps a 0-based Current plus a Buffer that
 * holds a record between Insert or Edit and Post. Methods declared as procedures return 0 merely
 * because a handler has to return a variant.
 */
#include "ScriptFixtures.h"

// A negative row means the current one, so -1 reads at RecNo. The column is checked before the
// row, so a bad letter throws even when the cursor stands past the end. A valid letter outside the
// data gives Null instead of an error.
TScriptVariant TFakeSheet::Cell(const QString& AColumn, int ARow) const
{
    const int row = ARow < 0 ? RecNo : ARow;
    const QString c = AColumn.trimmed().toUpper();
    if (c.size() != 1 || c[0] < QLatin1Char('A') || c[0] > QLatin1Char('Z'))
        throw ScriptRuntimeError(QStringLiteral("Invalid column: %1").arg(AColumn));
    // One letter gives the index directly: 'A' is 0 and 'C' is 2. Since longer names were refused
    // above, 'AA' never gets here and a sheet has at most 26 reachable columns.
    const int col = c[0].unicode() - 'A';
    // Row 0, the row after the last one (where Next may leave RecNo) and rows shorter than the
    // wanted column all end here. The row test must come first, because the column test indexes
    // Rows.
    if (row < 1 || row > Rows.size() || col >= Rows[row - 1].size())
        return TScriptVariant::Null();
    return Rows[row - 1][col];
}

// Ignores case, and blanks around the requested name; the names in Fields are compared as they
// stand. The first match wins. An unknown name throws a plain std::runtime_error rather than a
// script error, so TWorld::Run logs it as a "!host" line.
int TFakeDataSet::FieldIndex(const QString& AName) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    throw std::runtime_error(QStringLiteral("Field '%1' not found").arg(AName).toStdString());
}

namespace {

TFakeSheet& Sheet(TScriptCall& C) { return *C.InstanceAs<TFakeSheet>(); }
TFakeDataSet& Data(TScriptCall& C) { return *C.InstanceAs<TFakeDataSet>(); }

void RegisterSheet(TScriptEngine& E)
{
    const QString cls = QStringLiteral("TSpreadsheet");
    E.AddClass(cls, QStringLiteral("TInterfacedObject"));
    E.AddMethod(cls, QStringLiteral("procedure First"), [](TScriptCall& C) {
        Sheet(C).RecNo = 1;
        return TScriptVariant(0);
    });
    E.AddMethod(cls, QStringLiteral("procedure Last"), [](TScriptCall& C) {
        // An empty sheet gives 1 rather than 0. Eof is still true there, since 1 > 0 rows.
        Sheet(C).RecNo = std::max(1, static_cast<int>(Sheet(C).Rows.size()));
        return TScriptVariant(0);
    });
    E.AddMethod(cls, QStringLiteral("procedure Prior"), [](TScriptCall& C) {
        Sheet(C).RecNo = std::max(1, Sheet(C).RecNo - 1);
        return TScriptVariant(0);
    });
    E.AddMethod(cls, QStringLiteral("procedure Next"), [](TScriptCall& C) {
        // The cursor may go one row past the data, and that is what ends a "while not Eof" loop:
        // with 4 rows it stops at 5, and further calls leave it there.
        Sheet(C).RecNo = std::min(static_cast<int>(Sheet(C).Rows.size()) + 1, Sheet(C).RecNo + 1);
        return TScriptVariant(0);
    });
    // True as soon as the cursor is on row 1, without a Prior that fails to move.
    E.AddMethod(cls, QStringLiteral("function Bof: Boolean"),
                [](TScriptCall& C) { return TScriptVariant(Sheet(C).RecNo <= 1); });
    E.AddMethod(cls, QStringLiteral("function Eof: Boolean"),
                [](TScriptCall& C) { return TScriptVariant(Sheet(C).RecNo > Sheet(C).Rows.size()); });
    E.AddMethod(cls, QStringLiteral("function RecNo: integer"),
                [](TScriptCall& C) { return TScriptVariant(Sheet(C).RecNo); });
    E.AddMethod(cls, QStringLiteral("function RecordCount: integer"),
                [](TScriptCall& C) { return TScriptVariant(static_cast<int>(Sheet(C).Rows.size())); });
    // Shared by the getters below, which differ in the conversion they apply to the result. The
    // default of -1 declared for ARow reaches Cell as a negative row, so a call with the column
    // alone reads the current row.
    auto cell = [](TScriptCall& C) { return Sheet(C).Cell(C[0].AsString(), static_cast<int>(C[1].AsInteger())); };
    const QString args = QStringLiteral("(const AColumn: string; const ARow: integer = -1)");
    E.AddMethod(cls, QStringLiteral("function GetValue") + args + QStringLiteral(": Variant"), cell);
    E.AddMethod(cls, QStringLiteral("function GetValueAsString") + args + QStringLiteral(": string"),
                [cell](TScriptCall& C) { return TScriptVariant(cell(C).AsString()); });
    E.AddMethod(cls, QStringLiteral("function GetValueAsInteger") + args + QStringLiteral(": integer"),
                [cell](TScriptCall& C) { return TScriptVariant(cell(C).AsInteger()); });
    E.AddMethod(cls, QStringLiteral("function GetValueAsFloat") + args + QStringLiteral(": Double"),
                [cell](TScriptCall& C) { return TScriptVariant(cell(C).AsDouble()); });
    E.AddMethod(cls, QStringLiteral("function GetValueAsBoolean") + args + QStringLiteral(": Boolean"),
                [cell](TScriptCall& C) { return TScriptVariant(cell(C).AsBoolean()); });
    E.AddMethod(cls, QStringLiteral("function GetValueAsDate") + args + QStringLiteral(": TDate"),
                [cell](TScriptCall& C) { return TScriptVariant(cell(C).AsDateTime().DateOnly()); });
    E.AddMethod(cls, QStringLiteral("function GetValueAsTime") + args + QStringLiteral(": TTime"),
                [cell](TScriptCall& C) { return TScriptVariant(cell(C).AsDateTime().TimeOnly()); });
    E.AddMethod(cls, QStringLiteral("function GetValueAsDateTime") + args + QStringLiteral(": TDateTime"),
                [cell](TScriptCall& C) { return TScriptVariant(cell(C).AsDateTime()); });
    E.AddMethod(cls, QStringLiteral("function IsEmptyValue") + args + QStringLiteral(": Boolean"),
                [cell](TScriptCall& C) {
                    const TScriptVariant v = cell(C);
                    // A cell of blanks counts as empty, and so does a cell outside the data,
                    // because Cell returns Null for it.
                    return TScriptVariant(v.IsNull() || v.AsString().trimmed().isEmpty());
                });
}

void RegisterDataSet(TScriptEngine& E, const QString& AClass, const QString& AAncestor)
{
    E.AddClass(AClass, AAncestor);
    // Writes a pending record back and returns to Browse. An inserted record goes to the end and
    // becomes current; an edited one replaces the record at Current. In Browse nothing is written,
    // so calling it without pending changes does no harm.
    auto post = [](TFakeDataSet& D) {
        if (D.State == TFakeDataSet::Insert) {
            D.Records.push_back(D.Buffer);
            D.Current = static_cast<int>(D.Records.size()) - 1;
        } else if (D.State == TFakeDataSet::Edit) {
            D.Records[D.Current] = D.Buffer;
        }
        D.State = TFakeDataSet::Browse;
    };
    E.AddMethod(AClass, QStringLiteral("procedure Insert"), [post](TScriptCall& C) {
        TFakeDataSet& d = Data(C);
        // A record still pending is stored first, so two Insert calls in a row keep the first
        // record instead of overwriting its buffer.
        post(d);
        // The buffer gets one Null for each field, so an index from FieldIndex always fits and
        // fields the script does not set are stored as Null.
        d.Buffer = QVector<TScriptVariant>(d.Fields.size(), TScriptVariant::Null());
        d.State = TFakeDataSet::Insert;
        return TScriptVariant(0);
    });
    E.AddMethod(AClass, QStringLiteral("procedure Edit"), [](TScriptCall& C) {
        TFakeDataSet& d = Data(C);
        // Current can be -1, or equal to the record count after Next has passed the last record;
        // neither may be used as an index.
        if (d.Current < 0 || d.Current >= d.Records.size())
            throw std::runtime_error("Cannot edit: dataset is empty");
        d.Buffer = d.Records[d.Current];
        d.State = TFakeDataSet::Edit;
        return TScriptVariant(0);
    });
    E.AddMethod(AClass, QStringLiteral("procedure Delete"), [](TScriptCall& C) {
        TFakeDataSet& d = Data(C);
        if (d.Current >= 0 && d.Current < d.Records.size())
            d.Records.remove(d.Current);
        // After a removal the cursor stays on the record that moved up, or falls back to the new
        // last one. With 3 records and Current 2, it becomes 1; removing the sole record gives -1.
        d.Current = std::min(d.Current, static_cast<int>(d.Records.size()) - 1);
        return TScriptVariant(0);
    });
    E.AddMethod(AClass, QStringLiteral("procedure Post"), [post](TScriptCall& C) {
        post(Data(C));
        return TScriptVariant(0);
    });
    E.AddMethod(AClass, QStringLiteral("procedure First"), [](TScriptCall& C) {
        Data(C).Current = Data(C).Records.isEmpty() ? -1 : 0;
        return TScriptVariant(0);
    });
    E.AddMethod(AClass, QStringLiteral("procedure Last"), [](TScriptCall& C) {
        // Needs no test for an empty dataset: 0 - 1 gives -1, the value for no record.
        Data(C).Current = static_cast<int>(Data(C).Records.size()) - 1;
        return TScriptVariant(0);
    });
    E.AddMethod(AClass, QStringLiteral("procedure Prior"), [](TScriptCall& C) {
        Data(C).Current = std::max(0, Data(C).Current - 1);
        return TScriptVariant(0);
    });
    E.AddMethod(AClass, QStringLiteral("procedure Next"), [](TScriptCall& C) {
        // Stops at the record count, one past the last index, which is the position Eof tests for.
        Data(C).Current = std::min(static_cast<int>(Data(C).Records.size()), Data(C).Current + 1);
        return TScriptVariant(0);
    });
    // Declared Integer, answers a Boolean: "not ds.Eof" must stay logical.
    E.AddMethod(AClass, QStringLiteral("function Eof: Integer"), [](TScriptCall& C) {
        return TScriptVariant(Data(C).Records.isEmpty() || Data(C).Current >= Data(C).Records.size());
    });
    // Scripts count from 1, so index 0 is reported as 1 and a Current of -1 as 0.
    E.AddMethod(AClass, QStringLiteral("function RecNo: Integer"),
                [](TScriptCall& C) { return TScriptVariant(Data(C).Current + 1); });
    E.AddMethod(AClass, QStringLiteral("function RecordCount: Integer"),
                [](TScriptCall& C) { return TScriptVariant(static_cast<int>(Data(C).Records.size())); });
    E.AddMethod(AClass, QStringLiteral("function Locate(AFieldName: string; AValue: Variant): Boolean"),
                [](TScriptCall& C) {
                    // Compares as text without case, so the number 7 finds a field holding '7'.
                    // The first match becomes current; without a match the cursor stays where it
                    // was. An unknown field throws even when there are no records.
                    TFakeDataSet& d = Data(C);
                    const int f = d.FieldIndex(C[0].AsString());
                    for (int i = 0; i < d.Records.size(); ++i)
                        if (d.Records[i][f].AsString().compare(C[1].AsString(), Qt::CaseInsensitive) == 0) {
                            d.Current = i;
                            return TScriptVariant(true);
                        }
                    return TScriptVariant(false);
                });
    E.AddMethod(AClass, QStringLiteral("procedure SetFieldValue(AFieldName: string; AValue: Variant)"),
                [](TScriptCall& C) {
                    TFakeDataSet& d = Data(C);
                    const int f = d.FieldIndex(C[0].AsString());
                    // The field is looked up before this test, so a wrong name is reported first,
                    // whatever the state. Values go to the buffer and reach Records at the next
                    // Post or Insert.
                    if (d.State == TFakeDataSet::Browse)
                        throw std::runtime_error("Dataset not in edit or insert mode");
                    d.Buffer[f] = C[1];
                    return TScriptVariant(0);
                });
    E.AddMethod(AClass, QStringLiteral("function GetFieldValue(AFieldName: string): Variant"), [](TScriptCall& C) {
        TFakeDataSet& d = Data(C);
        const int f = d.FieldIndex(C[0].AsString());
        // While a record is pending, reads come from the buffer, so a script sees the values it
        // has just set before they are posted.
        if (d.State != TFakeDataSet::Browse)
            return d.Buffer[f];
        if (d.Current < 0 || d.Current >= d.Records.size())
            return TScriptVariant::Null();
        return d.Records[d.Current][f];
    });
}

} // namespace

void RegisterImportClasses(TScriptEngine& AEngine)
{
    RegisterSheet(AEngine);
    // The same handlers are bound under three class names, so objects registered as any of them
    // behave alike and differ just in the ancestor.
    RegisterDataSet(AEngine, QStringLiteral("TDataSet"), QStringLiteral("TComponent"));
    RegisterDataSet(AEngine, QStringLiteral("TClientDataSet"), QStringLiteral("TCustomClientDataSet"));
    RegisterDataSet(AEngine, QStringLiteral("TObjectDataSet"), QStringLiteral("TCustomClientDataSet"));
}

// The handler keeps the pointer, so the list must outlive the runs of the engine. With a null
// pointer scripts can still call Log and nothing is recorded.
void RegisterLog(TScriptEngine& AEngine, QStringList* ALog)
{
    AEngine.AddFunction(QStringLiteral("procedure Log(const AMsg: string)"), [ALog](TScriptCall& C) {
        if (ALog)
            ALog->append(C[0].AsString());
        return TScriptVariant(0);
    });
}
