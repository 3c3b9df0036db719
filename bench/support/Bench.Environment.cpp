/*
 * Builds the process-wide task, skin and dialog services, giving tasks and dialogs handlers that
 * end in one printing function. That function rethrows the stored exception to learn its type, and
 * first raises a shared atomic counter, so handlers running on different threads lose no failure.
 */
#include "Bench.Environment.h"

#include "Zo.Async.h"
#include "Zo.Dialogs.h"
#include "Zo.Skin.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace {

std::atomic<int> GBenchFailures{0};

void PrintBenchFailure(const char* AWhere, const std::exception_ptr& AError)
{
    ++GBenchFailures;
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception& AException) {
        std::fprintf(stderr, "%s: %s\n", AWhere, AException.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown exception\n", AWhere);
    }
}

} // namespace

void TBenchEnvironment::Build(const TDialogsConfig& ADialogs)
{
    TAsyncBuilder::Build([](const std::exception_ptr& AError) { PrintBenchFailure("task failed", AError); });
    TSkinBuilder::Build(TSkinNameEnum::White, TSkinPaletteEnum::Yale);
    TDialogsBuilder::Build(ADialogs, [](const std::exception_ptr& AError) { PrintBenchFailure("error", AError); });
}

int TBenchEnvironment::Failures() { return GBenchFailures; }
