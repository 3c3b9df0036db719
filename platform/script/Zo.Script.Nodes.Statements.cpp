/*
 * Carries out the statements that need more than a line or two at run time: storing into static
 * arrays and single characters, case, the loops, raise and the two try forms. An Exec evaluates
 * its operands, runs child statements through Run, which counts a step first, and returns a TFlow.
 * Loops absorb Break and Continue but hand Exit outward, while script errors leave as C++
 * exceptions for the try statements to catch. The except form publishes the caught exception in
 * ACtx.Current, where a raise without a value finds it.
 */
#include "Zo.Script.Nodes.Statements.h"

namespace ScriptNodes {

namespace {

// The static_cast is unchecked, so an object must already be known to be an exception object;
// TRaiseStmt tests its class before calling. Anything else gives its text, so the string 'x'
// yields the message x.
QString MessageOf(const TScriptVariant& AValue)
{
    if (AValue.IsObject() && AValue.Owner() && AValue.Class()) {
        return static_cast<const TScriptExceptionObject*>(AValue.Instance())->Message;
    }
    return AValue.AsString();
}

} // namespace

namespace {

// Copies row by row: for array[0..2, 0..1] the outer call checks for 3 rows and each nested call
// for 2 items. Only the value is checked; ATarget must already hold storage of this shape.
void CopyItems(TScriptVariant& ATarget, const TScriptVariant& AValue, const TArrayShape& AShape)
{
    if (AValue.Type() != TScriptVariant::TType::Array || AValue.RawArray().size() != AShape.Count())
        throw ScriptRuntimeError(QStringLiteral("Incompatible types: '%1' and '%2'")
                                     .arg(TTypeRef{TBaseType::Array, nullptr, &AShape}.Name(), AValue.TypeName()));
    // Equal owners are taken to mean the same storage, as in a := a, which leaves nothing to copy.
    if (AValue.Owner() == ATarget.Owner())
        return;
    // Going through constData keeps the list from detaching, so the writes reach the variable's
    // own items and not a fresh copy.
    auto* items = const_cast<TScriptVariant*>(ATarget.RawArray().constData());
    const TScriptArray& source = AValue.RawArray();
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (AShape.Element.Shape)
            CopyItems(items[i], source[i], *AShape.Element.Shape);
        else
            items[i] = ScriptCoerce(TScriptVariant(source[i]), AShape.Element);
    }
}

} // namespace

TFlow TArrayAssignStmt::Exec(TRunContext& ACtx) const
{
    // The value is evaluated before the target is located, so side effects of the evaluation come
    // first.
    const TScriptVariant value = FValue->Eval(ACtx);
    CopyItems(*FTarget->Address(ACtx), value, *FTarget->Type.Shape);
    return TFlow::Normal;
}

TFlow TCharAssignStmt::Exec(TRunContext& ACtx) const
{
    const QString c = FValue->Eval(ACtx).AsString();
    const qint64 i = FIndex->Eval(ACtx).AsInteger();
    TScriptVariant* target = FTarget->Address(ACtx);
    QString s = target->AsString();
    // Script positions start at 1: for 'abc', 3 is the last valid index and reaches s[2], while 0
    // and 4 are refused.
    if (i < 1 || i > s.size())
        throw ScriptRuntimeError(QStringLiteral("String index out of range: %1 (length %2)").arg(i).arg(s.size()));
    // An empty text is refused too, so the assignment cannot change the length of the string. The
    // message quotes at most 40 characters.
    if (c.size() != 1)
        throw ScriptRuntimeError(QStringLiteral("A single character is expected, not '%1'").arg(c.left(40)));
    // Only the local copy changes here; the variable is replaced after both checks have passed.
    s[static_cast<qsizetype>(i - 1)] = c[0];
    *target = ScriptCoerce(TScriptVariant(s), FTarget->Type);
    return TFlow::Normal;
}

TFlow TCaseStmt::Exec(TRunContext& ACtx) const
{
    // Evaluated once, whereas labels are evaluated in order until the first match, so later
    // branches are not even looked at.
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
                // For 5 in 3..7 the comparisons give x > 0 and y < 0, a match. A value that cannot
                // be compared with either bound does not match and raises no error here.
                match = ScriptOps::TryCompare(v, low, x) && ScriptOps::TryCompare(v, high, y) && x >= 0 && y <= 0;
            }
            if (match)
                return b.Body ? b.Body->Run(ACtx) : TFlow::Normal;
        }
    return FElse ? FElse->Run(ACtx) : TFlow::Normal;
}

TFlow TForStmt::Exec(TRunContext& ACtx) const
{
    // Both bounds are read once, so changing their variables in the body does not move the end of
    // the loop.
    const qint64 from = FFrom->Eval(ACtx).AsInteger();
    const qint64 to = FTo->Eval(ACtx).AsInteger();
    // Needed because the loop below tests for its end only after a pass; without it an empty range
    // would run and count past its end.
    if (FDown ? from < to : from > to)
        return TFlow::Normal;
    for (qint64 i = from;; FDown ? --i : ++i) {
        // Ticking on each pass lets a loop with an empty body still use up steps and notice a
        // cancel.
        ACtx.Tick(Line, Column);
        *FVar->Address(ACtx) = TScriptVariant(i);
        if (FBody) {
            const TFlow f = FBody->Run(ACtx);
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        }
        // Tested before stepping, so the counter never goes past the bound and cannot overflow at
        // the largest integer. For 1 to 3 the passes see 1, 2, 3.
        if (i == to)
            break;
    }
    return TFlow::Normal;
}

