#pragma once

#include "Zo.DateTime.h"
#include "Zo.Querying.Enums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// A query that a list request can carry: criteria on fields combined by AND or OR and nested to any
// depth, a sort order, paging and two loading options. Parts are held by std::shared_ptr; a part refers
// back to its owner only weakly, so the methods that return to an owner (EndConditionToQuerying,
// EndSort...) give null once nobody holds the owner any more. Chaining from TQuerying::New() in one
// expression is safe (the temporary lives to its end); keep the query in a variable otherwise.

class IQuerying;
class IQueryingCondition;
class IQueryingConditionItem;
class IQueryingSort;
class IQueryingSortItem;
class IQueryingPagination;
class IQueryingOptions;

// The value of a criterion: a text, a whole number, a floating-point number, a Boolean, a date-time or
// null. Qt dates and date-times are taken as wall-clock date-times, without any time-zone conversion.
class TQueryingValue
{
public:
    TQueryingValue() = default;
    TQueryingValue(bool AValue) : FValue(AValue) {}
    TQueryingValue(int AValue) : FValue(AValue) {}
    TQueryingValue(qint64 AValue) : FValue(AValue) {}
    TQueryingValue(double AValue) : FValue(AValue) {}
    TQueryingValue(const char* AValue) : FValue(QString::fromUtf8(AValue)) {}
    TQueryingValue(const QString& AValue) : FValue(AValue) {}
    TQueryingValue(TDateTime AValue) : FValue(QVariant::fromValue(AValue)) {}
    TQueryingValue(TDate AValue) : FValue(QVariant::fromValue(AValue.ToDateTime())) {}
    TQueryingValue(const QDateTime& AValue) : FValue(QVariant::fromValue(TDateTime::FromQDateTime(AValue))) {}
    TQueryingValue(const QDate& AValue) : FValue(QVariant::fromValue(TDateTime::FromDateAndTime(AValue))) {}
    TQueryingValue(const QVariant& AValue) : FValue(Normalize(AValue)) {}

    const QVariant& Value() const { return FValue; }
    // Qt date types become TDateTime; everything else is kept as it is.
    static QVariant Normalize(const QVariant& AValue);

private:
    QVariant FValue;
};

