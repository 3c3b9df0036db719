/*
 * Holds the functions, classes, methods and objects a host registers, compiles source against
 * them, and runs the resulting program under limits on steps, depth, stack, strings and arrays.
 * Registration fills vectors of entries plus maps from lower-case names to indexes, and the
 * lookups read those maps. The expected order is registration, then Compile, which replaces the
 * stored program, then Execute, which builds a new TRunContext for that run. The free functions
 * and context methods here convert, default and count the values of a run; a limit they find
 * exceeded ends it with an EScriptError of kind Aborted.
 */
#include "Zo.Script.Engine.h"

#include "Zo.Script.Compiler.h"
#include "Zo.Script.Runtime.h"

#include <pthread.h>

#include <algorithm>

namespace {

// Stack the evaluator may use below the frame that starts a run; deeper nesting ends the run. On a
// thread with a smaller stack the budget shrinks to what the thread has, less a safety margin for what
// runs between two checks (one routine's statements and expressions, a registered function). With the
// usual 8 MB stack this is thousands of nested calls of the script's own routines.
constexpr std::ptrdiff_t StackBudget = 6 * 1024 * 1024;
constexpr std::ptrdiff_t StackMargin = 1024 * 1024;
// Floor for threads whose remaining stack is smaller than the margin, where the subtraction would
// otherwise give a tiny or negative budget.
constexpr std::ptrdiff_t MinStackBudget = 64 * 1024;

} // namespace

// Gives the address below which CheckStack ends a run, measured down from this frame because the
// stack grows towards lower addresses. Near the top of an 8 MB stack, 8 less the 1 MB margin
// leaves 7 MB, capped to 6; a 2 MB thread gets about 1 MB; a 512 KB thread comes out negative and
// is raised to 64 KB.
const char* ScriptStackLimit()
{
    // The lowest address of this thread's stack, asked once per thread (for the main thread the C
    // library reads it from /proc).
    thread_local const char* low = [] {
        const char* result = nullptr;
        pthread_attr_t attr;
        // If either query fails the result stays null, and the function then falls back to the
        // full StackBudget.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0)
                result = static_cast<const char*>(address);
            // pthread_getattr_np may allocate inside attr, so it is destroyed whether or not the
            // stack query succeeded.
            pthread_attr_destroy(&attr);
        }
        return result;
    }();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    std::ptrdiff_t budget = StackBudget;
    if (low)
        budget = std::clamp(here - low - StackMargin, MinStackBudget, StackBudget);
    return here - budget;
}

// The walk starts at this class, so a class inherits from itself; a null AClass gives false.
bool TScriptClass::InheritsFrom(const TScriptClass* AClass) const
{
    int steps = 0;
    // The step bound ends the walk if the ancestor links form a ring, which LinkClasses can leave
    // behind when it throws.
    for (const TScriptClass* c = this; c && steps < 1000; c = c->FAncestor, ++steps)
        if (c == AClass)
            return true;
    return false;
}

QString TTypeRef::Name() const
{
    switch (Base) {
    case TBaseType::Variant:
        return QStringLiteral("Variant");
    case TBaseType::Integer:
        return QStringLiteral("Integer");
    case TBaseType::Double:
        return QStringLiteral("Double");
    case TBaseType::String:
        return QStringLiteral("String");
    case TBaseType::Char:
        return QStringLiteral("Char");
    case TBaseType::Boolean:
        return QStringLiteral("Boolean");
    case TBaseType::Date:
        return QStringLiteral("TDateTime");
    case TBaseType::Object:
        return Class ? Class->Name() : QStringLiteral("TObject");
    case TBaseType::Array:
        // Low 1, High 3 and an Integer element give "array[1..3] of Integer". A nested shape is
        // spelled out by the recursive Name call; without a shape the type is plain "Array".
        if (Shape)
            return QStringLiteral("array[%1..%2] of %3").arg(Shape->Low).arg(Shape->High).arg(Shape->Element.Name());
        return QStringLiteral("Array");
    }
    return {};
}

