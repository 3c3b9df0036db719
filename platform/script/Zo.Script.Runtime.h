#pragma once

// Internal to the script engine: the compiled program, its nodes and the run context.

#include "Zo.Script.Engine.h"

#include <QVarLengthArray>

#include <exception>
#include <vector>

enum class TBaseType : quint8 { Variant, Integer, Double, String, Char, Boolean, Date, Object, Array };

struct TArrayShape;

struct TTypeRef
{
    TBaseType Base = TBaseType::Variant;
    const TScriptClass* Class = nullptr;
    const TArrayShape* Shape = nullptr; // a static array (Base is Array)
    bool operator==(const TTypeRef& O) const { return Base == O.Base && Class == O.Class && Shape == O.Shape; }
    QString Name() const;
};

// A static array: array[Low..High] of Element; "array[0..2, 0..2] of Real" is an array of rows. Its
// value is an Array of High - Low + 1 items that belongs to its variable alone: assignment copies the
// items into it, and reading it as a whole value gives a copy.
struct TArrayShape
{
    qint64 Low = 0;
    qint64 High = 0;
    TTypeRef Element;
    qint64 Count() const { return High - Low + 1; }
    bool SameAs(const TArrayShape& AOther) const;
};

struct TRunContext;
class TExpr;

enum class TParamMode : quint8 { Value, Const, Var, Out };

struct TParamInfo
{
    QString Name;
    TTypeRef Type;
    TParamMode Mode = TParamMode::Value;
    std::unique_ptr<TExpr> Default;
    bool ByRef() const { return Mode == TParamMode::Var || Mode == TParamMode::Out; }
};

struct TSignature
{
    QString Name;
    bool IsFunction = false;
    std::vector<TParamInfo> Params;
    TTypeRef Result;
    int MinArgs = 0;
};

struct THostFunction
{
    QString Declaration;
    QString ClassName; // empty for a global function
    QString Name;      // as declared
    TScriptHandler Handler;
    std::shared_ptr<const TSignature> Sig; // parsed at compile time
    QString SigError;                      // why the declaration does not parse
};

struct TObjectEntry
{
    QString Name;
    QString ClassName;
    void* Instance = nullptr;
    const TScriptClass* Class = nullptr;
};

// An exception object that a script created (raise Exception.Create('...')) or that an except handler
// received.
struct TScriptExceptionObject
{
    QString Message;
};

struct TProgram;

// What an engine holds: the registered functions, classes with their methods, and objects, beside the
// standard routines, and the compiled program. The compiler and the nodes reach the tables only through
// these operations; names are looked up without regard to case.
class TScriptEnginePrivate
{
public:
    TScriptEnginePrivate();

    // ---- registration (what TScriptEngine offers its users) ----
    void AddStandardFunction(const QString& ADeclaration, TScriptHandler AHandler);
    void AddFunction(const QString& ADeclaration, TScriptHandler AHandler);
    TScriptClass* EnsureClass(const QString& AName, const QString& AAncestor);
    void AddMethod(const QString& AClassName, const QString& ADeclaration, TScriptHandler AHandler);
    void AddObject(const QString& AName, const QString& AClassName, void* AInstance);
    // Removes every registration and the program; the standard routines and predeclared classes stay.
    void Clear();

    // ---- what the compiler asks ----
    // Links every class to its ancestor by name; raises a compile error for an unknown ancestor or a cycle.
    void LinkClasses(const QString& AUnitName);
    // Every registered method and function, for reading their declarations.
    template <typename TFn>
    void ForEachRegisteredRoutine(TFn AFn)
    {
        for (auto* list : {&FMethods, &FFunctions})
            for (auto& h : *list)
                AFn(*h);
    }
    TScriptClass* FindClass(const QString& AName) const;
    // A global function: a registered one first, then a standard routine.
    THostFunction* FindFunction(const QString& ALowerName) const;
    // A method of the class or of its nearest ancestor that has one.
    THostFunction* FindMethod(const TScriptClass* AClass, const QString& ALowerName) const;
    // The index of a named object, or -1.
    int FindObject(const QString& ALowerName) const;
    TObjectEntry& ObjectAt(int AIndex) { return FObjects[static_cast<size_t>(AIndex)]; }
    const TObjectEntry& ObjectAt(int AIndex) const { return FObjects[static_cast<size_t>(AIndex)]; }
    const TScriptClass* ExceptionClass() const { return FExceptionClass; }

