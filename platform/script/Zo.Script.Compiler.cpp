#include "Zo.Script.Compiler.h"

#include "Zo.Script.Lexer.h"
#include "Zo.Script.Nodes.h"

#include <QMutex>

using namespace ScriptNodes;

namespace {

constexpr int MaxNesting = 500;
constexpr int MaxExprDepth = 400;

// ---------------------------------------------------------------------------------------------------------
// Nodes that need the engine

class TSetItem
{
public:
    TExprPtr Low;
    TExprPtr High; // null for a single value
};

class TInExpr : public TExpr
{
public:
    TInExpr(TExprPtr AValue, std::vector<TSetItem> AItems, int ALine, int ACol)
        : TExpr(ALine, ACol), FValue(std::move(AValue)), FItems(std::move(AItems))
    {
        Type.Base = TBaseType::Boolean;
    }
    TInExpr(TExprPtr AValue, TExprPtr ASet, int ALine, int ACol)
        : TExpr(ALine, ACol), FValue(std::move(AValue)), FSet(std::move(ASet))
    {
        Type.Base = TBaseType::Boolean;
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        const TScriptVariant v = FValue->Eval(ACtx);
        if (FSet) {
            const TScriptVariant set = FSet->Eval(ACtx);
            if (set.Type() != TScriptVariant::TType::Array)
                throw ScriptRuntimeError(QStringLiteral("Set expected on the right of 'in'"));
            for (const TScriptVariant& item : set.RawArray())
                if (ScriptOps::Equal(v, item))
                    return TScriptVariant(true);
            return TScriptVariant(false);
        }
        for (const TSetItem& item : FItems) {
            const TScriptVariant low = item.Low->Eval(ACtx);
            if (!item.High) {
                if (ScriptOps::Equal(v, low))
                    return TScriptVariant(true);
                continue;
            }
            const TScriptVariant high = item.High->Eval(ACtx);
            int a = 0, b = 0;
            if (ScriptOps::TryCompare(v, low, a) && ScriptOps::TryCompare(v, high, b) && a >= 0 && b <= 0)
                return TScriptVariant(true);
        }
        return TScriptVariant(false);
    }

private:
    TExprPtr FValue;
    std::vector<TSetItem> FItems;
    TExprPtr FSet;
};

class TArrayExpr : public TExpr
{
public:
    TArrayExpr(std::vector<TExprPtr> AItems, int ALine, int ACol) : TExpr(ALine, ACol), FItems(std::move(AItems))
    {
        Type.Base = TBaseType::Array;
        for (const auto& i : FItems)
            Depth = std::max(Depth, i->Depth + 1);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        TScriptArray items;
        items.reserve(static_cast<qsizetype>(FItems.size()));
        for (const auto& i : FItems)
            items.push_back(i->Eval(ACtx));
        return TScriptVariant::Array(std::move(items));
    }

private:
    std::vector<TExprPtr> FItems;
};

// s[i]: the i-th character (from 1) of a text, or the item (from 0) of an array.
class TIndexExpr : public TExpr
{
public:
    TIndexExpr(TExprPtr ABase, TExprPtr AIndex, int ALine, int ACol)
        : TExpr(ALine, ACol), FBase(std::move(ABase)), FIndex(std::move(AIndex))
    {
        Depth = 1 + std::max(FBase->Depth, FIndex->Depth);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        const TScriptVariant base = FBase->Eval(ACtx);
        const qint64 i = FIndex->Eval(ACtx).AsInteger();
        if (base.Type() == TScriptVariant::TType::Array) {
            const TScriptArray& a = base.RawArray();
            if (i < 0 || i >= a.size())
                throw ScriptRuntimeError(QStringLiteral("Array index out of bounds: %1").arg(i));
            return a[static_cast<qsizetype>(i)];
        }
        const QString s = base.AsString();
        if (i < 1 || i > s.size())
            throw ScriptRuntimeError(QStringLiteral("String index out of range: %1 (length %2)").arg(i).arg(s.size()));
        return TScriptVariant(QString(s[static_cast<qsizetype>(i - 1)]));
    }
    const TExprPtr& Base() const { return FBase; }
    const TExprPtr& Index() const { return FIndex; }
    TExprPtr TakeBase() { return std::move(FBase); }
    TExprPtr TakeIndex() { return std::move(FIndex); }

private:
    TExprPtr FBase, FIndex;
};

class TObjectExpr : public TExpr
{
public:
    TObjectExpr(int AIndex, const TScriptClass* AClass, int ALine, int ACol) : TExpr(ALine, ACol), FIndex(AIndex)
    {
        Type.Base = TBaseType::Object;
        Type.Class = AClass;
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        const TObjectEntry& e = ACtx.Engine->Objects[static_cast<size_t>(FIndex)];
        return TScriptVariant::Object(e.Instance, e.Class);
    }

private:
    int FIndex;
};

class TCallBase : public TExpr
{
public:
    using TExpr::TExpr;
    bool ReturnsValue = true;
};

// A call of a routine declared by the script.
class TRoutineCallExpr : public TCallBase
{
public:
    TRoutineCallExpr(const TRoutine* ARoutine, std::vector<TExprPtr> AArgs, int ALine, int ACol)
        : TCallBase(ALine, ACol), FRoutine(ARoutine), FArgs(std::move(AArgs))
    {
        Type = ARoutine->Result;
        ReturnsValue = ARoutine->IsFunction;
        for (const auto& a : FArgs)
            Depth = std::max(Depth, a->Depth + 1);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        const TRoutine& r = *FRoutine;
        if (!r.Body)
            throw ScriptRuntimeError(QStringLiteral("Routine '%1' has no body").arg(r.Name));
        QVarLengthArray<TScriptVariant, 8> locals(r.LocalCount);
        QVarLengthArray<TScriptVariant*, 4> refs(static_cast<qsizetype>(r.Params.size()));
        for (size_t i = 0; i < r.Params.size(); ++i) {
            const TParamInfo& p = r.Params[i];
            if (p.ByRef()) {
                refs[static_cast<qsizetype>(i)] = FArgs[i]->Address(ACtx);
                continue;
            }
            refs[static_cast<qsizetype>(i)] = nullptr;
            locals[static_cast<qsizetype>(i)] =
                ScriptCoerce(i < FArgs.size() ? FArgs[i]->Eval(ACtx) : p.Default->Eval(ACtx), p.Type);
        }
        if (++ACtx.Depth > ACtx.MaxDepth) {
            --ACtx.Depth;
            ACtx.Abort(QStringLiteral("Stack overflow: more than %1 nested calls").arg(ACtx.MaxDepth));
        }
        ACtx.CheckStack();
        struct TRestore
        {
            TRunContext& C;
            TScriptVariant* L;
            TScriptVariant** R;
            ~TRestore()
            {
                C.Locals = L;
                C.Refs = R;
                --C.Depth;
            }
        } restore{ACtx, ACtx.Locals, ACtx.Refs};
        const int line = ACtx.Line, col = ACtx.Column;
        ACtx.Locals = locals.data();
        ACtx.Refs = refs.data();
        for (const TInit& init : r.Locals) {
            if (init.Value) {
                ACtx.Line = init.Value->Line;
                ACtx.Column = init.Value->Column;
                locals[init.Slot] = ScriptCoerce(init.Value->Eval(ACtx), init.Type);
            } else {
                locals[init.Slot] = ScriptDefaultValue(init.Type);
            }
        }
        r.Body->Exec(ACtx);
        ACtx.Line = line;
        ACtx.Column = col;
        if (!r.IsFunction)
            return {};
        return std::move(locals[r.ResultSlot]);
    }

private:
    const TRoutine* FRoutine;
    std::vector<TExprPtr> FArgs;
};

// Shared by the calls of registered functions and methods: arguments, defaults, var write-back.
TScriptVariant CallHost(TRunContext& ACtx, const THostFunction& AHost, void* AInstance,
                        const std::vector<TExprPtr>& AArgs, int ALine, int ACol)
{
    const TSignature& sig = *AHost.Sig;
    const size_t n = sig.Params.size();
    QVarLengthArray<TScriptVariant, 8> argv(static_cast<qsizetype>(n));
    QVarLengthArray<TScriptVariant*, 8> addr(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i) {
        const TParamInfo& p = sig.Params[i];
        TScriptVariant* a = nullptr;
        if (i < AArgs.size()) {
            if (p.ByRef() && (a = AArgs[i]->Address(ACtx)) != nullptr)
                argv[static_cast<qsizetype>(i)] = ScriptCoerce(TScriptVariant(*a), p.Type);
            else
                argv[static_cast<qsizetype>(i)] = ScriptCoerce(AArgs[i]->Eval(ACtx), p.Type);
        } else {
            argv[static_cast<qsizetype>(i)] = ScriptCoerce(p.Default->Eval(ACtx), p.Type);
        }
        addr[static_cast<qsizetype>(i)] = a;
    }
    const int line = ACtx.Line, col = ACtx.Column;
    ACtx.Line = ALine;
    ACtx.Column = ACol;
    TScriptCall call{AInstance, AHost.ClassName, AHost.Name, argv.data(), static_cast<int>(n), ACtx.MaxStringLength};
    TScriptVariant result = AHost.Handler(call);
    ACtx.CheckString(result);
    for (size_t i = 0; i < n; ++i)
        if (TScriptVariant* a = addr[static_cast<qsizetype>(i)]) {
            ACtx.CheckString(argv[static_cast<qsizetype>(i)]);
            *a = ScriptCoerce(std::move(argv[static_cast<qsizetype>(i)]), AArgs[i]->Type);
        }
    ACtx.Line = line;
    ACtx.Column = col;
    return result;
}

const THostFunction* FindMethod(const TScriptEnginePrivate& AEngine, const TScriptClass* AClass,
                                const QString& ALowerName)
{
    for (const TScriptClass* c = AClass; c; c = c->Ancestor()) {
        const int index = TScriptEnginePrivate::MethodIndex(c, ALowerName);
        if (index >= 0)
            return AEngine.Methods[static_cast<size_t>(index)].get();
    }
    return nullptr;
}

void* SelfInstance(const TScriptVariant& ASelf, const QString& AMethod)
{
    if (!ASelf.IsObject())
        throw ScriptRuntimeError(
            QStringLiteral("Cannot call method '%1' on a value of type %2").arg(AMethod, ASelf.TypeName()));
    if (!ASelf.Instance())
        throw ScriptRuntimeError(QStringLiteral("Cannot call method '%1' of a nil object").arg(AMethod));
    return ASelf.Instance();
}

// A call of a registered global function, or of a method on an object whose class is known when the
// script compiles. A descendant's method of the same name wins when the object's class at run time is
// a descendant that registers its own.
class THostCallExpr : public TCallBase
{
public:
    THostCallExpr(const THostFunction* AHost, TExprPtr ASelf, std::vector<TExprPtr> AArgs, int ALine, int ACol)
        : TCallBase(ALine, ACol), FHost(AHost), FSelf(std::move(ASelf)), FArgs(std::move(AArgs))
    {
        Type = AHost->Sig->Result;
        ReturnsValue = AHost->Sig->IsFunction;
        FLowerName = AHost->Name.toLower();
        if (FSelf)
            Depth = FSelf->Depth + 1;
        for (const auto& a : FArgs)
            Depth = std::max(Depth, a->Depth + 1);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        if (!FSelf)
            return CallHost(ACtx, *FHost, nullptr, FArgs, Line, Column);
        const TScriptVariant self = FSelf->Eval(ACtx);
        void* instance = SelfInstance(self, FHost->Name);
        const THostFunction* host = FHost;
        if (self.Class() != FSelf->Type.Class) {
            // The instance must be of the class the script was compiled against, or of a descendant.
            if (!self.Class() || !self.Class()->InheritsFrom(FSelf->Type.Class))
                throw ScriptRuntimeError(
                    QStringLiteral("Invalid class typecast: '%1' is not a '%2'")
                        .arg(self.Class() ? self.Class()->Name() : QStringLiteral("?"), FSelf->Type.Name()));
            const THostFunction* actual = FindMethod(*ACtx.Engine, self.Class(), FLowerName);
            if (actual && actual->Sig && actual->Sig->Params.size() == FHost->Sig->Params.size())
                host = actual;
        }
        return CallHost(ACtx, *host, instance, FArgs, Line, Column);
    }

private:
    const THostFunction* FHost;
    TExprPtr FSelf;
    std::vector<TExprPtr> FArgs;
    QString FLowerName;
};

// A method call on a value whose class is known only at run time (a Variant).
class TLateCallExpr : public TCallBase
{
public:
    TLateCallExpr(TExprPtr ASelf, QString AName, std::vector<TExprPtr> AArgs, int ALine, int ACol)
        : TCallBase(ALine, ACol), FSelf(std::move(ASelf)), FName(std::move(AName)), FArgs(std::move(AArgs))
    {
        FLowerName = FName.toLower();
        Depth = FSelf->Depth + 1;
        for (const auto& a : FArgs)
            Depth = std::max(Depth, a->Depth + 1);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        const TScriptVariant self = FSelf->Eval(ACtx);
        void* instance = SelfInstance(self, FName);
        const THostFunction* host = FindMethod(*ACtx.Engine, self.Class(), FLowerName);
        if (!host)
            throw ScriptRuntimeError(QStringLiteral("Class '%1' has no method '%2'")
                                         .arg(self.Class() ? self.Class()->Name() : QString(), FName));
        if (!host->Sig)
            throw ScriptRuntimeError(host->SigError);
        const TSignature& sig = *host->Sig;
        if (static_cast<int>(FArgs.size()) < sig.MinArgs)
            throw ScriptRuntimeError(QStringLiteral("Not enough actual parameters for '%1'").arg(FName));
        if (FArgs.size() > sig.Params.size())
            throw ScriptRuntimeError(QStringLiteral("Too many actual parameters for '%1'").arg(FName));
        return CallHost(ACtx, *host, instance, FArgs, Line, Column);
    }

private:
    TExprPtr FSelf;
    QString FName;
    QString FLowerName;
    std::vector<TExprPtr> FArgs;
};

class TExceptionCreateExpr : public TExpr
{
public:
    TExceptionCreateExpr(const TScriptClass* AClass, TExprPtr AMessage, int ALine, int ACol)
        : TExpr(ALine, ACol), FClass(AClass), FMessage(std::move(AMessage))
    {
        Type.Base = TBaseType::Object;
        Type.Class = AClass;
        if (FMessage)
            Depth = FMessage->Depth + 1;
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        auto e = std::make_shared<TScriptExceptionObject>();
        if (FMessage)
            e->Message = FMessage->Eval(ACtx).AsString();
        void* instance = e.get();
        return TScriptVariant::Object(instance, FClass, std::move(e));
    }

private:
    const TScriptClass* FClass;
    TExprPtr FMessage;
};

class TCastExpr : public TExpr
{
public:
    TCastExpr(const TScriptClass* AClass, TExprPtr AValue, int ALine, int ACol)
        : TExpr(ALine, ACol), FValue(std::move(AValue))
    {
        Type.Base = TBaseType::Object;
        Type.Class = AClass;
        Depth = FValue->Depth + 1;
    }
    TScriptVariant Eval(TRunContext& ACtx) const override { return ScriptCoerce(FValue->Eval(ACtx), Type); }

private:
    TExprPtr FValue;
};

// ---------------------------------------------------------------------------------------------------------
// Statements

class TBlockStmt : public TStmt
{
public:
    TBlockStmt(std::vector<TStmtPtr> AList, int ALine, int ACol) : TStmt(ALine, ACol), FList(std::move(AList)) {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        for (const auto& s : FList) {
            const TFlow f = s->Run(ACtx);
            if (f != TFlow::Normal)
                return f;
        }
        return TFlow::Normal;
    }

private:
    std::vector<TStmtPtr> FList;
};

class TAssignStmt : public TStmt
{
public:
    TAssignStmt(TExprPtr ATarget, TExprPtr AValue, int ALine, int ACol)
        : TStmt(ALine, ACol), FTarget(std::move(ATarget)), FValue(std::move(AValue))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        TScriptVariant v = FValue->Eval(ACtx);
        *FTarget->Address(ACtx) = ScriptCoerce(std::move(v), FTarget->Type);
        return TFlow::Normal;
    }

private:
    TExprPtr FTarget, FValue;
};

