/*
 * Turns an exception into two texts, content and details, and shows them in an error dialog or
 * writes them to standard error. OnHandleException moves to the application's thread first; New
 * then builds a handler whose constructor runs Classify and passes the texts to the display
 * procedure. Errors that arrive while a dialog is open wait as texts in a queue, which the call
 * that opened the dialog empties. The flag and the queue have no lock, so the change of thread
 * must stay ahead of them.
 */
#include "Handlers.ExceptionHandler.h"

#include "Frontend.Msgs.h"
#include "Zo.Dialogs.h"
#include "Zo.Exception.h"
#include "Zo.Functions.h"
#include "Zo.Http.Exceptions.h"
#include "Zo.RestClient.Exceptions.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <deque>
#include <utility>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString MessageListText(const TRestMessage& AMessage)
{
    // One entry is shown bare; two entries "a" and "b" become the heading, a blank line, "- a", a
    // blank line and "- b".
    const QList<TStringDictionary::TEntry>& entries = AMessage.Messages().Entries();
    if (entries.size() == 1)
        return entries.first().second;
    QStringList items;
    for (const TStringDictionary::TEntry& entry : entries)
        items.append(QStringLiteral("- ") + entry.second);
    // A single arg call fills all places in one pass, so a "%1" inside a server text stays as it
    // is.
    return QStringLiteral("%1 %2%3 %4").arg(TFrontendMsgs::ErrorListHeading(), CrLf, CrLf, items.join(CrLf + CrLf));
}

QString MessageDetailsText(const TRestMessage& AMessage)
{
    QString details;
    const QList<TStringDictionary::TEntry>& entries = AMessage.Messages().Entries();
    // The code is the entry's key. With several entries none is shown, as the content doesn't tell
    // which code belongs to which message.
    if (entries.size() == 1)
        details = QStringLiteral("Código do erro: %1").arg(entries.first().first);
    if (!AMessage.HttpRequestId().isEmpty()) {
        if (!details.isEmpty())
            details += CrLf;
        details += QStringLiteral("Id da requisição: %1").arg(AMessage.HttpRequestId());
    }
    return details;
}

// Whether an error dialog can be shown: a widget application and the dialogs built.
bool CanShowDialogs()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && TDialogsContainerSingleton::Instantiated();
}

// Whether an error dialog is showing, and the errors that wait for it to close (UI thread only).
bool GShowingError = false;
// Each pair holds the content first and the details second, already classified, so a waiting error
// doesn't keep its exception alive.
std::deque<std::pair<QString, QString>> GPendingErrors;

void WriteToStandardError(const QString& AContent, const QString& ADetails)
{
    std::fprintf(stderr, "Unhandled error: %s\n%s\n", qUtf8Printable(AContent), qUtf8Printable(ADetails));
    std::fflush(stderr);
}

void ShowError(const QString& AContent, const QString& ADetails)
{
    // A dialog that fails to open must not raise a new error from inside the error handler, so its
    // texts go to standard error instead.
    try {
        TDialogs::NewError()->SetContent(AContent).AddDetails(ADetails).ShowModal();
    } catch (...) {
        WriteToStandardError(AContent, ADetails);
    }
}

} // namespace

bool TExceptionHandler::IsConnectionFailure(const QString& AClassName, const QString& AMessage)
{
    // Both texts are compared in lower case. Three class names must match whole, the others as a
    // part of the name.
    const QString name = AClassName.toLower();
    if (name == QLatin1String("eidsocketerror") || name == QLatin1String("enethttpclientexception")
        || name == QLatin1String("tdsrestprotocolexception"))
        return true;
    if (name.contains(QLatin1String("unknownhostexception")) || name.contains(QLatin1String("noroutetohostexception"))
        || name.contains(QLatin1String("timeout")))
        return true;
    const QString message = AMessage.toLower();
    return message.contains(QLatin1String("12029")) || message.contains(QLatin1String("12002"))
           || message.contains(QLatin1String("timeout"));
}

