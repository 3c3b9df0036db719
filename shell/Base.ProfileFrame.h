#pragma once

#include "Base.Frame.h"

#include <QByteArray>

#include <functional>

class QAction;
class QLabel;
class QPushButton;

// The current-user panel of the main window's popup, 325 x 160: the avatar, shown round under the
// skin's circle mask, the full name, e-mail and user name (cut with an ellipsis when too long), the link
// "Meu Perfil" (the view-profile callback) and the button "Entrar com uma conta diferente" (the logout
// callback). The mask follows the skin.
class TBaseProfileFrame : public TBaseFrame
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TBaseProfileFrame")

    using TCallback = std::function<void()>;
    TBaseProfileFrame(QWidget* AOwner, TCallback AOnViewUserInfo, TCallback AOnLogout);

    static constexpr int AvatarSize = 88;

    void SkinChanged(TSkinNameEnum ASkin) override;

    // What the panel shows; an empty avatar shows no picture.
    void SetProfile(const QString& AFullName, const QString& AEmail, const QString& AUsername,
                    const QByteArray& AAvatar);
    void ClearProfile();

    QLabel* imAvatar() const { return FAvatar; }
    QLabel* imAvatarMask() const { return FAvatarMask; }
    QLabel* lbFullName() const { return FFullName; }
    QLabel* lbEmail() const { return FEmail; }
    QLabel* lbUsername() const { return FUsername; }
    QLabel* lbProfile() const { return FProfile; }
    QPushButton* btLogout() const { return FLogoutButton; }
    QAction* acLogout() const { return FLogout; }

private:
    TCallback FOnViewUserInfo;
    TCallback FOnLogout;
    QLabel* FAvatar = nullptr;
    QLabel* FAvatarMask = nullptr;
    QLabel* FFullName = nullptr;
    QLabel* FEmail = nullptr;
    QLabel* FUsername = nullptr;
    QLabel* FProfile = nullptr;
    QPushButton* FLogoutButton = nullptr;
    QAction* FLogout = nullptr;
};
