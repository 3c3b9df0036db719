#pragma once

#include "Zo.Dialogs.Types.h"

#include <memory>

// The process-wide settings of the dialogs: the configuration and the exception procedure given at
// start-up.
class IDialogsContainer
{
public:
    virtual ~IDialogsContainer() = default;
    virtual TDialogsConfig GetConfig() const = 0;
    virtual TDialogsExceptionProc GetOnExceptionHandle() const = 0;
};

class TDialogsContainer : public IDialogsContainer
{
public:
    TDialogsContainer(const TDialogsConfig& AConfig, TDialogsExceptionProc AOnExceptionHandle)
        : FConfig(AConfig), FOnExceptionHandle(std::move(AOnExceptionHandle))
    {}
    TDialogsConfig GetConfig() const override { return FConfig; }
    TDialogsExceptionProc GetOnExceptionHandle() const override { return FOnExceptionHandle; }

private:
    TDialogsConfig FConfig;
    TDialogsExceptionProc FOnExceptionHandle;
};

class TDialogsContainerFactory
{
public:
    static std::shared_ptr<IDialogsContainer> New(const TDialogsConfig& AConfig,
                                                  TDialogsExceptionProc AOnExceptionHandle);
};

// The one container of the process, built by start-up (UI thread).
class TDialogsContainerSingleton
{
public:
    // Creates the container only when none exists; returns the current one in any case.
    static std::shared_ptr<IDialogsContainer> CreateInstance(const TDialogsConfig& AConfig,
                                                             TDialogsExceptionProc AOnExceptionHandle);
    static void ReleaseInstance();
    static bool Instantiated();
    // Raises "Dialogs container not initialized yet!" when there is none.
    static std::shared_ptr<IDialogsContainer> GetInstance();
};
