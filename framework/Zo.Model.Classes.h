#pragma once

#include "Zo.JsonObject.Impl.h"
#include "Zo.Model.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The model base: adds notifications (message -> arguments) that never travel, and the registry of
// record classes.
class TModel : public TJsonObject
{
    Q_GADGET
    ZO_JSON_OBJECT(TModel)

public:
    TModel& AddNotification(const QString& AMessage);
    TModel& AddNotification(const QString& AMessage, const QStringList& AArguments);
    void ClearNotifications() { FNotifications.clear(); }
    bool IsValid() const { return FNotifications.isEmpty(); }
    const QList<QPair<QString, QStringList>>& Notifications() const { return FNotifications; }

    // Registers a record class by its class name, so that it can be found and created by name.
    template <class T>
    static void RegisterDto()
    {
        TClassRegistry::Register(&T::staticMetaObject, [] { return std::unique_ptr<TJsonObject>(new T()); });
    }

private:
    QList<QPair<QString, QStringList>> FNotifications;
};