// s[i] := c
class TCharAssignStmt : public TStmt
{
public:
    TCharAssignStmt(TExprPtr ATarget, TExprPtr AIndex, TExprPtr AValue, int ALine, int ACol)
        : TStmt(ALine, ACol), FTarget(std::move(ATarget)), FIndex(std::move(AIndex)), FValue(std::move(AValue))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        const QString c = FValue->Eval(ACtx).AsString();
        const qint64 i = FIndex->Eval(ACtx).AsInteger();
        TScriptVariant* target = FTarget->Address(ACtx);
        QString s = target->AsString();
        if (i < 1 || i > s.size())
            throw ScriptRuntimeError(QStringLiteral("String index out of range: %1 (length %2)").arg(i).arg(s.size()));
        if (c.size() != 1)
            throw ScriptRuntimeError(QStringLiteral("A single character is expected, not '%1'").arg(c.left(40)));
        s[static_cast<qsizetype>(i - 1)] = c[0];
        *target = ScriptCoerce(TScriptVariant(s), FTarget->Type);
        return TFlow::Normal;
    }

private:
    TExprPtr FTarget, FIndex, FValue;
};

class TCallStmt : public TStmt
{
public:
    TCallStmt(TExprPtr ACall, int ALine, int ACol) : TStmt(ALine, ACol), FCall(std::move(ACall)) {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        FCall->Eval(ACtx);
        return TFlow::Normal;
    }

private:
    TExprPtr FCall;
};

class TEmptyStmt : public TStmt
{
public:
    using TStmt::TStmt;
    TFlow Exec(TRunContext&) const override { return TFlow::Normal; }
};

bool Condition(const TScriptVariant& AValue)
{
    if (AValue.Type() == TScriptVariant::TType::Boolean)
        return AValue.RawBoolean();
    return AValue.AsBoolean();
}

class TIfStmt : public TStmt
{
public:
    TIfStmt(TExprPtr ACond, TStmtPtr AThen, TStmtPtr AElse, int ALine, int ACol)
        : TStmt(ALine, ACol), FCond(std::move(ACond)), FThen(std::move(AThen)), FElse(std::move(AElse))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        if (Condition(FCond->Eval(ACtx)))
            return FThen ? FThen->Run(ACtx) : TFlow::Normal;
        return FElse ? FElse->Run(ACtx) : TFlow::Normal;
    }

private:
    TExprPtr FCond;
    TStmtPtr FThen, FElse;
};

struct TCaseBranch
{
    std::vector<TSetItem> Labels;
    TStmtPtr Body;
};

class TCaseStmt : public TStmt
{
public:
    TCaseStmt(TExprPtr ASelector, std::vector<TCaseBranch> ABranches, TStmtPtr AElse, int ALine, int ACol)
        : TStmt(ALine, ACol), FSelector(std::move(ASelector)), FBranches(std::move(ABranches)), FElse(std::move(AElse))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        const TScriptVariant v = FSelector->Eval(ACtx);
        for (const TCaseBranch& b : FBranches)
            for (const TSetItem& item : b.Labels) {
                const TScriptVariant low = item.Low->Eval(ACtx);
                bool match;
                if (!item.High) {
                    match = ScriptOps::Equal(v, low);
                } else {
                    int x = 0, y = 0;
                    const TScriptVariant high = item.High->Eval(ACtx);
                    match = ScriptOps::TryCompare(v, low, x) && ScriptOps::TryCompare(v, high, y) && x >= 0 && y <= 0;
                }
                if (match)
                    return b.Body ? b.Body->Run(ACtx) : TFlow::Normal;
            }
        return FElse ? FElse->Run(ACtx) : TFlow::Normal;
    }

private:
    TExprPtr FSelector;
    std::vector<TCaseBranch> FBranches;
    TStmtPtr FElse;
};