class IQueryingConditionItem
{
public:
    virtual ~IQueryingConditionItem() = default;
    virtual QString GetField() const = 0;
    virtual QVariant GetValue() const = 0;
    virtual TQueryingRelationEnum GetRelation() const = 0;
    virtual std::shared_ptr<IQueryingConditionItem> SetField(const QString& AField) = 0;
    virtual std::shared_ptr<IQueryingConditionItem> SetValue(const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingConditionItem> SetRelation(TQueryingRelationEnum ARelation) = 0;
};

class IQueryingCondition
{
public:
    virtual ~IQueryingCondition() = default;
    virtual TQueryingLogicEnum GetLogic() const = 0;
    virtual QList<std::shared_ptr<IQueryingConditionItem>> GetItems() const = 0;
    virtual QList<std::shared_ptr<IQueryingCondition>> GetConditions() const = 0;
    virtual std::shared_ptr<IQueryingCondition> SetLogic(TQueryingLogicEnum ALogic) = 0;
    // Append a child condition (of the same query, this one as parent) and return the child.
    virtual std::shared_ptr<IQueryingCondition> AddCondition() = 0;
    virtual std::shared_ptr<IQueryingCondition> AddOrCondition() = 0;
    virtual std::shared_ptr<IQueryingCondition> AddAndCondition() = 0;
    // Deep copy of another condition's logic, criteria and children into this one; returns this one.
    virtual std::shared_ptr<IQueryingCondition>
    AddConditions(const std::shared_ptr<IQueryingCondition>& AConditions) = 0;
    // Appends a criterion with the defaults (no field, null, Equal) and returns the criterion.
    virtual std::shared_ptr<IQueryingConditionItem> AddCriteria() = 0;
    // The criterion adders return this condition.
    virtual std::shared_ptr<IQueryingCondition> AddEqualCriteria(const QString& AField,
                                                                 const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddDifferentCriteria(const QString& AField,
                                                                     const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddLessThanCriteria(const QString& AField,
                                                                    const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddLessThanOrEqualCriteria(const QString& AField,
                                                                           const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddGreatherThanCriteria(const QString& AField,
                                                                        const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddGreatherThanOrEqualCriteria(const QString& AField,
                                                                               const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddStartsWithCriteria(const QString& AField,
                                                                      const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddEndsWithCriteria(const QString& AField,
                                                                    const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddContainsCriteria(const QString& AField,
                                                                    const TQueryingValue& AValue) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddIsNullCriteria(const QString& AField) = 0;
    virtual std::shared_ptr<IQueryingCondition> AddIsNotNullCriteria(const QString& AField) = 0;
    // The owning query (null for a condition of no query, or once the query is gone).
    virtual std::shared_ptr<IQuerying> EndConditionToQuerying() = 0;
    // The parent condition (null for the root).
    virtual std::shared_ptr<IQueryingCondition> EndConditionToCondition() = 0;
};

class IQueryingSortItem
{
public:
    virtual ~IQueryingSortItem() = default;
    virtual QString GetField() const = 0;
    virtual TQueryingSortEnum GetOrder() const = 0;
    virtual std::shared_ptr<IQueryingSortItem> SetField(const QString& AField) = 0;
    virtual std::shared_ptr<IQueryingSortItem> SetOrder(TQueryingSortEnum AOrder) = 0;
    virtual std::shared_ptr<IQueryingSort> EndItem() = 0;
};

class IQueryingSort
{
public:
    virtual ~IQueryingSort() = default;
    virtual QList<std::shared_ptr<IQueryingSortItem>> GetItems() const = 0;
    // Appends an item (no field, Asc) and returns the item.
    virtual std::shared_ptr<IQueryingSortItem> AddItem() = 0;
    // Appends an item with that field and order and returns the sort.
    virtual std::shared_ptr<IQueryingSort> AddItem(const QString& AName, TQueryingSortEnum AOrder) = 0;
    virtual std::shared_ptr<IQuerying> EndSort() = 0;
};

class IQueryingPagination
{
public:
    virtual ~IQueryingPagination() = default;
    virtual int GetLimit() const = 0;
    virtual int GetOffset() const = 0;
    virtual std::shared_ptr<IQueryingPagination> SetLimit(int ALimit) = 0;
    virtual std::shared_ptr<IQueryingPagination> SetOffset(int AOffset) = 0;
    virtual std::shared_ptr<IQuerying> EndPagination() = 0;
};

class IQueryingOptions
{
public:
    virtual ~IQueryingOptions() = default;
    virtual bool GetLoadBlobs() const = 0;
    virtual bool GetLoadDetails() const = 0;
    virtual std::shared_ptr<IQueryingOptions> SetLoadBlobs(bool ALoadBlobs) = 0;
    virtual std::shared_ptr<IQueryingOptions> SetLoadDetails(bool ALoadDetails) = 0;
    virtual std::shared_ptr<IQuerying> EndOptions() = 0;
};

class IQuerying
{
public:
    virtual ~IQuerying() = default;
    virtual std::shared_ptr<IQueryingCondition> GetCondition() const = 0;
    virtual std::shared_ptr<IQueryingSort> GetSort() const = 0;
    virtual std::shared_ptr<IQueryingPagination> GetPagination() const = 0;
    virtual std::shared_ptr<IQueryingOptions> GetOptions() const = 0;
    // "condition=...&sort=...&pagination=...&options=..." with the parts that are sent.
    virtual QString ToParams() const = 0;
    // The encoded value of one parameter; empty when that parameter is not sent.
    virtual QString BuildPaginationParamValue() const = 0;
    virtual QString BuildConditionParamValue() const = 0;
    virtual QString BuildSortParamValue() const = 0;
    virtual QString BuildOptionsParamValue() const = 0;
    // Replaces the parts named in a parameter text; returns the query.
    virtual std::shared_ptr<IQuerying> FromParams(const QString& AParams) = 0;
};
