#include "Business.Partner.Utils.h"

#include "Business.Partner.Dto.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"
#include "Zo.Querying.Impl.h"

#include <QPointer>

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
    // What the user typed meanwhile stays in the combo.
    TPickListFunctions::DrawCombo<TPartnerDto>(AComboProperties, NewPartnerListQuery(APartnerType),
                                               [](const TPartnerDto& APartner) { return APartner.FName; });
}

void TPartnerUtils::DrawPartnerList(TDataSet* ADataSet, TPartnerTypeEnum APartnerType)
{
    if (!ADataSet)
        return;
    QPointer<TDataSet> dataSet(ADataSet);
    auto list = std::make_shared<std::unique_ptr<TObjectList<TPartnerDto>>>();
    const std::shared_ptr<IQuerying> query = NewPartnerListQuery(APartnerType);
    TAsync::New()
        ->SetGuard(ADataSet)
        ->SetOnStart([dataSet](bool&) {
            if (dataSet && dataSet->Active())
                dataSet->EmptyDataSet();
        })
        ->SetOnExecute([list, query] { *list = TMainDtoController::SelectAll<TPartnerDto>(query); })
        ->SetOnSuccess([dataSet, list] {
            if (dataSet && *list)
                AppendFromList(*dataSet, **list);
        })
        ->SetOnTerminate([list](bool) { list->reset(); })
        ->Execute();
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
