/*
 * Keeps pairs of local and remote field names in the order they were added, and finds a pair by
 * its local name with a linear search.
 */
#include "Zo.Components.Lookup.InfoMapping.h"

#include "Zo.Functions.h"

#include <QStringList>

QString TLookupInfoMappingItem::DisplayName() const
{
    if (LocalFieldName.trimmed().isEmpty() || RemoteFieldName.trimmed().isEmpty())
        return QStringLiteral("Invalid lookup map");
    return LocalFieldName + QStringLiteral(" - ") + RemoteFieldName;
}

TLookupInfoMappingCollection& TLookupInfoMappingCollection::Add(const QString& ALocalFieldName,
                                                                const QString& ARemoteFieldName)
{
    // Duplicates and blank names are accepted here.
    append({ALocalFieldName, ARemoteFieldName});
    return *this;
}

bool TLookupInfoMappingCollection::HasLocalFieldName(const QString& AFieldName) const
{
    return FindByLocalFieldName(AFieldName) != nullptr;
}

const TLookupInfoMappingItem* TLookupInfoMappingCollection::FindByLocalFieldName(const QString& AFieldName) const
{
    // Of two mappings with the same local name the first wins. The pointer leads into the list
    // itself, so a later Add may invalidate it.
    for (const TLookupInfoMappingItem& item : *this)
        if (SameTextTrim(item.LocalFieldName, AFieldName))
            return &item;
    return nullptr;
}

QStringList TLookupInfoMappingCollection::LocalFieldNames() const
{
    QStringList names;
    for (const TLookupInfoMappingItem& item : *this)
        names.append(item.LocalFieldName);
    return names;
}
