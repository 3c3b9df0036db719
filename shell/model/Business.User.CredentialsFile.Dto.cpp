/*
 * Reads, writes and deletes the remembered login as one JSON file, asking TAppUtils for its path
 * in each operation. Loading fills a temporary record first and then takes over its values. Saving
 * serializes this record and leaves the file work to TPrivateFile.
 */
#include "Business.User.CredentialsFile.Dto.h"

#include "Frontend.PrivateFile.h"
#include "Zo.AppUtils.h"
#include "Zo.Exception.h"
#include "Zo.Json.Utils.h"

#include <QFile>

std::unique_ptr<TCredentialsFileDto> TCredentialsFileDto::CreateFromCredentialsFile()
{
    auto result = std::make_unique<TCredentialsFileDto>();
    result->LoadFromCredentialsFile();
    return result;
}

void TCredentialsFileDto::LoadFromCredentialsFile()
{
    const QString fileName = TAppUtils::CredentialsFile();
    if (!QFile::exists(fileName))
        return;
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(file.errorString());
        // Parsed apart from this record: if the JSON fails halfway, the exception skips the four
        // assignments below and the old values stay whole.
        TCredentialsFileDto loaded;
        TJsonUtils::LoadObjectFromUtf8(loaded, file.readAll());
        FTenantId = loaded.FTenantId;
        FEmailOrUsername = loaded.FEmailOrUsername;
        FRawPassword = loaded.FRawPassword;
        FRememberMe = loaded.FRememberMe;
    } catch (...) {
        // A damaged file is forgotten; the window starts with empty fields.
        QFile::remove(fileName);
    }
}

void TCredentialsFileDto::SaveToCredentialsFile() const
{
    TPrivateFile::Save(TAppUtils::CredentialsFile(), TJsonUtils::SaveObjectToUtf8(this));
}

void TCredentialsFileDto::DeleteCredentialsFile()
{
    const QString fileName = TAppUtils::CredentialsFile();
    if (QFile::exists(fileName))
        QFile::remove(fileName);
}
