/*
 * Evaluates call expressions by turning argument expressions into values and passing them either
 * to a script routine's body or to a registered handler. Script routines get a fresh frame of
 * locals and references, installed in the shared run context while the body runs and put back
 * afterwards. Registered functions, methods bound at compile time and methods looked up at run
 * time all end in one helper, which differs only in the signature and instance it is given.
 * Creating an exception object needs neither path.
 */
#include "Zo.Script.Nodes.Calls.h"

namespace ScriptNodes {

namespace {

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
            // A by-reference argument goes in as a coerced copy, and its address is kept for the
            // write-back below. An argument that yields no address is evaluated like a plain value
            // and gets no write-back.
            if (p.ByRef() && (a = AArgs[i]->Address(ACtx)) != nullptr)
                argv[static_cast<qsizetype>(i)] = ScriptCoerce(TScriptVariant(*a), p.Type);
            else
                argv[static_cast<qsizetype>(i)] = ScriptCoerce(AArgs[i]->Eval(ACtx), p.Type);
        } else {
            // With three parameters and one argument, indexes 1 and 2 land here, so each omitted
            // parameter must have a default.
            argv[static_cast<qsizetype>(i)] = ScriptCoerce(p.Default->Eval(ACtx), p.Type);
        }
        addr[static_cast<qsizetype>(i)] = a;
    }
    // The position moves to the call only after the arguments are evaluated. It is put back only
    // on a normal return, so an exception from the handler leaves it at this call.
    const int line = ACtx.Line, col = ACtx.Column;
    ACtx.Line = ALine;
    ACtx.Column = ACol;
    TScriptCall call{AInstance,           AHost.ClassName,      AHost.Name, argv.data(),
                     static_cast<int>(n), ACtx.MaxStringLength, ALine,      ACol,
                     ACtx.TryDepth > 0};
    TScriptVariant result = AHost.Handler(call);
    ACtx.CheckString(result);
    if (ACtx.CharactersPerStep > 0) {
        // Counted after the handler ran, so var parameters weigh in at their new length, and
        // before the write-back moves the strings out. A result of 10 characters with string
        // arguments of 3 and 4 charges 17.
        qint64 characters = result.IsString() ? result.RawString().size() : 0;
        for (size_t i = 0; i < n; ++i)
            if (const TScriptVariant& a = argv[static_cast<qsizetype>(i)]; a.IsString())
                characters += a.RawString().size();
        ACtx.ChargeCharacters(characters);
    }
    // Reached only if nothing above threw, so a failed call leaves the script's variables
    // unassigned. If two var arguments share one variable, the later parameter wins.
    for (size_t i = 0; i < n; ++i)
        if (TScriptVariant* a = addr[static_cast<qsizetype>(i)]) {
            ACtx.CheckString(argv[static_cast<qsizetype>(i)]);
            *a = ScriptCoerce(std::move(argv[static_cast<qsizetype>(i)]), AArgs[i]->Type);
        }
    ACtx.Line = line;
    ACtx.Column = col;
    return result;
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

} // namespace

TScriptVariant TRoutineCallExpr::Eval(TRunContext& ACtx) const
{
    const TRoutine& r = *FRoutine;
    if (!r.Body)
        throw ScriptRuntimeError(QStringLiteral("Routine '%1' has no body").arg(r.Name));
    QVarLengthArray<TScriptVariant, 8> locals(r.LocalCount);
    QVarLengthArray<TScriptVariant*, 4> refs(static_cast<qsizetype>(r.Params.size()));
    // Arguments and defaults are evaluated while the context still holds the caller's frame.
    // Parameters take the first slots of the locals; a by-reference one leaves its slot unused and
    // works through the pointer in refs.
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
        // Undone by hand because the guard that lowers the depth does not exist yet.
        --ACtx.Depth;
        ACtx.Abort(QStringLiteral("Stack overflow: more than %1 nested calls").arg(ACtx.MaxDepth));
    }
    ACtx.CheckStack();
    struct TRestore
    {
        TRunContext& C;
        TScriptVariant* L;
        TScriptVariant** R;
        TFrame* F;
        // Runs on exceptions too, so a handler further out finds its own frame and depth again.
        ~TRestore()
        {
            C.Locals = L;
            C.Refs = R;
            C.Frame = F;
            --C.Depth;
        }
    } restore{ACtx, ACtx.Locals, ACtx.Refs, ACtx.Frame};
    const int line = ACtx.Line, col = ACtx.Column;
    // The outer frame must be found before ACtx.Frame is replaced, since the hops are counted from
    // the caller's frame.
    TFrame frame{locals.data(), refs.data(), r.Level > 1 ? ACtx.OuterFrame(FHops) : nullptr};
    ACtx.Locals = locals.data();
    ACtx.Refs = refs.data();
    ACtx.Frame = &frame;
    // Runs in the new frame and in order, so an initial value can use parameters and locals set
    // earlier.
    for (const TInit& init : r.Locals) {
        if (init.Value) {
            ACtx.Line = init.Value->Line;
            ACtx.Column = init.Value->Column;
            locals[init.Slot] = ScriptCoerce(init.Value->Eval(ACtx), init.Type);
        } else {
            locals[init.Slot] = ACtx.InitialValue(init.Type);
        }
    }
    r.Body->Exec(ACtx);
    ACtx.Line = line;
    ACtx.Column = col;
    if (!r.IsFunction)
        return {};
    return std::move(locals[r.ResultSlot]);
}

TScriptVariant THostCallExpr::Eval(TRunContext& ACtx) const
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
        const THostFunction* actual = ACtx.Engine->FindMethod(self.Class(), FLowerName);
        // An override with a different parameter count is passed over and the method bound at
        // compile time is called.
        if (actual && actual->Sig && actual->Sig->Params.size() == FHost->Sig->Params.size())
            host = actual;
    }
    return CallHost(ACtx, *host, instance, FArgs, Line, Column);
}

TScriptVariant TLateCallExpr::Eval(TRunContext& ACtx) const
{
    const TScriptVariant self = FSelf->Eval(ACtx);
    void* instance = SelfInstance(self, FName);
    const THostFunction* host = ACtx.Engine->FindMethod(self.Class(), FLowerName);
    if (!host)
        throw ScriptRuntimeError(QStringLiteral("Class '%1' has no method '%2'")
                                     .arg(self.Class() ? self.Class()->Name() : QString(), FName));
    if (!host->Sig)
        throw ScriptRuntimeError(host->SigError);
    const TSignature& sig = *host->Sig;
    // These checks wait until now because the signature is known only once the object's class is.
    // With MinArgs 1 and three parameters, one to three arguments pass.
    if (static_cast<int>(FArgs.size()) < sig.MinArgs)
        throw ScriptRuntimeError(QStringLiteral("Not enough actual parameters for '%1'").arg(FName));
    if (FArgs.size() > sig.Params.size())
        throw ScriptRuntimeError(QStringLiteral("Too many actual parameters for '%1'").arg(FName));
    return CallHost(ACtx, *host, instance, FArgs, Line, Column);
}

TScriptVariant TExceptionCreateExpr::Eval(TRunContext& ACtx) const
{
    auto e = std::make_shared<TScriptExceptionObject>();
    if (FMessage)
        e->Message = FMessage->Eval(ACtx).AsString();
    // Read before the move below, because the order in which arguments are evaluated is not fixed.
    void* instance = e.get();
    return TScriptVariant::Object(instance, FClass, std::move(e));
}

} // namespace ScriptNodes
