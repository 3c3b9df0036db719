#pragma once

#include "Zo.Dialogs.Backend.h"
#include "Zo.Dialogs.Enums.h"
#include "Zo.Widgets.TaskDialog.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// What a message dialog showed when it ran.
struct TRecordedDialog
{
    TDialogsKindEnum Kind = TDialogsKindEnum::Information;
    QString Caption;
    QString Title;
    QString Content;
    QString Confirmation;
    QString Footer;
    TTaskDialogIcon MainIcon = TTaskDialogIcon::None;
    TTaskDialogIcon FooterIcon = TTaskDialogIcon::None;
    bool HasDetails = false;
    QString ExpandCaption;
    QString Details;
    QStringList Buttons;
    QString Answer; // the caption of the button that answered
};

// While it lives, message dialogs do not run modally: each is recorded and answered by the next queued
// button caption, else by its first button. Restores the previous runner when destroyed.
class TDialogRecorder
{
public:
    TDialogRecorder();
    ~TDialogRecorder();
    TDialogRecorder(const TDialogRecorder&) = delete;
    TDialogRecorder& operator=(const TDialogRecorder&) = delete;

    // Queues the caption of the button that answers the next dialog ("&Não").
    void AnswerNext(const QString& AButtonCaption);
    const QList<TRecordedDialog>& Dialogs() const { return FDialogs; }
    int Count() const { return static_cast<int>(FDialogs.size()); }
    const TRecordedDialog& Last() const { return FDialogs.last(); }
    void Clear() { FDialogs.clear(); }

private:
    int Run(TTaskDialog& ADialog);

    TDialogsModalRunner FPrevious;
    QQueue<QString> FAnswers;
    QList<TRecordedDialog> FDialogs;
};
