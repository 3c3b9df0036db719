#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class IDialogsProgressForm;

// The configuration of the dialogs, set once at start-up: the caption of message dialogs (empty: the
// application's title) and the resource names of each kind's icons, of the progress icon and of the
// wait overlay's background. An empty name means "not configured".
struct TDialogsConfig
{
    QString DefaultTitle;
    QString ErrorIcon16ResourceName;
    QString ErrorIcon32ResourceName;
    QString WarnIcon16ResourceName;
    QString WarnIcon32ResourceName;
    QString InfoIcon16ResourceName;
    QString InfoIcon32ResourceName;
    QString QuestionIcon16ResourceName;
    QString QuestionIcon32ResourceName;
    QString SuccessIcon16ResourceName;
    QString SuccessIcon32ResourceName;
    QString ProgressIcon32ResourceName;
    QString WaitBackgroundResourceName;
};

// The exception procedure of the dialogs container (the central handler).
using TDialogsExceptionProc = std::function<void(const std::exception_ptr& AException)>;

// The work that a progress dialog runs on a worker thread; it reports through the window's setters.
using TBackgroundTaskProc = std::function<void(const std::shared_ptr<IDialogsProgressForm>& AProgressForm)>;
