#pragma once

#include "Zo.DateTime.h"
#include "Zo.Exception.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// In-memory dataset: typed fields, an edit buffer with browse/edit/insert states, navigation and bookmarks,
// an index on fields, predicate and status filters, calculated fields, a change log with row status, nested
// datasets that present the rows of their master's current row, read-only cursors, counted control
// disabling and Qt signals for views. Only the UI thread touches a dataset.

// Data types of fields. The names are those the rest of the program uses when it sorts field types into
// kinds; every type stores one of: text, 32-bit integer, 64-bit integer, floating point, Boolean, TDate,
// TTime, TDateTime or bytes (blobs).
enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftMemo,
    ftSmallint,
    ftInteger,
    ftWord,
    ftAutoInc,
    ftLargeint,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftOraTimeStamp,
    ftBytes,
    ftBlob,
    ftGraphic,
    ftOraBlob,
    ftOraClob,
    ftStream,
    ftDataSet
};

enum TFieldKind {
    fkData,        // stored with the row
    fkCalculated,  // computed per row by OnCalcFields, never stored
    fkInternalCalc // stored with the row like data, set by the program rather than loaded
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Row status in the change log; ordinals are the change kinds of the change set.
enum TUpdateStatus { usUnmodified = 0, usModified = 1, usInserted = 2, usDeleted = 3 };

// A set of row statuses (status filter). Empty means the normal view: every row but the deleted ones.
class TUpdateStatusSet
{
public:
    constexpr TUpdateStatusSet() = default;
    constexpr TUpdateStatusSet(std::initializer_list<TUpdateStatus> AItems)
    {
        for (auto Item : AItems)
            FBits |= 1u << Item;
    }
    constexpr bool Contains(TUpdateStatus AStatus) const { return (FBits & (1u << AStatus)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    friend constexpr bool operator==(TUpdateStatusSet A, TUpdateStatusSet B) { return A.FBits == B.FBits; }

private:
    unsigned FBits = 0;
};

enum TLocateOption { loNone = 0, loCaseInsensitive = 1 };

// The one exception class of the dataset layer (dataset and field errors, conversion errors).
ZO_DECLARE_EXCEPTION(EDatabaseError, Exception);

class TDataSet;
class TField;
struct TDataRecord;
struct TRowSet;

using TBookmark = quint64; // 0 is no bookmark

// Definition of one field.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftString;
    int Size = 0; // text types: width in characters (code points); 0 is unlimited
    TFieldKind FieldKind = fkData;
    QString DisplayLabel;
    bool Visible = true;
    bool ReadOnly = false;
    Qt::Alignment Alignment = {};
    QString DisplayFormat;
};

// One field of a dataset, owned by it. Its value is that of the dataset's active row: the edit buffer while
// editing or inserting, otherwise the current row.
class TField
{
public:
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }
    const QString& FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    int Size() const { return FDef.Size; }
    TFieldKind FieldKind() const { return FDef.FieldKind; }
    bool IsCalculated() const { return FDef.FieldKind == fkCalculated; }
    const TFieldDef& Def() const { return FDef; }

    QString DisplayLabel() const { return FDef.DisplayLabel.isEmpty() ? FDef.Name : FDef.DisplayLabel; }
    void SetDisplayLabel(const QString& AValue) { FDef.DisplayLabel = AValue; }
    bool Visible() const { return FDef.Visible; }
    void SetVisible(bool AValue) { FDef.Visible = AValue; }
    bool ReadOnly() const { return FDef.ReadOnly; }
    void SetReadOnly(bool AValue) { FDef.ReadOnly = AValue; }
    Qt::Alignment Alignment() const { return FDef.Alignment; }
    void SetAlignment(Qt::Alignment AValue) { FDef.Alignment = AValue; }
    QString DisplayFormat() const { return FDef.DisplayFormat; }
    void SetDisplayFormat(const QString& AValue) { FDef.DisplayFormat = AValue; }