class TForStmt : public TStmt
{
public:
    TForStmt(TExprPtr AVar, TExprPtr AFrom, TExprPtr ATo, bool ADown, TStmtPtr ABody, int ALine, int ACol)
        : TStmt(ALine, ACol),
          FVar(std::move(AVar)),
          FFrom(std::move(AFrom)),
          FTo(std::move(ATo)),
          FDown(ADown),
          FBody(std::move(ABody))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        const qint64 from = FFrom->Eval(ACtx).AsInteger();
        const qint64 to = FTo->Eval(ACtx).AsInteger();
        if (FDown ? from < to : from > to)
            return TFlow::Normal;
        for (qint64 i = from;; FDown ? --i : ++i) {
            ACtx.Tick(Line, Column);
            *FVar->Address(ACtx) = TScriptVariant(i);
            if (FBody) {
                const TFlow f = FBody->Run(ACtx);
                if (f == TFlow::Break)
                    break;
                if (f == TFlow::Exit)
                    return f;
            }
            if (i == to)
                break;
        }
        return TFlow::Normal;
    }

private:
    TExprPtr FVar, FFrom, FTo;
    bool FDown;
    TStmtPtr FBody;
};

class TWhileStmt : public TStmt
{
public:
    TWhileStmt(TExprPtr ACond, TStmtPtr ABody, int ALine, int ACol)
        : TStmt(ALine, ACol), FCond(std::move(ACond)), FBody(std::move(ABody))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        while (Condition(FCond->Eval(ACtx))) {
            if (FBody) {
                const TFlow f = FBody->Run(ACtx);
                if (f == TFlow::Break)
                    break;
                if (f == TFlow::Exit)
                    return f;
            }
            ACtx.Tick(Line, Column);
        }
        return TFlow::Normal;
    }

private:
    TExprPtr FCond;
    TStmtPtr FBody;
};

class TRepeatStmt : public TStmt
{
public:
    TRepeatStmt(std::vector<TStmtPtr> ABody, TExprPtr ACond, int ALine, int ACol)
        : TStmt(ALine, ACol), FBody(std::move(ABody)), FCond(std::move(ACond))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        for (;;) {
            for (const auto& s : FBody) {
                const TFlow f = s->Run(ACtx);
                if (f == TFlow::Break)
                    return TFlow::Normal;
                if (f == TFlow::Exit)
                    return f;
                if (f == TFlow::Continue)
                    break;
            }
            if (Condition(FCond->Eval(ACtx)))
                return TFlow::Normal;
            ACtx.Tick(Line, Column);
        }
    }

private:
    std::vector<TStmtPtr> FBody;
    TExprPtr FCond;
};

class TFlowStmt : public TStmt
{
public:
    TFlowStmt(TFlow AFlow, int ALine, int ACol) : TStmt(ALine, ACol), FFlow(AFlow) {}
    TFlow Exec(TRunContext&) const override { return FFlow; }

private:
    TFlow FFlow;
};

class TExitStmt : public TStmt
{
public:
    TExitStmt(TExprPtr AResult, TExprPtr AValue, int ALine, int ACol)
        : TStmt(ALine, ACol), FResult(std::move(AResult)), FValue(std::move(AValue))
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        if (FValue) {
            TScriptVariant v = FValue->Eval(ACtx);
            *FResult->Address(ACtx) = ScriptCoerce(std::move(v), FResult->Type);
        }
        return TFlow::Exit;
    }

private:
    TExprPtr FResult, FValue;
};

QString MessageOf(const TScriptVariant& AValue)
{
    if (AValue.IsObject() && AValue.Owner() && AValue.Class()) {
        return static_cast<const TScriptExceptionObject*>(AValue.Instance())->Message;
    }
    return AValue.AsString();
}

class TRaiseStmt : public TStmt
{
public:
    TRaiseStmt(TExprPtr AValue, const TScriptClass* AExceptionClass, int ALine, int ACol)
        : TStmt(ALine, ACol), FValue(std::move(AValue)), FExceptionClass(AExceptionClass)
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        if (!FValue) {
            if (!ACtx.Current)
                throw ScriptRuntimeError(QStringLiteral("Re-raising an exception only allowed in exception handler"));
            std::rethrow_exception(ACtx.Current);
        }
        const TScriptVariant v = FValue->Eval(ACtx);
        if (v.IsObject() && !(v.Class() && v.Class()->InheritsFrom(FExceptionClass) && v.Owner()))
            throw ScriptRuntimeError(QStringLiteral("Exception object expected"));
        throw EScriptError(EScriptError::TKind::Raised, MessageOf(v), ACtx.Line, ACtx.Column);
    }

private:
    TExprPtr FValue;
    const TScriptClass* FExceptionClass;
};

struct TOnHandler
{
    const TScriptClass* Class = nullptr;
    TExprPtr Var; // null without a name
    TStmtPtr Body;
};

class TTryExceptStmt : public TStmt
{
public:
    TTryExceptStmt(std::vector<TStmtPtr> ABody, std::vector<TOnHandler> AHandlers, std::vector<TStmtPtr> AElse,
                   const TScriptClass* AExceptionClass, int ALine, int ACol)
        : TStmt(ALine, ACol),
          FBody(std::move(ABody), ALine, ACol),
          FHandlers(std::move(AHandlers)),
          FElse(std::move(AElse), ALine, ACol),
          FExceptionClass(AExceptionClass)
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        QString message;
        std::exception_ptr current;
        try {
            return FBody.Exec(ACtx);
        } catch (const EScriptError& e) {
            if (e.Kind() == EScriptError::TKind::Aborted || e.Kind() == EScriptError::TKind::Compile)
                throw;
            message = e.BareMessage();
            current = std::current_exception();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
            current = std::current_exception();
        }
        struct TRestore
        {
            TRunContext& C;
            std::exception_ptr P;
            ~TRestore() { C.Current = P; }
        } restore{ACtx, ACtx.Current};
        ACtx.Current = current;
        if (FHandlers.empty())
            return FElse.Exec(ACtx);
        for (const TOnHandler& h : FHandlers) {
            if (!FExceptionClass->InheritsFrom(h.Class))
                continue;
            if (h.Var) {
                auto e = std::make_shared<TScriptExceptionObject>();
                e->Message = message;
                void* instance = e.get();
                *h.Var->Address(ACtx) = TScriptVariant::Object(instance, FExceptionClass, std::move(e));
            }
            return h.Body ? h.Body->Run(ACtx) : TFlow::Normal;
        }
        if (FHasElse)
            return FElse.Exec(ACtx);
        std::rethrow_exception(current);
    }
    bool FHasElse = false;

private:
    TBlockStmt FBody;
    std::vector<TOnHandler> FHandlers;
    TBlockStmt FElse;
    const TScriptClass* FExceptionClass;
};

class TTryFinallyStmt : public TStmt
{
public:
    TTryFinallyStmt(std::vector<TStmtPtr> ABody, std::vector<TStmtPtr> AFinally, int ALine, int ACol)
        : TStmt(ALine, ACol), FBody(std::move(ABody), ALine, ACol), FFinally(std::move(AFinally), ALine, ACol)
    {}
    TFlow Exec(TRunContext& ACtx) const override
    {
        TFlow f;
        try {
            f = FBody.Exec(ACtx);
        } catch (const EScriptError& e) {
            if (e.Kind() == EScriptError::TKind::Aborted)
                throw;
            RunFinallyAfterError(ACtx);
            throw;
        } catch (...) {
            RunFinallyAfterError(ACtx);
            throw;
        }
        const TFlow g = FFinally.Exec(ACtx);
        return g != TFlow::Normal ? g : f;
    }

private:
    void RunFinallyAfterError(TRunContext& ACtx) const
    {
        // Keep the position of the original fault for the error report.
        const int line = ACtx.Line, col = ACtx.Column;
        FFinally.Exec(ACtx);
        ACtx.Line = line;
        ACtx.Column = col;
    }
    TBlockStmt FBody;
    TBlockStmt FFinally;
};

// ---------------------------------------------------------------------------------------------------------
// The compiler

struct TSymbol
{
    enum TKind { Var, Routine, Host, Object, Class, Constant, TypeName } Kind = Var;
    TVarExpr::TWhere Where = TVarExpr::Global;
    int Slot = 0;
    TTypeRef Type;
    bool ReadOnly = false;
    TRoutine* RoutinePtr = nullptr;
    THostFunction* HostPtr = nullptr;
    const TScriptClass* ClassPtr = nullptr;
    TScriptVariant Value;
};

struct TScope
{
    QHash<QString, TSymbol> Names;
    int SlotCount = 0;
};

} // namespace

class TScriptCompiler
{
public:
    TScriptCompiler(TScriptEnginePrivate& AEngine, const QString& AUnit)
        : FEngine(AEngine), FUnit(AUnit), FStackLimit(ScriptStackLimit())
    {}

