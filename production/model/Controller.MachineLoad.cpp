/*
 * Fetches the load for one period in a single GET and hands the parsed reply straight to the
 * caller.
 */
#include "Controller.MachineLoad.h"

#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

std::unique_ptr<TMachineLoadDto> TMachineLoadController::SelectMachineLoad(TMachineLoadPeriodEnum APeriod)
{
    const THttpResponse response =
        TRestClient::New()
            .Resource(QStringLiteral("/machineload"))
            .AddParam(QStringLiteral("period"), TMachineLoadPeriodEnumHelper::ToName(APeriod))
            .Get();
    // The loader's pointer is returned as it comes; a null is not replaced by an empty load.
    return TJsonUtils::LoadObjectFromUtf8<TMachineLoadDto>(response.RawBytes());
}
