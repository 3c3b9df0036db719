/*
 * Maps status numbers case by case instead of casting, so 0 or an unknown 7 gives Unmodified.
 */
#include "Zo.Model.Enums.h"

namespace ZoModel {

TChangeEnum ChangeFromUpdateStatus(int AUpdateStatus)
{
    switch (AUpdateStatus) {
    case 1:
        return TChangeEnum::Updated;
    case 2:
        return TChangeEnum::Inserted;
    case 3:
        return TChangeEnum::Deleted;
    default:
        return TChangeEnum::Unmodified;
    }
}

} // namespace ZoModel
