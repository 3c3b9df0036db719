#pragma once

#include <QApplication>

// The program's application object: an exception that reaches the event dispatch (a slot or an event
// handler that let one through) goes to the central exception handler instead of ending the program.
class TFrontendApplication : public QApplication
{
    Q_OBJECT

public:
    TFrontendApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
