#pragma once

#include "Zo.Components.Increment.Controller.h"
#include "Zo.DataSet.h"
#include "Zo.JsonObject.Impl.h"
#include "Zo.ObjectList.h"

#include <QStringList>

#include <functional>
#include <memory>

// What the object dataset asks of the lookups declared on it: run the lookup of a changed field, and
// forget the values remembered during an edit when the dataset returns to browse.
class IObjectDataSetLookups
{
public:
    virtual ~IObjectDataSetLookups() = default;
    virtual void Execute(TField& AChangedField) = 0;
    virtual void ResetHistory() = 0;
};

// The in-memory dataset bound to one registered record class: loads record objects, with their nested
// lists, into rows of itself and of its nested object datasets, turns the current row back into a record,
// gives new rows their Slug, Id and master link, and raises the events that windows use.
class TObjectDataSet : public TDataSet
{
    Q_OBJECT

public:
    explicit TObjectDataSet(QObject* AOwner = nullptr);
    ~TObjectDataSet() override;

    QString ObjectClass() const { return FObjectClass; }
    void SetObjectClass(const QString& AValue) { FObjectClass = AValue; }
    // The field that receives the master row's Id in a nested dataset.
    QString MasterField() const { return FMasterField; }
    void SetMasterField(const QString& AValue) { FMasterField = AValue; }
    bool IncrementEnabled() const { return FIncrementEnabled; }
    void SetIncrementEnabled(bool AValue) { FIncrementEnabled = AValue; }
    bool LookupEnabled() const { return FLookupEnabled; }
    void SetLookupEnabled(bool AValue) { FLookupEnabled = AValue; }
    QStringList NonClonableFields() const { return FNonClonableFields; }
    void SetNonClonableFields(const QStringList& AValue) { FNonClonableFields = AValue; }
    TIncrementController& IncrementController() { return FIncrementController; }
    // The lookups of this dataset (installed by the lookup components); owned.
    void SetLookups(std::unique_ptr<IObjectDataSetLookups> ALookups) { FLookups = std::move(ALookups); }
    IObjectDataSetLookups* Lookups() const { return FLookups.get(); }

    // Loads one record into a new row at the cursor and its lists into the nested datasets. Does nothing
    // (but still fires OnAfterSetObject) for no object or an object of another class. A clone keeps
    // neither Id nor the NonClonableFields, gets fresh slugs at every level, counts as inserted and leaves
    // its top row in insert state. Texts are stored whole, whatever the field width. A record that fails
    // to load leaves no row behind.
    void SetObject(const TJsonObject* AObject, bool AIsCloning = false);
    void SetObjects(const TObjectListBase& AObjects);
    template <class T>
    void SetObjects(const TObjectList<T>& AObjects)
    {
        SetObjects(static_cast<const TObjectListBase&>(AObjects));
    }
    // A new record of ObjectClass from the current row, with every nested list; none without a row, a class
    // or a registered class of that name. Lists come in the order the nested datasets present their rows.
    std::unique_ptr<TJsonObject> GetObject();
    template <class T>
    std::unique_ptr<T> GetObjectAs()
    {
        std::unique_ptr<TJsonObject> object = GetObject();
        if (object && !dynamic_cast<T*>(object.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }
    bool IsSettingObject() const { return FSettingObject; }

    // Also resets the numbering of new rows.
    void EmptyDataSet() override;
    void NestedMergeChangeLog();
    void ClearHooks() override;

    std::function<void(TObjectDataSet&)> OnSetObject;
    std::function<void(int ARecordCount, int ARecordPosition)> OnSetObjectProgess;
    std::function<void(TField&)> OnFieldValueChange;
    std::function<void(TObjectDataSet&)> OnDefineNewValues;
    std::function<void(TObjectDataSet&)> OnModifyRecord;
    std::function<void(TObjectDataSet&)> OnAfterSetObject;

protected:
    virtual void DoModifyRecord();
    virtual void DoDefineNewValues();
    virtual void DoFieldValueChange(TField* AField);
    virtual void DoAfterSetObject();

    void DoAfterInsert() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void DoFieldChange(TField* AField) override;
    void DoStateChange() override;
    bool AutoEditsMaster() const override;
    bool CutsTextToWidth() const override { return !FSettingObject; }

private:
    void LoadRow(const TJsonObject* AObject, bool AIsCloning, TBookmark& AAdded);

    bool FSettingObject = false;
    QString FObjectClass;
    QString FMasterField;
    bool FLookupEnabled = true;
    bool FIncrementEnabled = true;
    QStringList FNonClonableFields;
    std::unique_ptr<IObjectDataSetLookups> FLookups;
    TIncrementController FIncrementController;
};
