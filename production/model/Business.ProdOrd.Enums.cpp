/*
 * Converts an order status to its name and its Portuguese display text, and reads it back from the
 * name.
 */
#include "Business.ProdOrd.Enums.h"

#include "Zo.Functions.h"
#include "Zo.RttiUtils.h"

TProdOrdStatusEnum TProdOrdStatusEnumHelper::Parse(const QString& AText)
{
    if (SameTextTrim(AText, QStringLiteral("Canceled")))
        return TProdOrdStatusEnum::Canceled;
    if (SameTextTrim(AText, QStringLiteral("Approved")))
        return TProdOrdStatusEnum::Approved;
    if (SameTextTrim(AText, QStringLiteral("Completed")))
        return TProdOrdStatusEnum::Completed;
    // Raises nothing on unknown or empty text, so a caller cannot tell it from a real Draft.
    return TProdOrdStatusEnum::Draft;
}

QString TProdOrdStatusEnumHelper::GetDescription(TProdOrdStatusEnum AValue)
{
    return GetDescription(static_cast<int>(AValue));
}

// The case numbers repeat the order of the enumerators, so reordering them would change the texts
// without a compile error.
QString TProdOrdStatusEnumHelper::GetDescription(int AOrdinal)
{
    switch (AOrdinal) {
    case 0:
        return QStringLiteral("Em cadastramento");
    case 1:
        return QStringLiteral("Aprovado");
    case 2:
        return QStringLiteral("Concluído");
    default:
        return QStringLiteral("Cancelado");
    }
}

QString TProdOrdStatusEnumHelper::ToName(TProdOrdStatusEnum AValue) { return TRttiUtils::EnumToString(AValue); }
