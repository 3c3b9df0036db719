#include "Business.Partner.Utils.h"

#include "Business.Partner.Dto.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"
#include "Zo.Querying.Impl.h"

#include <QComboBox>
#include <QCompleter>
#include <QPointer>

void SetPickListComboProps(QComboBox* ACombo)
{
    if (!ACombo)
        return;
    // An editable combo has its own completer; it is set up once, however often the list is drawn.
    ACombo->setEditable(true);
    ACombo->setInsertPolicy(QComboBox::NoInsert);
    if (QCompleter* completer = ACombo->completer()) {
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
    }
}

std::shared_ptr<IQuerying> TPartnerUtils::NewPartnerListQuery(TPartnerTypeEnum APartnerType)
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()
        ->AddEqualCriteria(QStringLiteral("PartnerType"), TPartnerTypeEnumHelper::ToName(APartnerType))
        ->AddEqualCriteria(QStringLiteral("Inactive"), false);
    query->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(false);
    return query;
}

void TPartnerUtils::DrawPartnerList(QComboBox* AComboProperties, TPartnerTypeEnum APartnerType)
{
    if (!AComboProperties)
        return;
    SetPickListComboProps(AComboProperties);
    QPointer<QComboBox> combo(AComboProperties);
    auto list = std::make_shared<std::unique_ptr<TObjectList<TPartnerDto>>>();
    const std::shared_ptr<IQuerying> query = NewPartnerListQuery(APartnerType);
    TAsync::New()
        ->SetGuard(AComboProperties)
        ->SetOnStart([combo](bool&) {
            if (combo)
                combo->clear();
        })
        ->SetOnExecute([list, query] { *list = TMainDtoController::SelectAll<TPartnerDto>(query); })
        ->SetOnSuccess([combo, list] {
            if (!combo || !*list)
                return;
            QStringList names;
            for (qsizetype i = 0; i < (*list)->Count(); ++i)
                names.append((*list)->Items(i)->FName);
            combo->addItems(names);
            combo->model()->sort(0);
            combo->setCurrentIndex(-1);
        })
        ->SetOnTerminate([list](bool) { list->reset(); })
        ->Execute();
}

void TPartnerUtils::DrawPartnerList(TDataSet* ADataSet, TPartnerTypeEnum APartnerType)
{
    if (!ADataSet)
        return;
    // The rows arrive with the dataset's controls off: whoever follows it is told once, not once a row.
    TPickListFunctions::DrawDataSet<TPartnerDto>(
        ADataSet, NewPartnerListQuery(APartnerType),
        [](TDataSet& ARows, const TPartnerDto& APartner) { AppendFromObject(ARows, APartner, {}, true); });
}

void TPartnerUtils::DrawPartnerCustomerList(QComboBox* AComboProperties)
{
    DrawPartnerList(AComboProperties, TPartnerTypeEnum::Customer);
}

void TPartnerUtils::DrawPartnerCustomerList(TDataSet* ADataSet)
{
    DrawPartnerList(ADataSet, TPartnerTypeEnum::Customer);
}

void TPartnerUtils::DrawPartnerSupplierList(QComboBox* AComboProperties)
{
    DrawPartnerList(AComboProperties, TPartnerTypeEnum::Supplier);
}

void TPartnerUtils::DrawPartnerSupplierList(TDataSet* ADataSet)
{
    DrawPartnerList(ADataSet, TPartnerTypeEnum::Supplier);
}
