/*
 * Hands the shell model's eight record classes to TModel, one call for each type. The change items
 * of a release are registered in their own right, beside the release whose list holds them.
 */
#include "Shell.Model.Registration.h"

#include "Business.Healthcheck.Dto.h"
#include "Business.Release.Dto.h"
#include "Business.TenantUser.Dto.h"
#include "Business.User.CredentialsFile.Dto.h"
#include "Business.User.Dto.h"
#include "Business.UserPassword.Dto.h"
#include "Business.UserProfile.Dto.h"
#include "Zo.Model.h"

void RegisterShellModelClasses()
{
    TModel::RegisterDto<TUserProfileDto>();
    TModel::RegisterDto<TUserPasswordDto>();
    TModel::RegisterDto<TCredentialsFileDto>();
    TModel::RegisterDto<TTenantUserDto>();
    TModel::RegisterDto<TUserDto>();
    TModel::RegisterDto<THealthcheckDto>();
    TModel::RegisterDto<TReleaseDto>();
    TModel::RegisterDto<TReleaseItemDto>();
}