    // Null is an invalid QVariant. Values are stored in the type of the field (QString, int, qint64, double,
    // bool, TDate, TTime, TDateTime, QByteArray); a value of another type is converted or refused.
    QVariant Value() const;
    void SetValue(const QVariant& AValue);
    QVariant OldValue() const; // the value when the edit began; null for an inserted row
    bool IsNull() const { return !Value().isValid(); }
    void Clear();

    // The typed setters store a value of the field's own kind as it is, without the general conversion;
    // any other value (and one the conversion would refuse) takes the way of SetValue.
    QString AsString() const;
    void SetAsString(const QString& AValue);
    int AsInteger() const;
    void SetAsInteger(int AValue);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 AValue);
    double AsFloat() const;
    void SetAsFloat(double AValue);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double AValue) { SetAsFloat(AValue); }
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime AValue);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& AValue) { SetValue(AValue); }

    // Blob fields: the whole content from or to a device.
    void LoadFromStream(QIODevice& AStream);
    void SaveToStream(QIODevice& AStream) const;

    // Text for editing and the text typed by a user (OnSetText, or parsed by type; blank text is null).
    QString Text() const;
    void SetText(const QString& AText);
    // Text for display: OnGetText, else the display format, else the value in the user's locale.
    QString DisplayText() const;

    // The nested dataset bound to this ftDataSet field (none until one is bound).
    TDataSet* NestedDataSet() const { return FNested; }

    // Called with the new value (already in the field's type) before a write stores it; raising refuses
    // the value and the field keeps the one it had.
    std::function<void(const TField&, const QVariant& ANewValue)> OnValidate;
    std::function<void(TField&)> OnChange;
    std::function<QString(const TField&, bool ADisplayText)> OnGetText;
    std::function<void(TField&, const QString&)> OnSetText;

    // Converts a value to the storage type of a field type (the rules SetValue applies, without cutting).
    static QVariant Convert(TFieldType AType, const QVariant& AValue, const QString& AFieldName);
    // Cuts a text to ASize code points (never splits a surrogate pair); ASize 0 keeps it whole.
    static QString CutToWidth(const QString& AText, int ASize);
    static bool IsTextType(TFieldType AType);
    static bool IsBlobType(TFieldType AType);

private:
    friend class TDataSet;
    TField(TDataSet* ADataSet, int AIndex, const TFieldDef& ADef);
    QString FormatValue(const QVariant& AValue, bool ADisplay) const;

    TDataSet* FDataSet;
    int FIndex;
    TFieldDef FDef;
    int FSlot = -1; // ftDataSet: slot of the detail row set in a row
    TDataSet* FNested = nullptr;
};

// Read-only access to one row without moving the cursor. Valid while the row exists.
class TRowView
{
public:
    TRowView() = default;
    bool IsValid() const { return FRecord != nullptr; }
    const TDataSet* DataSet() const { return FDataSet; }

    QVariant Value(int AFieldIndex) const;
    QVariant Value(const QString& AFieldName) const;
    bool IsNull(const QString& AFieldName) const { return !Value(AFieldName).isValid(); }
    QString AsString(const QString& AFieldName) const;
    int AsInteger(const QString& AFieldName) const;
    qint64 AsLargeInt(const QString& AFieldName) const;
    double AsFloat(const QString& AFieldName) const;
    bool AsBoolean(const QString& AFieldName) const;
    TDateTime AsDateTime(const QString& AFieldName) const;
    QString DisplayText(int AFieldIndex) const;
    QString Text(int AFieldIndex) const;
    TUpdateStatus UpdateStatus() const;
    TBookmark Bookmark() const;

private:
    friend class TDataSet;
    friend class TDataSetCursor;
    TRowView(const TDataSet* ADataSet, TDataRecord* ARecord) : FDataSet(ADataSet), FRecord(ARecord) {}
    const TDataSet* FDataSet = nullptr;
    TDataRecord* FRecord = nullptr;
};

