/*
 * Builds a query in memory as a tree of conditions beside sort, pagination and options objects.
 * Setters and most Add methods return the object itself, so calls can be chained; those that
 * create a nested condition or a blank item return the new object instead. Parents hold their
 * children in lists, while a condition reaches its querying through a weak link. The objects hand
 * out shared_from_this(), so they must be created through New or make_shared, never on the stack.
 */
#include "Zo.Querying.Impl.h"

// Brings the Qt date types and TDate to TDateTime, so that later code meets one date type. Other
// values, an invalid QVariant included, pass unchanged.
QVariant TQueryingValue::Normalize(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        return QVariant::fromValue(TDateTime::FromQDateTime(AValue.toDateTime()));
    case QMetaType::QDate:
        return QVariant::fromValue(TDateTime::FromDateAndTime(AValue.toDate()));
    default:
        // TDate gets its type id at run time, so it cannot be a case label and is compared here.
        if (AValue.metaType() == QMetaType::fromType<TDate>())
            return QVariant::fromValue(AValue.value<TDate>().ToDateTime());
        return AValue;
    }
}

// ---- criterion ----------------------------------------------------------------------------------

std::shared_ptr<IQueryingConditionItem> TQueryingConditionItem::New()
{
    // The new item belongs to no condition yet; AddCriteria is what puts it into one.
    return std::make_shared<TQueryingConditionItem>();
}

std::shared_ptr<IQueryingConditionItem> TQueryingConditionItem::SetField(const QString& AField)
{
    FField = AField;
    return shared_from_this();
}

std::shared_ptr<IQueryingConditionItem> TQueryingConditionItem::SetValue(const TQueryingValue& AValue)
{
    FValue = AValue.Value();
    return shared_from_this();
}

std::shared_ptr<IQueryingConditionItem> TQueryingConditionItem::SetRelation(TQueryingRelationEnum ARelation)
{
    FRelation = ARelation;
    return shared_from_this();
}

// ---- condition ----------------------------------------------------------------------------------