void TExceptionHandler::Classify(const std::exception_ptr& AException, QString& AContent, QString& ADetails)
{
    // The outputs are cleared first, so a null exception leaves both empty.
    AContent.clear();
    ADetails.clear();
    if (!AException)
        return;
    // Rethrowing is how the type behind the pointer is found. The first matching handler wins, so
    // a handler for a base class must stay below those of its derived classes.
    try {
        std::rethrow_exception(AException);
    } catch (const ERestClientRequestException& e) {
        const TRestMessage& message = e.RestMessage();
        if (SameTextTrim(message.ErrorClass(), QStringLiteral("EBusinessException"))
            || message.ErrorClass().toLower().startsWith(QLatin1String("eorm")))
        {
            AContent = MessageListText(message);
            ADetails = MessageDetailsText(message);
        } else {
            AContent = TFrontendMsgs::UnexpectedError();
            ADetails = QStringLiteral("%1: %2").arg(message.ErrorClass(), message.ErrorDetails());
        }
    } catch (const EDialogException& e) {
        AContent = e.Message();
        ADetails = e.Details();
    } catch (const EHttpConnectionException& e) {
        // An answer past the size limit did arrive: the server's answer is what is wrong, not the line.
        AContent = e.IsAnswerTooLarge() ? TFrontendMsgs::InvalidServerResponse() : TFrontendMsgs::ConnectionFailure();
        ADetails = e.Message();
    } catch (const Exception& e) {
        if (IsConnectionFailure(e.ClassName(), e.Message())) {
            AContent = TFrontendMsgs::ConnectionFailure();
        } else {
            AContent = TFrontendMsgs::UnexpectedError();
        }
        ADetails = e.Message();
    } catch (const std::exception& e) {
        // There is no class name to pass here, so the message alone decides whether it was a
        // connection failure.
        const QString message = QString::fromUtf8(e.what());
        AContent = IsConnectionFailure(QString(), message) ? TFrontendMsgs::ConnectionFailure()
                                                           : TFrontendMsgs::UnexpectedError();
        ADetails = message;
    } catch (...) {
        AContent = TFrontendMsgs::UnexpectedError();
        ADetails = QStringLiteral("Unknown exception");
    }
}

TExceptionHandler::TExceptionHandler(const std::exception_ptr& AException, const TOnHandleExceptionProc& AHandleProc)
{
    // The procedure runs inside the constructor; with the one from OnHandleException, New returns
    // only after the dialogs have closed.
    Classify(AException, FContent, FDetails);
    if (AHandleProc)
        AHandleProc(FContent, FDetails);
}

std::shared_ptr<TExceptionHandler> TExceptionHandler::New(const std::exception_ptr& AException,
                                                          const TOnHandleExceptionProc& AHandleProc)
{
    return std::make_shared<TExceptionHandler>(AException, AHandleProc);
}

void TExceptionHandler::OnHandleException(QObject*, const std::exception_ptr& AException)
{
    OnHandleException(AException);
}

void TExceptionHandler::OnHandleException(const std::exception_ptr& AException)
{
    // A null pointer would be classified as two empty texts and open an empty dialog.
    if (!AException)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The lambda copies the pointer, which keeps the exception alive until the application's
        // thread runs the call. The posting thread doesn't wait for the dialog.
        QMetaObject::invokeMethod(
            app, [AException] { OnHandleException(AException); }, Qt::QueuedConnection);
        return;
    }
    New(AException, [](const QString& AContent, const QString& ADetails) {
        if (!CanShowDialogs()) {
            WriteToStandardError(AContent, ADetails);
            return;
        }
        if (GShowingError) {
            // With one dialog open and ten errors waiting, the next one goes to standard error.
            if (GPendingErrors.size() < static_cast<std::size_t>(MaxPendingErrors))
                GPendingErrors.emplace_back(AContent, ADetails);
            else
                WriteToStandardError(AContent, ADetails);
            return;
        }
        GShowingError = true;
        ShowError(AContent, ADetails);
        // The flag stays set through the loop, so errors that arrive during these dialogs join the
        // queue and are shown by this same loop.
        while (!GPendingErrors.empty()) {
            // The pair is copied before it is removed, because the queue can change while its
            // dialog is open.
            const auto [content, details] = GPendingErrors.front();
            GPendingErrors.pop_front();
            ShowError(content, details);
        }
        GShowingError = false;
    });
}
