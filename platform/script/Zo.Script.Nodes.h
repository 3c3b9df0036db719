#pragma once

// Internal to the script engine: the node classes of compiled programs.

#include "Zo.Script.Runtime.h"

namespace ScriptNodes {

// ---- values and variables ----

class TConstExpr : public TExpr
{
public:
    TConstExpr(TScriptVariant AValue, int ALine, int ACol) : TExpr(ALine, ACol), FValue(std::move(AValue)) {}
    TScriptVariant Eval(TRunContext&) const override { return FValue; }
    bool IsConstant() const override { return true; }
    const TScriptVariant& Value() const { return FValue; }

private:
    TScriptVariant FValue;
};

class TVarExpr : public TExpr
{
public:
    enum TWhere : quint8 { Global, Local, Ref };
    TVarExpr(TWhere AWhere, int ASlot, bool AReadOnly, int ALine, int ACol)
        : TExpr(ALine, ACol), Where(AWhere), Slot(ASlot), ReadOnly(AReadOnly)
    {}
    TScriptVariant Eval(TRunContext& ACtx) const override { return *Address(ACtx); }
    TScriptVariant* Address(TRunContext& ACtx) const override
    {
        switch (Where) {
        case Global:
            return &ACtx.Globals[Slot];
        case Local:
            return &ACtx.Locals[Slot];
        case Ref:
            break;
        }
        return ACtx.Refs[Slot];
    }
    bool IsLValue() const override { return true; }
    TWhere Where;
    int Slot;
    bool ReadOnly;
};

// ---- operators ----

template <typename TOp>
class TBinaryExpr : public TExpr
{
public:
    TBinaryExpr(TExprPtr ALeft, TExprPtr ARight, int ALine, int ACol)
        : TExpr(ALine, ACol), FLeft(std::move(ALeft)), FRight(std::move(ARight))
    {
        Depth = 1 + std::max(FLeft->Depth, FRight->Depth);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        const TScriptVariant a = FLeft->Eval(ACtx);
        const TScriptVariant b = FRight->Eval(ACtx);
        return TOp::Apply(ACtx, a, b);
    }

private:
    TExprPtr FLeft, FRight;
};

struct TOpAdd
{
    static TScriptVariant Apply(TRunContext& ACtx, const TScriptVariant& A, const TScriptVariant& B)
    {
        TScriptVariant r = ScriptOps::Add(A, B);
        ACtx.CheckString(r);
        return r;
    }
};
#define VW_SCRIPT_OP(NAME, FN)                                                                                         \
    struct NAME                                                                                                        \
    {                                                                                                                  \
        static TScriptVariant Apply(TRunContext&, const TScriptVariant& A, const TScriptVariant& B)                    \
        {                                                                                                              \
            return FN(A, B);                                                                                           \
        }                                                                                                              \
    };
VW_SCRIPT_OP(TOpSub, ScriptOps::Subtract)
VW_SCRIPT_OP(TOpMul, ScriptOps::Multiply)
VW_SCRIPT_OP(TOpDiv, ScriptOps::Divide)
VW_SCRIPT_OP(TOpIntDiv, ScriptOps::IntDivide)
VW_SCRIPT_OP(TOpMod, ScriptOps::Modulus)
VW_SCRIPT_OP(TOpXor, ScriptOps::Xor)
VW_SCRIPT_OP(TOpShl, ScriptOps::ShiftLeft)
VW_SCRIPT_OP(TOpShr, ScriptOps::ShiftRight)
VW_SCRIPT_OP(TOpAnd, ScriptOps::And)
VW_SCRIPT_OP(TOpOr, ScriptOps::Or)
#undef VW_SCRIPT_OP

struct TOpEq
{
    static TScriptVariant Apply(TRunContext&, const TScriptVariant& A, const TScriptVariant& B)
    {
        return TScriptVariant(ScriptOps::Equal(A, B));
    }
};
struct TOpNe
{
    static TScriptVariant Apply(TRunContext&, const TScriptVariant& A, const TScriptVariant& B)
    {
        return TScriptVariant(!ScriptOps::Equal(A, B));
    }
};
template <typename TCmp>
struct TOpCompare
{
    static TScriptVariant Apply(TRunContext&, const TScriptVariant& A, const TScriptVariant& B)
    {
        if (A.Type() == TScriptVariant::TType::Integer && B.Type() == TScriptVariant::TType::Integer)
            return TScriptVariant(
                TCmp()(A.RawInteger() < B.RawInteger() ? -1 : (A.RawInteger() > B.RawInteger() ? 1 : 0), 0));
        int c = 0;
        if (!ScriptOps::TryCompare(A, B, c))
            return TScriptVariant(false);
        return TScriptVariant(TCmp()(c, 0));
    }
};
using TOpLt = TOpCompare<std::less<int>>;
using TOpLe = TOpCompare<std::less_equal<int>>;
using TOpGt = TOpCompare<std::greater<int>>;
using TOpGe = TOpCompare<std::greater_equal<int>>;

class TNegExpr : public TExpr
{
public:
    TNegExpr(TExprPtr AValue, int ALine, int ACol) : TExpr(ALine, ACol), FValue(std::move(AValue))
    {
        Depth = FValue->Depth + 1;
    }
    TScriptVariant Eval(TRunContext& ACtx) const override { return ScriptOps::Negate(FValue->Eval(ACtx)); }
    const TExprPtr& Value() const { return FValue; }

private:
    TExprPtr FValue;
};

// "not": logical on a Boolean value, bitwise on an integer, decided by the value at run time.
class TNotExpr : public TExpr
{
public:
    TNotExpr(TExprPtr AValue, int ALine, int ACol) : TExpr(ALine, ACol), FValue(std::move(AValue))
    {
        Depth = FValue->Depth + 1;
    }
    TScriptVariant Eval(TRunContext& ACtx) const override { return ScriptOps::Not(FValue->Eval(ACtx)); }

private:
    TExprPtr FValue;
};

// "and" / "or": short-circuit when the left side is a Boolean that decides; bitwise on integers.
template <bool IsAnd>
class TLogicExpr : public TExpr
{
public:
    TLogicExpr(TExprPtr ALeft, TExprPtr ARight, int ALine, int ACol)
        : TExpr(ALine, ACol), FLeft(std::move(ALeft)), FRight(std::move(ARight))
    {
        Depth = 1 + std::max(FLeft->Depth, FRight->Depth);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        TScriptVariant a = FLeft->Eval(ACtx);
        if (a.Type() == TScriptVariant::TType::Boolean && a.RawBoolean() != IsAnd)
            return a;
        const TScriptVariant b = FRight->Eval(ACtx);
        if (a.Type() == TScriptVariant::TType::Boolean && b.Type() == TScriptVariant::TType::Boolean)
            return b;
        return IsAnd ? ScriptOps::And(a, b) : ScriptOps::Or(a, b);
    }

private:
    TExprPtr FLeft, FRight;
};

} // namespace ScriptNodes
