/*
 * Reads and changes the logged-in user's account, one REST request per call. The profile is read
 * and written at the same route, while the password has its own. Both updates serialize a record
 * to JSON and do not look at the response.
 */
#include "Controller.UserProfile.h"

#include "Business.UserPassword.Dto.h"
#include "Zo.Json.Utils.h"
#include "Zo.RestClient.h"

std::unique_ptr<TUserProfileDto> TUserProfileController::GetUserProfile()
{
    const THttpResponse response = TRestClient::New().Resource(QStringLiteral("/users/me/profile")).Get();
    auto profile = std::make_unique<TUserProfileDto>();
    TJsonUtils::LoadObjectFromUtf8(*profile, response.RawBytes());
    return profile;
}

void TUserProfileController::UpdateUserProfile(const TUserProfileDto& AProfile)
{
    TRestClient::New()
        .Resource(QStringLiteral("/users/me/profile"))
        .AddBody(TJsonUtils::SaveObjectToUtf8(&AProfile), QStringLiteral("application/json"))
        .Put();
}

void TUserProfileController::UpdateUserPassword(const QString& ACurPassword, const QString& ANewPassword)
{
    // The record's TEncodedString fields take care of encoding the passwords when it is
    // serialized.
    const TUserPasswordDto body(ACurPassword, ANewPassword);
    TRestClient::New()
        .Resource(QStringLiteral("/users/me/password"))
        .AddBody(TJsonUtils::SaveObjectToUtf8(&body), QStringLiteral("application/json"))
        .Put();
}
