// The compiler of the script dialect: one pass over the tokens, by recursive descent, straight into
// the nodes that run (no separate syntax tree). The grammar, in brief:
//
//   program     = ["program" ident ";"] declarations ["begin" statements "end" "."]
//   declarations= { "var" vars | "const" consts | ("procedure" | "function") routine }
//   type        = ident | "array" "of" type | "array" "[" const ".." const {"," ...} "]" "of" type
//   routine     = ident ["(" params ")"] [":" type] ";" declarations "begin" statements "end" ";"
//   statement   = assignment | call | "begin" ... "end" | if | case | for | while | repeat | try
//                 | with | raise | exit | break | continue
//   expression  = simple [relation simple | "in" set];  simple = term {("+"|"-"|"or"|"xor") term}
//   term        = factor {("*"|"/"|"div"|"mod"|"and"|"shl"|"shr") factor}
//   factor      = literal | designator | "(" expression ")" | "not" factor | "-" factor | "[" items "]"
//   designator  = ident {"." method [args] | "[" index {"," index} "]"} [args]
//
// A name resolves, first match wins, to: the variable of an enclosing "on E: ... do"; a method of an
// object of an enclosing "with" (innermost first); a local, parameter or routine of the routine being
// compiled; then, through the routines around it outwards, their locals, parameters and routines; a
// global of the script; a registered object; a registered function; a standard routine; a class; a
// built-in constant (True, MaxInt, ...); a type name. Everything is bound here, so nothing is looked up
// by name at run time except a method called on a Variant.

#include "Zo.Script.Compiler.h"

#include "Zo.Script.Lexer.h"
#include "Zo.Script.Nodes.Calls.h"
#include "Zo.Script.Nodes.Statements.h"

#include <QMutex>

#include <map>

using namespace ScriptNodes;

namespace {

// Turns a script's token list into a TProgram, or one routine heading into a TSignature, and stops
// at the first error by throwing EScriptError. CompileProgram links the classes and reads the
// registered declarations first, because the parse methods need both to bind names. A parse method
// starts on the first token of its construct and leaves the position just past its last one.
// ParseRoutine swaps FRoutine, FLocals and FOuter, and these decide where new names, slots and
// initializers go. Statements may add hidden slots while they are parsed, so slot counts are final
// only after the body.
constexpr int MaxNesting = 500;
constexpr qint64 MaxArrayItems = 16 * 1024 * 1024; // of one static array; the run limits what is alive
// Bounds stay within plus or minus 1099511627776, so "high - low + 1" in ParseStaticArray is at
// most about 2 to the 41st and cannot overflow a qint64.
constexpr qint64 MaxBound = qint64(1) << 40;
// Limits the height of an expression tree. A chain such as a + b + c is read by a loop, so the
// parser does not recurse and MaxNesting does not notice it, yet every further operator puts one
// more level above its left operand.
constexpr int MaxExprDepth = 400;

// What a name stands for. Kind decides which other fields count: a Var uses Where, Slot, Up, Type
// and ReadOnly; a Routine, Host or Class uses its own pointer; an Object uses Slot and Type; a
// Constant uses Value; a TypeName uses Type. The pointers are borrowed, from the program or from
// the engine.
struct TSymbol
{
    enum TKind { Var, Routine, Host, Object, Class, Constant, TypeName } Kind = Var;
    TVarExpr::TWhere Where = TVarExpr::Global;
    // For a Var, the position in the globals or in a routine's frame; for an Object, the index the
    // engine's object table knows it by.
    int Slot = 0;
    int Up = 0; // for a variable of an enclosing routine: how many routines out
    TTypeRef Type;
    bool ReadOnly = false;
    TRoutine* RoutinePtr = nullptr;
    THostFunction* HostPtr = nullptr;
    const TScriptClass* ClassPtr = nullptr;
    TScriptVariant Value;
};

// The names and storage of one level: the globals of the script, or one routine with its
// parameters, result and locals.
struct TScope
{
    // Keys are lower-case, which is what makes names case-insensitive; whoever inserts or searches
    // must lower the name first.
    QHash<QString, TSymbol> Names;
    // The next free slot. It only grows, so hidden variables and declared ones never share a slot
    // within the same scope.
    int SlotCount = 0;
};

// Holds the whole state of one compilation. FPos only moves forward and nothing is put back after
// an error, so an object is good for one source and is thrown away afterwards; SignatureOf makes a
// second one for each declaration it has to read.
class TScriptCompiler
{
public:
    TScriptCompiler(TScriptEnginePrivate& AEngine, const QString& AUnit)
        : FEngine(AEngine), FUnit(AUnit), FStackLimit(ScriptStackLimit())
    {}

