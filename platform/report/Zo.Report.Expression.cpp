/*
 * Turns the texts of a report template into values while pages are being prepared. Add() cuts a
 * text into segments and returns a handle; simple references are later read directly, while other
 * expressions are collected as scripts. Compile() joins these scripts into one program with a
 * numbered branch for each. To evaluate one, ValueOf() puts its number in FCurrentScript and runs
 * the program, which asks for that number and hands its value back through FResult. The data
 * sources and page values are held by reference, so the caller moves the datasets and updates the
 * values between evaluations.
 */
#include "Zo.Report.Expression.h"

#include "Zo.DataSet.h"
#include "Zo.Script.Engine.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Accepts ASCII letters, digits and underscores only. Names that pass can be placed in a script
// declaration, so a field called "Preço" does not become a script member.
bool IsIdentifier(const QString& AText)
{
    static const QRegularExpression re(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return re.match(AText).hasMatch();
}

// Splits a text into literal parts and the contents of its [placeholders]. A bracket inside a quoted
// string or a nested pair belongs to the expression; an opening bracket without its closing one is
// literal text.
struct TPart
{
    bool Expression = false;
    QString Text;
};

// "Pág. [Page] de [TotalPages]" gives the literal "Pág. ", the expression "Page", the literal " de
// " and the expression "TotalPages".
std::vector<TPart> SplitText(const QString& AText)
{
    std::vector<TPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < AText.size()) {
        if (AText[i] != u'[') {
            literal += AText[i++];
            continue;
        }
        int depth = 0;
        bool quoted = false;
        // The scan starts on the opening bracket itself, which raises the depth to 1. "[a[1]]"
        // therefore ends at the second closing bracket and yields "a[1]". A doubled quote inside a
        // Pascal string flips the flag twice and leaves it unchanged.
        qsizetype j = i;
        for (; j < AText.size(); ++j) {
            const QChar c = AText[j];
            if (c == u'\'')
                quoted = !quoted;
            else if (!quoted && c == u'[')
                ++depth;
            else if (!quoted && c == u']' && --depth == 0)
                break;
        }
        // For an unclosed or blank placeholder only the bracket becomes literal, and the scan
        // resumes right after it. Later placeholders are still found: "[a [Page]" gives the
        // literal "[a " and the expression "Page".
        if (j >= AText.size() || j == i + 1 || AText.mid(i + 1, j - i - 1).trimmed().isEmpty()) {
            literal += AText[i++];
            continue;
        }
        if (!literal.isEmpty())
            parts.push_back({false, literal});
        literal.clear();
        parts.push_back({true, AText.mid(i + 1, j - i - 1).trimmed()});
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.push_back({false, literal});
    return parts;
}

} // namespace

// ASources and AValues are kept as references and must outlive the evaluator.
TReportEvaluator::TReportEvaluator(const std::vector<TReportDataSource>& ASources, const TReportSystemValues& AValues,
                                   qint64 AMaxSteps, qint64 AMaxWork, qint64 ACharactersPerStep)
    : FSources(ASources),
      FValues(AValues),
      FEngine(std::make_unique<TScriptEngine>()),
      FMaxSteps(AMaxSteps),
      FMaxWork(AMaxWork)
{
    FEngine->Limits().MaxSteps = AMaxSteps;
    FEngine->Limits().MaxCallDepth = 50;
    FEngine->Limits().MaxStringLength = 1 << 20;
    FEngine->Limits().CharactersPerStep = ACharactersPerStep;
}

// Defined here because the header only declares TScriptEngine, and the unique_ptr needs the
// complete type to delete it.
TReportEvaluator::~TReportEvaluator() = default;

TDataSet* TReportEvaluator::FindDataSet(const QString& AAlias) const
{
    // The first dataset given under a name wins.
    for (const TReportDataSource& s : FSources)
        if (s.Alias.compare(AAlias, Qt::CaseInsensitive) == 0)
            return s.DataSet;
    return nullptr;
}

