#pragma once

#include <QObject>
#include <QString>

namespace ProdOrdEnums {
Q_NAMESPACE

enum class TProdOrdStatusEnum { Draft, Approved, Completed, Canceled };
Q_ENUM_NS(TProdOrdStatusEnum)

} // namespace ProdOrdEnums

using ProdOrdEnums::TProdOrdStatusEnum;

class TProdOrdStatusEnumHelper
{
public:
    // "Canceled", then "Approved", then "Completed" (trimmed, without regard to case); anything else,
    // the display texts included, is Draft.
    static TProdOrdStatusEnum Parse(const QString& AText);
    // "Em cadastramento", "Aprovado", "Concluído"; "Cancelado" for every other value.
    static QString GetDescription(TProdOrdStatusEnum AValue);
    static QString GetDescription(int AOrdinal);
    // The wire name.
    static QString ToName(TProdOrdStatusEnum AValue);
};