// Structural comparison: two separately built shapes match when bounds, element base type and
// element class agree, and the same holds for nested shapes. 1..3 and 0..2 differ although both
// have three items.
bool TArrayShape::SameAs(const TArrayShape& AOther) const
{
    if (Low != AOther.Low || High != AOther.High || Element.Base != AOther.Element.Base
        || Element.Class != AOther.Element.Class)
        return false;
    // With at least one side null, the pointers are equal only when both are, so an array of
    // shaped arrays does not match an array of unshaped ones.
    if (!Element.Shape || !AOther.Element.Shape)
        return Element.Shape == AOther.Element.Shape;
    return Element.Shape->SameAs(*AOther.Element.Shape);
}

// Starting value by base type alone. A shaped array also comes back empty here; storage with its
// items filled in comes from TRunContext::NewArray.
TScriptVariant ScriptDefaultValue(const TTypeRef& AType)
{
    switch (AType.Base) {
    case TBaseType::Integer:
        return TScriptVariant(qint64(0));
    case TBaseType::Double:
        return TScriptVariant(0.0);
    case TBaseType::String:
        return TScriptVariant(QString());
    case TBaseType::Char:
        // A Char is held as a string, so its default is one NUL character, not an empty string.
        return TScriptVariant(QString(QChar(u'\0')));
    case TBaseType::Boolean:
        return TScriptVariant(false);
    case TBaseType::Date:
        return TScriptVariant::FromDate(0.0);
    case TBaseType::Object:
        return TScriptVariant::Object(nullptr, nullptr);
    case TBaseType::Array:
        return TScriptVariant::Array(TScriptArray());
    case TBaseType::Variant:
        break;
    }
    return {};
}

// Converts a value to a declared type through the variant's own As... conversions; objects and
// arrays are checked instead of converted.
TScriptVariant ScriptCoerceSlow(const TScriptVariant& AValue, const TTypeRef& AType)
{
    switch (AType.Base) {
    case TBaseType::Variant:
        return AValue;
    case TBaseType::Integer:
        return TScriptVariant(AValue.AsInteger());
    case TBaseType::Double:
        return TScriptVariant(AValue.AsDouble());
    case TBaseType::String:
    case TBaseType::Char:
        return TScriptVariant(AValue.AsString());
    case TBaseType::Boolean:
        return TScriptVariant(AValue.AsBoolean());
    case TBaseType::Date:
        return TScriptVariant::FromDate(AValue.AsDateTime().Value());
    // No value is converted to an array here: whatever arrives with this target type is refused.
    case TBaseType::Array:
        throw ScriptRuntimeError(QStringLiteral("Incompatible types: 'Array' and '%1'").arg(AValue.TypeName()));
    case TBaseType::Object:
        if (AValue.IsObject()) {
            // A nil instance fits every class, and a target without a class accepts every object.
            // Otherwise the value must carry a class that is AType.Class or descends from it; an
            // instance with no class is refused.
            if (!AValue.Instance() || !AType.Class || (AValue.Class() && AValue.Class()->InheritsFrom(AType.Class)))
                return AValue;
            throw ScriptRuntimeError(QStringLiteral("Invalid class typecast: '%1' is not a '%2'")
                                         .arg(AValue.Class() ? AValue.Class()->Name() : QString(), AType.Name()));
        }
        // An unassigned value becomes nil, so an empty Variant can be assigned to an object
        // variable.
        if (AValue.IsUnassigned())
            return TScriptVariant::Object(nullptr, nullptr);
        throw ScriptRuntimeError(
            QStringLiteral("Incompatible types: '%1' and '%2'").arg(AType.Name(), AValue.TypeName()));
    }
    return AValue;
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// Storage of an array whose items (and bytes) count against the run's limits until it is freed.
TScriptVariant CountedArray(TRunContext& ACtx, qint64 ACount)
{
    // Held by shared pointer and copied into the deleter below, so the counter outlives the
    // context if an array survives the run.
    const std::shared_ptr<std::atomic<qint64>>& items = ACtx.ArrayItems;
    // Checked before anything is allocated. With a limit of 1000 and 900 items alive, a request
    // for 100 passes and one for 101 aborts.
    if (items->load(std::memory_order_relaxed) + ACount > ACtx.MaxArrayItems)
        ACtx.Abort(QStringLiteral("Arrays too large: more than %1 items").arg(ACtx.MaxArrayItems));
    std::shared_ptr<void> charge;
    // The byte charge is taken before the item count is raised, so if Charge throws, the item
    // counter is still correct. Without a current budget the charge stays empty.
    if (TScriptValueBudget* values = TScriptValueBudget::Current())
        charge = values->Charge(ACount * qint64(sizeof(TScriptVariant)));
    items->fetch_add(ACount, std::memory_order_relaxed);
    auto* storage = new TScriptArray;
    // The deleter returns exactly the ACount that was added, whatever size the storage has by
    // then, and lets go of the byte charge only after the storage is gone.
    std::shared_ptr<TScriptArray> owned(storage, [items, ACount, charge](TScriptArray* AStorage) mutable {
        items->fetch_sub(ACount, std::memory_order_relaxed);
        delete AStorage;
        charge.reset();
    });
    storage->reserve(static_cast<qsizetype>(ACount));
    return TScriptVariant::Array(std::move(owned));
}

} // namespace

