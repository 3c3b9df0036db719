/*
 * Fills combos and datasets with the active partners of one type. Every public fill method ends in
 * one of the two DrawPartnerList overloads, which pair the query from NewPartnerListQuery with a
 * small function that says what to take from each partner. The customer and supplier methods just
 * fix the type.
 */
#include "Business.Partner.Utils.h"

#include "Business.Partner.Dto.h"
#include "Controller.MainDto.h"
#include "Zo.Async.h"
#include "Zo.Components.PickList.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"
#include "Zo.Querying.Impl.h"

#include <QPointer>

// Builds a fresh query on each call, so one fill never shares its conditions with another.
std::shared_ptr<IQuerying> TPartnerUtils::NewPartnerListQuery(TPartnerTypeEnum APartnerType)
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()
        ->AddEqualCriteria(QStringLiteral("PartnerType"), TPartnerTypeEnumHelper::ToName(APartnerType))
        ->AddEqualCriteria(QStringLiteral("Inactive"), false);
    // The lists need the partner's own fields, so blobs and nested addresses, e-mails and phones
    // are not asked for.
    query->GetOptions()->SetLoadBlobs(false)->SetLoadDetails(false);
    return query;
}

void TPartnerUtils::DrawPartnerList(QComboBox* AComboProperties, TPartnerTypeEnum APartnerType)
{
    // A null combo is a quiet no-op: no query is built and no task started.
    if (!AComboProperties)
        return;
    // What the user typed meanwhile stays in the combo.
    TPickListFunctions::DrawCombo<TPartnerDto>(AComboProperties, NewPartnerListQuery(APartnerType),
                                               [](const TPartnerDto& APartner) { return APartner.FName; });
}

void TPartnerUtils::DrawPartnerList(TDataSet* ADataSet, TPartnerTypeEnum APartnerType)
{
    // As with the combo, a null dataset ends the call before anything is started.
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
