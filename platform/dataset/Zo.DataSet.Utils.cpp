/*
 * Builds labelled field definitions and keeps the controls of one or more datasets off for the
 * life of a scope object. The constructor collects the datasets first and then turns each one off;
 * the destructor walks the same list and turns them on. What an EnableControls call raises goes
 * through RouteError to the process-wide handler or, without one, to the log.
 */
#include "Zo.DataSet.Utils.h"

#include <QtDebug>

#include <atomic>

namespace {

std::atomic<TDataSetControlsOff::TErrorHandler> GControlsErrorHandler{nullptr};

// Each dataset is added after the ones below it: for A holding B holding C the list is C, B, and
// the constructor then adds A.
void CollectNestedDataSets(TDataSet* ADataSet, std::vector<QPointer<TDataSet>>& AList)
{
    for (TDataSet* nested : ADataSet->NestedDataSets()) {
        CollectNestedDataSets(nested, AList);
        AList.emplace_back(nested);
    }
}

void LogControlsError(const std::exception_ptr& AError) noexcept
{
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception& e) {
        qCritical("Turning a dataset's controls on raised: %s", qUtf8Printable(ExceptionMessage(e)));
    } catch (...) {
        qCritical("Turning a dataset's controls on raised an unknown exception");
    }
}

} // namespace

TFieldDef LabelledFieldDef(QAnyStringView AName, TFieldType AType, int ASize, QAnyStringView ALabel, TFieldKind AKind)
{
    TFieldDef def;
    def.Name = AName.toString();
    def.DataType = AType;
    def.Size = ASize;
    def.DisplayLabel = ALabel.toString();
    def.FieldKind = AKind;
    return def;
}

TFieldDef HiddenFieldDef(TFieldDef ADef)
{
    ADef.Visible = false;
    return ADef;
}

void AddLabelledField(TDataSet* ADataSet, QAnyStringView AName, TFieldType AType, int ASize, QAnyStringView ALabel,
                      TFieldKind AKind)
{
    ADataSet->AddFieldDef(LabelledFieldDef(AName, AType, ASize, ALabel, AKind));
}

TDataSetControlsOff::TDataSetControlsOff(TDataSet* ADataSet, TScope AScope)
{
    if (AScope == WithNested)
        CollectNestedDataSets(ADataSet, FDataSets);
    FDataSets.emplace_back(ADataSet);
    for (const QPointer<TDataSet>& dataSet : FDataSets)
        dataSet->DisableControls();
}

TDataSetControlsOff::TDataSetControlsOff(const std::vector<TDataSet*>& ADataSets)
{
    FDataSets.reserve(ADataSets.size());
    for (TDataSet* dataSet : ADataSets) {
        FDataSets.emplace_back(dataSet);
        dataSet->DisableControls();
    }
}

TDataSetControlsOff::~TDataSetControlsOff()
{
    for (const QPointer<TDataSet>& dataSet : FDataSets) {
        if (!dataSet)
            continue; // destroyed inside the scope
        try {
            // The calls are counted by the dataset, so inside an outer scope on the same dataset
            // this one sends no refresh yet.
            dataSet->EnableControls();
        } catch (...) {
            RouteError(std::current_exception());
        }
    }
}

void TDataSetControlsOff::SetErrorHandler(TErrorHandler AHandler) { GControlsErrorHandler.store(AHandler); }

void TDataSetControlsOff::RouteError(const std::exception_ptr& AError) noexcept
{
    if (!AError)
        return;
    if (const TErrorHandler handler = GControlsErrorHandler.load()) {
        try {
            handler(AError);
            return;
        } catch (...) {
            // A handler that raises is logged itself, and the code below then logs the error it
            // was given, so neither is lost.
            LogControlsError(std::current_exception());
        }
    }
    LogControlsError(AError);
}