// Builds an array with Count() items, each made by its own InitialValue call.
TScriptVariant TRunContext::NewArray(const TArrayShape& AShape)
{
    TScriptVariant result = CountedArray(*this, AShape.Count());
    // The const_cast is sound because the storage was just created as a non-const TScriptArray and
    // nothing else refers to it yet.
    auto& items = const_cast<TScriptArray&>(result.RawArray());
    for (qint64 i = 0; i < AShape.Count(); ++i)
        items.push_back(InitialValue(AShape.Element));
    return result;
}

// Deep copy: nested arrays are copied recursively, so the result shares no rows with its source.
// Each level is counted separately; copying 3 rows of 4 items adds 3 + 12 = 15 to the item count.
TScriptVariant TRunContext::CopyArray(const TScriptVariant& AValue)
{
    const TScriptArray& source = AValue.RawArray();
    TScriptVariant result = CountedArray(*this, source.size());
    auto& items = const_cast<TScriptArray&>(result.RawArray());
    for (const TScriptVariant& item : source)
        items.push_back(item.Type() == TScriptVariant::TType::Array ? CopyArray(item) : item);
    return result;
}

void TRunContext::AbortCancelled() { Abort(QStringLiteral("Script cancelled")); }

// The run's entry point replaces this text with one that names the budget.
void TRunContext::AbortBudget() { Abort(QStringLiteral("Step limit reached")); }

// Does not return. The error carries the context's current Line and Column, so these must be up to
// date when a limit is checked.
void TRunContext::Abort(const QString& AMessage)
{
    throw EScriptError(EScriptError::TKind::Aborted, AMessage, Line, Column);
}

void TRunContext::AbortString()
{
    Abort(QStringLiteral("String too long: more than %1 characters").arg(MaxStringLength));
}

// Compares the address of its own frame with the limit Execute stored at the start. It must run on
// the thread that called Execute, as the limit belongs to that thread's stack.
void TRunContext::CheckStack()
{
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (here < StackLimit)
        Abort(QStringLiteral("Stack overflow: the script nests calls too deeply"));
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// The routine name of a declaration: the identifier after "procedure" / "function".
QString DeclaredName(const QString& ADeclaration)
{
    // Skips the leading word and the spaces after it, then takes letters, digits and underscores:
    // "function Message: string" gives "Message". The leading word is not compared with a keyword,
    // and a declaration with nothing after it gives an empty name.
    const QString d = ADeclaration.trimmed();
    int i = 0;
    while (i < d.size() && d[i].isLetter())
        ++i;
    while (i < d.size() && d[i].isSpace())
        ++i;
    const int start = i;
    while (i < d.size() && (d[i].isLetterOrNumber() || d[i] == QLatin1Char('_')))
        ++i;
    return d.mid(start, i - start);
}

} // namespace

