#pragma once

#include "Business.User.Credentials.Dto.h"

#include <memory>

// The remembered login: the file CredentialsFile of the application environment, holding this record's
// JSON. The program writes the tenant, the login name and RememberMe, never a password; a password found
// in the file is read (the start-up window then logs in by itself). The file is written with mode 0600.
class TCredentialsFileDto : public TCredentialsDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TCredentialsFileDto)
    Q_PROPERTY(bool RememberMe MEMBER FRememberMe)

public:
    TCredentialsFileDto() = default;

    // A new record loaded from the file (LoadFromCredentialsFile).
    static std::unique_ptr<TCredentialsFileDto> CreateFromCredentialsFile();

    // Loads the file when it exists. A file that does not load is deleted and the record keeps its empty
    // values; nothing is raised.
    void LoadFromCredentialsFile();
    // Writes the record to the file, replacing it.
    void SaveToCredentialsFile() const;
    // Deletes the file when it exists.
    static void DeleteCredentialsFile();

    bool RememberMe() const { return FRememberMe; }
    void SetRememberMe(bool AValue) { FRememberMe = AValue; }

private:
    bool FRememberMe = false;
};
