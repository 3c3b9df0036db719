#pragma once

#include <functional>

class TTaskDialog;

// How message dialogs are run modally. By default the task dialog runs its own modal loop; tests and
// headless runs install a runner that reads the built dialog (its texts, buttons and the kind in its
// "dialogKind" property) and answers with a modal result instead.
using TDialogsModalRunner = std::function<int(TTaskDialog& ADialog)>;

class TDialogsBackend
{
public:
    TDialogsBackend() = delete;

    // Installs a runner (an empty one restores the default) and returns the previous one.
    static TDialogsModalRunner SetModalRunner(TDialogsModalRunner ARunner);
    static bool HasModalRunner();
    // Runs the dialog through the installed runner, else modally; the modal result.
    static int RunModal(TTaskDialog& ADialog);
};
