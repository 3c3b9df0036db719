#pragma once

#include "Zo.Components.Lookup.InfoMapping.h"

#include <QList>
#include <QMetaObject>

#include <functional>
#include <memory>

class IQuerying;

// One lookup declared on an object dataset: the record class it looks up, how the dataset's fields map to
// the record's key, the fields that show it, the fields that tie it to other lookups (they restrict the
// search and are copied from the chosen record) and the chooser window. OnBuildRequestParams may add
// criteria or sort to every request; it runs on the UI thread while the request is built.
class TLookupInfoItem
{
public:
    QString ObjectClass;
    TLookupInfoMappingCollection KeyFieldNames;
    TLookupInfoMappingCollection ResultFieldNames;
    TLookupInfoMappingCollection RelationshipFieldNames;
    QString SearchFormClassName;
    std::function<void(const std::shared_ptr<IQuerying>& ACustomQuerying)> OnBuildRequestParams;

    // The class of ObjectClass, found on the lookup's first use (with its checks) and kept.
    const QMetaObject* FObjectType = nullptr;

    // ObjectClass, or "Unknown lookup class" while it is blank.
    QString DisplayName() const;

    TLookupInfoItem& AddKey(const QString& ALocal, const QString& ARemote);
    TLookupInfoItem& AddResult(const QString& ALocal, const QString& ARemote);
    TLookupInfoItem& AddRelationship(const QString& ALocal, const QString& ARemote);
};

// The lookups of one dataset, in declaration order (items keep their address).
class TLookupInfoCollection
{
public:
    TLookupInfoItem& Add(const QString& AObjectClass, const QString& ASearchFormClassName = {});
    qsizetype Count() const { return FItems.size(); }
    TLookupInfoItem& Items(qsizetype AIndex) const { return *FItems.at(AIndex); }

private:
    QList<std::shared_ptr<TLookupInfoItem>> FItems;
};