TField* TReportEvaluator::FindField(const QString& AQualifiedName) const
{
    const qsizetype dot = AQualifiedName.indexOf(u'.');
    // Rejects a name without a dot as well as one that starts with a dot. A closed dataset also
    // yields null.
    if (dot <= 0)
        return nullptr;
    TDataSet* ds = FindDataSet(AQualifiedName.left(dot).trimmed());
    return ds && ds->Active() ? ds->FindField(AQualifiedName.mid(dot + 1).trimmed()) : nullptr;
}

// Picks the cheapest way to read an expression. Whatever is not recognised as a page value or a
// plain field becomes a script, so mistakes in it come to light in Compile().
TReportEvaluator::TSegment TReportEvaluator::Classify(const QString& AExpression, const QString& AObjectName)
{
    TSegment s;
    const QString e = AExpression.trimmed();
    if (e.compare("Page"_L1, Qt::CaseInsensitive) == 0) {
        s.Kind = TSegment::TKind::Page;
        return s;
    }
    if (e.compare("TotalPages"_L1, Qt::CaseInsensitive) == 0) {
        s.Kind = TSegment::TKind::TotalPages;
        FUsesTotalPages = true;
        return s;
    }
    if (e.compare("Line"_L1, Qt::CaseInsensitive) == 0) {
        s.Kind = TSegment::TKind::Line;
        return s;
    }
    const qsizetype dot = e.indexOf(u'.');
    // Both sides of the first dot must be plain names: "cds.Total" may be read directly, while
    // "cds.Total * 2" and "a.b.c" go to the engine. The field pointer found here is kept, so the
    // field must exist for as long as the entry is evaluated.
    if (dot > 0 && IsIdentifier(e.left(dot)) && IsIdentifier(e.mid(dot + 1))) {
        if (TField* f = FindField(e); f && !TField::IsBlobType(f->DataType())) {
            s.Kind = TSegment::TKind::Field;
            s.Field = f;
            return s;
        }
    }
    // This is a plain text search, so the name inside a quoted string also sets the flag.
    if (e.contains("TotalPages"_L1, Qt::CaseInsensitive))
        FUsesTotalPages = true;
    s.Kind = TSegment::TKind::Script;
    // The index is shared by FScripts and FScriptObjects and is also the branch number in the
    // compiled program, so the two lists must grow together.
    s.Script = static_cast<int>(FScripts.size());
    FScripts << e;
    FScriptObjects << AObjectName;
    return s;
}

int TReportEvaluator::Add(const QString& AText, bool AIsExpression, const QString& AObjectName)
{
    TEntry entry;
    entry.Object = AObjectName;
    if (AIsExpression) {
        // A blank expression leaves an entry without segments. It still gets a handle, and
        // EvaluateValue() returns an unassigned value for it.
        if (!AText.trimmed().isEmpty())
            entry.Segments.push_back(Classify(AText, AObjectName));
    } else {
        for (const TPart& p : SplitText(AText)) {
            if (p.Expression) {
                entry.Segments.push_back(Classify(p.Text, AObjectName));
            } else {
                TSegment s;
                s.Text = p.Text;
                entry.Segments.push_back(s);
            }
        }
    }
    FEntries.push_back(std::move(entry));
    // A text added after a compilation makes the next script evaluation build the program again.
    FCompiled = false;
    return static_cast<int>(FEntries.size()) - 1;
}

