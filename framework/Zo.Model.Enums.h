#pragma once

#include <QMetaEnum>
#include <QObject>

namespace ZoModel {
Q_NAMESPACE

// What happened to a row of an edit.
enum class TChangeEnum { Unmodified, Updated, Inserted, Deleted };
Q_ENUM_NS(TChangeEnum)

// From the ordinal of a dataset row's update status: 1 modified, 2 inserted, 3 deleted.
TChangeEnum ChangeFromUpdateStatus(int AUpdateStatus);

} // namespace ZoModel

using ZoModel::TChangeEnum;
