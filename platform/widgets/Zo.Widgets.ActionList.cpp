/*
 * Wraps handlers in Qt actions so that a trigger goes through one gate. AddAction passes its new
 * action to Connect, whose lambda calls Run, and Run checks the suspended state at that moment.
 * Exceptions stop in Run.
 */
#include "Zo.Widgets.ActionList.h"

#include <QtDebug>

TActionList::TActionList(QObject* AParent) : QObject(AParent) { setObjectName(QStringLiteral("ActionList")); }

QAction* TActionList::AddAction(const QString& AText, THandler AHandler, const QString& AObjectName)
{
    auto* action = new QAction(AText, this);
    if (!AObjectName.isEmpty())
        action->setObjectName(AObjectName);
    Connect(action, std::move(AHandler));
    return action;
}

void TActionList::Connect(QAction* AAction, THandler AHandler)
{
    if (!AAction)
        return;
    // An action connected twice is listed once, but each handler given stays connected and runs on
    // a trigger.
    if (!FActions.contains(AAction))
        FActions.append(AAction);
    if (AHandler)
        connect(AAction, &QAction::triggered, this, [this, handler = std::move(AHandler)] { Run(handler); });
}

QList<QAction*> TActionList::Actions() const
{
    QList<QAction*> actions;
    // The list holds weak pointers, so an action deleted elsewhere reads as null here and is
    // skipped.
    for (const QPointer<QAction>& action : FActions) {
        if (action)
            actions.append(action);
    }
    return actions;
}

void TActionList::Run(const THandler& AHandler)
{
    if (FSuspended || !AHandler)
        return;
    try {
        AHandler();
    } catch (...) {
        // A throwing exception handler is caught too and ends as a warning.
        if (FExceptionHandler) {
            try {
                FExceptionHandler(std::current_exception());
            } catch (const std::exception& e) {
                qWarning("Exception while handling an action's exception: %s", e.what());
            } catch (...) {
                qWarning("Unknown exception while handling an action's exception");
            }
        } else {
            qWarning("Unhandled exception in an action");
        }
    }
}
