#pragma once

#include <functional>

class QObject;

// Runs work that a worker thread needs done on the thread of an object (the UI thread, which owns a
// window's datasets): the worker waits until the work has run there, and an exception of the work is
// raised again on the worker. Called on the object's own thread, the work runs at once.
//
// The target thread must be running its event loop (an import runs under a modal progress dialog). A row
// script makes its calls in bursts, so the target thread, once woken, keeps taking calls for a moment
// before it returns to its events (never longer than a few milliseconds at a time, so the window stays
// responsive); and the worker waits a few microseconds before it sleeps. A burst then costs no trip
// through the event loop per call.
class TDataImportThreadCall
{
public:
    TDataImportThreadCall() = delete;

    static void Run(QObject* AContext, const std::function<void()>& AWork);
};
