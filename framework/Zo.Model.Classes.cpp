/*
 * Keeps one notification for each message text: adding the same message again replaces its
 * arguments and leaves its position unchanged.
 */
#include "Zo.Model.Classes.h"

TModel& TModel::AddNotification(const QString& AMessage) { return AddNotification(AMessage, {}); }

TModel& TModel::AddNotification(const QString& AMessage, const QStringList& AArguments)
{
    for (auto& entry : FNotifications) {
        if (entry.first == AMessage) {
            entry.second = AArguments;
            return *this;
        }
    }
    FNotifications.append({AMessage, AArguments});
    return *this;
}
