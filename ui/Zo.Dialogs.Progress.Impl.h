#pragma once

#include "Zo.Dialogs.Intf.h"

// Shows a progress window modally while a task runs on a worker thread (a background task). The worker
// runs the task with the window's setters and then waits one more second, so the last text can be
// read; the termination step closes the window with OK whatever the outcome; a failure then reaches the
// background task's error handling, after the window closed.
class TDialogsProgress : public IDialogsProgress
{
public:
    explicit TDialogsProgress(const TDialogsConfig& AConfig) : FConfig(AConfig) {}
    IDialogsProgress& SetOnCancel(std::function<void()> AOnCancel) override;
    void ShowModal(TBackgroundTaskProc ABackgroudTask) override;

    // The extra time the worker waits after the task (tests shorten it; a negative value restores it).
    static void SetLingerTime(int AMilliseconds);
    static int LingerTime();

private:
    TDialogsConfig FConfig;
    std::function<void()> FOnCancel;
};

class TDialogsProgressFactory
{
public:
    static std::shared_ptr<IDialogsProgress> New(const TDialogsConfig& AConfig);
};
