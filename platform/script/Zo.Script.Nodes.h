/*
 * Computes values by walking a tree of expression nodes: Eval asks the operands for their values
 * and combines them, mostly through ScriptOps. Nodes that stand for storage also answer Address,
 * which assignment uses to write in place; the others inherit a null address. Constructors of
 * composite nodes derive Depth from their operands, which must therefore be complete and non-null
 * when the parent is built. Variables are reached through the TRunContext, so the nodes themselves
 * stay unchanged during evaluation.
 */
#pragma once

// Internal to the script engine: the nodes of compiled programs that need nothing but their operands:
// constants, variables, operators, sets, arrays and indexing. Calls and objects are in
// Zo.Script.Nodes.Calls.h, statements in Zo.Script.Nodes.Statements.h.

#include "Zo.Script.Runtime.h"

namespace ScriptNodes {

// ---- values and variables ----

class TConstExpr : public TExpr
{
public:
    TConstExpr(TScriptVariant AValue, int ALine, int ACol) : TExpr(ALine, ACol), FValue(std::move(AValue)) {}
    // Returns a copy, so the stored constant is available again on the next evaluation.
    TScriptVariant Eval(TRunContext&) const override { return FValue; }
    bool IsConstant() const override { return true; }
    const TScriptVariant& Value() const { return FValue; }

private:
    TScriptVariant FValue;
};

// Reading and writing share Address, so both resolve the variable in the same way. The context's
// tables must be set up for the chosen kind before either is used.
class TVarExpr : public TExpr
{
public:
    // Outer and OuterRef: a local or by-reference parameter of a routine around the running one, Up
    // levels out.
    enum TWhere : quint8 { Global, Local, Ref, Outer, OuterRef };
    TVarExpr(TWhere AWhere, int ASlot, bool AReadOnly, int ALine, int ACol, int AUp = 0)
        : TExpr(ALine, ACol), Where(AWhere), Slot(ASlot), ReadOnly(AReadOnly), Up(AUp)
    {}
    TScriptVariant Eval(TRunContext& ACtx) const override { return *Address(ACtx); }
    TScriptVariant* Address(TRunContext& ACtx) const override
    {
        // Locals hold the values themselves, while Refs hold pointers to variables that live
        // elsewhere, which is why the Ref kinds return the entry and not its address.
        switch (Where) {
        case Global:
            return &ACtx.Globals[Slot];
        case Local:
            return &ACtx.Locals[Slot];
        case Ref:
            break;
        case Outer:
            // Up counts steps along Outer from the running frame: 1 is the routine directly around
            // it. OuterFrame does not check for null, so Up must not exceed the real nesting.
            return &ACtx.OuterFrame(Up)->Locals[Slot];
        case OuterRef:
            return ACtx.OuterFrame(Up)->Refs[Slot];
        }
        return ACtx.Refs[Slot];
    }
    bool IsLValue() const override { return true; }
    TWhere Where;
    // An index into Globals, Locals or Refs, depending on Where; it is not range-checked here.
    int Slot;
    // Neither Address nor IsLValue depends on this flag.
    bool ReadOnly;
    int Up;
};

// ---- operators ----

template <typename TOp>
class TBinaryExpr : public TExpr
{
public:
    // Depth is the height of the tree, with a leaf as 1: in (a + b) * c the sum has 2 and the
    // product 3. It is read from the members because the parameters have been moved from.
    TBinaryExpr(TExprPtr ALeft, TExprPtr ARight, int ALine, int ACol)
        : TExpr(ALine, ACol), FLeft(std::move(ALeft)), FRight(std::move(ARight))
    {
        Depth = 1 + std::max(FLeft->Depth, FRight->Depth);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        // Separate statements fix the order, left before right; as arguments of a single call the
        // order would be unspecified.
        const TScriptVariant a = FLeft->Eval(ACtx);
        const TScriptVariant b = FRight->Eval(ACtx);
        return TOp::Apply(ACtx, a, b);
    }
    const TExprPtr& Left() const { return FLeft; }
    const TExprPtr& Right() const { return FRight; }

private:
    TExprPtr FLeft, FRight;
};

// Has its own struct because adding can join strings: the result is checked against the run's
// MaxStringLength, and a longer one aborts the run. The check comes after the string has been
// built.
struct TOpAdd
{
    static TScriptVariant Apply(TRunContext& ACtx, const TScriptVariant& A, const TScriptVariant& B)
    {
        TScriptVariant r = ScriptOps::Add(A, B);
        ACtx.CheckString(r);
        return r;
    }
};
// Generates operators that need nothing from the context and just forward to one ScriptOps
// function. Undefined again below so that the name does not leak to includers.
#define VW_SCRIPT_OP(NAME, FN)                                                                                         \
    struct NAME                                                                                                        \
    {                                                                                                                  \
        static TScriptVariant Apply(TRunContext&, const TScriptVariant& A, const TScriptVariant& B)                    \
        {                                                                                                              \
            return FN(A, B);                                                                                           \
        }                                                                                                              \
    };
// TOpAnd and TOpOr get both operands already evaluated, in contrast to TLogicExpr, which may skip
// the right one.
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
// The exact opposite of TOpEq, so for any pair of values one of the two holds.
struct TOpNe
{
    static TScriptVariant Apply(TRunContext&, const TScriptVariant& A, const TScriptVariant& B)
    {
        return TScriptVariant(!ScriptOps::Equal(A, B));
    }
};
// One template serves four operators: the operands are reduced to a negative, zero or positive
// number, which TCmp then compares with 0. For 3 < 5 that is -1, and less(-1, 0) is true.
template <typename TCmp>
struct TOpCompare
{
    static TScriptVariant Apply(TRunContext&, const TScriptVariant& A, const TScriptVariant& B)
    {
        // A shortcut for two integers. It compares rather than subtracts, since a difference could
        // overflow.
        if (A.Type() == TScriptVariant::TType::Integer && B.Type() == TScriptVariant::TType::Integer)
            return TScriptVariant(
                TCmp()(A.RawInteger() < B.RawInteger() ? -1 : (A.RawInteger() > B.RawInteger() ? 1 : 0), 0));
        int c = 0;
        // Values that cannot be compared give false for all four operators, so a < b being false
        // does not imply a >= b.
        if (!ScriptOps::TryCompare(A, B, c))
            return TScriptVariant(false);
        return TScriptVariant(TCmp()(c, 0));
    }
};
using TOpLt = TOpCompare<std::less<int>>;
using TOpLe = TOpCompare<std::less_equal<int>>;
using TOpGt = TOpCompare<std::greater<int>>;
using TOpGe = TOpCompare<std::greater_equal<int>>;

// Evaluates its operand and leaves the type-dependent part of the negation to ScriptOps::Negate.
class TNegExpr : public TExpr
{
public:
    TNegExpr(TExprPtr AValue, int ALine, int ACol) : TExpr(ALine, ACol), FValue(std::move(AValue))
    {
        // Uses the member, as AValue is empty after the move.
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
        // False settles "and", true settles "or": with IsAnd true, a false left side differs from
        // it and is returned without evaluating the right side.
        if (a.Type() == TScriptVariant::TType::Boolean && a.RawBoolean() != IsAnd)
            return a;
        const TScriptVariant b = FRight->Eval(ACtx);
        // The left side did not decide, so the right side is the answer: true and b is b, false or
        // b is b.
        if (a.Type() == TScriptVariant::TType::Boolean && b.Type() == TScriptVariant::TType::Boolean)
            return b;
        // Reached when at least one side is not a Boolean; ScriptOps then works on both values.
        return IsAnd ? ScriptOps::And(a, b) : ScriptOps::Or(a, b);
    }

private:
    TExprPtr FLeft, FRight;
};

// ---- sets, arrays, indexing ----

class TSetItem
{
public:
    // Must not be null: it is evaluated without a check, both here and in a case statement.
    TExprPtr Low;
    TExprPtr High; // null for a single value
};

// Has two forms, chosen by the constructor: a list of items and ranges written out in the script,
// or an expression that yields an array at run time. FSet being non-null selects the second.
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
            // A linear search that stops at the first equal item; an empty array gives false.
            for (const TScriptVariant& item : set.RawArray())
                if (ScriptOps::Equal(v, item))
                    return TScriptVariant(true);
            return TScriptVariant(false);
        }
        // Items are evaluated one at a time, so those after a match are never evaluated.
        for (const TSetItem& item : FItems) {
            const TScriptVariant low = item.Low->Eval(ACtx);
            if (!item.High) {
                if (ScriptOps::Equal(v, low))
                    return TScriptVariant(true);
                continue;
            }
            const TScriptVariant high = item.High->Eval(ACtx);
            int a = 0, b = 0;
            // For 5 in [1..3, 5..9] the first range fails as 5 lies above 3, and the second
            // matches with a = 0 and b < 0. Both ends are included, and an incomparable bound
            // simply fails to match.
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

// Builds a fresh array on each evaluation, with the items evaluated from left to right.
class TArrayExpr : public TExpr
{
public:
    TArrayExpr(std::vector<TExprPtr> AItems, int ALine, int ACol) : TExpr(ALine, ACol), FItems(std::move(AItems))
    {
        Type.Base = TBaseType::Array;
        // An empty list keeps the default depth of 1.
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
        // The base is fetched as a value, and this node offers no Address; storing into a string
        // goes through TCharAssignStmt instead.
        const TScriptVariant base = FBase->Eval(ACtx);
        const qint64 i = FIndex->Eval(ACtx).AsInteger();
        if (base.Type() == TScriptVariant::TType::Array) {
            const TScriptArray& a = base.RawArray();
            // With 3 items the valid indexes are 0 to 2, whereas a text of length 3 takes 1 to 3
            // below.
            if (i < 0 || i >= a.size())
                throw ScriptRuntimeError(QStringLiteral("Array index out of bounds: %1").arg(i));
            return a[static_cast<qsizetype>(i)];
        }
        // A base that is not an array is indexed through its text form.
        const QString s = base.AsString();
        if (i < 1 || i > s.size())
            throw ScriptRuntimeError(QStringLiteral("String index out of range: %1 (length %2)").arg(i).arg(s.size()));
        return TScriptVariant(QString(s[static_cast<qsizetype>(i - 1)]));
    }
    const TExprPtr& Base() const { return FBase; }
    const TExprPtr& Index() const { return FIndex; }
    // Hands the operand over and leaves this node's pointer null, so the node must not be
    // evaluated afterwards.
    TExprPtr TakeBase() { return std::move(FBase); }
    TExprPtr TakeIndex() { return std::move(FIndex); }

private:
    TExprPtr FBase, FIndex;
};

// a[i] of a static array: an item, or a row of a multi-dimensional array. The index is checked against
// the bounds. Its base is the array's variable (or the row holding it), so an item can be assigned and
// passed as a var parameter; the array's storage stays where it is while its variable lives.
class TStaticIndexExpr : public TExpr
{
public:
    TStaticIndexExpr(TExprPtr ABase, TExprPtr AIndex, const TArrayShape* AShape, int ALine, int ACol)
        : TExpr(ALine, ACol), FBase(std::move(ABase)), FIndex(std::move(AIndex)), FShape(AShape)
    {
        // For a multi-dimensional array the element type carries a shape of its own, so a further
        // index node can be put on top of this one.
        Type = AShape->Element;
        Depth = 1 + std::max(FBase->Depth, FIndex->Depth);
    }
    TScriptVariant Eval(TRunContext& ACtx) const override
    {
        // A null address means the base has no storage, and in that case Address returns before
        // touching the index. The index is therefore evaluated once on either path.
        if (const TScriptVariant* item = Address(ACtx))
            return *item;
        const TScriptVariant base = FBase->Eval(ACtx);
        return base.RawArray()[Offset(ACtx, base)];
    }
    TScriptVariant* Address(TRunContext& ACtx) const override
    {
        TScriptVariant* base = FBase->Address(ACtx);
        if (!base)
            return nullptr;
        // Written in place, never detached: the storage belongs to the array's variable alone.
        return const_cast<TScriptVariant*>(base->RawArray().constData()) + Offset(ACtx, *base);
    }
    bool IsLValue() const override { return FBase->IsLValue(); }

private:
    // Turns a script index into a position in the list: in array[5..7], index 6 becomes 1. Both
    // callers rely on its checks, since Address goes on to plain pointer arithmetic.
    qsizetype Offset(TRunContext& ACtx, const TScriptVariant& ABase) const
    {
        const qint64 i = FIndex->Eval(ACtx).AsInteger();
        if (i < FShape->Low || i > FShape->High)
            throw ScriptRuntimeError(QStringLiteral("Array index out of bounds: %1 is not in %2..%3")
                                         .arg(i)
                                         .arg(FShape->Low)
                                         .arg(FShape->High));
        // Guards against a base value whose item count differs from the declared shape, where an
        // index within the bounds could still lie beyond the list.
        if (ABase.RawArray().size() != FShape->Count())
            throw ScriptRuntimeError(QStringLiteral("Static array expected"));
        return static_cast<qsizetype>(i - FShape->Low);
    }
    TExprPtr FBase, FIndex;
    // Not owned; the shape must stay alive as long as this node does.
    const TArrayShape* FShape;
};

// A static array read as a whole value (passed to a routine, stored in a Variant): a copy, so that
// later changes of the array do not show through it.
class TArrayValueExpr : public TExpr
{
public:
    // Line and Column are read while the base class is initialised, before the member initialiser
    // moves AArray away.
    explicit TArrayValueExpr(TExprPtr AArray) : TExpr(AArray->Line, AArray->Column), FArray(std::move(AArray))
    {
        Type = FArray->Type;
        Depth = FArray->Depth + 1;
    }
    // Copies through the context, where the count and limit of live array items are kept.
    TScriptVariant Eval(TRunContext& ACtx) const override { return ACtx.CopyArray(FArray->Eval(ACtx)); }
    // Releases the wrapped array expression, for use without the copy; this node is empty
    // afterwards and must not be evaluated.
    TExprPtr TakeArray() { return std::move(FArray); }

private:
    TExprPtr FArray;
};

} // namespace ScriptNodes
