#pragma once

#include "Business.UserProfile.Dto.h"

#include <QString>

#include <memory>

// The calls on the logged-in user's account. Each is one request through the REST client (request
// defaults, bearer token, hooks), made on the caller's worker thread; a server error reaches the caller
// as the after-request hook's exception. They keep no state.
class TUserProfileController
{
public:
    TUserProfileController() = delete;

    // GET "/users/me/profile": a new profile loaded from the answer's JSON object.
    static std::unique_ptr<TUserProfileDto> GetUserProfile();
    // PUT "/users/me/profile" with the profile's JSON.
    static void UpdateUserProfile(const TUserProfileDto& AProfile);
    // PUT "/users/me/password" with both passwords as Base64 text.
    static void UpdateUserPassword(const QString& ACurPassword, const QString& ANewPassword);
};
