/*
 * Declares passive carriers between the live query and its text: the parser fills one and encodes
 * it, or decodes one and copies its fields into a new part. Q_GADGET publishes the fields as Qt
 * properties, named like the members without the leading F. List properties have a getter but no
 * setter, so a list can be filled through them but not replaced.
 */
#pragma once

#include "Zo.JsonObject.Impl.h"
#include "Zo.ObjectList.h"
#include "Zo.Querying.Enums.h"

// The JSON objects that a query travels as, one per URL parameter.

class TQueryingConditionItemObj : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TQueryingConditionItemObj)
    Q_PROPERTY(QString Field MEMBER FField)
    Q_PROPERTY(QString Value MEMBER FValue)
    Q_PROPERTY(QString FieldType MEMBER FFieldType)
    Q_PROPERTY(ZoQuerying::TQueryingRelationEnum Relation MEMBER FRelation)

public:
    QString FField;
    // Text whatever the kind of value, so it means something only together with FFieldType: "42"
    // is a number under "ftInteger" and a text under "ftString".
    QString FValue;
    // The dataset field type name that tells how Value reads back ("ftString", "ftInteger", ...).
    QString FFieldType;
    TQueryingRelationEnum FRelation = TQueryingRelationEnum::Equal;
};

// The value of "condition": the logic, the criteria and the nested conditions.
class TQueryingConditionObj : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TQueryingConditionObj)
    Q_PROPERTY(ZoQuerying::TQueryingLogicEnum Logic MEMBER FLogic)
    Q_PROPERTY(TObjectListBase* Items READ Items)
    Q_PROPERTY(TObjectListBase* Conditions READ Conditions)

public:
    // Both lists exist from here on, so Items() and Conditions() can be used without a null check.
    TQueryingConditionObj();
    ~TQueryingConditionObj() override;
    // The object keeps ownership: the pointer is valid only while the object lives and must not be
    // deleted. A const object still gives a list that can be changed.
    TObjectList<TQueryingConditionItemObj>* Items() const { return FItems.get(); }
    TObjectList<TQueryingConditionObj>* Conditions() const { return FConditions.get(); }

    TQueryingLogicEnum FLogic = TQueryingLogicEnum::IsAnd;

private:
    std::unique_ptr<TObjectList<TQueryingConditionItemObj>> FItems;
    std::unique_ptr<TObjectList<TQueryingConditionObj>> FConditions;
};

class TQueryingSortItemObj : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TQueryingSortItemObj)
    Q_PROPERTY(QString Field MEMBER FField)
    Q_PROPERTY(ZoQuerying::TQueryingSortEnum Order MEMBER FOrder)

public:
    QString FField;
    TQueryingSortEnum FOrder = TQueryingSortEnum::Asc;
};

// The value of "sort".
class TQueryingSortObj : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TQueryingSortObj)
    Q_PROPERTY(TObjectListBase* Items READ Items)

public:
    TObjectList<TQueryingSortItemObj>* Items() const { return FItems.get(); }

private:
    std::unique_ptr<TObjectList<TQueryingSortItemObj>> FItems = std::make_unique<TObjectList<TQueryingSortItemObj>>();
};

// The value of "pagination".
class TQueryingPaginationObj : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TQueryingPaginationObj)
    Q_PROPERTY(int Limit MEMBER FLimit)
    Q_PROPERTY(int Offset MEMBER FOffset)

public:
    int FLimit = 0;
    int FOffset = 0;
};

// The value of "options".
class TQueryingOptionsObj : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TQueryingOptionsObj)
    Q_PROPERTY(bool LoadBlobs MEMBER FLoadBlobs)
    Q_PROPERTY(bool LoadDetails MEMBER FLoadDetails)

public:
    // False here, though a new TQueryingOptions has it true. The parser sets both flags before
    // encoding, so these defaults count only for what decoding leaves unset.
    bool FLoadBlobs = false;
    bool FLoadDetails = false;
};