TFlow TWhileStmt::Exec(TRunContext& ACtx) const
{
    while (Condition(FCond->Eval(ACtx))) {
        if (FBody) {
            const TFlow f = FBody->Run(ACtx);
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        }
        // Also reached after Continue, which needs no branch of its own.
        ACtx.Tick(Line, Column);
    }
    return TFlow::Normal;
}

TFlow TRepeatStmt::Exec(TRunContext& ACtx) const
{
    for (;;) {
        for (const auto& s : FBody) {
            const TFlow f = s->Run(ACtx);
            // A plain break would leave just the inner loop over the statements, so Break returns
            // at once.
            if (f == TFlow::Break)
                return TFlow::Normal;
            if (f == TFlow::Exit)
                return f;
            // Leaves the statement list but still goes on to the until condition below.
            if (f == TFlow::Continue)
                break;
        }
        if (Condition(FCond->Eval(ACtx)))
            return TFlow::Normal;
        ACtx.Tick(Line, Column);
    }
}

TFlow TRaiseStmt::Exec(TRunContext& ACtx) const
{
    if (!FValue) {
        if (!ACtx.Current)
            throw ScriptRuntimeError(QStringLiteral("Re-raising an exception only allowed in exception handler"));
        // Rethrows the very exception being handled, so its kind and message survive.
        std::rethrow_exception(ACtx.Current);
    }
    const TScriptVariant v = FValue->Eval(ACtx);
    if (v.IsObject() && !(v.Class() && v.Class()->InheritsFrom(FExceptionClass) && v.Owner()))
        throw ScriptRuntimeError(QStringLiteral("Exception object expected"));
    throw EScriptError(EScriptError::TKind::Raised, MessageOf(v), ACtx.Line, ACtx.Column);
}

namespace {

// Counts a try block's body as running while it runs.
struct TTryBodyScope
{
    TRunContext& C;
    explicit TTryBodyScope(TRunContext& ACtx) : C(ACtx) { ++C.TryDepth; }
    ~TTryBodyScope() { --C.TryDepth; }
    // A copy would lower TryDepth a second time when destroyed.
    TTryBodyScope(const TTryBodyScope&) = delete;
    TTryBodyScope& operator=(const TTryBodyScope&) = delete;
};

} // namespace

TFlow TTryExceptStmt::Exec(TRunContext& ACtx) const
{
    // Message and exception are carried out of the catch clauses, so handlers run after those have
    // ended; the exception_ptr keeps the exception alive.
    QString message;
    std::exception_ptr current;
    try {
        // Destroyed before a catch clause is entered, so handlers do not count as part of the
        // body.
        const TTryBodyScope guarded(ACtx);
        return FBody.Exec(ACtx);
    } catch (const EScriptError& e) {
        if (e.Kind() == EScriptError::TKind::Aborted || e.Kind() == EScriptError::TKind::Compile)
            throw;
        message = e.BareMessage();
        current = std::current_exception();
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception clause, which would otherwise take it as its base
        // class.
        throw;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        current = std::current_exception();
    }
    // Puts the previous exception back however the handler ends, so after a nested try an outer
    // handler can still re-raise its own.
    struct TRestore
    {
        TRunContext& C;
        std::exception_ptr P;
        ~TRestore() { C.Current = P; }
    } restore{ACtx, ACtx.Current};
    ACtx.Current = current;
    // Without on-clauses FElse holds the whole except part, whatever FHasElse says.
    if (FHandlers.empty())
        return FElse.Exec(ACtx);
    for (const TOnHandler& h : FHandlers) {
        // All caught errors count as FExceptionClass, so the first handler naming it or one of its
        // ancestors wins.
        if (!FExceptionClass->InheritsFrom(h.Class))
            continue;
        if (h.Var) {
            auto e = std::make_shared<TScriptExceptionObject>();
            e->Message = message;
            // Taken beforehand because the order of evaluating call arguments is unspecified and
            // the move empties e.
            void* instance = e.get();
            *h.Var->Address(ACtx) = TScriptVariant::Object(instance, FExceptionClass, std::move(e));
        }
        return h.Body ? h.Body->Run(ACtx) : TFlow::Normal;
    }
    if (FHasElse)
        return FElse.Exec(ACtx);
    std::rethrow_exception(current);
}

TFlow TTryFinallyStmt::Exec(TRunContext& ACtx) const
{
    TFlow f;
    try {
        const TTryBodyScope guarded(ACtx);
        f = FBody.Exec(ACtx);
    } catch (const EScriptError& e) {
        // Unlike try/except, which also lets compile errors through, this skips its work only for
        // an abort.
        if (e.Kind() == EScriptError::TKind::Aborted)
            throw;
        RunFinallyAfterError(ACtx);
        throw;
    } catch (...) {
        RunFinallyAfterError(ACtx);
        throw;
    }
    // The finally part runs outside the counted body. Its own flow wins if it has one: Exit from
    // the body and Normal here give Exit, but Break here gives Break.
    const TFlow g = FFinally.Exec(ACtx);
    return g != TFlow::Normal ? g : f;
}

} // namespace ScriptNodes
