#pragma once

#include "Zo.Scripter.Intf.h"

#include "Zo.Script.Engine.h"

#include <QHash>
#include <QMap>

#include <functional>

#include <memory>
#include <vector>

// The script service over our engine of the "PascalScript" dialect. The engine's environment is built
// again (mappers, objects, built-ins, added functions, source) whenever the source or a registration
// changed since it was last built; otherwise a run executes the compiled script again, with its
// global variables started afresh. Values stored with AddVar live as long as the service.
class TScripter final : public IScripter
{
public:
    TScripter();
    static std::shared_ptr<IScripter> New();

    IScripter& ClearSource() override;
    IScripter& AddSource(const QString& ASource) override;
    IScripter& AddSource(const QStringList& ASource) override;
    IScripter& AddDataSet(TDataSet* ADataSet) override;
    IScripter& AddDataSets(const QList<TDataSet*>& ADataSets) override;
    IScripter& AddObject(const QString& AName, const QString& AClassName, void* AObject) override;
    IScripter& AddObject(const QString& AName, QObject* AObject) override;
    IScripter& AddMethod(const QString& ASignature, TScripterCallMethod ACallMethod) override;
    IScripter& AddMapper(TScripterMapperClass AMapper) override;
    bool Compile(QString& AOutputMessage) override;
    void Run(QStringList* ALog) override;

    // The limits of every run and the cancellation of the running one (any thread).
    TScriptLimits& Limits() { return FEngine.Limits(); }
    // What the values stored with AddVar may hold together, in characters (a text counts its length, an
    // array its items, every variable its name and 16 more); past it the script ends with an error it
    // cannot catch, naming the limit.
    static constexpr qint64 DefaultMaxStoredCharacters = qint64(32) * 1024 * 1024;
    void SetMaxStoredCharacters(qint64 AValue) { FMaxStoredCharacters = AValue; }
    // What the lines written with Log may hold together in one log, in characters (from its start or its
    // last ClearLog); past it the script ends with an error it cannot catch, naming the limit.
    static constexpr qint64 DefaultMaxLogCharacters = qint64(4) * 1024 * 1024;
    void SetMaxLogCharacters(qint64 AValue) { FMaxLogCharacters = AValue; }
    // The log was emptied by its owner (a ClearLog of its own): the count of its characters starts again.
    void LogCleared() { FLogCharacters = 0; }
    void Cancel() { FEngine.Cancel(); }
    // Called before the script's Log or ClearLog touches the log (an import first waits there for the
    // dataset calls it queued, so that nothing is logged past a failed one).
    TScripter& SetBeforeLog(std::function<void()> AProc)
    {
        FBeforeLog = std::move(AProc);
        return *this;
    }

private:
    struct TObjectEntry
    {
        QString Name;
        QString ClassName; // empty: taken from the QObject's classes when the engine is built
        void* Instance = nullptr;
        QObject* QtObject = nullptr;
    };

    void PutObject(const QString& AName, TObjectEntry AEntry);
    QString JoinedSource() const;
    // Builds the engine's environment and compiles; false with the engine's error.
    bool Prepare();
    QString ScriptClassOf(const TObjectEntry& AEntry) const;

    QStringList* FLog = nullptr;
    std::function<void()> FBeforeLog;
    QStringList FSource;
    TScriptEngine FEngine;
    std::vector<TScripterMapperClass> FMappers;
    QMap<QString, TObjectEntry> FObjects; // by lower-case name
    QHash<QString, TScriptVariant> FVariables;
    qint64 FStoredCharacters = 0; // of FVariables
    qint64 FMaxStoredCharacters = DefaultMaxStoredCharacters;
    const QStringList* FLogTarget = nullptr; // the log whose characters FLogCharacters counts
    qint64 FLogCharacters = 0;
    qint64 FMaxLogCharacters = DefaultMaxLogCharacters;
    QMap<QString, TScripterCallMethod> FMethods;
    bool FDirty = true;
    QString FPreparedSource;
};
