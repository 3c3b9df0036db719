#pragma once

#include "Business.DataImport.Consts.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

class QObject;
class TDataSet;

// Runs work that a worker thread needs done on the thread of an object (the UI thread, which owns a
// window's datasets): the worker waits until the work has run there, and an exception of the work is
// raised again on the worker. Called on the object's own thread, the work runs at once. While a
// TDataImportCallQueue is open on the worker, the work goes through it, after the calls queued before.
//
// The target thread must be running its event loop (an import runs under a modal progress dialog).
class TDataImportThreadCall
{
public:
    TDataImportThreadCall() = delete;

    static void Run(QObject* AContext, const std::function<void()>& AWork);
};

// A dataset procedure that a script called and whose result it does not read: applied on the dataset's
// thread, in the order of the calls, with the place in the script that made it.
struct TDataImportDataSetCall
{
    using TApply = void (*)(TDataSet& ADataSet, const QString& AName, const QVariant& AValue);
    TApply Apply = nullptr;
    TDataSet* DataSet = nullptr;
    QString Name;
    QVariant Value;
    int Line = 0;
    int Column = 0;
};

// The calls of an import's worker to the UI thread, opened on the worker for the length of the import.
// The dataset procedures a script calls outside any try block are queued and handed to the UI thread in
// batches, which it applies while the worker goes on with the script; everything else waits for what
// was queued before it (a function whose result the script reads, a call inside a try block, a log
// line, the end of each script), so the script sees the datasets as if every call had run at once.
//
// The first queued call that fails ends the batch: the calls after it are dropped, and the worker stops
// at its next waiting point with an abort that the script cannot catch (the call that failed was outside
// any try block, so the script would have ended there). TakeFailure then gives the error itself, with
// the script position of the call for a script error, for the import to report instead of that abort.
//
// One queue per worker thread at a time; its calls go to the thread of AContext.
class TDataImportCallQueue
{
public:
    explicit TDataImportCallQueue(QObject* AContext);
    // Waits until the UI thread is done with what was queued (errors are kept for TakeFailure).
    ~TDataImportCallQueue();
    TDataImportCallQueue(const TDataImportCallQueue&) = delete;
    TDataImportCallQueue& operator=(const TDataImportCallQueue&) = delete;

    // The queue open on the calling thread, if any.
    static TDataImportCallQueue* Current();
    // Whether calls on the object go through this queue: it lives on the target thread, and that is not
    // the calling one. The last object found so is remembered (objects do not change threads during an
    // import).
    bool Serves(const QObject* AObject);
    // Queues a dataset procedure.
    void Queue(TDataImportDataSetCall ACall);
    // Queues work for the UI thread that nothing waits for (progress); it goes with the next batch, or at
    // once when the worker has handed nothing over for a frame's time.
    void QueueWork(std::function<void()> AWork);
    // Runs work on the UI thread after everything queued before, and waits for it; its own exception is
    // raised here.
    void Call(const std::function<void()>& AWork);
    // Hands what was queued to the UI thread and waits until the calls queued so far ran; work that
    // nothing waits for may still be on its way (the queue's end waits for it).
    void Drain();
    // Raises the uncatchable abort at once when a queued call has already failed (no waiting).
    void CheckFailed();
    // The failure of a queued call (cleared by the call); empty when none failed.
    std::exception_ptr TakeFailure();
    // The rows the scripts of the import may insert (TDataImportConsts::MaxInsertedRows unless set), and
    // the count of one more: false once more than those were counted.
    void SetMaxInsertedRows(qint64 AValue) { FMaxInsertedRows = AValue; }
    qint64 MaxInsertedRows() const { return FMaxInsertedRows; }
    bool CountInsertedRow() { return ++FInsertedRows <= FMaxInsertedRows; }

    class TState;

private:
    void Handover();
    // Waits for the calls queued so far, or with AAll for everything queued.
    void WaitDone(bool AThrow, bool AAll);

    std::shared_ptr<TState> FState;
    TDataImportCallQueue* FPrevious = nullptr;
    qint64 FInsertedRows = 0;
    qint64 FMaxInsertedRows = TDataImportConsts::MaxInsertedRows;
};
