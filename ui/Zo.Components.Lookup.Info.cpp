/*
 * Builds lookup declarations. The collection creates an item and returns a reference to it, and
 * the item's Add methods return the same item, so one chained expression declares a whole lookup.
 */
#include "Zo.Components.Lookup.Info.h"

QString TLookupInfoItem::DisplayName() const
{
    return ObjectClass.trimmed().isEmpty() ? QStringLiteral("Unknown lookup class") : ObjectClass;
}

TLookupInfoItem& TLookupInfoItem::AddKey(const QString& ALocal, const QString& ARemote)
{
    KeyFieldNames.Add(ALocal, ARemote);
    return *this;
}

TLookupInfoItem& TLookupInfoItem::AddResult(const QString& ALocal, const QString& ARemote)
{
    ResultFieldNames.Add(ALocal, ARemote);
    return *this;
}

TLookupInfoItem& TLookupInfoItem::AddRelationship(const QString& ALocal, const QString& ARemote)
{
    RelationshipFieldNames.Add(ALocal, ARemote);
    return *this;
}

TLookupInfoItem& TLookupInfoCollection::Add(const QString& AObjectClass, const QString& ASearchFormClassName)
{
    auto item = std::make_shared<TLookupInfoItem>();
    item->ObjectClass = AObjectClass;
    item->SearchFormClassName = ASearchFormClassName;
    // The list holds shared pointers, so the returned reference stays valid when later additions
    // move the list's storage.
    FItems.append(item);
    return *item;
}