    std::unique_ptr<TProgram> CompileProgram(const QString& ASource)
    {
        FTokens = ScriptTokenize(ASource, FUnit);
        FProgram = std::make_unique<TProgram>();
        ResolveClasses();
        if (Tok().Kind == TScriptTok::KwProgram) {
            Advance();
            ExpectIdent();
            Expect(TScriptTok::Semicolon);
        } else if (Tok().Kind == TScriptTok::KwUnit || Tok().Kind == TScriptTok::KwInterface) {
            Fail(QStringLiteral("Units are not supported; write a script with a main block"));
        }
        ParseDeclarations(true);
        if (Tok().Kind == TScriptTok::EndOfScript) {
            FProgram->Main = std::make_unique<TEmptyStmt>(Tok().Line, Tok().Column);
        } else {
            if (Tok().Kind != TScriptTok::KwBegin)
                Fail(QStringLiteral("'begin' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
            FProgram->Main = ParseCompound();
            Expect(TScriptTok::Dot);
            // Whatever follows "end." is not part of the program.
        }
        FProgram->GlobalCount = FGlobals.SlotCount;
        return std::move(FProgram);
    }

    std::unique_ptr<TSignature> CompileDeclaration(const QString& ADeclaration)
    {
        FTokens = ScriptTokenize(ADeclaration);
        auto sig = std::make_unique<TSignature>();
        if (Tok().Kind != TScriptTok::KwFunction && Tok().Kind != TScriptTok::KwProcedure)
            Fail(QStringLiteral("'procedure' or 'function' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        sig->IsFunction = Tok().Kind == TScriptTok::KwFunction;
        Advance();
        sig->Name = ExpectIdent();
        if (Tok().Kind == TScriptTok::LParen)
            ParseParams(sig->Params, nullptr);
        if (sig->IsFunction) {
            Expect(TScriptTok::Colon);
            sig->Result = ParseType();
        }
        if (Tok().Kind == TScriptTok::Semicolon)
            Advance();
        if (Tok().Kind != TScriptTok::EndOfScript)
            Fail(QStringLiteral("End of declaration expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        sig->MinArgs = MinArgs(sig->Params);
        return sig;
    }

private:
    // ---- tokens ----
    const TScriptToken& Tok() const { return FTokens[FPos]; }
    const TScriptToken& Peek(int AOffset = 1) const
    {
        return FTokens[std::min<qsizetype>(FPos + AOffset, FTokens.size() - 1)];
    }
    void Advance()
    {
        if (FPos + 1 < FTokens.size())
            ++FPos;
    }
    [[noreturn]] void Fail(const QString& AMessage) const { FailAt(AMessage, Tok()); }
    [[noreturn]] void FailAt(const QString& AMessage, const TScriptToken& AToken) const
    {
        throw EScriptError(EScriptError::TKind::Compile, AMessage, AToken.Line, AToken.Column, FUnit);
    }
    [[noreturn]] void FailAt(const QString& AMessage, int ALine, int ACol) const
    {
        throw EScriptError(EScriptError::TKind::Compile, AMessage, ALine, ACol, FUnit);
    }
    void Expect(TScriptTok AKind)
    {
        if (Tok().Kind != AKind)
            Fail(
                QStringLiteral("%1 expected but %2 found").arg(ScriptTokKindDisplay(AKind), ScriptTokenDisplay(Tok())));
        Advance();
    }
    bool Accept(TScriptTok AKind)
    {
        if (Tok().Kind != AKind)
            return false;
        Advance();
        return true;
    }
    QString ExpectIdent()
    {
        if (Tok().Kind != TScriptTok::Identifier)
            Fail(QStringLiteral("Identifier expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        const QString name = Tok().Text;
        Advance();
        return name;
    }
    bool IsIdent(const char* AText) const
    {
        return Tok().Kind == TScriptTok::Identifier
               && Tok().Text.compare(QLatin1String(AText), Qt::CaseInsensitive) == 0;
    }

    struct TNestGuard
    {
        TScriptCompiler& C;
        explicit TNestGuard(TScriptCompiler& AC) : C(AC)
        {
            if (++C.FNesting > MaxNesting || static_cast<const char*>(__builtin_frame_address(0)) < C.FStackLimit)
                C.Fail(QStringLiteral("Nesting too deep: the script nests more than %1 levels").arg(MaxNesting));
        }
        ~TNestGuard() { --C.FNesting; }
    };

    TExprPtr Checked(TExprPtr AExpr)
    {
        if (AExpr->Depth > MaxExprDepth)
            FailAt(QStringLiteral("Expression too complex"), AExpr->Line, AExpr->Column);
        return AExpr;
    }

    // ---- classes and registered functions ----
    void ResolveClasses()
    {
        for (auto& c : FEngine.Classes) {
            c->FAncestor = nullptr;
            if (c->FAncestorName.trimmed().isEmpty())
                continue;
            const auto it = FEngine.ClassByName.constFind(c->FAncestorName.trimmed().toLower());
            if (it == FEngine.ClassByName.constEnd())
                throw EScriptError(
                    EScriptError::TKind::Compile,
                    QStringLiteral("Unknown ancestor class '%1' of class '%2'").arg(c->FAncestorName, c->FName), 0, 0,
                    FUnit);
            c->FAncestor = FEngine.Classes[static_cast<size_t>(it.value())].get();
        }
        for (auto& c : FEngine.Classes) {
            int steps = 0;
            for (const TScriptClass* a = c.get(); a; a = a->FAncestor)
                if (++steps > 1000)
                    throw EScriptError(EScriptError::TKind::Compile,
                                       QStringLiteral("Class '%1' is its own ancestor").arg(c->FName), 0, 0, FUnit);
        }
        // Every declaration is read now, so that a method reached only at run time (through a Variant)
        // has its signature; a declaration that does not parse fails where the script uses it.
        for (auto* list : {&FEngine.Methods, &FEngine.Functions})
            for (auto& h : *list) {
                h->Sig.reset();
                h->SigError.clear();
                try {
                    h->Sig = SignatureOf(h->Declaration);
                } catch (const EScriptError& e) {
                    h->SigError = QStringLiteral("Invalid declaration of the registered routine '%1': %2")
                                      .arg(h->Declaration, e.Message());
                }
            }
    }

    void EnsureSignature(THostFunction& AHost, const TScriptToken& AAt)
    {
        if (AHost.Sig)
            return;
        if (!AHost.SigError.isEmpty())
            FailAt(AHost.SigError, AAt);
        try {
            AHost.Sig = SignatureOf(AHost.Declaration);
        } catch (const EScriptError& e) {
            AHost.SigError = QStringLiteral("Invalid declaration of the registered routine '%1': %2")
                                 .arg(AHost.Declaration, e.Message());
            FailAt(AHost.SigError, AAt);
        }
    }

    // Declarations that name no class mean the same in every engine: they are read once per process.
    std::shared_ptr<const TSignature> SignatureOf(const QString& ADeclaration)
    {
        static QMutex mutex;
        static QHash<QString, std::shared_ptr<const TSignature>> cache;
        {
            QMutexLocker lock(&mutex);
            const auto it = cache.constFind(ADeclaration);
            if (it != cache.constEnd())
                return it.value();
        }
        TScriptCompiler inner(FEngine, FUnit);
        std::shared_ptr<const TSignature> sig = inner.CompileDeclaration(ADeclaration);
        bool namesClass = sig->Result.Class != nullptr;
        for (const TParamInfo& p : sig->Params)
            namesClass = namesClass || p.Type.Class != nullptr;
        if (!namesClass) {
            QMutexLocker lock(&mutex);
            if (cache.size() < 4096)
                cache.insert(ADeclaration, sig);
        }
        return sig;
    }

    const THostFunction* Method(const TScriptClass* AClass, const QString& AName, const TScriptToken& AAt)
    {
        const QString lower = AName.toLower();
        for (const TScriptClass* c = AClass; c; c = c->FAncestor) {
            const auto it = c->FMethods.constFind(lower);
            if (it != c->FMethods.constEnd()) {
                THostFunction& host = *FEngine.Methods[static_cast<size_t>(it.value())];
                EnsureSignature(host, AAt);
                return &host;
            }
        }
        return nullptr;
    }

    // ---- names ----
    static const QHash<QString, TTypeRef>& BaseTypes()
    {
        static const QHash<QString, TTypeRef> types = [] {
            QHash<QString, TTypeRef> t;
            auto add = [&](const char* AName, TBaseType ABase) {
                t.insert(QString::fromLatin1(AName), TTypeRef{ABase, nullptr});
            };
            for (const char* n : {"integer", "int64", "cardinal", "word", "byte", "smallint", "shortint", "longint",
                                  "longword", "uint64", "nativeint"})
                add(n, TBaseType::Integer);
            for (const char* n : {"double", "extended", "real", "single", "currency"})
                add(n, TBaseType::Double);
            for (const char* n : {"string", "ansistring", "widestring", "unicodestring", "shortstring"})
                add(n, TBaseType::String);
            for (const char* n : {"char", "widechar", "ansichar"})
                add(n, TBaseType::Char);
            add("boolean", TBaseType::Boolean);
            add("variant", TBaseType::Variant);
            add("olevariant", TBaseType::Variant);
            add("tdatetime", TBaseType::Date);
            add("tdate", TBaseType::Date);
            add("ttime", TBaseType::Date);
            return t;
        }();
        return types;
    }

    static const QHash<QString, TScriptVariant>& Constants()
    {
        static const QHash<QString, TScriptVariant> constants{
            {QStringLiteral("true"), TScriptVariant(true)},
            {QStringLiteral("false"), TScriptVariant(false)},
            {QStringLiteral("maxint"), TScriptVariant(qint64(2147483647))},
            {QStringLiteral("rfreplaceall"), TScriptVariant(qint64(1))},
            {QStringLiteral("rfignorecase"), TScriptVariant(qint64(2))},
        };
        return constants;
    }

    bool Lookup(const QString& AName, TSymbol& ASymbol, const TScriptToken& AAt)
    {
        const QString lower = AName.toLower();
        for (auto it = FBlockScopes.rbegin(); it != FBlockScopes.rend(); ++it) {
            const auto f = it->constFind(lower);
            if (f != it->constEnd()) {
                ASymbol = f.value();
                return true;
            }
        }
        if (FRoutine) {
            const auto f = FLocals.Names.constFind(lower);
            if (f != FLocals.Names.constEnd()) {
                ASymbol = f.value();
                return true;
            }
        }
        const auto g = FGlobals.Names.constFind(lower);
        if (g != FGlobals.Names.constEnd()) {
            ASymbol = g.value();
            return true;
        }
        const auto o = FEngine.ObjectByName.constFind(lower);
        if (o != FEngine.ObjectByName.constEnd()) {
            TObjectEntry& entry = FEngine.Objects[static_cast<size_t>(o.value())];
            const auto c = FEngine.ClassByName.constFind(entry.ClassName.trimmed().toLower());
            if (c == FEngine.ClassByName.constEnd())
                FailAt(QStringLiteral("Object '%1' is of the unknown class '%2'").arg(entry.Name, entry.ClassName),
                       AAt);
            entry.Class = FEngine.Classes[static_cast<size_t>(c.value())].get();
            if (entry.Class->InheritsFrom(FEngine.ExceptionClass))
                FailAt(QStringLiteral("Object '%1' cannot be of an exception class").arg(entry.Name), AAt);
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::Object;
            ASymbol.Slot = o.value();
            ASymbol.Type = TTypeRef{TBaseType::Object, entry.Class};
            return true;
        }
        for (auto* table : {&FEngine.FunctionByName, &FEngine.SystemByName}) {
            const auto f = table->constFind(lower);
            if (f != table->constEnd()) {
                auto& list = table == &FEngine.FunctionByName ? FEngine.Functions : FEngine.SystemFunctions;
                THostFunction& host = *list[static_cast<size_t>(f.value())];
                EnsureSignature(host, AAt);
                ASymbol = TSymbol{};
                ASymbol.Kind = TSymbol::Host;
                ASymbol.HostPtr = &host;
                return true;
            }
        }
        const auto c = FEngine.ClassByName.constFind(lower);
        if (c != FEngine.ClassByName.constEnd()) {
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::Class;
            ASymbol.ClassPtr = FEngine.Classes[static_cast<size_t>(c.value())].get();
            return true;
        }
        const auto k = Constants().constFind(lower);
        if (k != Constants().constEnd()) {
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::Constant;
            ASymbol.Value = k.value();
            return true;
        }
        if (BaseTypes().contains(lower)) {
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::TypeName;
            ASymbol.Type = BaseTypes().value(lower);
            return true;
        }
        return false;
    }

    TScope& CurrentScope() { return FRoutine ? FLocals : FGlobals; }

    void Declare(const QString& AName, const TSymbol& ASymbol, const TScriptToken& AAt)
    {
        const QString lower = AName.toLower();
        TScope& scope = CurrentScope();
        if (scope.Names.contains(lower))
            FailAt(QStringLiteral("Identifier redeclared: '%1'").arg(AName), AAt);
        scope.Names.insert(lower, ASymbol);
    }

    int NewSlot() { return CurrentScope().SlotCount++; }

    TSymbol VarSymbol(int ASlot, const TTypeRef& AType, bool AReadOnly)
    {
        TSymbol s;
        s.Kind = TSymbol::Var;
        s.Where = FRoutine ? TVarExpr::Local : TVarExpr::Global;
        s.Slot = ASlot;
        s.Type = AType;
        s.ReadOnly = AReadOnly;
        return s;
    }

    std::vector<TInit>& Inits() { return FRoutine ? FRoutine->Locals : FProgram->Globals; }

    // ---- declarations ----
    TTypeRef ParseType()
    {
        if (Tok().Kind == TScriptTok::KwArray) {
            Advance();
            if (Accept(TScriptTok::LBracket))
                Fail(QStringLiteral("Static arrays are not supported"));
            Expect(TScriptTok::KwOf);
            if (!Accept(TScriptTok::KwConst))
                ParseType();
            return TTypeRef{TBaseType::Array, nullptr};
        }
        const TScriptToken at = Tok();
        const QString name = ExpectIdent();
        const QString lower = name.toLower();
        const auto b = BaseTypes().constFind(lower);
        if (b != BaseTypes().constEnd())
            return b.value();
        const auto c = FEngine.ClassByName.constFind(lower);
        if (c != FEngine.ClassByName.constEnd())
            return TTypeRef{TBaseType::Object, FEngine.Classes[static_cast<size_t>(c.value())].get()};
        FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), at);
    }

    static int MinArgs(const std::vector<TParamInfo>& AParams)
    {
        int n = 0;
        for (const TParamInfo& p : AParams) {
            if (p.Default)
                break;
            ++n;
        }
        return n;
    }

    // (const A: string; var B: Integer; C, D: Double = 2). When ARoutine is given, the parameters become
    // its local slots.
    void ParseParams(std::vector<TParamInfo>& AParams, TRoutine* ARoutine)
    {
        Expect(TScriptTok::LParen);
        if (Accept(TScriptTok::RParen))
            return;
        bool defaults = false;
        for (;;) {
            TParamMode mode = TParamMode::Value;
            if (Accept(TScriptTok::KwConst))
                mode = TParamMode::Const;
            else if (Accept(TScriptTok::KwVar))
                mode = TParamMode::Var;
            else if (IsIdent("out") && Peek().Kind == TScriptTok::Identifier) {
                Advance();
                mode = TParamMode::Out;
            }
            QVector<TScriptToken> names;
            for (;;) {
                names << Tok();
                ExpectIdent();
                if (!Accept(TScriptTok::Comma))
                    break;
            }
            TTypeRef type;
            if (Accept(TScriptTok::Colon))
                type = ParseType();
            TExprPtr def;
            if (Tok().Kind == TScriptTok::Equal) {
                Advance();
                if (names.size() != 1)
                    Fail(QStringLiteral("Default value only allowed for a single parameter"));
                if (mode == TParamMode::Var || mode == TParamMode::Out)
                    Fail(QStringLiteral("A var parameter cannot have a default value"));
                def = ParseExpression();
                if (!IsConstantExpr(*def))
                    FailAt(QStringLiteral("Constant expression expected"), def->Line, def->Column);
                defaults = true;
            } else if (defaults) {
                FailAt(QStringLiteral("Default value required for '%1'").arg(names.last().Text), names.last());
            }
            for (const TScriptToken& n : names) {
                for (const TParamInfo& p : AParams)
                    if (p.Name.compare(n.Text, Qt::CaseInsensitive) == 0)
                        FailAt(QStringLiteral("Identifier redeclared: '%1'").arg(n.Text), n);
                TParamInfo p;
                p.Name = n.Text;
                p.Type = type;
                p.Mode = mode;
                p.Default = std::move(def);
                AParams.push_back(std::move(p));
                if (ARoutine) {
                    const int slot = FLocals.SlotCount++;
                    TSymbol s;
                    s.Kind = TSymbol::Var;
                    s.Where = p.ByRef() ? TVarExpr::Ref : TVarExpr::Local;
                    s.Slot = slot;
                    s.Type = type;
                    s.ReadOnly = mode == TParamMode::Const;
                    FLocals.Names.insert(n.Text.toLower(), s);
                }
            }
            if (Accept(TScriptTok::RParen))
                return;
            Expect(TScriptTok::Semicolon);
        }
    }

    bool IsConstantExpr(const TExpr& AExpr) const
    {
        if (AExpr.IsConstant())
            return true;
        if (auto* v = dynamic_cast<const TVarExpr*>(&AExpr))
            return v->ReadOnly && v->Where == TVarExpr::Global && FConstSlots.contains(v->Slot);
        if (auto* n = dynamic_cast<const TNegExpr*>(&AExpr))
            return IsConstantExpr(*n->Value());
        return false;
    }

    void ParseDeclarations(bool AGlobal)
    {
        for (;;) {
            switch (Tok().Kind) {
            case TScriptTok::KwVar:
                Advance();
                ParseVarSection();
                break;
            case TScriptTok::KwConst:
                Advance();
                ParseConstSection();
                break;
            case TScriptTok::KwProcedure:
            case TScriptTok::KwFunction:
                if (!AGlobal)
                    Fail(QStringLiteral("Nested procedures and functions are not supported"));
                ParseRoutine();
                break;
            case TScriptTok::KwUses:
                Fail(QStringLiteral("'uses' is not supported: scripts cannot include units or files"));
            case TScriptTok::KwType:
                Fail(QStringLiteral("Type declarations are not supported"));
            case TScriptTok::KwLabel:
                Fail(QStringLiteral("Labels are not supported"));
            default:
                return;
            }
        }
    }

    void ParseVarSection()
    {
        do {
            QVector<TScriptToken> names;
            for (;;) {
                names << Tok();
                ExpectIdent();
                if (!Accept(TScriptTok::Comma))
                    break;
            }
            Expect(TScriptTok::Colon);
            const TTypeRef type = ParseType();
            TExprPtr init;
            if (Accept(TScriptTok::Equal)) {
                if (names.size() != 1)
                    Fail(QStringLiteral("Only one variable can be initialized"));
                init = ParseExpression();
            }
            Expect(TScriptTok::Semicolon);
            for (const TScriptToken& n : names) {
                const int slot = NewSlot();
                Declare(n.Text, VarSymbol(slot, type, false), n);
                Inits().push_back(TInit{slot, type, std::move(init)});
            }
        } while (Tok().Kind == TScriptTok::Identifier);
    }

    void ParseConstSection()
    {
        do {
            const TScriptToken n = Tok();
            ExpectIdent();
            TTypeRef type;
            if (Accept(TScriptTok::Colon))
                type = ParseType();
            Expect(TScriptTok::Equal);
            TExprPtr value = ParseExpression();
            Expect(TScriptTok::Semicolon);
            if (type.Base == TBaseType::Variant)
                type = value->Type;
            const int slot = NewSlot();
            Inits().push_back(TInit{slot, type, std::move(value)});
            Declare(n.Text, VarSymbol(slot, type, true), n);
            if (!FRoutine)
                FConstSlots.insert(slot);
        } while (Tok().Kind == TScriptTok::Identifier);
    }

    void ParseRoutine()
    {
        const bool isFunction = Tok().Kind == TScriptTok::KwFunction;
        Advance();
        const TScriptToken nameTok = Tok();
        const QString name = ExpectIdent();
        auto routine = std::make_unique<TRoutine>();
        TRoutine* r = routine.get();
        r->Name = name;
        r->IsFunction = isFunction;
        FRoutine = r;
        FLocals = TScope{};
        if (Tok().Kind == TScriptTok::LParen)
            ParseParams(r->Params, r);
        r->MinArgs = MinArgs(r->Params);
        if (isFunction) {
            Expect(TScriptTok::Colon);
            r->Result = ParseType();
            r->ResultSlot = FLocals.SlotCount++;
            TSymbol s;
            s.Kind = TSymbol::Var;
            s.Where = TVarExpr::Local;
            s.Slot = r->ResultSlot;
            s.Type = r->Result;
            if (!FLocals.Names.contains(QStringLiteral("result")))
                FLocals.Names.insert(QStringLiteral("result"), s);
            r->Locals.push_back(TInit{r->ResultSlot, r->Result, nullptr});
        }
        Expect(TScriptTok::Semicolon);
        if (IsIdent("forward"))
            Fail(QStringLiteral("Forward declarations are not supported"));
        // Declared before its body so that it can call itself.
        {
            FRoutine = nullptr;
            TSymbol s;
            s.Kind = TSymbol::Routine;
            s.RoutinePtr = r;
            Declare(name, s, nameTok);
            FRoutine = r;
        }
        FProgram->Routines.push_back(std::move(routine));
        ParseDeclarations(false);
        if (Tok().Kind != TScriptTok::KwBegin)
            Fail(QStringLiteral("'begin' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        r->Body = ParseCompound();
        Expect(TScriptTok::Semicolon);
        r->LocalCount = FLocals.SlotCount;
        FRoutine = nullptr;
        FLocals = TScope{};
    }

    // ---- statements ----
    std::unique_ptr<TBlockStmt> ParseCompound()
    {
        const TScriptToken begin = Tok();
        Expect(TScriptTok::KwBegin);
        auto list = ParseStatementList();
        Expect(TScriptTok::KwEnd);
        return std::make_unique<TBlockStmt>(std::move(list), begin.Line, begin.Column);
    }

    bool EndsList() const
    {
        switch (Tok().Kind) {
        case TScriptTok::KwEnd:
        case TScriptTok::KwUntil:
        case TScriptTok::KwExcept:
        case TScriptTok::KwFinally:
        case TScriptTok::EndOfScript:
            return true;
        default:
            return false;
        }
    }

    std::vector<TStmtPtr> ParseStatementList()
    {
        std::vector<TStmtPtr> list;
        for (;;) {
            if (EndsList())
                return list;
            if (TStmtPtr s = ParseStatement())
                list.push_back(std::move(s));
            if (Accept(TScriptTok::Semicolon))
                continue;
            if (!EndsList())
                Fail(QStringLiteral("';' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        }
    }

    TStmtPtr ParseStatement()
    {
        TNestGuard guard(*this);
        const TScriptToken start = Tok();
        switch (start.Kind) {
        case TScriptTok::Semicolon:
        case TScriptTok::KwEnd:
        case TScriptTok::KwUntil:
        case TScriptTok::KwExcept:
        case TScriptTok::KwFinally:
        case TScriptTok::KwElse:
            return nullptr;
        case TScriptTok::KwBegin:
            return ParseCompound();
        case TScriptTok::KwIf: {
            Advance();
            TExprPtr cond = ParseExpression();
            Expect(TScriptTok::KwThen);
            TStmtPtr then = ParseStatement();
            TStmtPtr otherwise;
            if (Accept(TScriptTok::KwElse))
                otherwise = ParseStatement();
            return std::make_unique<TIfStmt>(std::move(cond), std::move(then), std::move(otherwise), start.Line,
                                             start.Column);
        }
        case TScriptTok::KwCase:
            return ParseCase();
        case TScriptTok::KwFor:
            return ParseFor();
        case TScriptTok::KwWhile: {
            Advance();
            TExprPtr cond = ParseExpression();
            Expect(TScriptTok::KwDo);
            ++FLoops;
            TStmtPtr body = ParseStatement();
            --FLoops;
            return std::make_unique<TWhileStmt>(std::move(cond), std::move(body), start.Line, start.Column);
        }
        case TScriptTok::KwRepeat: {
            Advance();
            ++FLoops;
            auto body = ParseStatementList();
            --FLoops;
            Expect(TScriptTok::KwUntil);
            TExprPtr cond = ParseExpression();
            return std::make_unique<TRepeatStmt>(std::move(body), std::move(cond), start.Line, start.Column);
        }
        case TScriptTok::KwBreak:
        case TScriptTok::KwContinue:
            if (FLoops == 0)
                Fail(QStringLiteral("BREAK or CONTINUE outside of loop"));
            Advance();
            return std::make_unique<TFlowStmt>(start.Kind == TScriptTok::KwBreak ? TFlow::Break : TFlow::Continue,
                                               start.Line, start.Column);
        case TScriptTok::KwExit: {
            Advance();
            TExprPtr result, value;
            if (Accept(TScriptTok::LParen)) {
                if (!FRoutine || !FRoutine->IsFunction)
                    FailAt(QStringLiteral("Exit with a value is allowed only in a function"), start);
                value = ParseExpression();
                Expect(TScriptTok::RParen);
                auto target =
                    std::make_unique<TVarExpr>(TVarExpr::Local, FRoutine->ResultSlot, false, start.Line, start.Column);
                target->Type = FRoutine->Result;
                result = std::move(target);
            }
            return std::make_unique<TExitStmt>(std::move(result), std::move(value), start.Line, start.Column);
        }
        case TScriptTok::KwTry:
            return ParseTry();
        case TScriptTok::KwRaise: {
            Advance();
            TExprPtr value;
            if (Tok().Kind != TScriptTok::Semicolon && !EndsList() && Tok().Kind != TScriptTok::KwElse)
                value = ParseExpression();
            return std::make_unique<TRaiseStmt>(std::move(value), FEngine.ExceptionClass, start.Line, start.Column);
        }
        case TScriptTok::KwWith:
            return ParseWith();
        case TScriptTok::KwGoto:
            Fail(QStringLiteral("'goto' is not supported"));
        case TScriptTok::Identifier:
            return ParseSimpleStatement();
        default:
            Fail(QStringLiteral("Statement expected but %1 found").arg(ScriptTokenDisplay(start)));
        }
    }

    TStmtPtr ParseSimpleStatement()
    {
        const TScriptToken start = Tok();
        // Inside a function its name on the left of ":=" is its result.
        if (FRoutine && FRoutine->IsFunction && Peek().Kind == TScriptTok::Assign
            && start.Text.compare(FRoutine->Name, Qt::CaseInsensitive) == 0)
        {
            Advance();
            Advance();
            auto target =
                std::make_unique<TVarExpr>(TVarExpr::Local, FRoutine->ResultSlot, false, start.Line, start.Column);
            target->Type = FRoutine->Result;
            TExprPtr value = ParseExpression();
            return std::make_unique<TAssignStmt>(std::move(target), std::move(value), start.Line, start.Column);
        }
        TExprPtr target = ParseDesignator();
        if (Tok().Kind == TScriptTok::Assign) {
            const TScriptToken assign = Tok();
            Advance();
            TExprPtr value = ParseExpression();
            if (auto* index = dynamic_cast<TIndexExpr*>(target.get())) {
                if (!index->Base()->IsLValue() || static_cast<const TVarExpr*>(index->Base().get())->ReadOnly)
                    FailAt(QStringLiteral("Left side cannot be assigned to"), start);
                TExprPtr base = index->TakeBase();
                TExprPtr at = index->TakeIndex();
                return std::make_unique<TCharAssignStmt>(std::move(base), std::move(at), std::move(value), start.Line,
                                                         start.Column);
            }
            auto* var = dynamic_cast<TVarExpr*>(target.get());
            if (!var || var->ReadOnly)
                FailAt(QStringLiteral("Left side cannot be assigned to"), start);
            (void)assign;
            return std::make_unique<TAssignStmt>(std::move(target), std::move(value), start.Line, start.Column);
        }
        if (Tok().Kind == TScriptTok::Equal && dynamic_cast<TVarExpr*>(target.get()))
            Fail(QStringLiteral("':=' expected but '=' found"));
        if (!dynamic_cast<TCallBase*>(target.get()))
            FailAt(QStringLiteral("Statement expected but expression found"), start);
        return std::make_unique<TCallStmt>(std::move(target), start.Line, start.Column);
    }

    std::vector<TSetItem> ParseLabels(TScriptTok AEnd)
    {
        std::vector<TSetItem> items;
        if (Tok().Kind == AEnd)
            return items;
        for (;;) {
            TSetItem item;
            item.Low = ParseExpression();
            if (Accept(TScriptTok::DotDot))
                item.High = ParseExpression();
            items.push_back(std::move(item));
            if (!Accept(TScriptTok::Comma))
                return items;
        }
    }

    TStmtPtr ParseCase()
    {
        const TScriptToken start = Tok();
        Advance();
        TExprPtr selector = ParseExpression();
        Expect(TScriptTok::KwOf);
        std::vector<TCaseBranch> branches;
        TStmtPtr otherwise;
        for (;;) {
            if (Tok().Kind == TScriptTok::KwElse) {
                const TScriptToken e = Tok();
                Advance();
                auto list = ParseStatementList();
                otherwise = std::make_unique<TBlockStmt>(std::move(list), e.Line, e.Column);
                Expect(TScriptTok::KwEnd);
                break;
            }
            if (Accept(TScriptTok::KwEnd))
                break;
            TCaseBranch branch;
            branch.Labels = ParseLabels(TScriptTok::Colon);
            if (branch.Labels.empty())
                Fail(QStringLiteral("Constant expression expected but %1 found").arg(ScriptTokenDisplay(Tok())));
            Expect(TScriptTok::Colon);
            branch.Body = ParseStatement();
            branches.push_back(std::move(branch));
            if (!Accept(TScriptTok::Semicolon) && Tok().Kind != TScriptTok::KwEnd && Tok().Kind != TScriptTok::KwElse)
                Fail(QStringLiteral("';' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        }
        return std::make_unique<TCaseStmt>(std::move(selector), std::move(branches), std::move(otherwise), start.Line,
                                           start.Column);
    }

    TStmtPtr ParseFor()
    {
        const TScriptToken start = Tok();
        Advance();
        const TScriptToken varTok = Tok();
        const QString name = ExpectIdent();
        TSymbol sym;
        if (!Lookup(name, sym, varTok))
            FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), varTok);
        if (sym.Kind != TSymbol::Var || sym.ReadOnly)
            FailAt(QStringLiteral("For loop control variable must be a simple variable"), varTok);
        if (sym.Type.Base != TBaseType::Integer && sym.Type.Base != TBaseType::Variant)
            FailAt(QStringLiteral("For loop control variable must have an integer type"), varTok);
        auto var = std::make_unique<TVarExpr>(sym.Where, sym.Slot, false, varTok.Line, varTok.Column);
        var->Type = sym.Type;
        Expect(TScriptTok::Assign);
        TExprPtr from = ParseExpression();
        bool down = false;
        if (Accept(TScriptTok::KwDownto))
            down = true;
        else
            Expect(TScriptTok::KwTo);
        TExprPtr to = ParseExpression();
        Expect(TScriptTok::KwDo);
        ++FLoops;
        TStmtPtr body = ParseStatement();
        --FLoops;
        return std::make_unique<TForStmt>(std::move(var), std::move(from), std::move(to), down, std::move(body),
                                          start.Line, start.Column);
    }

    TStmtPtr ParseTry()
    {
        const TScriptToken start = Tok();
        Advance();
        auto body = ParseStatementList();
        if (Accept(TScriptTok::KwFinally)) {
            auto fin = ParseStatementList();
            Expect(TScriptTok::KwEnd);
            return std::make_unique<TTryFinallyStmt>(std::move(body), std::move(fin), start.Line, start.Column);
        }
        Expect(TScriptTok::KwExcept);
        std::vector<TOnHandler> handlers;
        std::vector<TStmtPtr> otherwise;
        bool hasElse = false;
        if (IsIdent("on")) {
            while (IsIdent("on")) {
                Advance();
                TOnHandler h;
                const TScriptToken first = Tok();
                QString varName;
                QString className = ExpectIdent();
                if (Accept(TScriptTok::Colon)) {
                    varName = className;
                    className = ExpectIdent();
                }
                const auto c = FEngine.ClassByName.constFind(className.toLower());
                if (c == FEngine.ClassByName.constEnd())
                    FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(className), first);
                h.Class = FEngine.Classes[static_cast<size_t>(c.value())].get();
                if (!h.Class->InheritsFrom(FEngine.ExceptionClass) && !FEngine.ExceptionClass->InheritsFrom(h.Class))
                    FailAt(QStringLiteral("Exception class expected: '%1'").arg(className), first);
                Expect(TScriptTok::KwDo);
                if (!varName.isEmpty()) {
                    const int slot = NewSlot();
                    TTypeRef type{TBaseType::Object, FEngine.ExceptionClass};
                    Inits().push_back(TInit{slot, TTypeRef{}, nullptr});
                    TSymbol s = VarSymbol(slot, type, false);
                    FBlockScopes.push_back({{varName.toLower(), s}});
                    auto var = std::make_unique<TVarExpr>(s.Where, slot, false, first.Line, first.Column);
                    h.Var = std::move(var);
                }
                h.Body = ParseStatement();
                if (!varName.isEmpty())
                    FBlockScopes.pop_back();
                handlers.push_back(std::move(h));
                if (!Accept(TScriptTok::Semicolon))
                    break;
            }
            if (Accept(TScriptTok::KwElse)) {
                hasElse = true;
                otherwise = ParseStatementList();
            }
        } else {
            otherwise = ParseStatementList();
        }
        Expect(TScriptTok::KwEnd);
        auto stmt = std::make_unique<TTryExceptStmt>(std::move(body), std::move(handlers), std::move(otherwise),
                                                     FEngine.ExceptionClass, start.Line, start.Column);
        stmt->FHasElse = hasElse;
        return stmt;
    }

    // ---- expressions ----
    TExprPtr ParseExpression()
    {
        TNestGuard guard(*this);
        TExprPtr left = ParseSimpleExpression();
        for (;;) {
            const TScriptToken op = Tok();
            switch (op.Kind) {
            case TScriptTok::Equal:
                Advance();
                left = Make<TBinaryExpr<TOpEq>>(std::move(left), ParseSimpleExpression(), op);
                break;
            case TScriptTok::NotEqual:
                Advance();
                left = Make<TBinaryExpr<TOpNe>>(std::move(left), ParseSimpleExpression(), op);
                break;
            case TScriptTok::Less:
                Advance();
                left = Make<TBinaryExpr<TOpLt>>(std::move(left), ParseSimpleExpression(), op);
                break;
            case TScriptTok::LessEqual:
                Advance();
                left = Make<TBinaryExpr<TOpLe>>(std::move(left), ParseSimpleExpression(), op);
                break;
            case TScriptTok::Greater:
                Advance();
                left = Make<TBinaryExpr<TOpGt>>(std::move(left), ParseSimpleExpression(), op);
                break;
            case TScriptTok::GreaterEqual:
                Advance();
                left = Make<TBinaryExpr<TOpGe>>(std::move(left), ParseSimpleExpression(), op);
                break;
            case TScriptTok::KwIn: {
                Advance();
                if (Tok().Kind == TScriptTok::LBracket) {
                    Advance();
                    auto items = ParseLabels(TScriptTok::RBracket);
                    Expect(TScriptTok::RBracket);
                    int depth = left->Depth;
                    for (const auto& i : items)
                        depth = std::max({depth, i.Low->Depth, i.High ? i.High->Depth : 0});
                    left = std::make_unique<TInExpr>(std::move(left), std::move(items), op.Line, op.Column);
                    left->Depth = depth + 1;
                } else {
                    TExprPtr set = ParseSimpleExpression();
                    const int depth = std::max(left->Depth, set->Depth) + 1;
                    left = std::make_unique<TInExpr>(std::move(left), std::move(set), op.Line, op.Column);
                    left->Depth = depth;
                }
                left = Checked(std::move(left));
                break;
            }
            case TScriptTok::KwIs:
            case TScriptTok::KwAs:
                Fail(QStringLiteral("'is' and 'as' are not supported"));
            default:
                return left;
            }
            left->Type.Base = TBaseType::Boolean;
        }
    }

    template <typename TNode>
    TExprPtr Make(TExprPtr ALeft, TExprPtr ARight, const TScriptToken& AOp)
    {
        return Checked(std::make_unique<TNode>(std::move(ALeft), std::move(ARight), AOp.Line, AOp.Column));
    }

    TExprPtr ParseSimpleExpression()
    {
        TExprPtr left = ParseTerm();
        for (;;) {
            const TScriptToken op = Tok();
            switch (op.Kind) {
            case TScriptTok::Plus: {
                Advance();
                const bool text = left->Type.Base == TBaseType::String;
                left = Make<TBinaryExpr<TOpAdd>>(std::move(left), ParseTerm(), op);
                if (text)
                    left->Type.Base = TBaseType::String;
                break;
            }
            case TScriptTok::Minus:
                Advance();
                left = Make<TBinaryExpr<TOpSub>>(std::move(left), ParseTerm(), op);
                break;
            case TScriptTok::KwOr:
                Advance();
                left = Make<TLogicExpr<false>>(std::move(left), ParseTerm(), op);
                break;
            case TScriptTok::KwXor:
                Advance();
                left = Make<TBinaryExpr<TOpXor>>(std::move(left), ParseTerm(), op);
                break;
            default:
                return left;
            }
        }
    }

    TExprPtr ParseTerm()
    {
        TExprPtr left = ParseFactor();
        for (;;) {
            const TScriptToken op = Tok();
            switch (op.Kind) {
            case TScriptTok::Star:
                Advance();
                left = Make<TBinaryExpr<TOpMul>>(std::move(left), ParseFactor(), op);
                break;
            case TScriptTok::Slash:
                Advance();
                left = Make<TBinaryExpr<TOpDiv>>(std::move(left), ParseFactor(), op);
                break;
            case TScriptTok::KwDiv:
                Advance();
                left = Make<TBinaryExpr<TOpIntDiv>>(std::move(left), ParseFactor(), op);
                break;
            case TScriptTok::KwMod:
                Advance();
                left = Make<TBinaryExpr<TOpMod>>(std::move(left), ParseFactor(), op);
                break;
            case TScriptTok::KwAnd:
                Advance();
                left = Make<TLogicExpr<true>>(std::move(left), ParseFactor(), op);
                break;
            case TScriptTok::KwShl:
                Advance();
                left = Make<TBinaryExpr<TOpShl>>(std::move(left), ParseFactor(), op);
                break;
            case TScriptTok::KwShr:
                Advance();
                left = Make<TBinaryExpr<TOpShr>>(std::move(left), ParseFactor(), op);
                break;
            default:
                return left;
            }
        }
    }

    TExprPtr ParseFactor()
    {
        TNestGuard guard(*this);
        const TScriptToken t = Tok();
        switch (t.Kind) {
        case TScriptTok::IntLiteral: {
            Advance();
            auto e = std::make_unique<TConstExpr>(TScriptVariant(t.Int), t.Line, t.Column);
            e->Type.Base = TBaseType::Integer;
            return e;
        }
        case TScriptTok::FloatLiteral: {
            Advance();
            auto e = std::make_unique<TConstExpr>(TScriptVariant(t.Float), t.Line, t.Column);
            e->Type.Base = TBaseType::Double;
            return e;
        }
        case TScriptTok::StringLiteral: {
            Advance();
            auto e = std::make_unique<TConstExpr>(TScriptVariant(t.Text), t.Line, t.Column);
            e->Type.Base = TBaseType::String;
            return ParseSuffixes(std::move(e));
        }
        case TScriptTok::KwNil: {
            Advance();
            auto e = std::make_unique<TConstExpr>(TScriptVariant::Object(nullptr, nullptr), t.Line, t.Column);
            e->Type.Base = TBaseType::Object;
            return e;
        }
        case TScriptTok::LParen: {
            Advance();
            TExprPtr e = ParseExpression();
            Expect(TScriptTok::RParen);
            return ParseSuffixes(std::move(e));
        }
        case TScriptTok::KwNot: {
            Advance();
            TExprPtr v = ParseFactor();
            const TTypeRef type = v->Type;
            auto e = Checked(std::make_unique<TNotExpr>(std::move(v), t.Line, t.Column));
            e->Type = type.Base == TBaseType::Boolean ? type : TTypeRef{};
            return e;
        }
        case TScriptTok::Minus: {
            Advance();
            TExprPtr v = ParseFactor();
            if (auto* c = dynamic_cast<TConstExpr*>(v.get()); c && c->Value().IsNumeric()) {
                const TTypeRef type = v->Type;
                auto e = std::make_unique<TConstExpr>(ScriptOps::Negate(c->Value()), t.Line, t.Column);
                e->Type = type;
                return e;
            }
            const TTypeRef type = v->Type;
            auto e = Checked(std::make_unique<TNegExpr>(std::move(v), t.Line, t.Column));
            e->Type = type;
            return e;
        }
        case TScriptTok::Plus:
            Advance();
            return ParseFactor();
        case TScriptTok::LBracket: {
            Advance();
            std::vector<TExprPtr> items;
            if (Tok().Kind != TScriptTok::RBracket)
                for (;;) {
                    items.push_back(ParseExpression());
                    if (Tok().Kind == TScriptTok::DotDot)
                        Fail(QStringLiteral("Ranges are allowed only in sets tested with 'in'"));
                    if (!Accept(TScriptTok::Comma))
                        break;
                }
            Expect(TScriptTok::RBracket);
            return Checked(std::make_unique<TArrayExpr>(std::move(items), t.Line, t.Column));
        }
        case TScriptTok::Identifier: {
            TExprPtr e = ParseDesignator();
            if (auto* call = dynamic_cast<TCallBase*>(e.get()); call && !call->ReturnsValue)
                FailAt(QStringLiteral("Procedure '%1' does not return a value").arg(t.Text), t);
            return e;
        }
        default:
            Fail(QStringLiteral("Expression expected but %1 found").arg(ScriptTokenDisplay(t)));
        }
    }

    std::vector<TExprPtr> ParseArgs()
    {
        std::vector<TExprPtr> args;
        if (!Accept(TScriptTok::LParen))
            return args;
        if (Accept(TScriptTok::RParen))
            return args;
        for (;;) {
            args.push_back(ParseExpression());
            if (args.size() > 64)
                Fail(QStringLiteral("Too many actual parameters"));
            if (Accept(TScriptTok::RParen))
                return args;
            Expect(TScriptTok::Comma);
        }
    }

    void CheckArgs(const QString& AName, const std::vector<TParamInfo>& AParams, int AMinArgs,
                   const std::vector<TExprPtr>& AArgs, const TScriptToken& AAt)
    {
        if (static_cast<int>(AArgs.size()) < AMinArgs)
            FailAt(QStringLiteral("Not enough actual parameters for '%1'").arg(AName), AAt);
        if (AArgs.size() > AParams.size())
            FailAt(QStringLiteral("Too many actual parameters for '%1'").arg(AName), AAt);
        for (size_t i = 0; i < AArgs.size(); ++i) {
            const TParamInfo& p = AParams[i];
            if (!p.ByRef())
                continue;
            auto* var = dynamic_cast<const TVarExpr*>(AArgs[i].get());
            if (!var)
                FailAt(QStringLiteral("Variable required for parameter '%1' of '%2'").arg(p.Name, AName),
                       AArgs[i]->Line, AArgs[i]->Column);
            if (var->ReadOnly)
                FailAt(QStringLiteral("Constant object cannot be passed as var parameter"), AArgs[i]->Line,
                       AArgs[i]->Column);
            if (p.Type.Base != TBaseType::Variant && var->Type.Base != TBaseType::Variant && !(p.Type == var->Type)
                && !(IsTextType(p.Type) && IsTextType(var->Type)))
                FailAt(QStringLiteral("Types of actual and formal var parameters must be identical"), AArgs[i]->Line,
                       AArgs[i]->Column);
        }
    }

    static bool IsTextType(const TTypeRef& AType)
    {
        return AType.Base == TBaseType::String || AType.Base == TBaseType::Char;
    }

    // with odsMaster, XLS do ...: inside, the methods of those objects are reached by their names. Each
    // object is evaluated once, into a hidden variable.
    TStmtPtr ParseWith()
    {
        const TScriptToken start = Tok();
        Advance();
        std::vector<TStmtPtr> list;
        size_t pushed = 0;
        for (;;) {
            const TScriptToken at = Tok();
            TExprPtr object = ParseExpression();
            if (object->Type.Base != TBaseType::Object || !object->Type.Class)
                FailAt(QStringLiteral("'with' needs an object whose class is known when the script compiles"), at);
            const int slot = NewSlot();
            Inits().push_back(TInit{slot, TTypeRef{}, nullptr});
            TWithScope scope{FRoutine ? TVarExpr::Local : TVarExpr::Global, slot, object->Type.Class};
            auto target = std::make_unique<TVarExpr>(scope.Where, slot, false, at.Line, at.Column);
            list.push_back(std::make_unique<TAssignStmt>(std::move(target), std::move(object), at.Line, at.Column));
            FWithScopes.push_back(scope);
            ++pushed;
            if (!Accept(TScriptTok::Comma))
                break;
        }
        Expect(TScriptTok::KwDo);
        TStmtPtr body = ParseStatement();
        FWithScopes.resize(FWithScopes.size() - pushed);
        if (body)
            list.push_back(std::move(body));
        return std::make_unique<TBlockStmt>(std::move(list), start.Line, start.Column);
    }

    TExprPtr ParseDesignator()
    {
        const TScriptToken t = Tok();
        const QString name = ExpectIdent();
        for (auto it = FWithScopes.rbegin(); it != FWithScopes.rend(); ++it)
            if (const THostFunction* host = Method(it->Class, name, t)) {
                auto self = std::make_unique<TVarExpr>(it->Where, it->Slot, true, t.Line, t.Column);
                self->Type = TTypeRef{TBaseType::Object, it->Class};
                auto args = ParseArgs();
                CheckArgs(name, host->Sig->Params, host->Sig->MinArgs, args, t);
                return ParseSuffixes(
                    Checked(std::make_unique<THostCallExpr>(host, std::move(self), std::move(args), t.Line, t.Column)));
            }
        TSymbol sym;
        if (!Lookup(name, sym, t))
            FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), t);
        TExprPtr e;
        switch (sym.Kind) {
        case TSymbol::Var: {
            auto v = std::make_unique<TVarExpr>(sym.Where, sym.Slot, sym.ReadOnly, t.Line, t.Column);
            v->Type = sym.Type;
            e = std::move(v);
            break;
        }
        case TSymbol::Constant: {
            auto c = std::make_unique<TConstExpr>(sym.Value, t.Line, t.Column);
            c->Type.Base = sym.Value.Type() == TScriptVariant::TType::Boolean ? TBaseType::Boolean : TBaseType::Integer;
            e = std::move(c);
            break;
        }
        case TSymbol::Routine: {
            auto args = ParseArgs();
            CheckArgs(name, sym.RoutinePtr->Params, sym.RoutinePtr->MinArgs, args, t);
            e = std::make_unique<TRoutineCallExpr>(sym.RoutinePtr, std::move(args), t.Line, t.Column);
            break;
        }
        case TSymbol::Host: {
            auto args = ParseArgs();
            CheckArgs(name, sym.HostPtr->Sig->Params, sym.HostPtr->Sig->MinArgs, args, t);
            e = std::make_unique<THostCallExpr>(sym.HostPtr, nullptr, std::move(args), t.Line, t.Column);
            break;
        }
        case TSymbol::Object:
            e = std::make_unique<TObjectExpr>(sym.Slot, sym.Type.Class, t.Line, t.Column);
            break;
        case TSymbol::Class: {
            if (Tok().Kind == TScriptTok::Dot) {
                Advance();
                const TScriptToken m = Tok();
                const QString method = ExpectIdent();
                if (method.compare(QLatin1String("Create"), Qt::CaseInsensitive) != 0)
                    FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(method), m);
                if (!sym.ClassPtr->InheritsFrom(FEngine.ExceptionClass))
                    FailAt(QStringLiteral("Scripts cannot create objects of class '%1'").arg(sym.ClassPtr->Name()), t);
                auto args = ParseArgs();
                if (args.size() > 1)
                    FailAt(QStringLiteral("Too many actual parameters for 'Create'"), m);
                e = std::make_unique<TExceptionCreateExpr>(sym.ClassPtr, args.empty() ? nullptr : std::move(args[0]),
                                                           t.Line, t.Column);
            } else if (Tok().Kind == TScriptTok::LParen) {
                auto args = ParseArgs();
                if (args.size() != 1)
                    FailAt(QStringLiteral("One value expected in a type cast"), t);
                e = std::make_unique<TCastExpr>(sym.ClassPtr, std::move(args[0]), t.Line, t.Column);
            } else {
                FailAt(QStringLiteral("Class name '%1' is not a value").arg(name), t);
            }
            break;
        }
        case TSymbol::TypeName:
            FailAt(QStringLiteral("Type name '%1' is not a value").arg(name), t);
        }
        return ParseSuffixes(Checked(std::move(e)));
    }

    TExprPtr ParseSuffixes(TExprPtr AExpr)
    {
        TExprPtr e = std::move(AExpr);
        for (;;) {
            const TScriptToken t = Tok();
            if (t.Kind == TScriptTok::Dot) {
                Advance();
                const TScriptToken m = Tok();
                const QString method = ExpectIdent();
                if (e->Type.Base == TBaseType::Object && e->Type.Class) {
                    const THostFunction* host = Method(e->Type.Class, method, m);
                    if (!host)
                        FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(method), m);
                    auto args = ParseArgs();
                    CheckArgs(method, host->Sig->Params, host->Sig->MinArgs, args, m);
                    e = std::make_unique<THostCallExpr>(host, std::move(e), std::move(args), m.Line, m.Column);
                } else if (e->Type.Base == TBaseType::Variant || e->Type.Base == TBaseType::Object) {
                    auto args = ParseArgs();
                    e = std::make_unique<TLateCallExpr>(std::move(e), method, std::move(args), m.Line, m.Column);
                } else {
                    FailAt(QStringLiteral("Record, object or class type required"), t);
                }
            } else if (t.Kind == TScriptTok::LBracket) {
                Advance();
                TExprPtr index = ParseExpression();
                if (Tok().Kind == TScriptTok::Comma)
                    Fail(QStringLiteral("Only one index is allowed"));
                Expect(TScriptTok::RBracket);
                const bool text = e->Type.Base == TBaseType::String;
                e = std::make_unique<TIndexExpr>(std::move(e), std::move(index), t.Line, t.Column);
                if (text)
                    e->Type.Base = TBaseType::Char;
            } else if (t.Kind == TScriptTok::LParen && dynamic_cast<TCallBase*>(e.get())) {
                Fail(QStringLiteral("';' expected but '(' found"));
            } else {
                return e;
            }
            e = Checked(std::move(e));
        }
    }

    TScriptEnginePrivate& FEngine;
    QString FUnit;
    QVector<TScriptToken> FTokens;
    qsizetype FPos = 0;
    std::unique_ptr<TProgram> FProgram;
    TScope FGlobals;
    TScope FLocals;
    TRoutine* FRoutine = nullptr;
    std::vector<QHash<QString, TSymbol>> FBlockScopes;
    struct TWithScope
    {
        TVarExpr::TWhere Where;
        int Slot;
        const TScriptClass* Class;
    };
    std::vector<TWithScope> FWithScopes;
    QSet<int> FConstSlots;
    int FLoops = 0;
    int FNesting = 0;
    const char* FStackLimit;
};

std::unique_ptr<TProgram> ScriptCompileProgram(TScriptEnginePrivate& AEngine, const QString& ASource,
                                               const QString& AUnitName)
{
    return TScriptCompiler(AEngine, AUnitName).CompileProgram(ASource);
}

std::unique_ptr<TSignature> ScriptCompileDeclaration(TScriptEnginePrivate& AEngine, const QString& ADeclaration)
{
    return TScriptCompiler(AEngine, QString()).CompileDeclaration(ADeclaration);
}
