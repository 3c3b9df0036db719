#pragma once

#include <QApplication>

// The program's application object: an exception that reaches the event dispatch (a slot or an event
// handler that let one through) goes to the central exception handler instead of ending the program.
//
// Ending the program from inside a modal run (the server-connection dialog inside the start-up window,
// inside start-up) is a request, not QCoreApplication::exit(): the dialog sets it and closes, each
// window that ran it closes in turn, and start-up (or the logout) sees it and ends the program.
class TFrontendApplication : public QApplication
{
    Q_OBJECT

public:
    TFrontendApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    static void RequestTerminate();
    static bool TerminateRequested();
    // Forgets a request (tests).
    static void ResetTerminateRequest();
};