std::shared_ptr<IQueryingCondition> TQueryingCondition::New(const std::shared_ptr<IQuerying>& AQuerying,
                                                            const std::shared_ptr<IQueryingCondition>& ACondition)
{
    auto condition = std::make_shared<TQueryingCondition>();
    condition->FQuerying = AQuerying;
    condition->FCondition = ACondition;
    return condition;
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::New(const std::shared_ptr<IQueryingCondition>& ACondition)
{
    // With no querying given, conditions added below this one get none either, because AddChild
    // passes on its own.
    return New(nullptr, ACondition);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::SetLogic(TQueryingLogicEnum ALogic)
{
    FLogic = ALogic;
    return shared_from_this();
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddChild(TQueryingLogicEnum ALogic)
{
    // lock() yields null once the querying is gone; the child is then created without one instead
    // of failing.
    std::shared_ptr<IQueryingCondition> child = New(FQuerying.lock(), shared_from_this());
    child->SetLogic(ALogic);
    FConditions.append(child);
    // Returns the child, so the chain goes on inside it: AddOrCondition()->Add(a)->Add(b) puts
    // both criteria into the new OR group and none into this condition.
    return child;
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddCondition() { return AddChild(TQueryingLogicEnum::IsAnd); }

// The OR joins the contents of the new child; how the child combines with its siblings is decided
// by this condition's own logic.
std::shared_ptr<IQueryingCondition> TQueryingCondition::AddOrCondition() { return AddChild(TQueryingLogicEnum::IsOr); }

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddAndCondition()
{
    return AddChild(TQueryingLogicEnum::IsAnd);
}

// Copies the criteria and, recursively, the child conditions into this one. New items are created,
// so later changes to the source do not show here. Null adds nothing.
std::shared_ptr<IQueryingCondition>
TQueryingCondition::AddConditions(const std::shared_ptr<IQueryingCondition>& AConditions)
{
    if (!AConditions)
        return shared_from_this();
    // Snapshots first, so that copying a condition into itself (or into one of its own children) ends.
    const QList<std::shared_ptr<IQueryingConditionItem>> criterias = AConditions->GetItems();
    const QList<std::shared_ptr<IQueryingCondition>> children = AConditions->GetConditions();
    // Replaces the logic for what is already here too: an AND condition with one criterion that
    // takes in an OR condition with two ends as an OR over three.
    SetLogic(AConditions->GetLogic());
    // Appends without looking for duplicates, so a condition with two criteria added to itself
    // ends with four.
    for (const auto& criteria : criterias)
        AddCriteria()
            ->SetField(criteria->GetField())
            ->SetValue(criteria->GetValue())
            ->SetRelation(criteria->GetRelation());
    // The child starts as AND, and the recursive call then gives it the logic of its source.
    for (const auto& child : children)
        AddCondition()->AddConditions(child);
    return shared_from_this();
}

std::shared_ptr<IQueryingConditionItem> TQueryingCondition::AddCriteria()
{
    std::shared_ptr<IQueryingConditionItem> criteria = TQueryingConditionItem::New();
    // The item is in the list before it has a field, so the caller must fill in the one returned.
    FCriterias.append(criteria);
    return criteria;
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::Add(const QString& AField, const TQueryingValue& AValue,
                                                            TQueryingRelationEnum ARelation)
{
    // Each call appends, even for a field already used, which is how ranges are made: under AND,
    // Id GreatherThanOrEqual 10 and Id LessThan 20 together select whole numbers 10 to 19.
    AddCriteria()->SetField(AField)->SetValue(AValue)->SetRelation(ARelation);
    return shared_from_this();
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddEqualCriteria(const QString& AField,
                                                                         const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::Equal);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddDifferentCriteria(const QString& AField,
                                                                             const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::Different);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddLessThanCriteria(const QString& AField,
                                                                            const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::LessThan);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddLessThanOrEqualCriteria(const QString& AField,
                                                                                   const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::LessThanOrEqual);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddGreatherThanCriteria(const QString& AField,
                                                                                const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::GreatherThan);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddGreatherThanOrEqualCriteria(const QString& AField,
                                                                                       const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::GreatherThanOrEqual);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddStartsWithCriteria(const QString& AField,
                                                                              const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::StartsWith);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddEndsWithCriteria(const QString& AField,
                                                                            const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::EndsWith);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddContainsCriteria(const QString& AField,
                                                                            const TQueryingValue& AValue)
{
    return Add(AField, AValue, TQueryingRelationEnum::Contains);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddIsNullCriteria(const QString& AField)
{
    // The relation compares with nothing, so an empty value fills the place.
    return Add(AField, TQueryingValue(), TQueryingRelationEnum::IsNull);
}

std::shared_ptr<IQueryingCondition> TQueryingCondition::AddIsNotNullCriteria(const QString& AField)
{
    return Add(AField, TQueryingValue(), TQueryingRelationEnum::IsNotNull);
}

// ---- sort ---------------------------------------------------------------------------------------

std::shared_ptr<IQueryingSortItem> TQueryingSortItem::New(const std::shared_ptr<IQueryingSort>& ASort)
{
    // The constructor takes no sort, so the link is set right after creation, as in the other New
    // methods with an owner.
    auto item = std::make_shared<TQueryingSortItem>();
    item->FSort = ASort;
    return item;
}

std::shared_ptr<IQueryingSortItem> TQueryingSortItem::SetField(const QString& AField)
{
    FField = AField;
    return shared_from_this();
}

std::shared_ptr<IQueryingSortItem> TQueryingSortItem::SetOrder(TQueryingSortEnum AOrder)
{
    FOrder = AOrder;
    return shared_from_this();
}

std::shared_ptr<IQueryingSort> TQueryingSort::New(const std::shared_ptr<IQuerying>& AQuerying)
{
    auto sort = std::make_shared<TQueryingSort>();
    sort->FQuerying = AQuerying;
    return sort;
}

// Returns the blank item for the caller to fill, whereas the overload with a name returns the
// sort, so that several fields can be chained.
std::shared_ptr<IQueryingSortItem> TQueryingSort::AddItem()
{
    std::shared_ptr<IQueryingSortItem> item = TQueryingSortItem::New(shared_from_this());
    // Items stay in the order of the calls, and a field added twice appears twice.
    FItems.append(item);
    return item;
}

std::shared_ptr<IQueryingSort> TQueryingSort::AddItem(const QString& AName, TQueryingSortEnum AOrder)
{
    AddItem()->SetField(AName)->SetOrder(AOrder);
    return shared_from_this();
}

// ---- pagination and options ---------------------------------------------------------------------

std::shared_ptr<IQueryingPagination> TQueryingPagination::New(const std::shared_ptr<IQuerying>& AQuerying)
{
    auto pagination = std::make_shared<TQueryingPagination>();
    pagination->FQuerying = AQuerying;
    return pagination;
}

std::shared_ptr<IQueryingPagination> TQueryingPagination::SetLimit(int ALimit)
{
    // Stored as given; zero and negative numbers get no special treatment here, nor in SetOffset.
    FLimit = ALimit;
    return shared_from_this();
}

std::shared_ptr<IQueryingPagination> TQueryingPagination::SetOffset(int AOffset)
{
    FOffset = AOffset;
    return shared_from_this();
}

std::shared_ptr<IQueryingOptions> TQueryingOptions::New(const std::shared_ptr<IQuerying>& AQuerying)
{
    // As with pagination, a new object starts with its defaults and changes only through its
    // setters.
    auto options = std::make_shared<TQueryingOptions>();
    options->FQuerying = AQuerying;
    return options;
}

std::shared_ptr<IQueryingOptions> TQueryingOptions::SetLoadBlobs(bool ALoadBlobs)
{
    FLoadBlobs = ALoadBlobs;
    return shared_from_this();
}

std::shared_ptr<IQueryingOptions> TQueryingOptions::SetLoadDetails(bool ALoadDetails)
{
    FLoadDetails = ALoadDetails;
    return shared_from_this();
}