    std::unique_ptr<TProgram> Program;

private:
    void Predeclare();

    std::vector<std::unique_ptr<THostFunction>> FFunctions;
    QHash<QString, int> FFunctionByName; // lower-case name
    QHash<QString, int> FFunctionByDecl;
    std::vector<std::unique_ptr<THostFunction>> FStandard;
    QHash<QString, int> FStandardByName;
    std::vector<std::unique_ptr<THostFunction>> FMethods;
    std::vector<std::unique_ptr<TScriptClass>> FClasses;
    QHash<QString, int> FClassByName;
    std::vector<TObjectEntry> FObjects;
    QHash<QString, int> FObjectByName;
    const TScriptClass* FExceptionClass = nullptr;
};

void RegisterStandardRoutines(TScriptEnginePrivate& AEngine);

// The lowest stack address that compiling or running may reach from the calling frame, from the budget
// and what the calling thread's stack really holds.
const char* ScriptStackLimit();

TScriptVariant ScriptDefaultValue(const TTypeRef& AType);
TScriptVariant ScriptCoerceSlow(const TScriptVariant& AValue, const TTypeRef& AType);

inline bool ScriptTypeMatches(const TScriptVariant& AValue, TBaseType ABase)
{
    switch (ABase) {
    case TBaseType::Variant:
        return true;
    case TBaseType::Integer:
        return AValue.Type() == TScriptVariant::TType::Integer;
    case TBaseType::Double:
        return AValue.Type() == TScriptVariant::TType::Double;
    case TBaseType::String:
    case TBaseType::Char:
        return AValue.Type() == TScriptVariant::TType::String;
    case TBaseType::Boolean:
        return AValue.Type() == TScriptVariant::TType::Boolean;
    case TBaseType::Date:
        return AValue.Type() == TScriptVariant::TType::Date;
    case TBaseType::Object:
        return false;
    case TBaseType::Array:
        return AValue.Type() == TScriptVariant::TType::Array;
    }
    return false;
}

inline TScriptVariant ScriptCoerce(TScriptVariant&& AValue, const TTypeRef& AType)
{
    if (ScriptTypeMatches(AValue, AType.Base))
        return std::move(AValue);
    return ScriptCoerceSlow(AValue, AType);
}

// ---------------------------------------------------------------------------------------------------------

// The locals and by-reference parameters of one running routine, and the frame of the routine it is
// declared in (null for a routine declared at the top of the script), through which a nested routine
// reaches the variables of the routines around it.
struct TFrame
{
    TScriptVariant* Locals = nullptr;
    TScriptVariant** Refs = nullptr;
    TFrame* Outer = nullptr;
};

struct TRunContext
{
    TScriptVariant* Globals = nullptr;
    TScriptVariant* Locals = nullptr; // of the running routine, as its frame holds them
    TScriptVariant** Refs = nullptr;
    TFrame* Frame = nullptr; // null in the main block
    qint64 StepsLeft = 0;
    const std::atomic<bool>* Cancelled = nullptr;
    int Depth = 0;
    int MaxDepth = 0;
    qint64 MaxStringLength = 0;
    qint64 CharactersPerStep = 0; // see TScriptLimits
    // Items of the static arrays alive, shared with the arrays' storage so that an array freed after
    // the run still counts down.
    std::shared_ptr<std::atomic<qint64>> ArrayItems;
    qint64 MaxArrayItems = 0;
    const char* StackLimit = nullptr;
    int Line = 0;
    int Column = 0;
    TScriptEnginePrivate* Engine = nullptr;
    std::exception_ptr Current;
    bool Budgeted = false;
    int TryDepth = 0; // try blocks (except or finally) whose body is running

