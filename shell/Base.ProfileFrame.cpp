/*
 * Shows the account card: a round avatar, three text lines that shorten to fit, a profile link and
 * a button for changing the account. The constructor builds the widgets and ties the link and the
 * button to the owner's callbacks, either of which may be empty and then does nothing. SetProfile
 * fills in the data and ClearProfile blanks it, while SkinChanged separately renews the avatar's
 * mask and the background, so data and skin may change in either order.
 */
#include "Base.ProfileFrame.h"

#include "Frontend.Functions.h"
#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A one-line label that ends in an ellipsis when its text does not fit; the whole text is its tip.
class TElidedLabel : public QLabel
{
public:
    explicit TElidedLabel(QWidget* AParent) : QLabel(AParent)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The width of the text is ignored in the layout. Otherwise a long name would claim its
        // full width and the label would not shrink enough to need an ellipsis.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void SetFullText(const QString& AText)
    {
        FText = AText;
        setToolTip(AText);
        Elide();
    }
    QString FullText() const { return FText; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override
    {
        QLabel::resizeEvent(AEvent);
        Elide();
    }

private:
    // Starts from the stored full text, not from the shown one, so a label that grows again gets
    // its lost letters back. Widths under 10 pixels count as 10.
    void Elide() { setText(fontMetrics().elidedText(FText, Qt::ElideRight, std::max(width(), 10))); }

    QString FText;
};

// The avatar cut to a square of the size (centred), for the round mask.
QPixmap SquareAvatar(const QByteArray& AAvatar, int ASize)
{
    QPixmap source;
    // Missing bytes and bytes that are no readable image both give a null pixmap, which leaves the
    // avatar label without a picture.
    if (AAvatar.isEmpty() || !source.loadFromData(AAvatar))
        return {};
    // The shorter side is fitted to the size and the excess of the longer one is cut equally at
    // both ends. For a size of 80, a 400 x 200 picture becomes 160 x 80 and is copied from x =
    // (160 - 80) / 2 = 40, y = 0.
    const QPixmap scaled = source.scaled(ASize, ASize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - ASize) / 2, (scaled.height() - ASize) / 2, ASize, ASize);
}

} // namespace

