#pragma once

#include "Zo.DataSet.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.JsonObject.Impl.h"
#include "Zo.ObjectList.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// Moving values between records and in-memory datasets by name, and routines over values, fields and
// datasets. Fields and properties with the same name (without regard to case) carry the same value.

// ---- Field kinds: dataset field types and property types sorted into six kinds

bool IsStringFieldType(TFieldType AType);
bool IsIntegerFieldType(TFieldType AType);
bool IsFloatFieldType(TFieldType AType);
bool IsDateTimeFieldType(TFieldType AType);
bool IsBooleanFieldType(TFieldType AType);
bool IsBlobFieldType(TFieldType AType);
// The field type of a property's kind: 32-bit integers ftInteger; floating point ftFloat; date-times,
// dates and times ftDateTime; Booleans ftBoolean; streams, objects and lists ftBlob; enumerations
// ftUnknown (they travel as names in text fields); texts, 64-bit integers and the rest ftString.
TFieldType PropertyFieldType(const TJsonProperty& AProperty);

// ---- Values

// The value's text; an empty value gives "(empty)". Enumerations give their names.
QString ValueAsText(const QVariant& AValue);
double ValueAsFloat(const QVariant& AValue);
// The value as a date-time; raises EConvertError when it is none or out of range.
TDateTime ValueAsDateTime(const QVariant& AValue);
// The stream (bytes) the value holds; none when it holds no stream.
std::optional<QByteArray> ValueAsStream(const QVariant& AValue);
bool ValueAsBoolean(const QVariant& AValue);
// Whether the value is the empty value of the field type's kind (blank text, 0, 0.0, False, an empty
// date, an empty stream).
bool IsEmptyValue(const QVariant& AValue, TFieldType AFieldType);

// ---- Fields

void LoadBlobFromResource(TField& AField, const QString& AResourceName);
void LoadStreamFromResource(QByteArray& AStream, const QString& AResourceName);
// A numeric field is True exactly when its integer value is 1; any other field gives its Boolean value.
bool FieldAsBooleanEx(const TField& AField);
TDateTime FieldDateOnly(const TField& AField);
TDateTime FieldTimeOnly(const TField& AField);

// ---- Datasets

using TDataSetProc = std::function<void(TDataSet&)>;

// Open and holding at least one row.
bool DataSetHasRecords(const TDataSet* ADataSet);
bool DataSetFieldExists(const TDataSet& ADataSet, const QString& AFieldName);
bool TryFindField(const TDataSet& ADataSet, const QString& AFieldName, TField*& AField);
std::vector<TDataSet*> NestedDataSetList(const TDataSet& ADataSet);

// Nothing when the source holds no row; otherwise Edit (AEdit) or Insert, every source field into the
// same-named field (a nested dataset emptied and refilled row by row), Post.
void CopyRecordFrom(TDataSet& ADataSet, TDataSet& ASource, bool AEdit);

// The object's same-named properties into the fields of the row being edited or inserted; read-only,
// calculated and nested-dataset fields and the ignored names are skipped; empty values are stored as
// null. An error is raised as "Error on copying property of %s, field %s: %s".
void CopyObjectToDataSet(TDataSet& ADataSet, const TJsonObject& AObject, const QStringList& AIgnoredNames = {});
// The current row into the object's same-named writable properties; a null field gives the empty value
// of the property's kind, an enumeration is read from its name.
void FillObjectFromDataSet(const TDataSet& ADataSet, TJsonObject& AObject, const QStringList& AIgnoredNames = {});

// A new row (after the current one, so a list keeps its order) from the object; APost posts it.
void AppendFromObject(TDataSet& ADataSet, const TJsonObject& AObject, const QStringList& AIgnoredNames = {},
                      bool APost = true, const TDataSetProc& AProc = {});
void EditFromObject(TDataSet& ADataSet, const TJsonObject& AObject, const QStringList& AIgnoredNames = {},
                    bool APost = true, const TDataSetProc& AProc = {});
void AppendFromList(TDataSet& ADataSet, const TObjectListBase& AList, const QStringList& AIgnoredNames = {},
                    const TDataSetProc& AProc = {});
template <class T>
void AppendFromList(TDataSet& ADataSet, const TObjectList<T>& AList, const QStringList& AIgnoredNames = {},
                    const TDataSetProc& AProc = {})
{
    AppendFromList(ADataSet, static_cast<const TObjectListBase&>(AList), AIgnoredNames, AProc);
}

// Runs the procedure on every row from the first to the last with the controls disabled; afterwards, also
// when it raised, the dataset returns to the row it was on (when that row still exists).
void ForEachRecord(TDataSet& ADataSet, const TDataSetProc& AProc);

// A new object of the registered class filled from the current row; none without rows.
std::unique_ptr<TJsonObject> DataSetToObject(const TDataSet& ADataSet, const QMetaObject* AClass,
                                             const QStringList& AIgnoredNames = {});
template <class T>
std::unique_ptr<T> DataSetToObject(const TDataSet& ADataSet, const QStringList& AIgnoredNames = {})
{
    if (!DataSetHasRecords(&ADataSet))
        return nullptr;
    auto result = std::make_unique<T>();
    FillObjectFromDataSet(ADataSet, *result, AIgnoredNames);
    return result;
}

// The nested datasets depth first and in nested order, then the dataset itself.
void MergeChangeLogDeep(TDataSet& ADataSet);
void EnableControlsDeep(TDataSet& ADataSet);
void DisableControlsDeep(TDataSet& ADataSet);
