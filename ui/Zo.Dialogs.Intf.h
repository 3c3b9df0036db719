#pragma once

#include "Zo.Dialogs.Enums.h"
#include "Zo.Dialogs.Types.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

// A message dialog (information, error, warning, question, success). Made for one use: set up, shown,
// its result read, dropped.
class IDialogsMessage
{
public:
    virtual ~IDialogsMessage() = default;
    virtual IDialogsMessage& SetTitle(const QString& ATitle) = 0;
    virtual IDialogsMessage& SetContent(const QString& AContent) = 0;
    virtual IDialogsMessage& AddConfirmation(const QString& AText) = 0;
    virtual IDialogsMessage& AddFooterNote(TDialogsKindEnum AKind, const QString& ANotes) = 0;
    virtual IDialogsMessage& AddDetails(const QString& AContent) = 0;
    virtual IDialogsMessage& ShowModal() = 0;
    virtual int ModalResult() const = 0;
    virtual bool IsPositiveResult() const = 0;
    virtual bool IsNegativeResult() const = 0;
};

// The setters of a progress window; each may be called from any thread and returns only after the
// window shows the change.
class IDialogsProgressForm
{
public:
    virtual ~IDialogsProgressForm() = default;
    virtual IDialogsProgressForm& SetText(const QString& AText) = 0;
    virtual IDialogsProgressForm& SetPosition(double APosition, double AMax, const QString& AProgressText = {}) = 0;
    virtual IDialogsProgressForm& SetMarquee(const QString& AProgressText = {}) = 0;
};

// A modal progress window that stays open while a task runs on a worker thread.
class IDialogsProgress
{
public:
    virtual ~IDialogsProgress() = default;
    // Offers "Cancelar": a click calls the procedure once, on the UI thread; the task decides when it
    // ends. Without it the window has no button.
    virtual IDialogsProgress& SetOnCancel(std::function<void()> AOnCancel) = 0;
    virtual void ShowModal(TBackgroundTaskProc ABackgroudTask) = 0;
};

// A short notice beside a control that hides itself after a while.
class IDialogsSnackbar
{
public:
    virtual ~IDialogsSnackbar() = default;
    virtual IDialogsSnackbar& SetKind(TDialogsKindEnum AKind) = 0;
    virtual IDialogsSnackbar& SetMessage(const QString& AMessage) = 0;
    // The message formatted with the arguments as Format does ("%s", "%d", "%.2f"...; TDialogsUtils::FormatText).
    virtual IDialogsSnackbar& SetMessageFmt(const QString& AMessage, const QVariantList& AArgs) = 0;
    virtual void Show(QWidget* AOwnerControl) = 0;
};

// A veil and a centred waiting panel over one window or frame while it is busy. Releasing the object
// closes it.
class IDialogsWait
{
public:
    virtual ~IDialogsWait() = default;
    virtual IDialogsWait& SetTitle(const QString& ATitle) = 0;
    virtual IDialogsWait& SetContent(const QString& AContent) = 0;
    virtual IDialogsWait& Show() = 0;
    virtual void Close() = 0;
};
