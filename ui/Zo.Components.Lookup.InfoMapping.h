#pragma once

#include <QList>
#include <QString>

// One mapping of a lookup: a field of the dataset and the published property of the looked-up record.
struct TLookupInfoMappingItem
{
    QString LocalFieldName;
    QString RemoteFieldName;

    // "<local> - <remote>", or "Invalid lookup map" while either is empty.
    QString DisplayName() const;
};

// The mappings of one kind (key, result or relationship) of a lookup, in declaration order.
class TLookupInfoMappingCollection : public QList<TLookupInfoMappingItem>
{
public:
    TLookupInfoMappingCollection& Add(const QString& ALocalFieldName, const QString& ARemoteFieldName);
    // True when a mapping's LocalFieldName equals the name (trimmed, case ignored).
    bool HasLocalFieldName(const QString& AFieldName) const;
    // The mapping of that local field; none when there is none.
    const TLookupInfoMappingItem* FindByLocalFieldName(const QString& AFieldName) const;
    QStringList LocalFieldNames() const;
};
