#pragma once

#include "Zo.Dialogs.Types.h"

// The process-wide services a benchmark's windows need, built as start-up builds them: background tasks,
// the skin (White, Yale) and the dialogs with the configuration given. A task that fails and an exception
// that reaches the central procedure are printed to stderr and counted: a benchmark whose work failed has
// no figure to show.
class TBenchEnvironment
{
public:
    TBenchEnvironment() = delete;

    // Builds the services once; later calls do nothing.
    static void Build(const TDialogsConfig& ADialogs = {});
    // The failures printed since the start.
    static int Failures();
};
