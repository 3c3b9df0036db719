/*
 * Keeps one process-wide record of the exceptions that reach the background-task or dialog
 * handlers. Build gives both services a handler that leads to Record, which stores a readable line
 * and the exception itself, then calls the optional procedure. Tests read the two lists back and
 * clear them between cases.
 */
#include "TestSupport.UiEnvironment.h"

#include "Zo.Async.h"
#include "Zo.Dialogs.h"
#include "Zo.Exception.h"
#include "Zo.Skin.h"

namespace {

struct TState
{
    QStringList Messages;
    QList<std::exception_ptr> Pointers;
    TDialogsExceptionProc Proc;
};

TState& State()
{
    // Created on first use, so it exists whenever a handler first needs it, whatever the order of
    // static initialisation.
    static TState state;
    return state;
}

void Record(const std::exception_ptr& AException)
{
    QString text;
    try {
        // Rethrowing is the only way to see the type behind an exception_ptr; a
        // std::runtime_error("x") gives "std::exception: x".
        std::rethrow_exception(AException);
    } catch (const Exception& e) {
        text = e.ClassName() + QStringLiteral(": ") + e.Message();
    } catch (const std::exception& e) {
        text = QStringLiteral("std::exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown exception");
    }
    State().Messages.append(text);
    // Both lists grow together, so the message and the pointer at one index belong to the same
    // exception.
    State().Pointers.append(AException);
    if (State().Proc) {
        // The call goes through a copy, so the procedure may replace or clear itself with
        // SetExceptionProc while it runs.
        TDialogsExceptionProc proc = State().Proc;
        proc(AException);
    }
}

} // namespace

TDialogsConfig TUiTestEnvironment::DialogsConfig(const QString& ATitle)
{
    TDialogsConfig config;
    config.DefaultTitle = ATitle;
    config.ErrorIcon16ResourceName = QStringLiteral("IM_DLG_ERROR_16");
    config.ErrorIcon32ResourceName = QStringLiteral("IM_DLG_ERROR_32");
    config.WarnIcon16ResourceName = QStringLiteral("IM_DLG_WARN_16");
    config.WarnIcon32ResourceName = QStringLiteral("IM_DLG_WARN_32");
    config.InfoIcon16ResourceName = QStringLiteral("IM_DLG_INFO_16");
    config.InfoIcon32ResourceName = QStringLiteral("IM_DLG_INFO_32");
    config.QuestionIcon16ResourceName = QStringLiteral("IM_DLG_QUESTION_16");
    config.QuestionIcon32ResourceName = QStringLiteral("IM_DLG_QUESTION_32");
    config.SuccessIcon16ResourceName = QStringLiteral("IM_DLG_SUCCESS_16");
    config.SuccessIcon32ResourceName = QStringLiteral("IM_DLG_SUCCESS_32");
    config.ProgressIcon32ResourceName = QStringLiteral("IM_DLG_PROGRESS_32");
    config.WaitBackgroundResourceName = QStringLiteral("IM_DLG_WAIT_32");
    return config;
}

void TUiTestEnvironment::Build()
{
    TAsyncBuilder::Build([](const std::exception_ptr& AException) { Record(AException); });
    TSkinBuilder::Build(TSkinNameEnum::White, TSkinPaletteEnum::Yale);
    TDialogsBuilder::Build(DialogsConfig(), [](const std::exception_ptr& AException) { Record(AException); });
}

QStringList TUiTestEnvironment::HandledExceptions() { return State().Messages; }

QList<std::exception_ptr> TUiTestEnvironment::HandledExceptionPointers() { return State().Pointers; }

void TUiTestEnvironment::ClearHandledExceptions()
{
    // The procedure set by SetExceptionProc survives a clear.
    State().Messages.clear();
    State().Pointers.clear();
}

void TUiTestEnvironment::SetExceptionProc(TDialogsExceptionProc AProc) { State().Proc = std::move(AProc); }