using TRowPredicate = std::function<bool(const TRowView&)>;

// A read-only cursor over the rows a dataset presents (its master's current row for a nested one), with a
// position, index and filter of its own: walks and look-ups that leave the user's cursor where it is. The
// rows are taken when the cursor is made and at every First(); after the dataset removed rows, using the
// cursor before the next First() raises an error instead of touching freed rows.
class TDataSetCursor
{
public:
    explicit TDataSetCursor(const TDataSet& ADataSet);
    void SetIndexFieldNames(const QString& AFieldNames);
    void SetFilter(TRowPredicate APredicate);

    void First();
    void Next();
    bool Eof() const;
    int RecordCount() const;
    TRowView Row() const;
    // Moves to the first row whose field equals the value (texts compared whole, case per option).
    bool Locate(const QString& AFieldName, const QVariant& AValue, int AOptions = loCaseInsensitive);

private:
    void CheckFresh() const;
    const TDataSet* FDataSet;
    QString FIndexFieldNames;
    TRowPredicate FFilter;
    std::vector<TDataRecord*> FRows;
    std::size_t FPosition = 0;
    std::shared_ptr<quint64> FStore; // the rows' store: it counts the rows freed
    quint64 FGeneration = 0;
};

class TDataSet : public QObject
{
    Q_OBJECT

public:
    explicit TDataSet(QObject* AOwner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }

    // ---- structure
    std::vector<TFieldDef>& FieldDefs() { return FFieldDefs; }
    void AddFieldDef(const TFieldDef& ADef);
    void AddFieldDef(const QString& AName, TFieldType AType, int ASize = 0, TFieldKind AKind = fkData);
    // Builds the fields from the definitions and opens the dataset empty.
    void CreateDataSet();
    void Open();
    void Close();
    bool Active() const { return FState != dsInactive; }

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int AIndex) const { return FFields.at(static_cast<std::size_t>(AIndex)).get(); }
    TField* FindField(const QString& AFieldName) const;   // without regard to case
    TField& FieldByName(const QString& AFieldName) const; // raises "Field '%s' not found"
    int FieldIndex(const QString& AFieldName) const;      // -1 when there is none

    // Binds this dataset to an ftDataSet field of its master: it then presents the rows of the master's
    // current row. Bind before CreateDataSet of this dataset.
    void SetDataSetField(TField* AField);
    TField* DataSetField() const { return FDataSetField; }
    TDataSet* Master() const;
    TDataSet* OutermostMaster();
    const std::vector<TDataSet*>& NestedDataSets() const { return FNestedDataSets; }

    // ---- navigation (moving the cursor first posts a pending edit; a failed post stops the move)
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 without rows
    void SetRecNo(int AValue);
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int ADistance);
    bool Eof() const;
    bool Bof() const;
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark ABookmark) const;
    void GotoBookmark(TBookmark ABookmark);
    // Moves to the first presented row whose field equals the value; texts compare whole, never by prefix.
    bool Locate(const QString& AFieldName, const QVariant& AValue, int AOptions = loNone);

    // ---- editing
    TDataSetState State() const { return FState; }
    bool IsEditing() const { return FState == dsEdit || FState == dsInsert; }
    bool Modified() const { return FModified; }
    void Edit();
    void Insert(); // a new row before the current one
    // A new row right after the current one: rows loaded one after the other keep their order.
    void InsertAfterCurrent();
    void Append(); // a new row at the end
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts a pending edit
    // Removes every row this dataset presents, without logging.
    virtual void EmptyDataSet();

    // ---- order and filters
    void SetIndexFieldNames(const QString& AFieldNames); // "Code" or "Code;Name"; ascending, nulls first
    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetFilter(TRowPredicate APredicate); // applies while Filtered
    void SetFiltered(bool AValue);
    bool Filtered() const { return FFiltered; }
    void SetStatusFilter(TUpdateStatusSet AStatuses);
    TUpdateStatusSet StatusFilter() const { return FStatusFilter; }
    // The filter "(Inactive = False) or (Inactive is null)".
    static TRowPredicate ActiveRowsFilter();

    // ---- change log
    void SetLogChanges(bool AValue) { FLogChanges = AValue; }
    bool LogChanges() const { return FLogChanges; }
    // Changed rows of this dataset under every master row, and those of its nested datasets.
    int ChangeCount() const;
    // Inserts and changing edits posted since the dataset was made: who follows a run of posts takes the
    // difference.
    quint64 PostedRows() const { return FPostedRows; }
    TUpdateStatus UpdateStatus() const;
    // Every row unmodified, deleted rows forgotten; nested datasets too.
    void MergeChangeLog();
    // Back to the last merge: originals restored, inserted rows dropped, deleted rows back; nested too.
    void CancelUpdates();
    // Every row under every master row (not only the current master row's), nested rows of deleted master
    // rows included; deleted rows only when asked.
    void ForEachRowAllMasters(const std::function<void(const TRowView&)>& AProc, bool AIncludeDeleted) const;
    // The rows of this nested dataset under one row of its master (a view of a master row, current or
    // not), in stored order, without the deleted ones: the children of another row, without moving a cursor.
    void ForEachDetailRow(const TRowView& AMasterRow, const std::function<void(const TRowView&)>& AProc) const;

    // ---- controls (counted; while disabled no signal is sent; the last enable sends DataSetChanged)
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // ---- rows without moving the cursor
    TRowView RowAt(int AIndex) const; // 0-based over the presented rows
    int IndexOfBookmark(TBookmark ABookmark) const;
    std::unique_ptr<TDataSetCursor> CreateCursor() const { return std::make_unique<TDataSetCursor>(*this); }

    // ---- calculated fields: the handler reads the row's fields and writes its calculated fields
    std::function<void(TDataSet&)> OnCalcFields;
    void RefreshCalcFields();

    // Empties every handler of the dataset and of its fields (events, calculated fields, validation,
    // change, text), so that nothing they captured is called again: what a window does as it goes.
    virtual void ClearHooks();

    // ---- events
    std::function<void(TDataSet&)> BeforePost;
    std::function<void(TDataSet&)> AfterPost;
    std::function<void(TDataSet&)> AfterInsert;
    std::function<void(TDataSet&)> AfterEdit;
    std::function<void(TDataSet&)> BeforeDelete;
    std::function<void(TDataSet&)> AfterDelete;
    std::function<void(TDataSet&)> AfterCancel;
    std::function<void(TDataSet&)> AfterScroll;

