/*
 * Runs scripts on an engine that it fills from its own records. The Add methods only collect
 * source, objects, mappers and functions; Prepare clears the engine, registers all of it again
 * together with the built-in procedures, and compiles. Run calls Prepare only when something
 * relevant changed, then executes with the caller's log attached. The log and the variables stored
 * by scripts are each held to a character limit, counted as they grow.
 */
#include "Zo.Scripter.Impl.h"

#include "Zo.DataSet.h"
#include "Zo.Scripter.Exceptions.h"
#include "Zo.Scripter.Factory.h"
#include "Zo.Scripter.Functions.h"

#include <QLocale>
#include <QMetaObject>

namespace {

// What a stored value holds, in characters: its text, the items of an array (one each, and theirs).
qint64 ScripterValueCharacters(const TScriptVariant& AValue)
{
    if (AValue.IsString())
        return AValue.RawString().size();
    if (AValue.Type() != TScriptVariant::TType::Array)
        return 0;
    qint64 total = 0;
    // Nested arrays are counted recursively: an array of "ab" and the number 5 gives (1 + 2) + (1
    // + 0) = 4.
    for (const TScriptVariant& item : AValue.RawArray())
        total += 1 + ScripterValueCharacters(item);
    return total;
}

// A stored variable: its value, its name and a little for the entry itself.
qint64 ScripterStoredCharacters(const QString& AName, const TScriptVariant& AValue)
{
    // The fixed 16 makes even empty values count, so many small variables also reach the limit.
    // Name "total" with value "abc" counts 16 + 5 + 3 = 24.
    return 16 + AName.size() + ScripterValueCharacters(AValue);
}

} // namespace

TScripter::TScripter() = default;

std::shared_ptr<IScripter> TScripter::New() { return TScripterFactory::New(); }

IScripter& TScripter::ClearSource()
{
    FSource.clear();
    return *this;
}

IScripter& TScripter::AddSource(const QString& ASource)
{
    FSource << ASource;
    return *this;
}

IScripter& TScripter::AddSource(const QStringList& ASource)
{
    FSource << ASource;
    return *this;
}

IScripter& TScripter::AddDataSet(TDataSet* ADataSet)
{
    if (!ADataSet || ADataSet->Name().trimmed().isEmpty())
        throw EScripterException(QStringLiteral("Scripter error: a DataSet must have a valid name!"));
    AddObject(ADataSet->Name().trimmed(), ADataSet);
    // Nested datasets become script objects of their own, under their own names, at any depth. One
    // without a name raises after its parent has already been added.
    for (TDataSet* nested : ADataSet->NestedDataSets())
        AddDataSet(nested);
    return *this;
}

IScripter& TScripter::AddDataSets(const QList<TDataSet*>& ADataSets)
{
    for (TDataSet* d : ADataSets)
        AddDataSet(d);
    return *this;
}

void TScripter::PutObject(const QString& AName, TObjectEntry AEntry)
{
    // Script names are compared without regard to case: a later object of the same name replaces.
    const QString key = AName.trimmed().toLower();
    AEntry.Name = AName.trimmed();
    const auto it = FObjects.constFind(key);
    // Must be worked out before the insert below, which overwrites the entry that the iterator
    // points at. Two QObjects match only with the same meta-object, since another class could
    // publish other members to the compiled script.
    const bool sameKind =
        it != FObjects.constEnd() && it->ClassName == AEntry.ClassName
        && (it->QtObject ? AEntry.QtObject && it->QtObject->metaObject() == AEntry.QtObject->metaObject()
                         : !AEntry.QtObject);
    FObjects.insert(key, AEntry);
    if (sameKind && !FDirty) {
        // Only the instance changed: the compiled script stays valid.
        FEngine.AddObject(AEntry.Name, ScriptClassOf(AEntry), AEntry.Instance);
        return;
    }
    FDirty = true;
}

IScripter& TScripter::AddObject(const QString& AName, const QString& AClassName, void* AObject)
{
    PutObject(AName, TObjectEntry{QString(), AClassName, AObject, nullptr});
    return *this;
}