void TReportEvaluator::RegisterSources()
{
    // Compilation can happen more than once, so earlier registrations are removed first.
    FEngine->Clear();
    int index = 0;
    QSet<QString> registered;
    for (const TReportDataSource& s : FSources) {
        // The first dataset given under a name wins.
        if (!IsIdentifier(s.Alias) || !s.DataSet || registered.contains(s.Alias.toLower()))
            continue;
        registered.insert(s.Alias.toLower());
        // Each dataset gets its own script class, numbered from 0, because the members differ from
        // one dataset to another.
        const QString className = u"TReportFields%1"_s.arg(index++);
        FEngine->AddClass(className, u"TObject"_s);
        for (int f = 0; f < s.DataSet->FieldCount(); ++f) {
            TField* field = s.DataSet->Fields(f);
            if (!IsIdentifier(field->FieldName()) || TField::IsBlobType(field->DataType())
                || field->DataType() == ftDataSet)
                continue;
            // Fields are registered as functions without parameters, which a script can read but
            // not assign. The value is fetched when the function is called, so it follows the
            // dataset's current record.
            FEngine->AddMethod(className, u"function %1: Variant"_s.arg(field->FieldName()),
                               [field](TScriptCall&) { return TScriptVariant::FromQVariant(field->Value()); });
        }
        FEngine->AddObject(s.Alias, className, s.DataSet);
    }
    FEngine->AddFunction(u"function Page: Integer"_s, [this](TScriptCall&) { return TScriptVariant(FValues.Page); });
    FEngine->AddFunction(u"function TotalPages: Integer"_s,
                         [this](TScriptCall&) { return TScriptVariant(FValues.TotalPages); });
    FEngine->AddFunction(u"function Line: Integer"_s, [this](TScriptCall&) { return TScriptVariant(FValues.Line); });
    FEngine->AddFunction(u"function IIF(const ACondition: Boolean; const ATrue: Variant; const AFalse: Variant): "
                         "Variant"_s,
                         [](TScriptCall& C) { return C[0].RawBoolean() ? C[1] : C[2]; });
    // These two routines connect the program to the evaluator: the first tells it which branch to
    // run, the second stores the outcome in FResult for ValueOf().
    FEngine->AddFunction(u"function ReportExpression: Integer"_s,
                         [this](TScriptCall&) { return TScriptVariant(FCurrentScript); });
    FEngine->AddFunction(u"procedure ReportResult(const AValue: Variant)"_s, [this](TScriptCall& C) {
        FResult = C[0];
        return TScriptVariant();
    });
}

void TReportEvaluator::Compile()
{
    if (FCompiled)
        return;
    FCompiled = true;
    if (FScripts.isEmpty())
        return;
    RegisterSources();
    // Each expression alone first, so that an error names its object and its own column.
    for (qsizetype i = 0; i < FScripts.size(); ++i) {
        // The line break before the closing parenthesis keeps a "//" comment at the end of an
        // expression from swallowing it.
        const QString prefix = u"begin ReportResult("_s;
        if (!FEngine->Compile(prefix + FScripts[i] + u"\n); end."_s)) {
            const EScriptError& e = *FEngine->LastError();
            throw EReportError(u"Erro na expressão \"%1\" do objeto %2: %3"_s.arg(FScripts[i].left(80),
                                                                                  FScriptObjects[i], e.Message()));
        }
    }
    QString program = u"begin\n  case ReportExpression of\n"_s;
    // The script is inserted by the last arg(), so a "%1" inside it is not taken for a marker. Two
    // expressions produce branches 0 and 1, and a run executes just the one selected.
    for (qsizetype i = 0; i < FScripts.size(); ++i)
        program += u"    %1: ReportResult(%2\n);\n"_s.arg(i).arg(FScripts[i]);
    program += u"  end;\nend."_s;
    if (!FEngine->Compile(program))
        throw EReportError(u"Erro nas expressões do relatório: %1"_s.arg(FEngine->LastError()->Message()));
}