    // Reads an optional program heading, the declarations and the main block, and hands the
    // finished program over to the caller. FProgram is empty afterwards, so this runs once per
    // object.
    std::unique_ptr<TProgram> CompileProgram(const QString& ASource)
    {
        FTokens = ScriptTokenize(ASource, FUnit);
        FProgram = std::make_unique<TProgram>();
        // Comes before any parsing, since types in the script are looked up among the engine's
        // classes and calls are checked against the signatures read here.
        ResolveClasses();
        if (Tok().Kind == TScriptTok::KwProgram) {
            Advance();
            ExpectIdent();
            Expect(TScriptTok::Semicolon);
        } else if (Tok().Kind == TScriptTok::KwUnit || Tok().Kind == TScriptTok::KwInterface) {
            Fail(QStringLiteral("Units are not supported; write a script with a main block"));
        }
        ParseDeclarations();
        if (Tok().Kind == TScriptTok::EndOfScript) {
            // A script may consist of declarations alone; it then gets an empty main statement, so
            // Main is set in every program that is returned.
            FProgram->Main = std::make_unique<TEmptyStmt>(Tok().Line, Tok().Column);
        } else {
            if (Tok().Kind != TScriptTok::KwBegin)
                Fail(QStringLiteral("'begin' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
            FProgram->Main = ParseCompound();
            Expect(TScriptTok::Dot);
            // Whatever follows "end." is not part of the program.
        }
        // Taken after the main block, because "with" and "on E: ..." there claim hidden global
        // slots beyond the declared variables.
        FProgram->GlobalCount = FGlobals.SlotCount;
        return std::move(FProgram);
    }

    // Reads a single heading such as "function F(A: Integer; B: Integer = 2): string". FProgram
    // and FRoutine are both null here, so nothing that adds slots, initializers or array shapes
    // may be reached; passing no routine to ParseParams and calling ParseType without AStatic
    // keeps it that way.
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
        // The closing semicolon is optional, but nothing may follow it: a directive after the
        // heading makes the declaration invalid.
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
    // Looks ahead without moving. Past the end it gives the last token again instead of reading
    // outside the list.
    const TScriptToken& Peek(int AOffset = 1) const
    {
        return FTokens[std::min<qsizetype>(FPos + AOffset, FTokens.size() - 1)];
    }
    // Stays on the last token once it is reached, so a parse method that runs out of script keeps
    // seeing the end marker and fails with a normal message.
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
    // For words that the parser treats as special only in certain places, "on", "out" and
    // "forward": they arrive as plain identifiers and stay usable as names elsewhere.
    bool IsIdent(const char* AText) const
    {
        return Tok().Kind == TScriptTok::Identifier
               && Tok().Text.compare(QLatin1String(AText), Qt::CaseInsensitive) == 0;
    }

    // Counts recursion for as long as it lives; ParseRoutine, ParseStatement, ParseExpression and
    // ParseFactor each hold one. A pair of parentheses therefore costs two levels, one in
    // ParseFactor and one in the ParseExpression it calls.
    struct TNestGuard
    {
        TScriptCompiler& C;
        explicit TNestGuard(TScriptCompiler& AC) : C(AC)
        {
            // Two limits in one test: the number of levels, and the address of the current stack
            // frame, which sinks towards FStackLimit as calls nest. The second one matters when
            // compilation starts on a thread whose stack is small or already well used.
            if (++C.FNesting > MaxNesting || static_cast<const char*>(__builtin_frame_address(0)) < C.FStackLimit)
                C.Fail(QStringLiteral("Nesting too deep: the script nests more than %1 levels").arg(MaxNesting));
        }
        ~TNestGuard() { --C.FNesting; }
    };

    // Passes a new node through, or refuses it when its tree has grown too high. Every place that
    // puts a node above others should return it through here or through Make, since the check
    // relies on seeing the tree grow step by step.
    TExprPtr Checked(TExprPtr AExpr)
    {
        if (AExpr->Depth > MaxExprDepth)
            FailAt(QStringLiteral("Expression too complex"), AExpr->Line, AExpr->Column);
        return AExpr;
    }

    // ---- classes and registered functions ----
    void ResolveClasses()
    {
        // Must precede the loop below: reading a declaration looks its type names up among the
        // linked classes.
        FEngine.LinkClasses(FUnit);
        // Every declaration is read now, so that a method reached only at run time (through a Variant)
        // has its signature; a declaration that does not parse fails where the script uses it.
        FEngine.ForEachRegisteredRoutine([this](THostFunction& AHost) {
            // Results of an earlier compilation are dropped first, so signatures are read anew
            // against the classes as they are linked now.
            AHost.Sig.reset();
            AHost.SigError.clear();
            try {
                AHost.Sig = SignatureOf(AHost.Declaration);
            } catch (const EScriptError& e) {
                // The error is kept, not thrown, so one bad declaration does not stop scripts that
                // never use the routine; EnsureSignature raises it at the place of use.
                AHost.SigError = QStringLiteral("Invalid declaration of the registered routine '%1': %2")
                                     .arg(AHost.Declaration, e.Message());
            }
        });
    }

    // After this returns, AHost.Sig is set and may be dereferenced. Normally ResolveClasses has
    // done the work; reading it here covers a routine not reached yet, for example one named in
    // the default value of a declaration that is being read earlier. Errors are reported at AAt,
    // the position in the script, because the declaration itself has no place there.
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
            // The lock covers only the search and is released before the declaration is compiled.
            // Compiling can come back to SignatureOf through a name in a default value, and this
            // mutex is not recursive, so holding it would block the thread on itself. The price is
            // that two threads may read the same text at once; both get an equal signature.
            QMutexLocker lock(&mutex);
            const auto it = cache.constFind(ADeclaration);
            if (it != cache.constEnd())
                return it.value();
        }
        TScriptCompiler inner(FEngine, FUnit);
        std::shared_ptr<const TSignature> sig = inner.CompileDeclaration(ADeclaration);
        // A class belongs to one engine, so a signature that points to one in its result or a
        // parameter must not be handed to another engine through the shared cache.
        bool namesClass = sig->Result.Class != nullptr;
        for (const TParamInfo& p : sig->Params)
            namesClass = namesClass || p.Type.Class != nullptr;
        if (!namesClass) {
            QMutexLocker lock(&mutex);
            // A full cache takes no further entries and drops none; declarations beyond the limit
            // still work and are simply read again each time.
            if (cache.size() < 4096)
                cache.insert(ADeclaration, sig);
        }
        return sig;
    }

    // Returns null when the class has no such method, which lets ParseDesignator go on to the next
    // meaning of the name. A method that is returned has its signature read, so callers use
    // host->Sig without a test.
    const THostFunction* Method(const TScriptClass* AClass, const QString& AName, const TScriptToken& AAt)
    {
        THostFunction* host = FEngine.FindMethod(AClass, AName.toLower());
        if (host)
            EnsureSignature(*host, AAt);
        return host;
    }

    // ---- names ----
    static const QHash<QString, TTypeRef>& BaseTypes()
    {
        // The map is built once, on first use, with lower-case keys. Widths and variants of a type
        // are not kept: "byte" and "int64" both give Integer, "currency" and "single" both give
        // Double, so later checks cannot tell them apart.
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
        // Lookup consults this table after the script's own names and the registered ones, so a
        // script may declare its own MaxInt. ParseDesignator types these values as Boolean or else
        // Integer; an entry of another kind needs a change there too.
        static const QHash<QString, TScriptVariant> constants{
            {QStringLiteral("true"), TScriptVariant(true)},
            {QStringLiteral("false"), TScriptVariant(false)},
            {QStringLiteral("maxint"), TScriptVariant(qint64(2147483647))},
            {QStringLiteral("rfreplaceall"), TScriptVariant(qint64(1))},
            {QStringLiteral("rfignorecase"), TScriptVariant(qint64(2))},
        };
        return constants;
    }

    // Finds what a name means at this point of the script and fills ASymbol; false means the name
    // is unknown and leaves the error to the caller. Methods of "with" objects are not covered,
    // ParseDesignator looks for those itself. AAt is only used to place errors.
    bool Lookup(const QString& AName, TSymbol& ASymbol, const TScriptToken& AAt)
    {
        const QString lower = AName.toLower();
        // Walks backwards, so the variable of the innermost handler hides one of the same name
        // further out. Routines cannot be declared inside a statement, hence these variables
        // belong to the frame being compiled and need no adjustment of Where or Up.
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
        // Goes from the nearest enclosing routine outwards. The "k-- > 0" form is needed because k
        // is unsigned: it stops after index 0 instead of wrapping round.
        for (size_t k = FOuter.size(); k-- > 0;) {
            const auto f = FOuter[k].Locals.Names.constFind(lower);
            if (f == FOuter[k].Locals.Names.constEnd())
                continue;
            ASymbol = f.value();
            if (ASymbol.Kind == TSymbol::Var) {
                // Turns a symbol stored as local to its own routine into one seen from here. With
                // two routines around the current one, a hit at k = 1 gives Up = 1, the nearest,
                // and a hit at k = 0 gives Up = 2. A by-reference parameter becomes OuterRef, so
                // that it is still followed to the caller's variable.
                ASymbol.Up = static_cast<int>(FOuter.size() - k);
                ASymbol.Where = ASymbol.Where == TVarExpr::Ref ? TVarExpr::OuterRef : TVarExpr::Outer;
            }
            return true;
        }
        const auto g = FGlobals.Names.constFind(lower);
        if (g != FGlobals.Names.constEnd()) {
            ASymbol = g.value();
            return true;
        }
        const int o = FEngine.FindObject(lower);
        if (o >= 0) {
            TObjectEntry& entry = FEngine.ObjectAt(o);
            // The class of a registered object is resolved when a script first names it, so an
            // object with an unknown class disturbs only the scripts that use it.
            entry.Class = FEngine.FindClass(entry.ClassName);
            if (!entry.Class)
                FailAt(QStringLiteral("Object '%1' is of the unknown class '%2'").arg(entry.Name, entry.ClassName),
                       AAt);
            if (entry.Class->InheritsFrom(FEngine.ExceptionClass()))
                FailAt(QStringLiteral("Object '%1' cannot be of an exception class").arg(entry.Name), AAt);
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::Object;
            ASymbol.Slot = o;
            ASymbol.Type = TTypeRef{TBaseType::Object, entry.Class};
            return true;
        }
        // Registered functions come before the type names below, so a function registered under
        // the name of a type, such as "Integer", is what a script calls.
        if (THostFunction* host = FEngine.FindFunction(lower)) {
            EnsureSignature(*host, AAt);
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::Host;
            ASymbol.HostPtr = host;
            return true;
        }
        if (const TScriptClass* c = FEngine.FindClass(lower)) {
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::Class;
            ASymbol.ClassPtr = c;
            return true;
        }
        const auto k = Constants().constFind(lower);
        if (k != Constants().constEnd()) {
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::Constant;
            ASymbol.Value = k.value();
            return true;
        }
        // Reached only when nothing else has the name. The symbol lets ParseDesignator say that a
        // type is not a value instead of calling it undeclared.
        if (BaseTypes().contains(lower)) {
            ASymbol = TSymbol{};
            ASymbol.Kind = TSymbol::TypeName;
            ASymbol.Type = BaseTypes().value(lower);
            return true;
        }
        return false;
    }

