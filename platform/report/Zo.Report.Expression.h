#pragma once

#include "Zo.Report.Template.h"
#include "Zo.Script.Variant.h"

#include <memory>
#include <vector>

class TDataSet;
class TField;
class TScriptEngine;

// A dataset that templates may read, under the name they use for it.
struct TReportDataSource
{
    QString Alias;
    TDataSet* DataSet = nullptr;
    QString Name; // the binding's own name, for whoever lists the bindings
};

// The values of the page being prepared that expressions can read.
struct TReportSystemValues
{
    int Page = 0;
    int TotalPages = 0;
    int Line = 0; // row number within the running data band, from 1
};

// The expressions of a template. A text holds literal parts and [expression] placeholders; each
// expression is the scripts' Pascal syntax, run by the script engine in its sandbox (no files,
// processes or network), with the datasets as objects whose fields are read-only members
// ([cdsEmployee.FirstName]), the values Page, TotalPages and Line, and IIF. Plain field references and
// the page values are read directly, without the engine.
class TReportEvaluator
{
public:
    // AMaxSteps bounds one evaluation, AMaxWork all of them together (0: no bound); a routine's string
    // arguments and result cost a step per ACharactersPerStep characters (0: nothing).
    TReportEvaluator(const std::vector<TReportDataSource>& ASources, const TReportSystemValues& AValues,
                     qint64 AMaxSteps, qint64 AMaxWork = 0, qint64 ACharactersPerStep = 0);
    ~TReportEvaluator();
    TReportEvaluator(const TReportEvaluator&) = delete;
    TReportEvaluator& operator=(const TReportEvaluator&) = delete;

    // Registers a text with placeholders (AIsExpression false) or one expression (check boxes).
    // AObjectName names the object in error messages. Returns the handle for Evaluate.
    int Add(const QString& AText, bool AIsExpression, const QString& AObjectName);
    // Compiles every registered expression; a faulty one raises EReportError naming its object.
    void Compile();
    bool UsesTotalPages() const { return FUsesTotalPages; }

    struct TResult
    {
        QString Text;
        QVariant Value; // set when the text is one placeholder and nothing else
    };
    TResult EvaluateText(int AHandle, const QString& ADisplayFormat);
    TScriptVariant EvaluateValue(int AHandle);

    // The steps the evaluations took so far.
    qint64 WorkDone() const { return FWorkDone; }

    TDataSet* FindDataSet(const QString& AAlias) const;
    // "alias.Field", or null.
    TField* FindField(const QString& AQualifiedName) const;

    // A value as a text object shows it: numbers through the float format dialect (",0.00"; "%" is a
    // literal), dates through the date format, booleans through "yes,no" texts; empty without format.
    static QString FormatValue(const TScriptVariant& AValue, const QString& AFormat);

private:
    struct TSegment
    {
        enum class TKind { Literal, Field, Page, TotalPages, Line, Script };
        TKind Kind = TKind::Literal;
        QString Text;
        TField* Field = nullptr;
        int Script = -1;
    };
    struct TEntry
    {
        std::vector<TSegment> Segments;
        QString Object;
    };

    TSegment Classify(const QString& AExpression, const QString& AObjectName);
    TScriptVariant ValueOf(const TSegment& ASegment);
    void RegisterSources();

    const std::vector<TReportDataSource>& FSources;
    const TReportSystemValues& FValues;
    std::vector<TEntry> FEntries;
    QStringList FScripts;
    QStringList FScriptObjects;
    std::unique_ptr<TScriptEngine> FEngine;
    int FCurrentScript = -1;
    TScriptVariant FResult;
    bool FUsesTotalPages = false;
    bool FCompiled = false;
    qint64 FMaxSteps = 0;
    qint64 FMaxWork = 0;
    qint64 FWorkDone = 0;
};
