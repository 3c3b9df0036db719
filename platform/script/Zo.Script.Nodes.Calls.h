#pragma once

// Internal to the script engine: the nodes that reach the engine's registrations: named objects, calls
// of the script's own routines, of registered functions and methods (bound when the script compiles,
// or looked up by name at run time on a Variant), exception objects and class casts.

#include "Zo.Script.Nodes.h"

namespace ScriptNodes {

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
        const TObjectEntry& e = ACtx.Engine->ObjectAt(FIndex);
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
    // AHops: how many frames out from the caller's the routine's declaring routine runs (0 when the
    // caller declares it).
    TRoutineCallExpr(const TRoutine* ARoutine, int AHops, std::vector<TExprPtr> AArgs, int ALine, int ACol)
        : TCallBase(ALine, ACol), FRoutine(ARoutine), FHops(AHops), FArgs(std::move(AArgs))
    {
        Type = ARoutine->Result;
        ReturnsValue = ARoutine->IsFunction;
        for (const auto& a : FArgs)
            Depth = std::max(Depth, a->Depth + 1);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override;

private:
    const TRoutine* FRoutine;
    int FHops;
    std::vector<TExprPtr> FArgs;
};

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
    TScriptVariant Eval(TRunContext& ACtx) const override;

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
    TScriptVariant Eval(TRunContext& ACtx) const override;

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
    TScriptVariant Eval(TRunContext& ACtx) const override;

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

} // namespace ScriptNodes