// Standard routines are registered once for the engine's lifetime, since Clear leaves them in
// place; the predeclared classes are dropped by Clear and made again.
TScriptEnginePrivate::TScriptEnginePrivate()
{
    RegisterStandardRoutines(*this);
    Predeclare();
}

void TScriptEnginePrivate::AddStandardFunction(const QString& ADeclaration, TScriptHandler AHandler)
{
    auto f = std::make_unique<THostFunction>();
    f->Declaration = ADeclaration;
    f->Name = DeclaredName(ADeclaration);
    f->Handler = std::move(AHandler);
    // The size before push_back is the index of the new entry. A later routine of the same name
    // takes over the map entry.
    FStandardByName.insert(f->Name.toLower(), static_cast<int>(FStandard.size()));
    FStandard.push_back(std::move(f));
}

// Keyed by the whole trimmed declaration, so functions with the same name but different
// declarations get separate entries, and the name map points to the latest one added.
void TScriptEnginePrivate::AddFunction(const QString& ADeclaration, TScriptHandler AHandler)
{
    const QString key = ADeclaration.trimmed();
    const auto it = FFunctionByDecl.constFind(key);
    if (it != FFunctionByDecl.constEnd()) {
        // Only the handler is swapped; the THostFunction keeps its address and index, so what
        // already refers to it stays valid.
        FFunctions[static_cast<size_t>(it.value())]->Handler = std::move(AHandler);
        return;
    }
    auto f = std::make_unique<THostFunction>();
    f->Declaration = key;
    f->Name = DeclaredName(key);
    f->Handler = std::move(AHandler);
    const int index = static_cast<int>(FFunctions.size());
    FFunctionByDecl.insert(key, index);
    FFunctionByName.insert(f->Name.toLower(), index);
    FFunctions.push_back(std::move(f));
}

// Finds or creates a class, ignoring case and outer spaces. The ancestor is stored by name only
// and resolved in LinkClasses, so classes may be registered in any order.
TScriptClass* TScriptEnginePrivate::EnsureClass(const QString& AName, const QString& AAncestor)
{
    const QString key = AName.trimmed().toLower();
    const auto it = FClassByName.constFind(key);
    TScriptClass* c;
    if (it != FClassByName.constEnd()) {
        c = FClasses[static_cast<size_t>(it.value())].get();
    } else {
        auto created = std::make_unique<TScriptClass>();
        created->FName = AName.trimmed();
        c = created.get();
        FClassByName.insert(key, static_cast<int>(FClasses.size()));
        FClasses.push_back(std::move(created));
    }
    // Null and empty differ: null leaves a known class's ancestor as it is, as AddMethod needs,
    // while an empty string removes it.
    if (!AAncestor.isNull())
        c->FAncestorName = AAncestor.trimmed();
    return c;
}

// Creates the class if it is not known yet. Methods are keyed by name within the class, unlike
// functions, so a new declaration of the same name replaces the old one.
void TScriptEnginePrivate::AddMethod(const QString& AClassName, const QString& ADeclaration, TScriptHandler AHandler)
{
    TScriptClass* c = EnsureClass(AClassName, QString());
    const QString key = ADeclaration.trimmed();
    const QString name = DeclaredName(key);
    const auto it = c->FMethods.constFind(name.toLower());
    if (it != c->FMethods.constEnd()) {
        THostFunction& m = *FMethods[static_cast<size_t>(it.value())];
        m.Declaration = key;
        m.Name = name;
        m.Handler = std::move(AHandler);
        // The cached signature belongs to the previous declaration and would describe the wrong
        // parameters if it were kept.
        m.Sig.reset();
        return;
    }
    auto m = std::make_unique<THostFunction>();
    m->Declaration = key;
    m->ClassName = c->FName;
    m->Name = name;
    m->Handler = std::move(AHandler);
    c->FMethods.insert(name.toLower(), static_cast<int>(FMethods.size()));
    FMethods.push_back(std::move(m));
}

