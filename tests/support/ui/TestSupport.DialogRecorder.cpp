/*
 * Takes the place of the modal runner of the message dialogs and puts the previous one back on
 * destruction, so recorders that nest must end in reverse order. For each dialog, Run() copies
 * what it shows, picks a caption from the queue or the first button, and returns that button's
 * modal result.
 */
#include "TestSupport.DialogRecorder.h"

#include <QPushButton>

TDialogRecorder::TDialogRecorder()
{
    FPrevious = TDialogsBackend::SetModalRunner([this](TTaskDialog& ADialog) { return Run(ADialog); });
}

TDialogRecorder::~TDialogRecorder() { TDialogsBackend::SetModalRunner(std::move(FPrevious)); }

void TDialogRecorder::AnswerNext(const QString& AButtonCaption) { FAnswers.enqueue(AButtonCaption); }

int TDialogRecorder::Run(TTaskDialog& ADialog)
{
    TRecordedDialog dialog;
    dialog.Kind = static_cast<TDialogsKindEnum>(ADialog.property("dialogKind").toInt());
    dialog.Caption = ADialog.Caption();
    dialog.Title = ADialog.MainInstruction();
    dialog.Content = ADialog.Text();
    dialog.Confirmation = ADialog.VerificationText();
    dialog.Footer = ADialog.FooterText();
    dialog.MainIcon = ADialog.MainIcon();
    dialog.FooterIcon = ADialog.FooterIcon();
    dialog.HasDetails = ADialog.HasDetails();
    dialog.ExpandCaption = ADialog.ExpandButtonCaption();
    dialog.Details = ADialog.ExpandedText();
    dialog.Buttons = ADialog.ButtonCaptions();

    const QString answer = FAnswers.isEmpty() ? dialog.Buttons.value(0) : FAnswers.dequeue();
    // Stays mrNone when no button has the caption. The comparison is exact, so a queued caption
    // must include the "&" of its shortcut letter.
    int result = mrNone;
    for (QPushButton* button : ADialog.Buttons()) {
        if (button->text() == answer)
            result = button->property("modalResult").toInt();
    }
    dialog.Answer = answer;
    FDialogs.append(dialog);
    return result;
}
