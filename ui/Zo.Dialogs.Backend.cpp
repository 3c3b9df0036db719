/*
 * Holds one process-wide runner and sends each dialog through it, or through the dialog's own
 * Execute when the runner is empty.
 */
#include "Zo.Dialogs.Backend.h"

#include "Zo.Widgets.TaskDialog.h"

namespace {

TDialogsModalRunner& Runner()
{
    static TDialogsModalRunner runner;
    return runner;
}

} // namespace

TDialogsModalRunner TDialogsBackend::SetModalRunner(TDialogsModalRunner ARunner)
{
    // Moved out before the assignment below overwrites it, so a caller can reinstall it later.
    TDialogsModalRunner previous = std::move(Runner());
    Runner() = std::move(ARunner);
    return previous;
}

bool TDialogsBackend::HasModalRunner() { return static_cast<bool>(Runner()); }

int TDialogsBackend::RunModal(TTaskDialog& ADialog)
{
    if (Runner()) {
        // Copy: the runner may install another one while it runs.
        TDialogsModalRunner runner = Runner();
        return runner(ADialog);
    }
    return ADialog.Execute();
}
