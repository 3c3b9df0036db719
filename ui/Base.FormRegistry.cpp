/*
 * Keeps one process-wide table from window class name to factory and builds windows through it.
 * Names are trimmed and lower-cased before they touch the table, so " TFoo " and "tfoo" reach the
 * same entry.
 */
#include "Base.FormRegistry.h"

#include "Zo.Exception.h"

#include <QHash>

namespace {

struct TEntry
{
    QString ClassName;
    TFormRegistry::TFactory Factory;
};

QHash<QString, TEntry>& Entries()
{
    // Built on first use, so a registration made during static initialisation still finds a ready
    // table.
    static QHash<QString, TEntry> entries;
    return entries;
}

} // namespace

void TFormRegistry::RegisterFactory(const QString& AClassName, TFactory AFactory)
{
    Entries().insert(AClassName.trimmed().toLower(), {AClassName.trimmed(), std::move(AFactory)});
}

void TFormRegistry::Unregister(const QString& AClassName) { Entries().remove(AClassName.trimmed().toLower()); }

bool TFormRegistry::IsRegistered(const QString& AClassName)
{
    return Entries().contains(AClassName.trimmed().toLower());
}

QStringList TFormRegistry::ClassNames()
{
    QStringList names;
    for (const TEntry& entry : Entries())
        names.append(entry.ClassName);
    // A hash iterates in no fixed order; sorting makes the list repeatable.
    names.sort();
    return names;
}

TBaseForm* TFormRegistry::Create(const QString& AClassName, QWidget* AOwner)
{
    const auto found = Entries().constFind(AClassName.trimmed().toLower());
    // An entry holding an empty factory raises too, although IsRegistered answers true for it.
    if (found == Entries().constEnd() || !found->Factory)
        throw Exception(QStringLiteral("Window class %1 is not registered").arg(AClassName));
    return found->Factory(AOwner);
}