TBaseProfileFrame::TBaseProfileFrame(QWidget* AOwner, TCallback AOnViewUserInfo, TCallback AOnLogout)
    : TBaseFrame(AOwner), FOnViewUserInfo(std::move(AOnViewUserInfo)), FOnLogout(std::move(AOnLogout))
{
    setObjectName(QStringLiteral("BaseProfileFrame"));
    // Only an embedding panel is fixed to the card's size; an owner that is a window of its own
    // keeps its size.
    if (AOwner && !AOwner->isWindow())
        AOwner->setFixedSize(325, 160);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("ContentPanel"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 8, 0);
    grid->setHorizontalSpacing(0);
    grid->setColumnMinimumWidth(0, 120);
    grid->setColumnStretch(1, 1);

    auto* avatarPanel = new QWidget(content);
    avatarPanel->setObjectName(QStringLiteral("AvatarPanel"));
    avatarPanel->setFixedSize(92, 92);
    FAvatar = new QLabel(avatarPanel);
    FAvatar->setObjectName(QStringLiteral("imAvatar"));
    TComponentFunctions::SetImageReadOnlyProps(FAvatar);
    FAvatar->setGeometry(2, 2, AvatarSize, AvatarSize);
    // As a child of the avatar label, the mask is drawn over the picture and moves with it.
    FAvatarMask = new QLabel(FAvatar);
    FAvatarMask->setObjectName(QStringLiteral("imAvatarMask"));
    auto* avatarColumn = new QVBoxLayout;
    avatarColumn->setContentsMargins(14, 20, 14, 0);
    avatarColumn->addWidget(avatarPanel);
    avatarColumn->addStretch(1);
    grid->addLayout(avatarColumn, 0, 0);

    auto* texts = new QGridLayout;
    texts->setContentsMargins(0, 18, 0, 4);
    texts->setVerticalSpacing(0);
    auto* fullName = new TElidedLabel(content);
    fullName->setObjectName(QStringLiteral("lbFullName"));
    QFont bold = fullName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    fullName->setFont(bold);
    FFullName = fullName;
    FEmail = new TElidedLabel(content);
    FEmail->setObjectName(QStringLiteral("lbEmail"));
    FUsername = new TElidedLabel(content);
    FUsername->setObjectName(QStringLiteral("lbUsername"));
    FProfile = new QLabel(content);
    FProfile->setObjectName(QStringLiteral("lbProfile"));
    FProfile->setTextFormat(Qt::RichText);
    FProfile->setText(QStringLiteral("<a href=\"#profile\">Meu Perfil</a>"));
    // Keeps the click inside the program: the label emits linkActivated instead of handing the
    // address to the desktop.
    FProfile->setOpenExternalLinks(false);
    FProfile->setCursor(Qt::PointingHandCursor);
    FProfile->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(FProfile, &QLabel::linkActivated, this, [this] {
        if (FOnViewUserInfo)
            ActionList()->Run(FOnViewUserInfo);
    });
    int row = 0;
    for (QLabel* label : {FFullName, FEmail, FUsername, FProfile}) {
        // The rows share the spare height equally. The row number advances only in the next
        // statement, after both calls have used it.
        texts->addWidget(label, row, 0);
        texts->setRowStretch(row++, 1);
    }
    grid->addLayout(texts, 0, 1);
    RootLayout()->addWidget(content, 1);

    FLogout = ActionList()->AddAction(
        QStringLiteral("Entrar com uma conta diferente"),
        [this] {
            if (FOnLogout)
                FOnLogout();
        },
        QStringLiteral("acLogout"));
    FLogoutButton = new QPushButton(this);
    FLogoutButton->setObjectName(QStringLiteral("btLogout"));
    FLogoutButton->setFlat(true);
    FLogoutButton->setFixedHeight(48);
    FLogoutButton->setCursor(Qt::PointingHandCursor);
    FLogoutButton->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    TComponentFunctions::BindButtonToAction(FLogoutButton, FLogout);
    RootLayout()->addWidget(FLogoutButton);
}

void TBaseProfileFrame::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseFrame::SkinChanged(ASkin);
    TFrontendFunctions::SetCircledImageMask(FAvatar, FAvatarMask, ASkin, AvatarSize);
    // The panel takes the colour of the mask's corners, so the avatar shows as a circle on it.
    const QColor corner = FAvatarMask->pixmap().toImage().pixelColor(0, 0);
    // Without a mask picture the colour is invalid, and a translucent corner gives no solid colour
    // to match; in both cases the previous background stays.
    if (corner.isValid() && corner.alpha() == 255) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, corner);
        setPalette(palette);
        // A child widget does not paint its palette's window colour unless it fills its background
        // itself. The text labels are translucent and let this colour through.
        setAutoFillBackground(true);
    }
}

void TBaseProfileFrame::SetProfile(const QString& AFullName, const QString& AEmail, const QString& AUsername,
                                   const QByteArray& AAvatar)
{
    // The casts rely on the constructor, which creates these three labels as TElidedLabel; a label
    // of another type there would make them undefined behaviour.
    static_cast<TElidedLabel*>(FFullName)->SetFullText(AFullName);
    static_cast<TElidedLabel*>(FEmail)->SetFullText(AEmail);
    static_cast<TElidedLabel*>(FUsername)->SetFullText(AUsername);
    FAvatar->setPixmap(SquareAvatar(AAvatar, AvatarSize));
}

// Empty bytes give a null pixmap, so the previous user's picture and tips go along with the texts.
void TBaseProfileFrame::ClearProfile() { SetProfile({}, {}, {}, {}); }
