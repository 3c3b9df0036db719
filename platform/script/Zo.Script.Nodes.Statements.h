/*
 * Defines the statement half of the tree that a running script is executed through. A parent owns
 * its child statements and expressions, so dropping the root frees the whole tree. Control goes
 * down through Run, which ticks, into the virtual Exec, and comes back up as a TFlow that blocks
 * pass on and loops interpret. Exec is const and the nodes keep no run state: what changes during
 * a run lives in the TRunContext and the variables it points to.
 */
#pragma once

// Internal to the script engine: the statement nodes and their control flow. Break, Continue and Exit
// travel as the TFlow result of Exec; exceptions of the script travel as C++ exceptions, and an aborted
// run (cancel, a limit) passes every try/except and try/finally untouched.

#include "Zo.Script.Nodes.h"

namespace ScriptNodes {

// Stops at the first child whose flow is not Normal and returns that flow unchanged, so an
// enclosing loop or routine can act on it. An empty list is Normal.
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
        // Evaluated before Address is taken, so the pointer is not held while the value's
        // evaluation runs other script code.
        TScriptVariant v = FValue->Eval(ACtx);
        *FTarget->Address(ACtx) = ScriptCoerce(std::move(v), FTarget->Type);
        return TFlow::Normal;
    }

private:
    TExprPtr FTarget, FValue;
};

// a := b for static arrays: the items of the value are copied into the array's own storage, converted
// to its item type; the value must have the same bounds.
class TArrayAssignStmt : public TStmt
{
public:
    TArrayAssignStmt(TExprPtr ATarget, TExprPtr AValue, int ALine, int ACol)
        : TStmt(ALine, ACol), FTarget(std::move(ATarget)), FValue(std::move(AValue))
    {}
    TFlow Exec(TRunContext& ACtx) const override;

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
    TFlow Exec(TRunContext& ACtx) const override;

private:
    TExprPtr FTarget, FIndex, FValue;
};

// Evaluates the expression for its effects and drops the result.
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

// The usual Boolean is read directly; other types go through AsBoolean, whose conversion decides
// the outcome. Shared by if, while and repeat.
inline bool Condition(const TScriptVariant& AValue)
{
    if (AValue.Type() == TScriptVariant::TType::Boolean)
        return AValue.RawBoolean();
    return AValue.AsBoolean();
}

// Either branch may be null, which counts as doing nothing.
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

// Labels use the same TSetItem as the in operator: a single value, or a range when High is set. A
// null Body still ends the case, so the else part is not run.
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
    TFlow Exec(TRunContext& ACtx) const override;

private:
    TExprPtr FSelector;
    std::vector<TCaseBranch> FBranches;
    // Null when there is no else; an unmatched selector then does nothing.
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
    TFlow Exec(TRunContext& ACtx) const override;

private:
    // FVar must have an address, as Exec stores the counter through it without a null check.
    TExprPtr FVar, FFrom, FTo;
    // True counts downwards, so the loop is empty when the start lies below the end.
    bool FDown;
    TStmtPtr FBody;
};

// The condition is tested before each pass, so the body may not run at all. A null body is
// allowed.
class TWhileStmt : public TStmt
{
public:
    TWhileStmt(TExprPtr ACond, TStmtPtr ABody, int ALine, int ACol)
        : TStmt(ALine, ACol), FCond(std::move(ACond)), FBody(std::move(ABody))
    {}
    TFlow Exec(TRunContext& ACtx) const override;

private:
    TExprPtr FCond;
    TStmtPtr FBody;
};

// Holds its body as a plain list rather than a block, since Exec has to tell Break from Continue
// before it evaluates the condition. The body runs at least once.
class TRepeatStmt : public TStmt
{
public:
    TRepeatStmt(std::vector<TStmtPtr> ABody, TExprPtr ACond, int ALine, int ACol)
        : TStmt(ALine, ACol), FBody(std::move(ABody)), FCond(std::move(ACond))
    {}
    TFlow Exec(TRunContext& ACtx) const override;

private:
    std::vector<TStmtPtr> FBody;
    TExprPtr FCond;
};

// Returns a flow fixed at construction; the enclosing statements give it its effect.
class TFlowStmt : public TStmt
{
public:
    TFlowStmt(TFlow AFlow, int ALine, int ACol) : TStmt(ALine, ACol), FFlow(AFlow) {}
    TFlow Exec(TRunContext&) const override { return FFlow; }

private:
    TFlow FFlow;
};

// With a value, stores it converted to the result's type before leaving. FResult is used only in
// that case and must then have an address.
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

class TRaiseStmt : public TStmt
{
public:
    TRaiseStmt(TExprPtr AValue, const TScriptClass* AExceptionClass, int ALine, int ACol)
        : TStmt(ALine, ACol), FValue(std::move(AValue)), FExceptionClass(AExceptionClass)
    {}
    TFlow Exec(TRunContext& ACtx) const override;

private:
    TExprPtr FValue;
    // Not owned; it must outlive the node. Raised objects have to inherit from it.
    const TScriptClass* FExceptionClass;
};

struct TOnHandler
{
    // Compared as an ancestor of the exception class, and must be set before the handler runs.
    const TScriptClass* Class = nullptr;
    TExprPtr Var; // null without a name
    TStmtPtr Body;
};

// Handlers are tried in list order, so a general class placed first hides those after it.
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
    TFlow Exec(TRunContext& ACtx) const override;
    // Set after construction. It separates an empty else, which swallows the error, from no else,
    // where an unmatched error is thrown on.
    bool FHasElse = false;

private:
    TBlockStmt FBody;
    std::vector<TOnHandler> FHandlers;
    // Doubles as the whole except part when there are no handlers.
    TBlockStmt FElse;
    const TScriptClass* FExceptionClass;
};

class TTryFinallyStmt : public TStmt
{
public:
    TTryFinallyStmt(std::vector<TStmtPtr> ABody, std::vector<TStmtPtr> AFinally, int ALine, int ACol)
        : TStmt(ALine, ACol), FBody(std::move(ABody), ALine, ACol), FFinally(std::move(AFinally), ALine, ACol)
    {}
    TFlow Exec(TRunContext& ACtx) const override;

private:
    // Called from within a catch clause, whose caller then rethrows the original exception.
    void RunFinallyAfterError(TRunContext& ACtx) const
    {
        // Keep the position of the original fault for the error report.
        const int line = ACtx.Line, col = ACtx.Column;
        // The flow result is dropped because the pending error goes on regardless. If this throws,
        // the new exception replaces the old one and the position is left where the new fault
        // occurred.
        FFinally.Exec(ACtx);
        ACtx.Line = line;
        ACtx.Column = col;
    }
    TBlockStmt FBody;
    TBlockStmt FFinally;
};

} // namespace ScriptNodes
