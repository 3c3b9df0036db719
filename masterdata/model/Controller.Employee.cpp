/*
 * Turns the two employee calls into HTTP requests: a record is written as JSON for the body on the
 * way out, and the reply's bytes are parsed into an employee the caller owns on the way back.
 */
#include "Controller.Employee.h"

#include "Business.Employee.Password.Dto.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

void TEmployeeController::UpdateEmployeePassword(int AEmployeeId, const QString& ARawNewPassword)
{
    TEmployeePasswordDto body;
    body.FEmployeeId = AEmployeeId;
    // The caller passes the raw text because the encoding happens here.
    body.FNewPassword = TEncodedString(ARawNewPassword);
    TRestClient::New()
        .Resource(QStringLiteral("/employees/password"))
        .AddBody(TJsonUtils::SaveObjectToUtf8(&body), QStringLiteral("application/json"))
        .Put();
}

std::unique_ptr<TEmployeeDto> TEmployeeController::GetUserEmployee()
{
    const THttpResponse response = TRestClient::New().Resource(QStringLiteral("/employees/me")).Get();
    return TJsonUtils::LoadObjectFromUtf8<TEmployeeDto>(response.RawBytes());
}
