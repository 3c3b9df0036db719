/*
 * Keeps one process-wide table of classes, reachable by name and by meta-object. Register checks a
 * class and adds it to both indexes; Find and Create then read them without locking, so
 * registration must be over before other threads look anything up.
 */
#include "Zo.Model.h"

#include "Zo.Exception.h"
#include "Zo.Functions.h"

#include <QHash>

#include <deque>

namespace {

struct TRegistryData
{
    // Owns the entries. A deque does not move its elements on push_back, so the pointers in both
    // hashes and those handed out by Find stay valid.
    std::deque<TClassRegistry::TEntry> Entries;
    QHash<QString, const TClassRegistry::TEntry*> ByName;
    QHash<const QMetaObject*, const TClassRegistry::TEntry*> ByMeta;
};

TRegistryData& Data()
{
    // Built on first use, so it is ready even for a registration made during static
    // initialisation.
    static TRegistryData data;
    return data;
}

// Names are looked up trimmed and without regard to case.
QString Key(const QString& AName) { return TrimText(AName).toCaseFolded(); }

} // namespace

void TClassRegistry::Register(const QMetaObject* AMetaObject, TFactory AFactory)
{
    const QString name = QString::fromLatin1(AMetaObject->className());
    // Only an instance can answer the virtual metaObject(), so one object is built and dropped at
    // each registration.
    const auto probe = AFactory();
    if (!probe || probe->metaObject() != AMetaObject)
        throw Exception(QStringLiteral("Class %1 does not report its own meta-object").arg(name));
    auto& data = Data();
    if (auto* existing = data.ByName.value(Key(name))) {
        // Registering the same class twice is harmless; the first factory stays.
        if (existing->MetaObject == AMetaObject)
            return;
        throw Exception(QStringLiteral("Another class is already registered as %1").arg(name));
    }
    data.Entries.push_back({name, AMetaObject, std::move(AFactory)});
    const TEntry* entry = &data.Entries.back();
    data.ByName.insert(Key(name), entry);
    data.ByMeta.insert(AMetaObject, entry);
}

const TClassRegistry::TEntry* TClassRegistry::Find(const QString& AClassName)
{
    return Data().ByName.value(Key(AClassName));
}

const TClassRegistry::TEntry* TClassRegistry::Find(const QMetaObject* AMetaObject)
{
    return Data().ByMeta.value(AMetaObject);
}

std::unique_ptr<TJsonObject> TClassRegistry::Create(const QString& AClassName)
{
    const TEntry* entry = Find(AClassName);
    // Unlike Find, which returns null for an unknown name, Create raises.
    if (!entry)
        throw Exception(QStringLiteral("Class %1 not found").arg(AClassName));
    return entry->Factory();
}

QList<const TClassRegistry::TEntry*> TClassRegistry::Entries()
{
    QList<const TEntry*> result;
    for (const auto& entry : Data().Entries)
        result.append(&entry);
    return result;
}
