#pragma once

#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.ObjectList.h"
#include "Zo.Querying.Intf.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

// The asynchronous pick lists that windows fill their drop-downs and lookup datasets with: one list
// request in a background task guarded by the target (a combo box or a dataset). The start step empties
// the target and the success step fills it, both on the UI thread; the termination step (after success
// and after failure) frees the list and then calls AOnAfterLoad when given. The call returns at once.
class TPickListFunctions
{
public:
    TPickListFunctions() = delete;

    using TProc = std::function<void()>;

    // A combo of names: editable so that typing filters its items (anywhere in the name, case ignored),
    // nothing typed is added as an item. Call before the combo is bound to a field.
    static void PrepareCombo(QComboBox* ACombo);
    // Replaces the items by the names, sorted (equal names are all kept), without touching the text of
    // an editable combo.
    static void FillCombo(QComboBox* ACombo, QStringList ANames);
    static void ClearCombo(QComboBox* ACombo);

    // Lists T with the query (none: no parameters) and hands the list to AFill on the UI thread.
    template <class T>
    static void Draw(QObject* ATarget, std::shared_ptr<IQuerying> AQuery, TProc AStart,
                     std::function<void(const TObjectList<T>&)> AFill, TProc AOnAfterLoad = {})
    {
        auto list = std::make_shared<std::unique_ptr<TObjectList<T>>>();
        TAsync::New()
            ->SetGuard(ATarget)
            ->SetOnStart([AStart](bool&) {
                if (AStart)
                    AStart();
            })
            ->SetOnExecute([list, AQuery] { *list = TMainDtoController::SelectAll<T>(AQuery); })
            ->SetOnSuccess([list, AFill] {
                if (*list && AFill)
                    AFill(**list);
            })
            ->SetOnTerminate([list, AOnAfterLoad](bool) {
                list->reset();
                if (AOnAfterLoad)
                    AOnAfterLoad();
            })
            ->Execute();
    }

    // Rows of a dataset: emptied at the start; on success, with its controls disabled (enabled again also
    // when a row fails), AAddRows appends the rows of each record.
    template <class T>
    static void DrawDataSet(TDataSet* ADataSet, std::shared_ptr<IQuerying> AQuery,
                            std::function<void(TDataSet&, const T&)> AAddRows, TProc AOnAfterLoad = {})
    {
        QPointer<TDataSet> dataSet(ADataSet);
        Draw<T>(
            ADataSet, std::move(AQuery),
            [dataSet] {
                if (dataSet)
                    dataSet->EmptyDataSet();
            },
            [dataSet, AAddRows](const TObjectList<T>& AList) {
                if (!dataSet)
                    return;
                const TDataSetControlsOff controlsOff(dataSet);
                for (qsizetype i = 0; i < AList.Count(); ++i)
                    AAddRows(*dataSet, *AList.Items(i));
            },
            std::move(AOnAfterLoad));
    }

    // The names of T (read by ANameOf) into a prepared combo.
    template <class T>
    static void DrawCombo(QComboBox* ACombo, std::shared_ptr<IQuerying> AQuery,
                          std::function<QString(const T&)> ANameOf, TProc AOnAfterLoad = {})
    {
        PrepareCombo(ACombo);
        QPointer<QComboBox> combo(ACombo);
        Draw<T>(
            ACombo, std::move(AQuery),
            [combo] {
                if (combo)
                    ClearCombo(combo);
            },
            [combo, ANameOf](const TObjectList<T>& AList) {
                if (!combo)
                    return;
                QStringList names;
                for (qsizetype i = 0; i < AList.Count(); ++i)
                    names.append(ANameOf(*AList.Items(i)));
                FillCombo(combo, names);
            },
            std::move(AOnAfterLoad));
    }
};
