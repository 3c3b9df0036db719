#pragma once

#include "Base.DataForm.h"

class QComboBox;
class QLineEdit;
class QWidget;
class TBaseLoadImageFrame;

// "Meu perfil": the logged-in user's own profile (GET and PUT "/users/me/profile") as a tabbed data
// window. The user name and e-mail only show; first name (required), last name, nickname, the skin of
// the application and the avatar are the user's to change. It opens ready for editing; "Senha" (the
// password dialog) shows only outside an edit.
//
// Saving locks the window until the profile has been stored and read back (so a second click sends
// nothing); the profile read back goes into the global-data cache, which applies its skin and refreshes
// the current-user panel. A failed save keeps the window in edit with the user's changes.
class TUserProfileMainForm : public TBaseDataForm
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TUserProfileMainForm")

    explicit TUserProfileMainForm(QWidget* AOwner = nullptr);

    QLineEdit* ctUsername() const { return FUsername; }
    QLineEdit* ctEmail() const { return FEmail; }
    QLineEdit* ctFirstName() const { return FFirstName; }
    QLineEdit* ctLastName() const { return FLastName; }
    QLineEdit* ctNickName() const { return FNickName; }
    QComboBox* ctSkinName() const { return FSkinName; }
    QWidget* pnAvatar() const { return FAvatarPanel; }
    TBaseLoadImageFrame* ImageFrame() const { return FImageFrame; }
    QAction* acPassword() const { return FPassword; }

    // Reads the profile from the server into the window; with ASaving (after a save) also into the
    // global-data cache, else the window goes into edit.
    void LoadUserProfile(bool ASaving);
    void SaveUserProfile();

protected:
    void ConstructSteps() override;
    void FormCreate() override;
    void AfterConstruction() override;
    void UpdateActionsState(TDataSetState AState) override;
    bool CanCloseForm() override;

    void acEditExecute() override;
    void acSaveExecute() override;
    void acCancelExecute() override;
    void acPasswordExecute();

private:
    QLineEdit* AddEdit(QWidget* AParent, const QString& AName, const QString& AField, const QString& ACaption,
                       QLayout* ALayout);

    QLineEdit* FUsername = nullptr;
    QLineEdit* FEmail = nullptr;
    QLineEdit* FFirstName = nullptr;
    QLineEdit* FLastName = nullptr;
    QLineEdit* FNickName = nullptr;
    QComboBox* FSkinName = nullptr;
    QWidget* FAvatarPanel = nullptr;
    TBaseLoadImageFrame* FImageFrame = nullptr;
    QAction* FPassword = nullptr;
};