IScripter& TScripter::AddObject(const QString& AName, QObject* AObject)
{
    PutObject(AName, TObjectEntry{QString(), QString(), AObject, AObject});
    return *this;
}

IScripter& TScripter::AddMethod(const QString& ASignature, TScripterCallMethod ACallMethod)
{
    // The signature is the key, so adding the same text again replaces the earlier function.
    FMethods.insert(ASignature, std::move(ACallMethod));
    FDirty = true;
    return *this;
}

IScripter& TScripter::AddMapper(TScripterMapperClass AMapper)
{
    FMappers.push_back(AMapper);
    FDirty = true;
    return *this;
}

QString TScripter::JoinedSource() const { return FSource.join(QLatin1Char('\n')); }

QString TScripter::ScriptClassOf(const TObjectEntry& AEntry) const
{
    if (!AEntry.QtObject)
        return AEntry.ClassName;
    // The nearest class of the object that a mapper publishes (TObjectDataSet before TDataSet).
    for (const QMetaObject* m = AEntry.QtObject->metaObject(); m; m = m->superClass()) {
        const QString name = QString::fromLatin1(m->className());
        if (FEngine.FindClass(name))
            return name;
    }
    // No class in the chain is published: the object keeps its own class name.
    return QString::fromLatin1(AEntry.QtObject->metaObject()->className());
}

// Rebuilds the engine from nothing. Mappers must come before objects, because ScriptClassOf looks
// up the classes already registered in the engine. Stored variables are not touched, so they
// survive a rebuild.
bool TScripter::Prepare()
{
    FEngine.Clear();
    for (TScripterMapperClass mapper : FMappers) {
        // A class mapper publishes a class with its methods, a method mapper publishes global
        // functions, and a mapper of neither kind is passed over.
        if (auto* classMapper = dynamic_cast<const TScripterClassMapper*>(mapper)) {
            const QString cls = classMapper->GetClass();
            FEngine.AddClass(cls, classMapper->GetAncestor());
            const std::unique_ptr<TScripterMethods> methods = classMapper->GetMethods();
            for (auto it = methods->cbegin(); it != methods->cend(); ++it)
                FEngine.AddMethod(cls, it.key(), it.value());
        } else if (auto* methodMapper = dynamic_cast<const TScripterMethodMapper*>(mapper)) {
            const std::unique_ptr<TScripterMethods> methods = methodMapper->GetMethods();
            for (auto it = methods->cbegin(); it != methods->cend(); ++it)
                FEngine.AddFunction(it.key(), it.value());
        }
    }
    for (auto it = FObjects.cbegin(); it != FObjects.cend(); ++it)
        FEngine.AddObject(it->Name, ScriptClassOf(it.value()), it->Instance);

    FEngine.AddFunction(QStringLiteral("procedure Log(const AMsg: string)"), [this](TScriptCall& C) {
        // The hook comes before the test for a log, so it runs even when Run was given none.
        if (FBeforeLog)
            FBeforeLog();
        if (!FLog)
            return TScriptVariant(0);
        const QString line =
            ScriptOps::FormatDateTime(QStringLiteral("[hh:nn:ss.zzz] "), TClock::Now().Value()) + C[0].AsString();
        // The time stamp counts too. The test comes before the append, so a refused line leaves
        // both log and count as they were.
        if (FLogCharacters + line.size() > FMaxLogCharacters)
            throw EScriptError(EScriptError::TKind::Aborted,
                               QString::fromUtf8("O log passaria de %1 caracteres, o limite do que um log guarda.")
                                   .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(FMaxLogCharacters)));
        FLogCharacters += line.size();
        FLog->append(line);
        return TScriptVariant(0);
    });
    FEngine.AddFunction(QStringLiteral("procedure ClearLog"), [this](TScriptCall&) {
        if (FBeforeLog)
            FBeforeLog();
        if (FLog)
            FLog->clear();
        // The count restarts with the emptied log, giving the script its full allowance again.
        FLogCharacters = 0;
        return TScriptVariant(0);
    });
    FEngine.AddFunction(QStringLiteral("function GetVar(const AVarName: string): Variant"), [this](TScriptCall& C) {
        const auto it = FVariables.constFind(C[0].AsString());
        // An unknown name reads as 0 instead of raising. The name is used as given, without the
        // trimming and lowercasing that PutObject applies.
        return it == FVariables.constEnd() ? TScriptVariant(0) : it.value();
    });
    FEngine.AddFunction(
        QStringLiteral("procedure AddVar(const AVarName: string; const AVarValue: Variant)"), [this](TScriptCall& C) {
            const QString name = C[0].AsString();
            const auto old = FVariables.constFind(name);
            // Replacing a variable first takes its old size off the total: "a" going from "xyz" to
            // "xy" changes its share from 20 to 19. The new total is stored only after the limit
            // test, so a refused value leaves the old one in place.
            const qint64 held = FStoredCharacters + ScripterStoredCharacters(name, C[1])
                                - (old == FVariables.constEnd() ? 0 : ScripterStoredCharacters(name, *old));
            if (held > FMaxStoredCharacters)
                throw EScriptError(
                    EScriptError::TKind::Aborted,
                    QString::fromUtf8("Os valores guardados com AddVar passariam de %1 caracteres, o "
                                      "limite do que os scripts podem guardar.")
                        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(FMaxStoredCharacters)));
            FVariables.insert(name, C[1]);
            FStoredCharacters = held;
            return TScriptVariant(0);
        });
    FEngine.AddFunction(QStringLiteral("procedure ClearVars"), [this](TScriptCall&) {
        FVariables.clear();
        FStoredCharacters = 0;
        return TScriptVariant(0);
    });
    for (auto it = FMethods.cbegin(); it != FMethods.cend(); ++it)
        FEngine.AddFunction(it.key(), it.value());

    // Kept for Run to compare with, because ClearSource and AddSource do not set FDirty.
    FPreparedSource = JoinedSource();
    FDirty = false;
    if (FEngine.Compile(FPreparedSource))
        return true;
    FDirty = true; // a failed build is built again next time
    return false;
}

