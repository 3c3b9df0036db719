/*
 * Turns a partner type into its wire name, through the enum's type information, or into its
 * Portuguese caption.
 */
#include "Business.Partner.Enums.h"

#include "Zo.RttiUtils.h"

QString TPartnerTypeEnumHelper::ToName(TPartnerTypeEnum AValue) { return TRttiUtils::EnumToString(AValue); }

QString TPartnerTypeEnumHelper::Caption(TPartnerTypeEnum AValue)
{
    return AValue == TPartnerTypeEnum::Supplier ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente");
}