    void Tick(int ALine, int AColumn)
    {
        Line = ALine;
        Column = AColumn;
        if (Cancelled->load(std::memory_order_relaxed))
            AbortCancelled();
        if (--StepsLeft < 0)
            AbortBudget();
    }
    // The work of a registered routine over strings of ACharacters characters in all.
    void ChargeCharacters(qint64 ACharacters)
    {
        if (CharactersPerStep > 0 && (StepsLeft -= ACharacters / CharactersPerStep) < 0)
            AbortBudget();
    }
    [[noreturn]] void AbortCancelled();
    [[noreturn]] void AbortBudget();
    [[noreturn]] void Abort(const QString& AMessage);
    void CheckString(const TScriptVariant& AValue)
    {
        if (AValue.IsString() && AValue.RawString().size() > MaxStringLength)
            AbortString();
    }
    [[noreturn]] void AbortString();
    void CheckStack();
    // A static array of its type's zero values, and a copy of an array value (items and rows).
    TScriptVariant NewArray(const TArrayShape& AShape);
    TScriptVariant CopyArray(const TScriptVariant& AValue);
    // The zero value of a variable's type: a static array is allocated for the variable.
    TScriptVariant InitialValue(const TTypeRef& AType)
    {
        return AType.Shape ? NewArray(*AType.Shape) : ScriptDefaultValue(AType);
    }
    // The frame AUp levels out from the running routine's.
    TFrame* OuterFrame(int AUp) const
    {
        TFrame* f = Frame;
        for (int i = 0; i < AUp; ++i)
            f = f->Outer;
        return f;
    }
};

class TExpr
{
public:
    explicit TExpr(int ALine = 0, int AColumn = 0) : Line(ALine), Column(AColumn) {}
    virtual ~TExpr() = default;
    virtual TScriptVariant Eval(TRunContext& ACtx) const = 0;
    // The storage of a variable, for assignment and var parameters; null for a value.
    virtual TScriptVariant* Address(TRunContext&) const { return nullptr; }
    virtual bool IsLValue() const { return false; }
    virtual bool IsConstant() const { return false; }
    TTypeRef Type;
    int Line;
    int Column;
    int Depth = 1;
};
using TExprPtr = std::unique_ptr<TExpr>;

enum class TFlow : quint8 { Normal, Break, Continue, Exit };

class TStmt
{
public:
    TStmt(int ALine, int AColumn) : Line(ALine), Column(AColumn) {}
    virtual ~TStmt() = default;
    TFlow Run(TRunContext& ACtx) const
    {
        ACtx.Tick(Line, Column);
        return Exec(ACtx);
    }
    virtual TFlow Exec(TRunContext& ACtx) const = 0;
    int Line;
    int Column;
};
using TStmtPtr = std::unique_ptr<TStmt>;

struct TInit
{
    int Slot = 0;
    TTypeRef Type;
    TExprPtr Value; // null: the default value of the type
};

struct TRoutine
{
    QString Name;
    bool IsFunction = false;
    std::vector<TParamInfo> Params;
    TTypeRef Result;
    int MinArgs = 0;
    int ResultSlot = -1;
    int Level = 1; // 1 for a routine declared at the top of the script, 2 inside one, ...
    int LocalCount = 0;
    std::vector<TInit> Locals; // every non-parameter slot, initialised on each call
    TStmtPtr Body;
};

struct TProgram
{
    std::vector<std::unique_ptr<TArrayShape>> Shapes;
    int GlobalCount = 0;
    std::vector<TInit> Globals;
    std::vector<std::unique_ptr<TRoutine>> Routines;
    TStmtPtr Main;
};