signals:
    void StateChanged(TDataSetState AState);
    void FieldChanged(TField* AField);
    void CurrentChanged(); // the cursor moved
    void DataSetChanged(); // rows changed as a whole (open, empty, filter, index, master moved, enable)
    void RowAboutToBeInserted(int AIndex);
    void RowInserted(int AIndex);
    void RowAboutToBeRemoved(int AIndex);
    void RowRemoved(int AIndex);
    void RowChanged(int AIndex);

protected:
    virtual void DoAfterInsert();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoAfterScroll();
    virtual void DoFieldChange(TField* AField);
    virtual void DoStateChange();
    // Whether a user edit of this nested dataset puts its master chain into edit (not while loading).
    virtual bool AutoEditsMaster() const { return FLogChanges; }
    // Whether text is cut to the field width when stored.
    virtual bool CutsTextToWidth() const { return true; }

private:
    friend class TField;
    friend class TRowView;
    friend class TDataSetCursor;

    void CheckActive() const;
    TRowSet* CurrentRowSet() const;
    quint64 CurrentOwnerId() const;
    const std::shared_ptr<quint64>& StoreGeneration() const;
    void EnsureView() const;
    void RebuildView() const;
    void GatherRows(TRowSet* ARowSet, const QString& AIndex, const TRowPredicate& AFilter, bool AUseStatusFilter,
                    std::vector<TDataRecord*>& ARows) const;
    void SortRows(std::vector<TDataRecord*>& ARows, const QString& AIndexFieldNames) const;
    int CompareRows(const std::vector<int>& AFieldIndexes, TDataRecord* A, TDataRecord* B) const;
    TDataRecord* CurrentRecord() const;
    QVariant ReadValue(TDataRecord* ARecord, int AFieldIndex) const;
    // The value a row holds for a field that is neither calculated nor a nested dataset, without a copy.
    const QVariant& StoredValue(TDataRecord* ARecord, int AFieldIndex) const;
    QVariant ActiveValue(int AFieldIndex) const;
    void WriteValue(TField& AField, const QVariant& AValue);
    // A value already in the field's storage type (what TField::Convert gives for it).
    void WriteConverted(TField& AField, QVariant&& AValue);
    // Raises when the field cannot be written now; true when the write goes to the calculated fields of
    // the row being computed.
    bool CheckWrite(const TField& AField) const;
    void StoreValue(TField& AField, QVariant&& AValue, bool ACalculated);
    void ComputeCalcFields(TDataRecord* ARecord, bool AUseBuffer) const;
    void InvalidateCalc();
    template <typename F>
    auto WithActiveRecord(TDataRecord* ARecord, F&& AFunc) const;
    void MoveTo(int AIndex, bool ABof, bool AEof);
    void BeginInsertRow(bool AAppend, bool AAfterCurrent);
    void AutoEditMasterChain();
    void MarkMasterDetailsChanged();
    void PostNested();
    void CancelNested();
    void NestedMasterChanged();
    void FreeDetailViews();
    void CollectRowSets(std::vector<TRowSet*>& ARowSets) const;
    void SetState(TDataSetState AState);
    // Tells the state's listeners of the state held now.
    void AnnounceState();
    template <typename TRows>
    int FindRow(const TRows& ARows, const QString& AFieldName, const QVariant& AValue, int AOptions) const;
    bool RowIsInOrder(int AIndex) const;
    void EmitDataSetChanged();
    void EmitCurrentChanged();