// Registering a known name again updates its entry in place, so the index FindObject returns for
// that name stays the same.
void TScriptEnginePrivate::AddObject(const QString& AName, const QString& AClassName, void* AInstance)
{
    const QString key = AName.trimmed().toLower();
    const auto it = FObjectByName.constFind(key);
    TObjectEntry* e;
    if (it != FObjectByName.constEnd()) {
        e = &FObjects[static_cast<size_t>(it.value())];
    } else {
        FObjectByName.insert(key, static_cast<int>(FObjects.size()));
        FObjects.push_back({});
        // This pointer is good only until FObjects next grows, because the entries are stored by
        // value.
        e = &FObjects.back();
    }
    e->Name = AName.trimmed();
    e->ClassName = AClassName.trimmed();
    e->Instance = AInstance;
    // The class is looked up again when a script compiles; keep the one a compiled program knows when
    // it is still the same name.
    e->Class = FindClass(e->ClassName);
}

// Pointers obtained from the Find methods for registered functions, classes and methods dangle
// after this call. FStandard and its name map are kept.
void TScriptEnginePrivate::Clear()
{
    // The program goes first, before the classes and functions it was compiled against are
    // destroyed.
    Program.reset();
    FFunctions.clear();
    FFunctionByName.clear();
    FFunctionByDecl.clear();
    FMethods.clear();
    FClasses.clear();
    FClassByName.clear();
    FObjects.clear();
    FObjectByName.clear();
    // Recreates the base classes and also renews FExceptionClass, which would otherwise point to a
    // destroyed class.
    Predeclare();
}

void TScriptEnginePrivate::Predeclare()
{
    EnsureClass(QStringLiteral("TObject"), QString());
    EnsureClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    EnsureClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
    EnsureClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"));
    EnsureClass(QStringLiteral("TCustomClientDataSet"), QStringLiteral("TDataSet"));
    EnsureClass(QStringLiteral("TInterfacedObject"), QStringLiteral("TObject"));
    TScriptClass* e = EnsureClass(QStringLiteral("Exception"), QStringLiteral("TObject"));
    FExceptionClass = e;
    // The handler reads the instance as a TScriptExceptionObject, so objects of this class must
    // really be of that type.
    AddMethod(e->FName, QStringLiteral("function Message: string"),
              [](TScriptCall& ACall) { return TScriptVariant(ACall.InstanceAs<TScriptExceptionObject>()->Message); });
}

// Turns ancestor names into pointers. Links are reset first, so an ancestor that was removed or
// changed since the last call leaves no old pointer.
void TScriptEnginePrivate::LinkClasses(const QString& AUnitName)
{
    for (auto& c : FClasses) {
        c->FAncestor = nullptr;
        if (c->FAncestorName.trimmed().isEmpty())
            continue;
        const TScriptClass* ancestor = FindClass(c->FAncestorName);
        if (!ancestor)
            throw EScriptError(
                EScriptError::TKind::Compile,
                QStringLiteral("Unknown ancestor class '%1' of class '%2'").arg(c->FAncestorName, c->FName), 0, 0,
                AUnitName);
        c->FAncestor = ancestor;
    }
    // A second pass, because a ring shows only once all links are set. If A names B and B names A,
    // the count passes 1000 and raises the error; a genuine chain of up to 1000 classes is
    // accepted.
    for (auto& c : FClasses) {
        int steps = 0;
        for (const TScriptClass* a = c.get(); a; a = a->FAncestor)
            if (++steps > 1000)
                throw EScriptError(EScriptError::TKind::Compile,
                                   QStringLiteral("Class '%1' is its own ancestor").arg(c->FName), 0, 0, AUnitName);
    }
}

