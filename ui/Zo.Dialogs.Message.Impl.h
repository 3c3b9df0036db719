#pragma once

#include "Zo.Dialogs.Intf.h"

#include <memory>

#include "Zo.Widgets.TaskDialog.h"

// A message dialog over the task dialog. Plain text everywhere (server texts are never markup).
class TDialogsMessage : public IDialogsMessage
{
public:
    TDialogsMessage(const TDialogsConfig& AConfig, TDialogsKindEnum AKind);
    ~TDialogsMessage() override;

    IDialogsMessage& SetTitle(const QString& ATitle) override;
    IDialogsMessage& SetContent(const QString& AContent) override;
    IDialogsMessage& AddConfirmation(const QString& AText) override;
    IDialogsMessage& AddFooterNote(TDialogsKindEnum AKind, const QString& ANotes) override;
    IDialogsMessage& AddDetails(const QString& AContent) override;
    IDialogsMessage& ShowModal() override;
    int ModalResult() const override { return FModalResult; }
    bool IsPositiveResult() const override;
    bool IsNegativeResult() const override;

    TDialogsKindEnum Kind() const { return FKind; }
    TTaskDialog& Dialog() const { return *FDialog; }

private:
    TDialogsConfig FConfig;
    TDialogsKindEnum FKind;
    // Ours alone: while it shows over the active window that window is its parent (for placement and
    // stacking), and it leaves that window again afterwards, or as soon as the window goes.
    std::unique_ptr<TTaskDialog> FDialog;
    int FModalResult = 0;
    bool FShown = false;
};

class TDialogsMessageFactory
{
public:
    static std::shared_ptr<IDialogsMessage> New(const TDialogsConfig& AConfig, TDialogsKindEnum AKind);
};
