#pragma once

#include "Zo.GlobalData.Listener.h"
#include "Zo.Json.Utils.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>

#include <memory>

// One entry of the global-data cache: it owns a deep copy, made through JSON, of one record (or of one
// list of records) and tells its listeners whenever the copy is replaced. Only published properties
// survive the copy.
//
// Every operation runs on the UI thread. Readers take Data() (valid until the next change) or Snapshot()
// (kept alive as long as they hold it); neither is ever edited in place by the cache.
template <class TData, class TListener = IGlobalDataListener<TData>>
class TGlobalDataObserver
{
public:
    TGlobalDataObserver() = default;
    virtual ~TGlobalDataObserver() = default;
    TGlobalDataObserver(const TGlobalDataObserver&) = delete;
    TGlobalDataObserver& operator=(const TGlobalDataObserver&) = delete;

    const TData* Data() const { return FData.get(); }
    std::shared_ptr<const TData> Snapshot() const { return FData; }
    bool HasData() const { return FData != nullptr; }

    // Replaces the copy with a deep copy of AData (the caller keeps what it passed), runs DoSetData with
    // the new copy, then tells every listener in the order added. Null clears the copy, and DoSetData and
    // the listeners get null.
    void SetData(const TData* AData)
    {
        AssertUiThread();
        std::shared_ptr<TData> copy;
        if (AData) {
            copy = std::make_shared<TData>();
            TJsonUtils::LoadObjectFromUtf8(*copy, ToJson(*AData));
        }
        FData.reset();
        FData = std::move(copy);
        DoSetData(FData.get());
        Notify();
    }

    // Frees the copy and tells the listeners null; DoSetData does not run.
    virtual void ClearData()
    {
        AssertUiThread();
        FData.reset();
        Notify();
    }

    // Appends the listener (a listener already added is left alone) and tells it the current copy at
    // once, even when there is none.
    void AddListener(TListener* AListener)
    {
        AssertUiThread();
        if (!AListener || FListeners.contains(AListener))
            return;
        FListeners.append(AListener);
        FListeners.squeeze();
        AListener->DataChanged(FData.get());
    }

    // Removes the listener when present; nothing is told.
    void RemoveListener(TListener* AListener)
    {
        AssertUiThread();
        if (FListeners.removeAll(AListener) > 0)
            FListeners.squeeze();
    }

protected:
    // Runs with the new copy (or null) before the listeners hear of it; empty here.
    virtual void DoSetData(TData* AData) { (void)AData; }

private:
    static QByteArray ToJson(const TJsonObject& AData) { return TJsonUtils::SaveObjectToUtf8(&AData); }
    static QByteArray ToJson(const TObjectListBase& AData) { return TJsonUtils::SaveObjectToUtf8(AData); }

    static void AssertUiThread()
    {
        Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    }

    void Notify()
    {
        // A listener may remove itself (or another) while it is told; those removed are skipped.
        const QList<TListener*> listeners = FListeners;
        for (TListener* listener : listeners)
            if (listener && FListeners.contains(listener))
                listener->DataChanged(FData.get());
    }

    std::shared_ptr<TData> FData;
    QList<TListener*> FListeners;
};
