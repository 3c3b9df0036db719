#include "Business.Shift.Utils.h"

#include "Business.Partner.Utils.h"
#include "Business.Shift.Dto.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"

#include <QComboBox>
#include <QPointer>

void TShiftUtils::DrawShiftList(TDataSet* ADataSet)
{
    if (!ADataSet)
        return;
    QPointer<TDataSet> dataSet(ADataSet);
    auto list = std::make_shared<std::unique_ptr<TObjectList<TShiftDto>>>();
    TAsync::New()
        ->SetGuard(ADataSet)
        ->SetOnStart([dataSet](bool&) {
            if (dataSet && dataSet->Active())
                dataSet->EmptyDataSet();
        })
        ->SetOnExecute([list] { *list = TMainDtoController::SelectAll<TShiftDto>(); })
        ->SetOnSuccess([dataSet, list] {
            if (dataSet && *list)
                AppendFromList(*dataSet, **list);
        })
        ->SetOnTerminate([list](bool) { list->reset(); })
        ->Execute();
}

void TShiftUtils::DrawShiftList(QComboBox* AComboProperties)
{
    if (!AComboProperties)
        return;
    SetPickListComboProps(AComboProperties);
    QPointer<QComboBox> combo(AComboProperties);
    auto list = std::make_shared<std::unique_ptr<TObjectList<TShiftDto>>>();
    TAsync::New()
        ->SetGuard(AComboProperties)
        ->SetOnStart([combo](bool&) {
            if (combo)
                combo->clear();
        })
        ->SetOnExecute([list] { *list = TMainDtoController::SelectAll<TShiftDto>(); })
        ->SetOnSuccess([combo, list] {
            if (!combo || !*list)
                return;
            QStringList titles;
            for (qsizetype i = 0; i < (*list)->Count(); ++i)
                titles.append((*list)->Items(i)->FTitle);
            combo->addItems(titles);
            combo->model()->sort(0);
            combo->setCurrentIndex(-1);
        })
        ->SetOnTerminate([list](bool) { list->reset(); })
        ->Execute();
}