TScriptVariant TReportEvaluator::ValueOf(const TSegment& S)
{
    switch (S.Kind) {
    case TSegment::TKind::Literal:
        return TScriptVariant(S.Text);
    case TSegment::TKind::Field:
        return TScriptVariant::FromQVariant(S.Field->Value());
    case TSegment::TKind::Page:
        return TScriptVariant(FValues.Page);
    case TSegment::TKind::TotalPages:
        return TScriptVariant(FValues.TotalPages);
    case TSegment::TKind::Line:
        return TScriptVariant(FValues.Line);
    case TSegment::TKind::Script:
        break;
    }
    Compile();
    FCurrentScript = S.Script;
    // Cleared so that the value of an earlier evaluation cannot be returned for this one.
    FResult = TScriptVariant();
    // The evaluation may take what is left of the preparation's work, up to its own bound.
    const auto workExceeded = [this] {
        return EReportError(
            u"As expressões do relatório passam do limite de trabalho de uma preparação (%1 passos)."_s.arg(
                QLocale(QLocale::Portuguese, QLocale::Brazil).toString(FMaxWork)));
    };
    const qint64 left = FMaxWork - FWorkDone;
    if (FMaxWork > 0 && left <= 0)
        throw workExceeded();
    // The smaller of the two bounds applies. With 1000 steps per evaluation, 5000 in total and
    // 4600 already used, this run gets 400. A bound of 0 is no bound, so it never counts as the
    // smaller one.
    const bool boundByWork = FMaxWork > 0 && (FMaxSteps <= 0 || left < FMaxSteps);
    FEngine->Limits().MaxSteps = boundByWork ? left : FMaxSteps;
    try {
        FEngine->Execute();
    } catch (const EScriptError& e) {
        // Steps of a failed run count towards the total too.
        FWorkDone += FEngine->StepsTaken();
        // An abort is blamed on the total only when the total set the limit and is used up;
        // otherwise the message names the expression and its object.
        if (boundByWork && e.Kind() == EScriptError::TKind::Aborted && FWorkDone >= FMaxWork)
            throw workExceeded();
        throw EReportError(u"Erro na expressão \"%1\" do objeto %2: %3"_s.arg(FScripts[S.Script].left(80),
                                                                              FScriptObjects[S.Script], e.Message()));
    }
    FWorkDone += FEngine->StepsTaken();
    return FResult;
}

TReportEvaluator::TResult TReportEvaluator::EvaluateText(int AHandle, const QString& ADisplayFormat)
{
    const TEntry& entry = FEntries.at(static_cast<size_t>(AHandle));
    TResult result;
    // A lone placeholder keeps its typed value beside the text. "[cds.Total]" sets both, while
    // "[cds.Total] kg" gives text only.
    if (entry.Segments.size() == 1 && entry.Segments[0].Kind != TSegment::TKind::Literal) {
        const TScriptVariant v = ValueOf(entry.Segments[0]);
        result.Text = FormatValue(v, ADisplayFormat);
        result.Value = v.ToQVariant();
        return result;
    }
    for (const TSegment& s : entry.Segments)
        result.Text += s.Kind == TSegment::TKind::Literal ? s.Text : FormatValue(ValueOf(s), ADisplayFormat);
    return result;
}

TScriptVariant TReportEvaluator::EvaluateValue(int AHandle)
{
    const TEntry& entry = FEntries.at(static_cast<size_t>(AHandle));
    if (entry.Segments.empty())
        return TScriptVariant();
    // Reads the first segment only, which is the whole entry when it was added as an expression.
    return ValueOf(entry.Segments[0]);
}

QString TReportEvaluator::FormatValue(const TScriptVariant& AValue, const QString& AFormat)
{
    using TType = TScriptVariant::TType;
    switch (AValue.Type()) {
    case TType::Unassigned:
    case TType::Null:
        return QString();
    case TType::Boolean:
        if (AFormat.contains(u',')) {
            // "Sim,Não" shows "Sim" for true and "Não" for false. A format without a comma is
            // ignored for booleans.
            const QStringList texts = AFormat.split(u',');
            return AValue.RawBoolean() ? texts.value(0) : texts.value(1);
        }
        return AValue.RawBoolean() ? u"True"_s : u"False"_s;
    case TType::Integer:
    case TType::Double:
        if (!AFormat.isEmpty())
            return ScriptOps::FormatFloat(AFormat, AValue.AsDouble());
        return AValue.AsString();
    case TType::Date:
        if (!AFormat.isEmpty())
            return ScriptOps::FormatDateTime(AFormat, AValue.RawDouble());
        return AValue.AsString();
    default:
        break;
    }
    // Strings and other types ignore the format. A value that cannot be converted to text shows as
    // empty instead of stopping the report.
    try {
        return AValue.AsString();
    } catch (const EScriptError&) {
        return QString();
    }
}
