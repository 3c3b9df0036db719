#pragma once

#include <QObject>
#include <QString>

namespace PartnerEnums {
Q_NAMESPACE

enum class TPartnerTypeEnum { Customer, Supplier };
Q_ENUM_NS(TPartnerTypeEnum)

} // namespace PartnerEnums

using PartnerEnums::TPartnerTypeEnum;

class TPartnerTypeEnumHelper
{
public:
    // The wire name ("Customer", "Supplier").
    static QString ToName(TPartnerTypeEnum AValue);
    // "Cliente", "Fornecedor".
    static QString Caption(TPartnerTypeEnum AValue);
};
