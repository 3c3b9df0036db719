#pragma once

#include "TestSupport.UiEnvironment.h"
#include "VwResources.h"
#include "Zo.Http.Request.h"

#include <QApplication>
#include <QTest>

#include <clocale>

// The main of a window test: offscreen unless a platform is set, numbers in the "C" locale, the compiled
// resources, the application's name and title, and the process-wide services (TUiTestEnvironment).
#define VW_UI_TEST_MAIN(TestObject)                                                                                    \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        THttpRequest::GlobalInit();                                                                                    \
        QApplication app(argc, argv);                                                                                  \
        std::setlocale(LC_NUMERIC, "C");                                                                               \
        QApplication::setApplicationName(QStringLiteral("VorlanWin"));                                                 \
        QApplication::setApplicationDisplayName(QStringLiteral("Vorlan Win"));                                         \
        VwInitResources();                                                                                             \
        TUiTestEnvironment::Build();                                                                                   \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
