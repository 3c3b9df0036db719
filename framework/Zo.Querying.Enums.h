#pragma once

#include <QMetaEnum>
#include <QObject>

namespace ZoQuerying {
Q_NAMESPACE

// How the criteria and child conditions of a condition combine.
enum class TQueryingLogicEnum { IsAnd, IsOr };
Q_ENUM_NS(TQueryingLogicEnum)

// The relation of a criterion; the two "Greather" names are spelled so on the wire.
enum class TQueryingRelationEnum {
    Equal,
    Different,
    LessThan,
    LessThanOrEqual,
    GreatherThan,
    GreatherThanOrEqual,
    StartsWith,
    EndsWith,
    Contains,
    IsNull,
    IsNotNull
};
Q_ENUM_NS(TQueryingRelationEnum)

enum class TQueryingSortEnum { Asc, Desc };
Q_ENUM_NS(TQueryingSortEnum)

} // namespace ZoQuerying

using ZoQuerying::TQueryingLogicEnum;
using ZoQuerying::TQueryingRelationEnum;
using ZoQuerying::TQueryingSortEnum;