private:
    std::vector<TFieldDef> FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<TDataSet*> FNestedDataSets;
    TField* FDataSetField = nullptr;
    std::unique_ptr<TRowSet> FRoot; // rows of a dataset that is not nested
    int FTag = 0;

    TDataSetState FState = dsInactive;
    bool FModified = false;
    std::vector<QVariant> FBuffer;
    TDataRecord* FEditRecord = nullptr;
    std::vector<std::unique_ptr<TRowSet>> FDetailSnapshot;
    bool FDetailsChanged = false;

    QString FIndexFieldNames;
    std::vector<int> FIndexFields;
    TRowPredicate FFilter;
    bool FFiltered = false;
    TUpdateStatusSet FStatusFilter;
    bool FLogChanges = true;
    int FDisableCount = 0;
    // Between the announcement of a row's removal and its end: cursor moves asked for by the listeners are
    // ignored (the row is half gone), the dataset places its cursor itself afterwards.
    bool FRemovingRow = false;

    // The presented rows; a deque, as a view that rows are inserted into at the front (see TRowSet).
    mutable std::deque<TDataRecord*> FView;
    mutable bool FViewDirty = true;
    mutable quint64 FViewOwner = 0;
    mutable int FCurrent = -1;
    mutable quint64 FCurrentId = 0;
    mutable bool FBof = true;
    mutable bool FEof = true;
    mutable TDataRecord* FActiveOverride = nullptr;
    mutable TDataRecord* FCalcRecord = nullptr;
    mutable std::vector<QVariant>* FCalcTarget = nullptr;
    quint64 FCalcGeneration = 1;
    quint64 FPostedRows = 0;
    // Rows freed in this dataset's store (its own rows and every nested one's); only the outermost master's
    // counts, and cursors compare it.
    std::shared_ptr<quint64> FStoreGeneration = std::make_shared<quint64>(1);
};

Q_DECLARE_METATYPE(TDataSetState)
