/*
 * Holds a query in memory while callers build it by chained calls: a tree of conditions, a sort
 * list, paging and loading options. The query owns its four parts through shared pointers, and a
 * part refers back through a weak one, so no cycle keeps a dropped query in memory. The End...
 * methods lock that weak pointer to climb back up the chain. Objects come from the static New
 * methods, because shared_from_this works only on an object that a shared_ptr already owns.
 * ToParams and FromParams turn the whole into text and back, working on whatever parts the query
 * holds at that moment.
 */
#pragma once

#include "Zo.Querying.Intf.h"

// One criterion. Unlike a sort item it has no pointer to its owner and no End method, so a chain
// that has reached a criterion cannot climb back to the condition. For a longer chain use the
// adders that take a field, such as AddEqualCriteria, since they return the condition.
class TQueryingConditionItem : public IQueryingConditionItem,
                               public std::enable_shared_from_this<TQueryingConditionItem>
{
public:
    static std::shared_ptr<IQueryingConditionItem> New();

    QString GetField() const override { return FField; }
    QVariant GetValue() const override { return FValue; }
    TQueryingRelationEnum GetRelation() const override { return FRelation; }
    std::shared_ptr<IQueryingConditionItem> SetField(const QString& AField) override;
    // A Qt date passed here has already become a TDateTime, through the converting constructors of
    // TQueryingValue.
    std::shared_ptr<IQueryingConditionItem> SetValue(const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingConditionItem> SetRelation(TQueryingRelationEnum ARelation) override;

private:
    QString FField;
    QVariant FValue;
    TQueryingRelationEnum FRelation = TQueryingRelationEnum::Equal;
};

// One node of the condition tree, with a single logic value for the whole node. Mixed logic
// therefore needs nesting: A and (B or C) is an IsAnd node holding criterion A and one child node,
// which holds B and C under the other logic.
class TQueryingCondition : public IQueryingCondition, public std::enable_shared_from_this<TQueryingCondition>
{
public:
    // A condition of that query under that parent (either may be null).
    static std::shared_ptr<IQueryingCondition> New(const std::shared_ptr<IQuerying>& AQuerying,
                                                   const std::shared_ptr<IQueryingCondition>& ACondition);
    // A condition under that parent, of no query.
    static std::shared_ptr<IQueryingCondition> New(const std::shared_ptr<IQueryingCondition>& ACondition);

    TQueryingLogicEnum GetLogic() const override { return FLogic; }
    // Returned by value: adding to or removing from the returned list leaves the condition as it
    // was. The elements are shared pointers, though, so a setter called on one of them does change
    // the criterion inside the condition. GetConditions works in the same way.
    QList<std::shared_ptr<IQueryingConditionItem>> GetItems() const override { return FCriterias; }
    QList<std::shared_ptr<IQueryingCondition>> GetConditions() const override { return FConditions; }
    std::shared_ptr<IQueryingCondition> SetLogic(TQueryingLogicEnum ALogic) override;
    std::shared_ptr<IQueryingCondition> AddCondition() override;
    std::shared_ptr<IQueryingCondition> AddOrCondition() override;
    std::shared_ptr<IQueryingCondition> AddAndCondition() override;
    std::shared_ptr<IQueryingCondition> AddConditions(const std::shared_ptr<IQueryingCondition>& AConditions) override;
    std::shared_ptr<IQueryingConditionItem> AddCriteria() override;
    std::shared_ptr<IQueryingCondition> AddEqualCriteria(const QString& AField, const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddDifferentCriteria(const QString& AField,
                                                             const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddLessThanCriteria(const QString& AField,
                                                            const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddLessThanOrEqualCriteria(const QString& AField,
                                                                   const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddGreatherThanCriteria(const QString& AField,
                                                                const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddGreatherThanOrEqualCriteria(const QString& AField,
                                                                       const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddStartsWithCriteria(const QString& AField,
                                                              const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddEndsWithCriteria(const QString& AField,
                                                            const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddContainsCriteria(const QString& AField,
                                                            const TQueryingValue& AValue) override;
    std::shared_ptr<IQueryingCondition> AddIsNullCriteria(const QString& AField) override;
    std::shared_ptr<IQueryingCondition> AddIsNotNullCriteria(const QString& AField) override;
    // The locked pointer is a full owner: the query stays alive for as long as the caller holds
    // the result.
    std::shared_ptr<IQuerying> EndConditionToQuerying() override { return FQuerying.lock(); }
    std::shared_ptr<IQueryingCondition> EndConditionToCondition() override { return FCondition.lock(); }

private:
    std::shared_ptr<IQueryingCondition> AddChild(TQueryingLogicEnum ALogic);
    std::shared_ptr<IQueryingCondition> Add(const QString& AField, const TQueryingValue& AValue,
                                            TQueryingRelationEnum ARelation);

    // Weak because the query owns its root condition. A shared pointer here would close a cycle,
    // and neither object would ever be freed.
    std::weak_ptr<IQuerying> FQuerying;
    // Weak for the same reason, since the parent holds its children in FConditions. Holding only a
    // child does not keep the parent alive.
    std::weak_ptr<IQueryingCondition> FCondition;
    TQueryingLogicEnum FLogic = TQueryingLogicEnum::IsAnd;
    QList<std::shared_ptr<IQueryingConditionItem>> FCriterias;
    // Strong pointers run down the tree, so releasing the root frees each branch that nobody else
    // holds.
    QList<std::shared_ptr<IQueryingCondition>> FConditions;
};

// One field of the sort order. It knows its sort, so
// AddItem()->SetField(...)->EndItem()->EndSort() climbs from the item to the sort and on to the
// query.
class TQueryingSortItem : public IQueryingSortItem, public std::enable_shared_from_this<TQueryingSortItem>
{
public:
    static std::shared_ptr<IQueryingSortItem> New(const std::shared_ptr<IQueryingSort>& ASort);

    QString GetField() const override { return FField; }
    TQueryingSortEnum GetOrder() const override { return FOrder; }
    std::shared_ptr<IQueryingSortItem> SetField(const QString& AField) override;
    std::shared_ptr<IQueryingSortItem> SetOrder(TQueryingSortEnum AOrder) override;
    std::shared_ptr<IQueryingSort> EndItem() override { return FSort.lock(); }

private:
    // Weak, since the sort owns its items through FItems.
    std::weak_ptr<IQueryingSort> FSort;
    QString FField;
    TQueryingSortEnum FOrder = TQueryingSortEnum::Asc;
};

// The position of an item in the list matters: SortToParams writes the items in list order and
// ParamsToSort appends them in the order read, so the sequence survives the trip.
class TQueryingSort : public IQueryingSort, public std::enable_shared_from_this<TQueryingSort>
{
public:
    static std::shared_ptr<IQueryingSort> New(const std::shared_ptr<IQuerying>& AQuerying);

    QList<std::shared_ptr<IQueryingSortItem>> GetItems() const override { return FItems; }
    std::shared_ptr<IQueryingSortItem> AddItem() override;
    std::shared_ptr<IQueryingSort> AddItem(const QString& AName, TQueryingSortEnum AOrder) override;
    std::shared_ptr<IQuerying> EndSort() override { return FQuerying.lock(); }

private:
    std::weak_ptr<IQuerying> FQuerying;
    QList<std::shared_ptr<IQueryingSortItem>> FItems;
};

class TQueryingPagination : public IQueryingPagination, public std::enable_shared_from_this<TQueryingPagination>
{
public:
    static std::shared_ptr<IQueryingPagination> New(const std::shared_ptr<IQuerying>& AQuerying);

    int GetLimit() const override { return FLimit; }
    int GetOffset() const override { return FOffset; }
    std::shared_ptr<IQueryingPagination> SetLimit(int ALimit) override;
    std::shared_ptr<IQueryingPagination> SetOffset(int AOffset) override;
    std::shared_ptr<IQuerying> EndPagination() override { return FQuerying.lock(); }

private:
    std::weak_ptr<IQuerying> FQuerying;
    // Zero or less means that no page is asked for. PaginationToParams then sends nothing, so an
    // offset set without a positive limit does not travel.
    int FLimit = 0;
    int FOffset = 0;
};

// Two independent switches. The defaults below hold until an options parameter is decoded, which
// sets both switches at once.
class TQueryingOptions : public IQueryingOptions, public std::enable_shared_from_this<TQueryingOptions>
{
public:
    static std::shared_ptr<IQueryingOptions> New(const std::shared_ptr<IQuerying>& AQuerying);

    bool GetLoadBlobs() const override { return FLoadBlobs; }
    bool GetLoadDetails() const override { return FLoadDetails; }
    std::shared_ptr<IQueryingOptions> SetLoadBlobs(bool ALoadBlobs) override;
    std::shared_ptr<IQueryingOptions> SetLoadDetails(bool ALoadDetails) override;
    std::shared_ptr<IQuerying> EndOptions() override { return FQuerying.lock(); }

private:
    std::weak_ptr<IQuerying> FQuerying;
    // A new query asks for blobs.
    bool FLoadBlobs = true;
    bool FLoadDetails = false;
};

// The getters hand out the live parts, so a change made through them changes the query. FromParams
// does not edit a part but puts a newly built one in its place: a part pointer fetched before that
// call then refers to an object the query no longer uses, and must be fetched again.
class TQuerying : public IQuerying, public std::enable_shared_from_this<TQuerying>
{
public:
    // An empty query (root condition IsAnd without criteria, no sort, no paging, LoadBlobs on), then
    // FromParams with the text.
    static std::shared_ptr<IQuerying> New(const QString& AParams = QString());
    // A query decoded from the four encoded parameter values.
    static std::shared_ptr<IQuerying> New(const QString& AConditionParam, const QString& ASortParam,
                                          const QString& APaginationParam, const QString& AOptionsParam);

    std::shared_ptr<IQueryingCondition> GetCondition() const override { return FCondition; }
    std::shared_ptr<IQueryingSort> GetSort() const override { return FSort; }
    std::shared_ptr<IQueryingPagination> GetPagination() const override { return FPagination; }
    std::shared_ptr<IQueryingOptions> GetOptions() const override { return FOptions; }
    QString ToParams() const override;
    // The Build methods encode the state at the time of the call and cache nothing, so they can be
    // called again after further changes.
    QString BuildPaginationParamValue() const override;
    QString BuildConditionParamValue() const override;
    QString BuildSortParamValue() const override;
    QString BuildOptionsParamValue() const override;
    std::shared_ptr<IQuerying> FromParams(const QString& AParams) override;

private:
    // These four are null in a bare TQuerying. They are filled by New, after the query has its
    // shared owner, because each part is given a pointer to the query when it is created.
    std::shared_ptr<IQueryingCondition> FCondition;
    std::shared_ptr<IQueryingSort> FSort;
    std::shared_ptr<IQueryingPagination> FPagination;
    std::shared_ptr<IQueryingOptions> FOptions;
};
