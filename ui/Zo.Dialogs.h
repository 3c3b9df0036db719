#pragma once

// The dialogs facade: every message, question, error, wait overlay, progress window and snackbar of
// the program is made here. Start-up builds the container once (TDialogsBuilder::Build); before that
// every function raises "Dialogs container not initialized yet!".
#include "Zo.Dialogs.Consts.h"
#include "Zo.Dialogs.Container.Impl.h"
#include "Zo.Dialogs.Enums.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.Intf.h"
#include "Zo.Dialogs.Types.h"

#include <functional>
#include <memory>

class QWidget;

class TDialogsBuilder
{
public:
    // Creates the process-wide container; a second call keeps the first one.
    static std::shared_ptr<IDialogsContainer> Build(const TDialogsConfig& ADialogsConfig,
                                                    TDialogsExceptionProc AOnExceptionHandle);
};

class TDialogs
{
public:
    TDialogs() = delete;

    static std::shared_ptr<IDialogsMessage> NewInfo();
    static std::shared_ptr<IDialogsMessage> NewError();
    static std::shared_ptr<IDialogsMessage> NewWarning();
    static std::shared_ptr<IDialogsMessage> NewQuestion();
    static std::shared_ptr<IDialogsProgress> NewProgress();
    static std::shared_ptr<IDialogsSnackbar> NewSnackbar();
    static std::shared_ptr<IDialogsWait> NewWait(QWidget* AOwner);

    // Hands an exception to the container's exception procedure (the central handler). Without a
    // container, or when the procedure itself fails, the exception is written to standard error; this
    // never raises.
    static void HandleException(const std::exception_ptr& AException);
    // Runs the work and routes any exception it raises to HandleException (for slots and callbacks that
    // Qt calls: no exception may cross a Qt frame). True when the work ended without an exception.
    static bool Protect(const std::function<void()>& AWork);
};