// Trims and lower-cases the name itself, unlike the lookups below, which expect a name already in
// lower case.
TScriptClass* TScriptEnginePrivate::FindClass(const QString& AName) const
{
    const auto c = FClassByName.constFind(AName.trimmed().toLower());
    return c == FClassByName.constEnd() ? nullptr : FClasses[static_cast<size_t>(c.value())].get();
}

// Registered functions are searched first, so a host can hide a standard routine by registering
// one with the same name.
THostFunction* TScriptEnginePrivate::FindFunction(const QString& ALowerName) const
{
    const auto f = FFunctionByName.constFind(ALowerName);
    if (f != FFunctionByName.constEnd())
        return FFunctions[static_cast<size_t>(f.value())].get();
    const auto s = FStandardByName.constFind(ALowerName);
    if (s != FStandardByName.constEnd())
        return FStandard[static_cast<size_t>(s.value())].get();
    return nullptr;
}

// The nearest class wins, so a method in a descendant hides an ancestor's method of that name. The
// walk has no step bound and depends on LinkClasses having succeeded.
THostFunction* TScriptEnginePrivate::FindMethod(const TScriptClass* AClass, const QString& ALowerName) const
{
    for (const TScriptClass* c = AClass; c; c = c->FAncestor) {
        const auto it = c->FMethods.constFind(ALowerName);
        if (it != c->FMethods.constEnd())
            return FMethods[static_cast<size_t>(it.value())].get();
    }
    return nullptr;
}

// Returns an index into FObjects, or -1 when the name is unknown.
int TScriptEnginePrivate::FindObject(const QString& ALowerName) const
{
    const auto o = FObjectByName.constFind(ALowerName);
    return o == FObjectByName.constEnd() ? -1 : o.value();
}

// ---------------------------------------------------------------------------------------------------------

TScriptEngine::TScriptEngine() : D(std::make_unique<TScriptEnginePrivate>()) {}

// Defined here, where TScriptEnginePrivate is a complete type, as the unique_ptr needs for
// deleting it.
TScriptEngine::~TScriptEngine() = default;

void TScriptEngine::Clear()
{
    D->Clear();
    FLastError.reset();
}

void TScriptEngine::AddFunction(const QString& ADeclaration, TScriptHandler AHandler)
{
    D->AddFunction(ADeclaration, std::move(AHandler));
}

void TScriptEngine::AddClass(const QString& AClassName, const QString& AAncestorName)
{
    // A null ancestor is turned into an empty one so that EnsureClass clears the ancestor instead
    // of keeping an earlier one.
    D->EnsureClass(AClassName, AAncestorName.isNull() ? QStringLiteral("") : AAncestorName);
}

void TScriptEngine::AddMethod(const QString& AClassName, const QString& ADeclaration, TScriptHandler AHandler)
{
    D->AddMethod(AClassName, ADeclaration, std::move(AHandler));
}

void TScriptEngine::AddObject(const QString& AName, const QString& AClassName, void* AInstance)
{
    D->AddObject(AName, AClassName, AInstance);
}

const TScriptClass* TScriptEngine::FindClass(const QString& AName) const { return D->FindClass(AName); }

// The old program is dropped before compiling, so after a failure IsCompiled is false and the
// earlier script cannot be run by mistake. Only EScriptError becomes a false result with
// FLastError set; other exceptions pass through.
bool TScriptEngine::Compile(const QString& ASource, const QString& AUnitName)
{
    D->Program.reset();
    FLastError.reset();
    try {
        D->Program = ScriptCompileProgram(*D, ASource, AUnitName);
        return true;
    } catch (const EScriptError& e) {
        FLastError = e;
    }
    return false;
}

