#include "Zo.Dialogs.Message.Impl.h"

#include "Zo.Dialogs.Backend.h"
#include "Zo.Dialogs.Consts.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.Exception.h"
#include "Zo.Widgets.TaskDialog.h"

#include <QApplication>

TDialogsMessage::TDialogsMessage(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
    : FConfig(AConfig), FKind(AKind), FDialog(new TTaskDialog())
{
    FDialog->setProperty("dialogKind", static_cast<int>(AKind));
    FDialog->SetCaption(TDialogsUtils::Caption(FConfig));
    FDialog->SetMainIcon(TTaskDialogIcon::Information);
    FDialog->SetAllowCancel(false);

    const QString icon = TDialogsUtils::Icon32ResourceName(FConfig, AKind);
    if (!icon.isEmpty())
        FDialog->SetCustomMainIcon(TDialogsUtils::LoadPixmap(icon));

    if (AKind == TDialogsKindEnum::Question) {
        FDialog->AddButton(TDialogsConsts::YesButtonCaption(), mrYes);
        FDialog->AddButton(TDialogsConsts::NoButtonCaption(), mrNo);
    } else {
        FDialog->AddButton(TDialogsConsts::OkButtonCaption(), mrOk);
    }
}

TDialogsMessage::~TDialogsMessage() { delete FDialog.data(); }

IDialogsMessage& TDialogsMessage::SetTitle(const QString& ATitle)
{
    FDialog->SetMainInstruction(ATitle);
    return *this;
}

IDialogsMessage& TDialogsMessage::SetContent(const QString& AContent)
{
    FDialog->SetText(AContent);
    return *this;
}

IDialogsMessage& TDialogsMessage::AddConfirmation(const QString& AText)
{
    FDialog->SetVerificationText(AText);
    return *this;
}

IDialogsMessage& TDialogsMessage::AddFooterNote(TDialogsKindEnum AKind, const QString& ANotes)
{
    if (ANotes.trimmed().isEmpty())
        return *this;
    const QString icon = TDialogsUtils::Icon16ResourceName(FConfig, AKind);
    if (!icon.isEmpty()) {
        FDialog->SetCustomFooterIcon(TDialogsUtils::LoadPixmap(icon));
    } else {
        switch (AKind) {
        case TDialogsKindEnum::Warning:
            FDialog->SetFooterIcon(TTaskDialogIcon::Warning);
            break;
        case TDialogsKindEnum::Error:
            FDialog->SetFooterIcon(TTaskDialogIcon::Error);
            break;
        default:
            FDialog->SetFooterIcon(TTaskDialogIcon::Information);
            break;
        }
    }
    FDialog->SetFooterText(ANotes);
    return *this;
}

IDialogsMessage& TDialogsMessage::AddDetails(const QString& AContent)
{
    FDialog->SetExpandButtonCaption(QString());
    if (!AContent.trimmed().isEmpty()) {
        FDialog->SetExpandButtonCaption(TDialogsConsts::DetailsCaption());
        FDialog->SetExpandedText(AContent);
    }
    return *this;
}

IDialogsMessage& TDialogsMessage::ShowModal()
{
    if (FShown || !FDialog)
        throw Exception(QStringLiteral("A message dialog is shown only once"));
    FShown = true;
    if (QWidget* active = QApplication::activeWindow())
        FDialog->setParent(active, FDialog->windowFlags());
    FModalResult = TDialogsBackend::RunModal(*FDialog);
    return *this;
}

bool TDialogsMessage::IsPositiveResult() const { return FModalResult == mrOk || FModalResult == mrYes; }

bool TDialogsMessage::IsNegativeResult() const { return FModalResult == mrCancel || FModalResult == mrNo; }

std::shared_ptr<IDialogsMessage> TDialogsMessageFactory::New(const TDialogsConfig& AConfig, TDialogsKindEnum AKind)
{
    return std::make_shared<TDialogsMessage>(AConfig, AKind);
}