    // Where new names and slots go. It follows FRoutine, so it is right only after ParseRoutine
    // has switched both FRoutine and FLocals.
    TScope& CurrentScope() { return FRoutine ? FLocals : FGlobals; }
    // 0 in the main block, 1 in a routine declared at the top of the script, 2 in one inside it, ...
    int CurrentLevel() const { return FRoutine ? static_cast<int>(FOuter.size()) + 1 : 0; }

    // Duplicates are refused within the current scope only; a local may hide a global or a name of
    // an enclosing routine. Handler variables and hidden "with" variables do not pass through
    // here, which is why several handlers in a row can all use "E".
    void Declare(const QString& AName, const TSymbol& ASymbol, const TScriptToken& AAt)
    {
        const QString lower = AName.toLower();
        TScope& scope = CurrentScope();
        if (scope.Names.contains(lower))
            FailAt(QStringLiteral("Identifier redeclared: '%1'").arg(AName), AAt);
        scope.Names.insert(lower, ASymbol);
    }

    // Takes the next slot of the current scope. Each slot also gets an entry in Inits, which
    // callers add themselves.
    int NewSlot() { return CurrentScope().SlotCount++; }

    // Describes a variable as seen from the scope that owns it. Seen from a nested routine, Lookup
    // rewrites the copy it hands out.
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

    // The initializers of the current scope, kept in the order of the source, so that a later
    // constant or variable can build on an earlier one.
    std::vector<TInit>& Inits() { return FRoutine ? FRoutine->Locals : FProgram->Globals; }

    // ---- declarations ----
    // AStatic: static arrays (array[1..3] of ...) are allowed, as in variable declarations.
    TTypeRef ParseType(bool AStatic = false)
    {
        if (Tok().Kind == TScriptTok::KwArray) {
            Advance();
            if (Tok().Kind == TScriptTok::LBracket) {
                if (!AStatic)
                    Fail(QStringLiteral("Static arrays are allowed only in variable declarations"));
                return ParseStaticArray();
            }
            Expect(TScriptTok::KwOf);
            // The element type is checked but not kept: "array of Integer" and "array of string"
            // give the same type. Only static arrays carry their element type, in their shape.
            // "array of const" is accepted as well.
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
        // Base types are tried first, so a class registered under the name of a base type cannot
        // be reached as a type.
        if (const TScriptClass* c = FEngine.FindClass(lower))
            return TTypeRef{TBaseType::Object, c};
        FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), at);
    }