bool TScriptEngine::IsCompiled() const { return D->Program != nullptr; }

// Runs the global initialisers, then the main routine. Errors leave as exceptions and are not
// stored in FLastError; the steps taken are recorded on every way out once the run has been set
// up.
void TScriptEngine::Execute()
{
    if (!D->Program)
        throw EScriptError(EScriptError::TKind::Runtime, QStringLiteral("The script is not compiled"));
    const TProgram& program = *D->Program;
    // The context keeps a raw pointer into this vector, so it must not be resized during the run.
    std::vector<TScriptVariant> globals(static_cast<size_t>(program.GlobalCount));
    TRunContext ctx;
    ctx.Globals = globals.data();
    ctx.Budgeted = FLimits.MaxSteps > 0;
    // Steps count down in both modes; without a budget they start from the largest qint64, which
    // still lets finish work out how many were used.
    ctx.StepsLeft = ctx.Budgeted ? FLimits.MaxSteps : std::numeric_limits<qint64>::max();
    ctx.Cancelled = &FCancelled;
    ctx.MaxDepth = FLimits.MaxCallDepth > 0 ? FLimits.MaxCallDepth : std::numeric_limits<int>::max();
    ctx.MaxStringLength = FLimits.MaxStringLength;
    ctx.CharactersPerStep = ctx.Budgeted ? FLimits.CharactersPerStep : 0;
    ctx.ArrayItems = std::make_shared<std::atomic<qint64>>(0);
    ctx.MaxArrayItems = FLimits.MaxArrayItems;
    // The long strings and the arrays made while the run goes on (by the script, the standard routines and
    // the registered handlers) are charged to it.
    TScriptValueBudget::TScope values(FLimits.MaxValueBytes);
    // Measured here so that the budget covers what the run nests below this frame, however deep
    // the host already was.
    ctx.StackLimit = ScriptStackLimit();
    ctx.Engine = D.get();
    auto finish = [&]() {
        // StepsLeft can fall below zero when the budget runs out. With MaxSteps 1000, 400 left
        // gives 600 taken, and -1 left counts as 0 and gives 1000.
        FStepsTaken = ctx.Budgeted ? FLimits.MaxSteps - std::max<qint64>(ctx.StepsLeft, 0)
                                   : std::numeric_limits<qint64>::max() - ctx.StepsLeft;
    };
    try {
        // Initialisers run in program order and each result is stored before the next is
        // evaluated, so a later one can read an earlier global.
        for (const TInit& init : program.Globals) {
            if (init.Value) {
                // Set before evaluating, so an error raised without a position, such as one from
                // ScriptCoerce, can be placed at this initialiser.
                ctx.Line = init.Value->Line;
                ctx.Column = init.Value->Column;
                globals[static_cast<size_t>(init.Slot)] = ScriptCoerce(init.Value->Eval(ctx), init.Type);
            } else {
                globals[static_cast<size_t>(init.Slot)] = ctx.InitialValue(init.Type);
            }
        }
        program.Main->Run(ctx);
    } catch (EScriptError& e) {
        finish();
        // An error that already has a position keeps it. The catch is by reference, so the plain
        // rethrow below carries the position added here.
        if (!e.HasPosition())
            e.SetPosition(ctx.Line, ctx.Column);
        // A negative StepsLeft marks a used-up budget, so the general text is replaced by one that
        // names the limit. An abort with steps remaining, such as a stack overflow, keeps its own
        // message.
        if (ctx.Budgeted && ctx.StepsLeft < 0 && e.Kind() == EScriptError::TKind::Aborted)
            throw EScriptError(EScriptError::TKind::Aborted,
                               QStringLiteral("Script stopped after %1 steps: endless loop?").arg(FLimits.MaxSteps),
                               e.Line(), e.Column());
        throw;
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
