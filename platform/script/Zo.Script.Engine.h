#pragma once

#include "Zo.Script.Error.h"
#include "Zo.Script.Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TScriptEngine;

// What a handler of a registered function or method receives: the instance (for methods), the class
// and method names as registered, and the argument values, already converted to the declared parameter
// types, with defaults filled in. A handler may change an argument of a var parameter; the engine writes
// it back to the script's variable. Procedures return an unassigned value (or 0).
struct TScriptCall
{
    void* Instance = nullptr;
    const QString& ClassName; // empty for a global function
    const QString& MethodName;
    TScriptVariant* Args = nullptr;
    int Count = 0;
    qint64 MaxStringLength = 0;
    // Where the call stands in the script, and whether it runs inside the body of a try block (its
    // exception would reach the script's own except or finally part).
    int Line = 0;
    int Column = 0;
    bool Guarded = false;

    TScriptVariant& operator[](int AIndex) const { return Args[AIndex]; }
    int Size() const { return Count; }
    template <typename T>
    T* InstanceAs() const
    {
        return static_cast<T*>(Instance);
    }
};

using TScriptHandler = std::function<TScriptVariant(TScriptCall& ACall)>;

// Limits of one run. A limit reached ends the run with an aborted script error that the script's own
// try/except cannot catch.
struct TScriptLimits
{
    qint64 MaxSteps = 50'000'000; // statements and loop iterations per run; 0 = no budget
    int MaxCallDepth = 0;         // nested calls of the script's own routines; 0 = as deep as the stack guard allows
    qint64 MaxStringLength = 16 * 1024 * 1024; // characters of one string value
    qint64 MaxArrayItems = 1'000'000;          // items of all static arrays alive at once
    // Bytes that the values alive at once may hold: the long strings (each buffer once, however many
    // values share it) and the storage of the static arrays; 0 = no budget.
    qint64 MaxValueBytes = qint64(512) * 1024 * 1024;
    // When set, the string arguments and the string result of a registered function or method cost one
    // step per so many characters, so that the budget also bounds the work of routines over long texts
    // (a script of few statements can make and scan strings of millions of characters); 0 = they cost
    // nothing.
    qint64 CharactersPerStep = 0;
};

// A class that scripts see: its name, its ancestor and its methods. Classes are registered by name with
// the name of their ancestor; a small hierarchy is predeclared (TObject, TPersistent, TComponent,
// TDataSet, TCustomClientDataSet, TInterfacedObject, Exception).
class TScriptClass
{
public:
    const QString& Name() const { return FName; }
    const TScriptClass* Ancestor() const { return FAncestor; }
    bool InheritsFrom(const TScriptClass* AClass) const;

private:
    friend class TScriptEnginePrivate;
    QString FName;
    QString FAncestorName;
    const TScriptClass* FAncestor = nullptr;
    QHash<QString, int> FMethods; // lower-case name -> index into the engine's method table
};

// The interpreter of the Pascal-syntax import scripts. Register what scripts may reach (nothing else is
// reachable: no files, processes, network or dialogs), compile once, then execute as often as needed;
// every execution starts the script's global variables afresh.
//
// A call is resolved when the script compiles (the routine, registered function or method and its
// signature are bound to the call node then) and runs in that call node, which converts the arguments,
// fills in defaults and writes var parameters back.
//
// One thread uses an engine at a time; Cancel() may be called from any thread.
class TScriptEngine
{
public:
    TScriptEngine();
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    // Removes every registration and the compiled program; the standard routines stay.
    void Clear();

    // A global function by its declaration, e.g. "function RawRound(const AValue: Double; const
    // ADecimals: integer = 2): Double". A second registration of the same declaration replaces the first.
    void AddFunction(const QString& ADeclaration, TScriptHandler AHandler);
    // A class with the name of its ancestor (which may be registered later, or be predeclared).
    void AddClass(const QString& AClassName, const QString& AAncestorName);
    // A method of a registered class, by its declaration; replaces a method of the same name.
    void AddMethod(const QString& AClassName, const QString& ADeclaration, TScriptHandler AHandler);
    // A named object of a registered class; replaces an earlier object of that name. The instance is not
    // owned. Replacing the instance of a name keeps a compiled program valid.
    void AddObject(const QString& AName, const QString& AClassName, void* AInstance);

    TScriptLimits& Limits() { return FLimits; }
    const TScriptLimits& Limits() const { return FLimits; }

    // Compiles the source against the current registrations. On failure the error is in LastError()
    // and the previous program is gone.
    bool Compile(const QString& ASource, const QString& AUnitName = {});
    bool IsCompiled() const;
    const std::optional<EScriptError>& LastError() const { return FLastError; }

    // Runs the compiled program. Script errors raise EScriptError with kind Runtime, Raised or
    // Aborted and the position of the failing statement; an exception thrown by a handler and not
    // caught by the script reaches the caller unchanged.
    void Execute();

    // Makes the running execution (and every later one, until ResetCancel) end with an aborted error.
    void Cancel() { FCancelled.store(true, std::memory_order_relaxed); }
    void ResetCancel() { FCancelled.store(false, std::memory_order_relaxed); }
    bool IsCancelled() const { return FCancelled.load(std::memory_order_relaxed); }

    // Steps taken by the last execution.
    qint64 StepsTaken() const { return FStepsTaken; }

    // Looks up a registered class by name (case-insensitive).
    const TScriptClass* FindClass(const QString& AName) const;

private:
    std::unique_ptr<class TScriptEnginePrivate> D;
    TScriptLimits FLimits;
    std::atomic<bool> FCancelled{false};
    std::optional<EScriptError> FLastError;
    qint64 FStepsTaken = 0;
};
