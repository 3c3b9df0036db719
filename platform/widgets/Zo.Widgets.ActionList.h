#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

// The actions of a window, with a suspended state: while suspended, a triggered action runs nothing
// (buttons, menu entries and shortcuts bound to it do nothing) and keeps its enabled state, which its
// owner controls. A handler never lets an exception escape into Qt: it goes to the list's exception
// handler.
class TActionList : public QObject
{
    Q_OBJECT

public:
    using THandler = std::function<void()>;
    using TExceptionHandler = std::function<void(const std::exception_ptr&)>;

    explicit TActionList(QObject* AParent = nullptr);

    // A new action owned by the list whose trigger runs the handler.
    QAction* AddAction(const QString& AText, THandler AHandler = {}, const QString& AObjectName = {});
    // Runs the handler when an existing action triggers.
    void Connect(QAction* AAction, THandler AHandler);
    QList<QAction*> Actions() const;

    void SetSuspended(bool ASuspended) { FSuspended = ASuspended; }
    bool IsSuspended() const { return FSuspended; }

    void SetExceptionHandler(TExceptionHandler AHandler) { FExceptionHandler = std::move(AHandler); }

    // Runs a handler as a trigger would (nothing while suspended); exceptions go to the handler.
    void Run(const THandler& AHandler);

private:
    QList<QPointer<QAction>> FActions;
    TExceptionHandler FExceptionHandler;
    bool FSuspended = false;
};