    // [low..high, low..high] of Element, the bounds constant integers.
    TTypeRef ParseStaticArray()
    {
        const TScriptToken start = Tok();
        Expect(TScriptTok::LBracket);
        std::vector<std::pair<qint64, qint64>> ranges;
        for (;;) {
            const qint64 low = ParseBound();
            Expect(TScriptTok::DotDot);
            const TScriptToken at = Tok();
            const qint64 high = ParseBound();
            // Equal bounds are fine and give one item; an empty range is an error, reported at the
            // high bound.
            if (high < low)
                FailAt(QStringLiteral("Low bound exceeds high bound"), at);
            ranges.emplace_back(low, high);
            if (!Accept(TScriptTok::Comma))
                break;
        }
        Expect(TScriptTok::RBracket);
        Expect(TScriptTok::KwOf);
        // The element may itself be a static array, so "array[1..3] of array[0..4] of T" and
        // "array[1..3, 0..4] of T" end up with the same chain of shapes.
        TTypeRef element = ParseType(true);
        // Starts from the number of items one element already holds, so the limit applies to the
        // whole array with all its dimensions.
        qint64 items = 1;
        for (const TArrayShape* s = element.Shape; s; s = s->Element.Shape)
            items *= s->Count();
        // Builds from the last range to the first, because the first index must be the outermost
        // shape. For [1..3, 0..4] of a two-item array, items goes from 2 to 10 at 0..4 and to 30
        // at 1..3, and the shape of 1..3 has the shape of 0..4 as its element.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            // The count is tested alone first. That keeps both factors of the product at or below
            // 16777216, so the multiplication cannot overflow even with the widest bounds.
            const qint64 count = it->second - it->first + 1;
            if (count > MaxArrayItems || items * count > MaxArrayItems)
                FailAt(QStringLiteral("Array too large: more than %1 items").arg(MaxArrayItems), start);
            items *= count;
            auto shape = std::make_unique<TArrayShape>();
            shape->Low = it->first;
            shape->High = it->second;
            shape->Element = element;
            element = TTypeRef{TBaseType::Array, nullptr, shape.get()};
            // The program owns the shapes, while types and nodes hold plain pointers to them. The
            // pointer was taken just above, before ownership moved, and stays valid because the
            // object itself does not move.
            FProgram->Shapes.push_back(std::move(shape));
        }
        return element;
    }

    // Reads one bound, which must be an integer known now: with "const N = 5", the bound 2 * N + 1
    // gives 11. The expression is used only for its value and is then dropped.
    qint64 ParseBound()
    {
        const TScriptToken at = Tok();
        // A simple expression is enough, since a comparison could not give an integer; it ends by
        // itself at "..", "," or "]".
        const TExprPtr e = ParseSimpleExpression();
        TScriptVariant v;
        if (!ConstantValue(*e, v) || v.Type() != TScriptVariant::TType::Integer)
            FailAt(QStringLiteral("Constant integer expected for an array bound"), at);
        if (v.RawInteger() < -MaxBound || v.RawInteger() > MaxBound)
            FailAt(QStringLiteral("Array bound out of range: %1").arg(v.RawInteger()), at);
        return v.RawInteger();
    }

    // The value of an expression known when the script compiles: literals, constants declared with a
    // literal, and + - * of those.
    bool ConstantValue(const TExpr& AExpr, TScriptVariant& AValue) const
    {
        if (auto* c = dynamic_cast<const TConstExpr*>(&AExpr)) {
            AValue = c->Value();
            return true;
        }
        // Read-only is not sufficient on its own: a const parameter is read-only too but has no
        // entry in FKnownConsts. Constants of an enclosing routine (Up other than 0) are not
        // followed, so a nested routine can use only its own constants and the global ones here.
        if (auto* v = dynamic_cast<const TVarExpr*>(&AExpr)) {
            if (!v->ReadOnly || v->Up != 0 || (v->Where != TVarExpr::Global && v->Where != TVarExpr::Local))
                return false;
            // Slot numbers repeat from scope to scope, so the key includes the owner: null for a
            // global, the current routine for a local.
            const auto it = FKnownConsts.find({v->Where == TVarExpr::Global ? nullptr : FRoutine, v->Slot});
            if (it == FKnownConsts.end())
                return false;
            AValue = it->second;
            return true;
        }
        TScriptVariant a, b;
        // True when the node is of the wanted kind and both sides are known numbers, left in a and
        // b. A failed cast gives null, which ends the test before anything is dereferenced.
        auto both = [&](const auto* AOp) {
            return AOp && ConstantValue(*AOp->Left(), a) && ConstantValue(*AOp->Right(), b) && a.IsNumeric()
                   && b.IsNumeric();
        };
        try {
            if (auto* n = dynamic_cast<const TNegExpr*>(&AExpr); n && ConstantValue(*n->Value(), a) && a.IsNumeric()) {
                AValue = ScriptOps::Negate(a);
                return true;
            }
            if (both(dynamic_cast<const TBinaryExpr<TOpAdd>*>(&AExpr))) {
                AValue = ScriptOps::Add(a, b);
                return true;
            }
            if (both(dynamic_cast<const TBinaryExpr<TOpSub>*>(&AExpr))) {
                AValue = ScriptOps::Subtract(a, b);
                return true;
            }
            if (both(dynamic_cast<const TBinaryExpr<TOpMul>*>(&AExpr))) {
                AValue = ScriptOps::Multiply(a, b);
                return true;
            }
        } catch (const EScriptError&) { // overflow
        }
        return false;
    }

    // The number of arguments a call must supply: those before the first default. For (A; B = 1; C
    // = 2) it is 1. ParseParams refuses a parameter without default after one that has it, so
    // counting up to the first is enough.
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
        // Set by the first default and kept for the rest of the list, so every later parameter
        // needs one as well.
        bool defaults = false;
        for (;;) {
            TParamMode mode = TParamMode::Value;
            if (Accept(TScriptTok::KwConst))
                mode = TParamMode::Const;
            else if (Accept(TScriptTok::KwVar))
                mode = TParamMode::Var;
            else if (IsIdent("out") && Peek().Kind == TScriptTok::Identifier) {
                // "out" is a mode only when another identifier follows it; in "(out: Integer)" it
                // is the name of the parameter.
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
                // The default expression is a single node owned by one parameter, so "A, B:
                // Integer = 1" cannot be shared between two and is refused. That is also what
                // makes the move inside the loop below correct.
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
                // Compares with all parameters read so far, including those of the same group, so
                // "A, a: Integer" is caught too.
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
                    // FLocals is fresh when ParseRoutine calls this, so the parameters take slots
                    // 0, 1, 2 ... in their order. In "function F(A, B: Integer): Integer", A is
                    // slot 0, B is 1, the result 2, and the first local 3.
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

    // What may stand as a default value: a constant node, a global script constant, or the
    // negative of one of these. It is a different question from ConstantValue: the value need not
    // be known yet, only be fixed by the time routines are called.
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

    // Accepts the sections in any order and as often as they occur, and stops without an error at
    // the first other token; the caller decides whether "begin" or the end of the script is
    // acceptable there.
    void ParseDeclarations()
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

    // One "var" covers several lines: the loop goes on for as long as another identifier follows
    // the semicolon.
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
            // The one place, apart from nested element types, that allows a static array.
            const TTypeRef type = ParseType(true);
            TExprPtr init;
            if (Accept(TScriptTok::Equal)) {
                if (names.size() != 1)
                    Fail(QStringLiteral("Only one variable can be initialized"));
                if (type.Shape)
                    Fail(QStringLiteral("A static array cannot be initialized in its declaration"));
                // Parsed before the variable is declared below, so the name inside its own
                // initializer means something declared earlier or is unknown.
                init = ParseExpression();
            }
            Expect(TScriptTok::Semicolon);
            for (const TScriptToken& n : names) {
                const int slot = NewSlot();
                Declare(n.Text, VarSymbol(slot, type, false), n);
                // Only one name can have an initializer, so moving it inside the loop never leaves
                // a later name without its own.
                Inits().push_back(TInit{slot, type, std::move(init)});
            }
        } while (Tok().Kind == TScriptTok::Identifier);
    }

    // Constants take slots and initializers like variables and differ by being read-only. A value
    // need not be a literal; what the compiler can work out is noted separately for array bounds.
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
            if (value->Type.Shape)
                FailAt(QStringLiteral("Constant expression expected"), value->Line, value->Column);
            Expect(TScriptTok::Semicolon);
            // With Variant as the type, the constant takes over whatever type is known for its
            // value, so that later checks on methods, indexes and arguments can work with it.
            if (type.Base == TBaseType::Variant)
                type = value->Type;
            const int slot = NewSlot();
            TScriptVariant known;
            // Noted only when the value already fits the declared type. Other constants keep
            // working at run time through their slot, but cannot serve as an array bound.
            if (ConstantValue(*value, known) && ScriptTypeMatches(known, type.Base))
                FKnownConsts[{FRoutine, slot}] = known;
            Inits().push_back(TInit{slot, type, std::move(value)});
            // Declared after its value has been read, so a constant cannot refer to itself.
            Declare(n.Text, VarSymbol(slot, type, true), n);
            if (!FRoutine)
                FConstSlots.insert(slot);
        } while (Tok().Kind == TScriptTok::Identifier);
    }

    // A routine, at the top of the script or inside another one; a nested routine reaches the
    // parameters and locals of the routines around it.
    void ParseRoutine()
    {
        TNestGuard guard(*this);
        const bool isFunction = Tok().Kind == TScriptTok::KwFunction;
        Advance();
        const TScriptToken nameTok = Tok();
        const QString name = ExpectIdent();
        auto routine = std::make_unique<TRoutine>();
        TRoutine* r = routine.get();
        r->Name = name;
        r->IsFunction = isFunction;
        // Puts the enclosing routine aside with its names and slot counter, so its numbering goes
        // on unchanged after the nested one. At the top of the script there is nothing to save, as
        // globals have their own scope.
        if (FRoutine)
            FOuter.push_back({FRoutine, std::move(FLocals)});
        // Depends on the push above and on FRoutine still being the enclosing routine. A routine
        // at the top gets 1; one directly inside it finds one saved entry and gets 2.
        r->Level = FRoutine ? static_cast<int>(FOuter.size()) + 1 : 1;
        FRoutine = r;
        FLocals = TScope{};
        if (Tok().Kind == TScriptTok::LParen)
            ParseParams(r->Params, r);
        // Must follow ParseParams, which fills the list, and precede the body, where a recursive
        // call is checked against it.
        r->MinArgs = MinArgs(r->Params);
        if (isFunction) {
            Expect(TScriptTok::Colon);
            r->Result = ParseType();
            // The result takes the slot right after the parameters. ParseStatement and
            // ParseSimpleStatement use this number for "exit(...)" and for assignments to the
            // function's name.
            r->ResultSlot = FLocals.SlotCount++;
            TSymbol s;
            s.Kind = TSymbol::Var;
            s.Where = TVarExpr::Local;
            s.Slot = r->ResultSlot;
            s.Type = r->Result;
            // A parameter named Result keeps its name; the function's result is then reached
            // through the function's name or "exit(...)".
            if (!FLocals.Names.contains(QStringLiteral("result")))
                FLocals.Names.insert(QStringLiteral("result"), s);
            r->Locals.push_back(TInit{r->ResultSlot, r->Result, nullptr});
        }
        Expect(TScriptTok::Semicolon);
        if (IsIdent("forward"))
            Fail(QStringLiteral("Forward declarations are not supported"));
        // Declared before its body so that it can call itself.
        {
            TSymbol s;
            s.Kind = TSymbol::Routine;
            s.RoutinePtr = r;
            // The routine's name belongs to the scope around it, which has already been moved into
            // FOuter for a nested routine. Using CurrentScope here would put it among the
            // routine's own locals.
            TScope& enclosing = r->Level > 1 ? FOuter.back().Locals : FGlobals;
            if (enclosing.Names.contains(name.toLower()))
                FailAt(QStringLiteral("Identifier redeclared: '%1'").arg(name), nameTok);
            enclosing.Names.insert(name.toLower(), s);
        }
        // The program takes ownership now; r and the pointer in the symbol stay valid because the
        // routine object does not move.
        FProgram->Routines.push_back(std::move(routine));
        // May call ParseRoutine again for nested routines, which restores FRoutine and FLocals
        // before it returns.
        ParseDeclarations();
        if (Tok().Kind != TScriptTok::KwBegin)
            Fail(QStringLiteral("'begin' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        r->Body = ParseCompound();
        Expect(TScriptTok::Semicolon);
        // Taken after the body, which can add hidden slots for "with" objects and handler
        // variables.
        r->LocalCount = FLocals.SlotCount;
        // Restores the enclosing routine in the reverse order of the push. Without it, the rest of
        // the enclosing routine would claim slots in the wrong frame.
        if (r->Level > 1) {
            FRoutine = FOuter.back().Routine;
            FLocals = std::move(FOuter.back().Locals);
            FOuter.pop_back();
        } else {
            FRoutine = nullptr;
            FLocals = TScope{};
        }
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

    // Tokens that close a statement list. The end of the script is among them so that a missing
    // "end" is reported by the caller as the word it expects. "else" is not: it belongs to "if",
    // "case" or "try", whose own methods deal with it.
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

    // Reads statements up to a closing word, which it leaves for the caller to check. Semicolons
    // separate statements, so the last one may go without and several in a row are harmless.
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
            // This also guarantees progress: when ParseStatement consumes nothing, as it does at a
            // stray "else", the list ends here with an error instead of looping.
            if (!EndsList())
                Fail(QStringLiteral("';' expected but %1 found").arg(ScriptTokenDisplay(Tok())));
        }
    }

    // Returns null for an empty statement, as in "if A then else B" or a loop with no body. Lists
    // leave such a statement out, and ParseWith tests for it; the other callers pass the null on
    // to their node.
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
            // Taken as soon as it is seen, so an "else" belongs to the nearest "if". A semicolon
            // before it ends the "if", and then the "else" is left to an enclosing "case" or
            // "try".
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
            // Counts only around the body, since "break" and "continue" are statements and cannot
            // occur in the condition.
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
            // FLoops needs no saving in ParseRoutine: routines stand only among declarations,
            // where no loop is open.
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
                // "exit(X)" carries an assignment to the result slot together with the leaving.
                // The target gets the function's type, as it does for an assignment to Result.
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
            // A bare "raise" is recognised by what follows it: a semicolon, a word that closes a
            // list, or "else".
            if (Tok().Kind != TScriptTok::Semicolon && !EndsList() && Tok().Kind != TScriptTok::KwElse)
                value = ParseExpression();
            return std::make_unique<TRaiseStmt>(std::move(value), FEngine.ExceptionClass(), start.Line, start.Column);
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

    // An assignment or a call; both start with an identifier, so the choice falls after the left
    // side has been read. Function names before ":=" are handled first, because ParseDesignator
    // would turn them into calls.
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
        // ... and so is the name of an enclosing function, from a routine nested in it.
        if (FRoutine && Peek().Kind == TScriptTok::Assign) {
            TSymbol sym;
            // Only a function that is being compiled around this routine has a result to set.
            // Another function found by Lookup matches no entry in FOuter and falls through to
            // ParseDesignator, where the call it gives is refused as a target.
            if (Lookup(start.Text, sym, start) && sym.Kind == TSymbol::Routine && sym.RoutinePtr->IsFunction)
                for (size_t k = FOuter.size(); k-- > 0;)
                    if (FOuter[k].Routine == sym.RoutinePtr) {
                        Advance();
                        Advance();
                        // The distance is counted as in Lookup: from a routine nested directly in
                        // the function, FOuter.size() - k is 1.
                        auto target =
                            std::make_unique<TVarExpr>(TVarExpr::Outer, sym.RoutinePtr->ResultSlot, false, start.Line,
                                                       start.Column, static_cast<int>(FOuter.size() - k));
                        target->Type = sym.RoutinePtr->Result;
                        TExprPtr value = ParseExpression();
                        return std::make_unique<TAssignStmt>(std::move(target), std::move(value), start.Line,
                                                             start.Column);
                    }
        }
        // Called directly and not through ParseFactor, which would refuse procedures without a
        // value and wrap a static array in a copying node that cannot be assigned to.
        TExprPtr target = ParseDesignator();
        if (Tok().Kind == TScriptTok::Assign) {
            const TScriptToken assign = Tok();
            Advance();
            TExprPtr value = ParseExpression();
            // An index into something other than a static array, such as S[2] := 'x'. The node is
            // taken apart because the assignment has to change the container, not a value read out
            // of it; so the base must be a place that can be written and not a constant.
            if (auto* index = dynamic_cast<TIndexExpr*>(target.get())) {
                const auto* var = dynamic_cast<const TVarExpr*>(index->Base().get());
                if (!index->Base()->IsLValue() || (var && var->ReadOnly))
                    FailAt(QStringLiteral("Left side cannot be assigned to"), start);
                TExprPtr base = index->TakeBase();
                TExprPtr at = index->TakeIndex();
                return std::make_unique<TCharAssignStmt>(std::move(base), std::move(at), std::move(value), start.Line,
                                                         start.Column);
            }
            if (target->Type.Shape) {
                // The whole array, or a row of one: the items are copied into it.
                if (!target->IsLValue())
                    FailAt(QStringLiteral("Left side cannot be assigned to"), start);
                // ParseFactor wraps an array used as a value in a copying node. The assignment
                // copies the items itself, so the wrapper is removed to save a second copy.
                if (auto* copy = dynamic_cast<TArrayValueExpr*>(value.get()))
                    value = copy->TakeArray();
                // Arrays must match in shape, so that items can be copied one to one. A Variant is
                // let through, because what it holds is known only at run time.
                if (value->Type.Base != TBaseType::Variant
                    && !(value->Type.Shape && value->Type.Shape->SameAs(*target->Type.Shape)))
                    FailAt(QStringLiteral("Incompatible types: '%1' and '%2'")
                               .arg(target->Type.Name(), value->Type.Name()),
                           assign);
                return std::make_unique<TArrayAssignStmt>(std::move(target), std::move(value), start.Line,
                                                          start.Column);
            }
            if (dynamic_cast<TStaticIndexExpr*>(target.get())) {
                if (!target->IsLValue())
                    FailAt(QStringLiteral("Left side cannot be assigned to"), start);
                return std::make_unique<TAssignStmt>(std::move(target), std::move(value), start.Line, start.Column);
            }
            // The last kind of target is a plain variable; a call, an object or a constant gives
            // null here or is read-only.
            auto* var = dynamic_cast<TVarExpr*>(target.get());
            if (!var || var->ReadOnly)
                FailAt(QStringLiteral("Left side cannot be assigned to"), start);
            return std::make_unique<TAssignStmt>(std::move(target), std::move(value), start.Line, start.Column);
        }
        // Catches "X = 1" written for "X := 1", which would otherwise get the less helpful message
        // below.
        if (Tok().Kind == TScriptTok::Equal && dynamic_cast<TVarExpr*>(target.get()))
            Fail(QStringLiteral("':=' expected but '=' found"));
        // Of all expressions only calls make sense as a statement. The result, if there is one, is
        // not asked for, so procedures and functions are both accepted.
        if (!dynamic_cast<TCallBase*>(target.get()))
            FailAt(QStringLiteral("Statement expected but expression found"), start);
        return std::make_unique<TCallStmt>(std::move(target), start.Line, start.Column);
    }

    // Reads "1, 3..5, X" up to, but not including, AEnd. Used for the labels of a "case" and for
    // the items after "in [". A list that starts with AEnd is empty, which "in []" allows and
    // ParseCase refuses. High stays null for a single value.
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

    // Branches are kept in the order of the source. An "else" is read as a whole statement list
    // and closes the "case", so no branch can follow it.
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
            // The semicolon after a branch may be left out only before "end" or "else".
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
        // Looks the name up directly, without building an expression: a loop needs the bare
        // variable. Parameters and variables of enclosing routines qualify too, and Where and Up
        // carry that over to the node.
        if (!Lookup(name, sym, varTok))
            FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), varTok);
        if (sym.Kind != TSymbol::Var || sym.ReadOnly)
            FailAt(QStringLiteral("For loop control variable must be a simple variable"), varTok);
        // A Variant is accepted as well, since its content is not known here.
        if (sym.Type.Base != TBaseType::Integer && sym.Type.Base != TBaseType::Variant)
            FailAt(QStringLiteral("For loop control variable must have an integer type"), varTok);
        auto var = std::make_unique<TVarExpr>(sym.Where, sym.Slot, false, varTok.Line, varTok.Column, sym.Up);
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

    // Handles both forms; "try" with "finally" and "except" together has to be written as two
    // nested blocks. An "except" part either is a series of "on" handlers with an optional "else",
    // or a plain list of statements that is stored as the else part with no handlers.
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
                // For "on E: EConvertError do" the first identifier is the variable and the second
                // the class; for "on EConvertError do" there is only the class. Which one was read
                // shows only at the colon, so it is first taken as the class.
                const TScriptToken first = Tok();
                QString varName;
                QString className = ExpectIdent();
                if (Accept(TScriptTok::Colon)) {
                    varName = className;
                    className = ExpectIdent();
                }
                h.Class = FEngine.FindClass(className);
                if (!h.Class)
                    FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(className), first);
                // Accepts the exception classes and also any ancestor of their root class, since
                // such a class covers every exception.
                if (!h.Class->InheritsFrom(FEngine.ExceptionClass())
                    && !FEngine.ExceptionClass()->InheritsFrom(h.Class))
                    FailAt(QStringLiteral("Exception class expected: '%1'").arg(className), first);
                Expect(TScriptTok::KwDo);
                if (!varName.isEmpty()) {
                    const int slot = NewSlot();
                    TTypeRef type{TBaseType::Object, FEngine.ExceptionClass()};
                    Inits().push_back(TInit{slot, TTypeRef{}, nullptr});
                    TSymbol s = VarSymbol(slot, type, false);
                    // The variable is visible in its handler alone, so it goes into a block scope
                    // and not through Declare. Its slot stays reserved for the rest of the scope
                    // and is not used again.
                    FBlockScopes.push_back({{varName.toLower(), s}});
                    auto var = std::make_unique<TVarExpr>(s.Where, slot, false, first.Line, first.Column);
                    h.Var = std::move(var);
                }
                h.Body = ParseStatement();
                // Pushed only for a handler with a variable, so the pop depends on the same
                // condition; an unconditional one would remove the scope of a handler further out.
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
                                                     FEngine.ExceptionClass(), start.Line, start.Column);
        // Tells an "else" with no statements from a missing one; in both cases the list of
        // statements is empty.
        stmt->FHasElse = hasElse;
        return stmt;
    }

    // ---- expressions ----
    TExprPtr ParseExpression()
    {
        TNestGuard guard(*this);
        // Comparisons bind weakest, so "A + 1 > B * 2" compares two finished sums. It also means
        // that "A > 0 and B > 0" reads as "A > (0 and B) > 0" and needs parentheses around each
        // comparison.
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
                // A bracket right after "in" is read here as a set, where ranges such as 1..5 are
                // allowed. Anything else after "in" is an ordinary value tested as a whole.
                if (Tok().Kind == TScriptTok::LBracket) {
                    Advance();
                    auto items = ParseLabels(TScriptTok::RBracket);
                    Expect(TScriptTok::RBracket);
                    // Read before left is moved into the new node. The depth is worked out by hand
                    // for "in" because its height depends on every item; for items of depth 1 and
                    // a left side of depth 3, the node gets 4.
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
            // Reached only after an operator has been applied; an expression without a comparison
            // leaves through the return above and keeps its own type.
            left->Type.Base = TBaseType::Boolean;
        }
    }

    // Builds a node over two operands, placed at the operator so that errors at run time point
    // there, and checks the height of the result.
    template <typename TNode>
    TExprPtr Make(TExprPtr ALeft, TExprPtr ARight, const TScriptToken& AOp)
    {
        return Checked(std::make_unique<TNode>(std::move(ALeft), std::move(ARight), AOp.Line, AOp.Column));
    }

    // The loop makes operators of equal rank group to the left: 10 - 3 - 2 is (10 - 3) - 2 = 5.
    TExprPtr ParseSimpleExpression()
    {
        TExprPtr left = ParseTerm();
        for (;;) {
            const TScriptToken op = Tok();
            switch (op.Kind) {
            case TScriptTok::Plus: {
                Advance();
                // Remembered before left is moved away. Text plus anything counts as text, so that
                // an index into the sum is known to give a character; a sum that starts with
                // another type keeps the type its node has.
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

    // Works like ParseSimpleExpression one rank higher. "and" stands here beside "*", so "A or B
    // and C" is "A or (B and C)".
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

    // The operand of "not" and of a sign is again a factor, so both bind more tightly than any
    // binary operator: "-A * B" is "(-A) * B" and "not A = B" is "(not A) = B".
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
            // A text literal may be indexed at once, as in 'abc'[2]; numbers and nil take no
            // suffixes.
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
            // "not" of a Boolean is a Boolean. For other operands the type is left open, to be
            // settled by the value at run time.
            e->Type = type.Base == TBaseType::Boolean ? type : TTypeRef{};
            return e;
        }
        case TScriptTok::Minus: {
            Advance();
            TExprPtr v = ParseFactor();
            // A negative number becomes one constant, so -5 is accepted wherever a constant node
            // is asked for. "-N" with a named constant stays a negation, which ConstantValue and
            // IsConstantExpr look into.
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
                    // Sets with ranges are read in ParseExpression, directly after "in"; a bracket
                    // that arrives here is a list of single values.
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
            // As a value, a static array is wrapped in a node of its own. Code that needs the
            // array's storage, the left side of an assignment or Low and High, calls
            // ParseDesignator and gets it without the wrapper.
            if (e->Type.Shape)
                e = std::make_unique<TArrayValueExpr>(std::move(e));
            return e;
        }
        default:
            Fail(QStringLiteral("Expression expected but %1 found").arg(ScriptTokenDisplay(t)));
        }
    }

    // Returns an empty list both for "F" and for "F()", so a call without arguments needs no
    // parentheses.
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

    // Checks the number of arguments, and for by-reference parameters also that each argument is a
    // place that can be written and has a fitting type. Types of plain value arguments are not
    // compared here.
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
            // Narrowed step by step to something with storage of its own: an item of a static
            // array or a variable. Calls, sums and literals end as null.
            const TExpr* arg = AArgs[i].get();
            if (auto* item = dynamic_cast<const TStaticIndexExpr*>(arg); item && item->IsLValue())
                arg = item; // an item of a static array
            else if (!dynamic_cast<const TVarExpr*>(arg))
                arg = nullptr;
            if (!arg)
                FailAt(QStringLiteral("Variable required for parameter '%1' of '%2'").arg(p.Name, AName),
                       AArgs[i]->Line, AArgs[i]->Column);
            if (arg->Type.Shape) // a whole static array keeps its storage: it is never passed by reference
                FailAt(QStringLiteral("Types of actual and formal var parameters must be identical"), AArgs[i]->Line,
                       AArgs[i]->Column);
            const TTypeRef& argType = arg->Type;
            if (auto* var = dynamic_cast<const TVarExpr*>(arg); var && var->ReadOnly)
                FailAt(QStringLiteral("Constant object cannot be passed as var parameter"), AArgs[i]->Line,
                       AArgs[i]->Column);
            // By reference both sides share one storage, so types have to be equal. Exceptions are
            // a Variant on either side, and String and Char, which count as one kind here.
            if (p.Type.Base != TBaseType::Variant && argType.Base != TBaseType::Variant && !(p.Type == argType)
                && !(IsTextType(p.Type) && IsTextType(argType)))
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
            // A hidden variable keeps the object, so "with GetSheet do ..." calls GetSheet once
            // however many methods the body uses.
            const int slot = NewSlot();
            Inits().push_back(TInit{slot, TTypeRef{}, nullptr});
            // The class is copied into the scope now, since the object node itself is moved into
            // the assignment two lines further on.
            TWithScope scope{FRoutine ? TVarExpr::Local : TVarExpr::Global, slot, object->Type.Class};
            auto target = std::make_unique<TVarExpr>(scope.Where, slot, false, at.Line, at.Column);
            list.push_back(std::make_unique<TAssignStmt>(std::move(target), std::move(object), at.Line, at.Column));
            // Pushed before the next object is read, so in "with A, B do" the name B may already
            // be a method of A, just as if the two were nested.
            FWithScopes.push_back(scope);
            ++pushed;
            if (!Accept(TScriptTok::Comma))
                break;
        }
        Expect(TScriptTok::KwDo);
        TStmtPtr body = ParseStatement();
        // Removes exactly the scopes added here and leaves those of an enclosing "with" in place.
        FWithScopes.resize(FWithScopes.size() - pushed);
        if (body)
            list.push_back(std::move(body));
        return std::make_unique<TBlockStmt>(std::move(list), start.Line, start.Column);
    }

    // Reads a name with everything attached to it: arguments, methods and indexes. The node it
    // returns still stands for the place itself, so it can be assigned to or passed by reference
    // if its kind allows.
    TExprPtr ParseDesignator()
    {
        const TScriptToken t = Tok();
        const QString name = ExpectIdent();
        for (auto it = FWithScopes.rbegin(); it != FWithScopes.rend(); ++it)
            if (const THostFunction* host = Method(it->Class, name, t)) {
                // The object comes from the hidden variable, marked read-only because the script
                // has no name for it and must not change it.
                auto self = std::make_unique<TVarExpr>(it->Where, it->Slot, true, t.Line, t.Column);
                self->Type = TTypeRef{TBaseType::Object, it->Class};
                auto args = ParseArgs();
                CheckArgs(name, host->Sig->Params, host->Sig->MinArgs, args, t);
                return ParseSuffixes(
                    Checked(std::make_unique<THostCallExpr>(host, std::move(self), std::move(args), t.Line, t.Column)));
            }
        TSymbol sym;
        if (!Lookup(name, sym, t)) {
            // Low and High are recognised only when nothing else has that name, so a script or a
            // registered function may use either name for itself.
            if (name.compare(QLatin1String("low"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("high"), Qt::CaseInsensitive) == 0)
                return ParseSuffixes(ParseBoundOf(t));
            FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), t);
        }
        TExprPtr e;
        switch (sym.Kind) {
        case TSymbol::Var: {
            auto v = std::make_unique<TVarExpr>(sym.Where, sym.Slot, sym.ReadOnly, t.Line, t.Column, sym.Up);
            v->Type = sym.Type;
            e = std::move(v);
            break;
        }
        case TSymbol::Constant: {
            auto c = std::make_unique<TConstExpr>(sym.Value, t.Line, t.Column);
            // The table in Constants holds Booleans and integers only, which is why two types are
            // enough.
            c->Type.Base = sym.Value.Type() == TScriptVariant::TType::Boolean ? TBaseType::Boolean : TBaseType::Integer;
            e = std::move(c);
            break;
        }
        case TSymbol::Routine: {
            auto args = ParseArgs();
            CheckArgs(name, sym.RoutinePtr->Params, sym.RoutinePtr->MinArgs, args, t);
            // The second argument says how many frames to go out from the caller to the one that
            // encloses the called routine. The main block calling a routine of level 1 gives 0 - 0
            // = 0; that routine calling itself gives 1 - 0 = 1; calling a routine nested in it
            // gives 1 - 1 = 0.
            e = std::make_unique<TRoutineCallExpr>(sym.RoutinePtr, CurrentLevel() - (sym.RoutinePtr->Level - 1),
                                                   std::move(args), t.Line, t.Column);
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
                // Scripts get other objects only from the program or from registered routines;
                // exceptions are the one kind they may create, for use with "raise".
                if (!sym.ClassPtr->InheritsFrom(FEngine.ExceptionClass()))
                    FailAt(QStringLiteral("Scripts cannot create objects of class '%1'").arg(sym.ClassPtr->Name()), t);
                auto args = ParseArgs();
                if (args.size() > 1)
                    FailAt(QStringLiteral("Too many actual parameters for 'Create'"), m);
                // The message is optional; without it the node gets a null expression.
                e = std::make_unique<TExceptionCreateExpr>(sym.ClassPtr, args.empty() ? nullptr : std::move(args[0]),
                                                           t.Line, t.Column);
            } else if (Tok().Kind == TScriptTok::LParen) {
                auto args = ParseArgs();
                // A class name in front of parentheses is a cast and takes exactly one value.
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

    // Low(a) and High(a) of a static array: constants.
    TExprPtr ParseBoundOf(const TScriptToken& AName)
    {
        Expect(TScriptTok::LParen);
        const TScriptToken at = Tok();
        if (at.Kind != TScriptTok::Identifier)
            FailAt(QStringLiteral("Static array expected"), at);
        // Only the type of the array is used and the node is then dropped, so an index in it is
        // never evaluated. For "A: array[1..3, 0..4]", Low(A[1]) is 0 and High(A[1]) is 4.
        const TExprPtr array = ParseDesignator();
        Expect(TScriptTok::RParen);
        if (!array->Type.Shape)
            FailAt(QStringLiteral("Static array expected"), at);
        const bool low = AName.Text.compare(QLatin1String("low"), Qt::CaseInsensitive) == 0;
        // Being a plain constant, the result may itself serve as an array bound or as a default
        // value.
        auto e = std::make_unique<TConstExpr>(TScriptVariant(low ? array->Type.Shape->Low : array->Type.Shape->High),
                                              AName.Line, AName.Column);
        e->Type.Base = TBaseType::Integer;
        return e;
    }

    // Applies methods and indexes from left to right, each one wrapping the expression so far,
    // until a token comes that continues nothing. The type known after each step decides how the
    // next one is bound.
    TExprPtr ParseSuffixes(TExprPtr AExpr)
    {
        TExprPtr e = std::move(AExpr);
        for (;;) {
            const TScriptToken t = Tok();
            if (t.Kind == TScriptTok::Dot) {
                Advance();
                const TScriptToken m = Tok();
                const QString method = ExpectIdent();
                // With a known class the method is bound now, and a wrong name or argument count
                // is an error of compilation.
                if (e->Type.Base == TBaseType::Object && e->Type.Class) {
                    const THostFunction* host = Method(e->Type.Class, method, m);
                    if (!host)
                        FailAt(QStringLiteral("Undeclared identifier: '%1'").arg(method), m);
                    auto args = ParseArgs();
                    CheckArgs(method, host->Sig->Params, host->Sig->MinArgs, args, m);
                    e = std::make_unique<THostCallExpr>(host, std::move(e), std::move(args), m.Line, m.Column);
                } else if (e->Type.Base == TBaseType::Variant || e->Type.Base == TBaseType::Object) {
                    auto args = ParseArgs();
                    // Without a known class only the name is kept and the method is looked up when
                    // the call runs, so neither the name nor the arguments can be checked here.
                    e = std::make_unique<TLateCallExpr>(std::move(e), method, std::move(args), m.Line, m.Column);
                } else {
                    FailAt(QStringLiteral("Record, object or class type required"), t);
                }
            } else if (t.Kind == TScriptTok::LBracket && e->Type.Shape) {
                // a[i], a[i, j], a[i][j]
                Advance();
                for (;;) {
                    // Each index takes one dimension off the type, so a comma after the last
                    // dimension fails here. A new bracket is different: if the items are text,
                    // "A[1][2]" is the second index on the text itself.
                    if (!e->Type.Shape)
                        Fail(QStringLiteral("Too many indexes for the array"));
                    TExprPtr index = ParseExpression();
                    // Fetched before e is moved into the new node; the program owns the shape, so
                    // the pointer outlives the move.
                    const TArrayShape* shape = e->Type.Shape;
                    e = Checked(
                        std::make_unique<TStaticIndexExpr>(std::move(e), std::move(index), shape, t.Line, t.Column));
                    if (!Accept(TScriptTok::Comma))
                        break;
                }
                Expect(TScriptTok::RBracket);
                // The nodes were checked one by one inside the loop, so the check at the end of
                // the outer loop is skipped.
                continue;
            } else if (t.Kind == TScriptTok::LBracket) {
                Advance();
                TExprPtr index = ParseExpression();
                if (Tok().Kind == TScriptTok::Comma)
                    Fail(QStringLiteral("Only one index is allowed"));
                Expect(TScriptTok::RBracket);
                // Saved before e is moved. An index into text gives a character; the type of an
                // item of any other value is left to the node.
                const bool text = e->Type.Base == TBaseType::String;
                e = std::make_unique<TIndexExpr>(std::move(e), std::move(index), t.Line, t.Column);
                if (text)
                    e->Type.Base = TBaseType::Char;
            } else if (t.Kind == TScriptTok::LParen && dynamic_cast<TCallBase*>(e.get())) {
                // The arguments of a call have already been read with it, so a second pair of
                // parentheses cannot belong to anything.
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
    // Position in FTokens. Only Advance changes it and there is no way back, so every decision
    // must be made from the current token or through Peek.
    qsizetype FPos = 0;
    // Filled by CompileProgram only; it stays null while a single declaration is compiled.
    std::unique_ptr<TProgram> FProgram;
    TScope FGlobals;
    // Names and slots of the routine being compiled; of no meaning while FRoutine is null.
    TScope FLocals;
    // The routine being compiled, null in the main block and in global declarations. Owned by
    // FProgram once its heading has been read.
    TRoutine* FRoutine = nullptr;
    // The routines around the one being compiled, outermost first, with their scopes.
    struct TOuterRoutine
    {
        TRoutine* Routine;
        TScope Locals;
    };
    std::vector<TOuterRoutine> FOuter;
    // One map for each open "on E: ..." handler, innermost last. These variables use slots of the
    // current scope but are kept apart from its names.
    std::vector<QHash<QString, TSymbol>> FBlockScopes;
    struct TWithScope
    {
        TVarExpr::TWhere Where;
        int Slot;
        const TScriptClass* Class;
    };
    // The objects of all open "with" statements, innermost last. It is empty whenever a routine
    // begins, so a hidden slot in it always belongs to the frame being compiled.
    std::vector<TWithScope> FWithScopes;
    // Slots of the script's global constants, whether or not their values are known while
    // compiling; IsConstantExpr uses it for default values.
    QSet<int> FConstSlots;
    std::map<std::pair<const TRoutine*, int>, TScriptVariant> FKnownConsts; // by routine (null: global) and slot
    int FLoops = 0;
    int FNesting = 0;
    // The lowest stack address the parser may reach, fetched when the object is made. It belongs
    // to the calling thread, so an object must be used on the thread that created it.
    const char* FStackLimit;
};

} // namespace

// Compiles a whole script. A fresh compiler is made for every call, so nothing carries over from
// one script to the next except what the engine keeps.
std::unique_ptr<TProgram> ScriptCompileProgram(TScriptEnginePrivate& AEngine, const QString& ASource,
                                               const QString& AUnitName)
{
    return TScriptCompiler(AEngine, AUnitName).CompileProgram(ASource);
}

// Reads one declaration directly, without the shared cache that SignatureOf uses, and gives the
// caller a signature of its own. Errors carry an empty unit name, as a declaration belongs to no
// script.
std::unique_ptr<TSignature> ScriptCompileDeclaration(TScriptEnginePrivate& AEngine, const QString& ADeclaration)
{
    return TScriptCompiler(AEngine, QString()).CompileDeclaration(ADeclaration);
}
