#pragma once

#include "Zo.Dialogs.Intf.h"

#include <QPointer>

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
    // Freed with the object, unless the window it was shown over took it down first.
    QPointer<TTaskDialog> FDialog;
    int FModalResult = 0;
    bool FShown = false;
};

class TDialogsMessageFactory
{
public:
    static std::shared_ptr<IDialogsMessage> New(const TDialogsConfig& AConfig, TDialogsKindEnum AKind);
};
