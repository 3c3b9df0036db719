/*
 * Guards what enters a list and hands ownership back out. AppendItem accepts the item class and
 * its descendants only, which the casts in TObjectList rely on.
 */
#include "Zo.ObjectList.h"

#include "Zo.Exception.h"

TJsonObject* TObjectListBase::AppendItem(std::unique_ptr<TJsonObject> AItem)
{
    if (!AItem)
        throw Exception(QStringLiteral("Cannot add an unassigned item to a list of %1").arg(ItemClassName()));
    if (!AItem->metaObject()->inherits(FItemMetaObject))
        throw Exception(
            QStringLiteral("Cannot add an item of class %1 to a list of %2").arg(AItem->ClassName(), ItemClassName()));
    FItems.push_back(std::move(AItem));
    return FItems.back().get();
}

std::unique_ptr<TJsonObject> TObjectListBase::ExtractItem(qsizetype AIndex)
{
    auto it = FItems.begin() + AIndex;
    // Moved out first, since erase would destroy the object. AIndex must lie in 0..Count()-1.
    auto item = std::move(*it);
    FItems.erase(it);
    return item;
}
