#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <vector>

// The threads that run the background tasks' work. A task never waits for a thread: it takes the idle
// thread that ended its work last (its caches are the warmest), or a new one when none is idle. A thread
// whose work ended stays for the next task, up to MaxIdle of them; past that it ends.
class TAsyncThreadPool
{
public:
    static TAsyncThreadPool& Instance();

    // Runs AWork on a thread of its own at once.
    void Start(std::function<void()> AWork);
    // At the end of the program: ends the idle threads and joins them. A thread still running work ends
    // when its work does.
    void Stop();

private:
    class TWorkThread;
    static constexpr std::size_t MaxIdle = 8;

    TAsyncThreadPool() = default;
    // Called by a thread when its work ended: the next work it is to run, or none when it is to end.
    std::function<void()> NextWork(TWorkThread* AThread);
    void JoinEnded();

    QMutex FLock;
    QWaitCondition FIdleLeft;
    std::vector<TWorkThread*> FIdle;  // the one that became idle last at the back
    std::vector<TWorkThread*> FEnded; // ended (or ending) threads still to be joined and deleted
    bool FStopped = false;
};
