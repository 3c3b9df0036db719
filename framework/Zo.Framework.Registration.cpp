/*
 * Makes the value types known to Qt's meta-type system, so that queued signals can carry them and
 * names can be resolved to them, then registers three record classes with TModel.
 */
#include "Zo.Framework.Registration.h"

#include "Business.User.Credentials.Dto.h"
#include "Zo.DateTime.h"
#include "Zo.JSon.Types.h"
#include "Zo.Model.Change.Dto.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"

#include <QMetaType>

void RegisterFrameworkClasses()
{
    qRegisterMetaType<TDateTime>();
    qRegisterMetaType<TDate>();
    qRegisterMetaType<TTime>();
    qRegisterMetaType<TEncodedString>();
    qRegisterMetaType<TStringDictionary>();
    qRegisterMetaType<TObjectListBase*>();
    qRegisterMetaType<TJsonObject*>();

    TModel::RegisterDto<TChangeLogDto>();
    TModel::RegisterDto<TChangeDto>();
    TModel::RegisterDto<TCredentialsDto>();
}