bool TScripter::Compile(QString& AOutputMessage)
{
    AOutputMessage.clear();
    // A blank source counts as compiled, in line with Run, which does nothing for it.
    if (JoinedSource().trimmed().isEmpty())
        return true;
    // Builds even when nothing changed; a Run after a successful build reuses the result.
    if (Prepare())
        return true;
    const EScriptError& e = *FEngine.LastError();
    AOutputMessage = TScripterFunctions::FormatExecMsg(e.UnitName(), e.PositionText(), e.Message());
    return false;
}

void TScripter::Run(QStringList* ALog)
{
    if (JoinedSource().trimmed().isEmpty())
        return;
    // Compiled once: built again only when the source or a registration changed.
    if (FDirty || !FEngine.IsCompiled() || FPreparedSource != JoinedSource()) {
        if (!Prepare()) {
            const EScriptError& e = *FEngine.LastError();
            throw EScripterException(e.UnitName(), e.PositionText(), e.Message());
        }
    }
    struct TLogScope
    {
        QStringList*& Log;
        // Detaches the log on an exception as well, so the engine's functions never write to a
        // caller's list after Run has ended.
        ~TLogScope() { Log = nullptr; }
    } scope{FLog};
    FLog = ALog;
    // FLogTarget outlives the run, unlike FLog. Successive runs into the same list share one
    // limit, and a different list starts again from zero.
    if (ALog != FLogTarget) {
        FLogTarget = ALog;
        FLogCharacters = 0;
    }
    try {
        FEngine.Execute();
    } catch (const EScriptError& e) {
        // Callers get the same exception type for build and run errors. Exceptions of other types
        // pass through unchanged.
        throw EScripterException(e.UnitName(), e.PositionText(), e.Message());
    }
}
