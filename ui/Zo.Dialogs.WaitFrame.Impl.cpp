/*
 * Builds the waiting panel, fits its width to the texts and keeps it in the middle of its owner.
 * The constructor does all the set-up in order: layout, texts, final size, position, then the
 * animation and showing. Afterwards only the event filter acts, moving the panel when the owner is
 * resized or shown.
 */
#include "Zo.Dialogs.WaitFrame.Impl.h"

#include "Zo.Dialogs.Consts.h"
#include "Zo.Widgets.ActivityIndicator.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TDialogsWaitFrame::TDialogsWaitFrame(QWidget* AOwner, const QString& ATitle, const QString& AContent) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("DialogsWaitFrame"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFixedSize(FrameWidth, FrameHeight);
    // Clicks on the panel stay with it (they never reach the window's own handlers).
    setAttribute(Qt::WA_NoMousePropagation);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 16, 8, 16);
    grid->setHorizontalSpacing(0);
    grid->setColumnMinimumWidth(0, 48);
    // Column 1 holds no widget; it is the 8-pixel gap between indicator and texts.
    grid->setColumnMinimumWidth(1, 8);
    grid->setColumnStretch(2, 1);

    FActivityIndicator = new TActivityIndicator(this);
    FActivityIndicator->setFixedSize(34, 34);
    grid->addWidget(FActivityIndicator, 0, 0, Qt::AlignCenter);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    FTitleLabel = new QLabel(this);
    FTitleLabel->setObjectName(QStringLiteral("lbTitle"));
    // Plain text shows characters such as "<" as written instead of reading them as markup.
    FTitleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = FTitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSize(11);
    FTitleLabel->setFont(titleFont);
    FTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FContentLabel = new QLabel(this);
    FContentLabel->setObjectName(QStringLiteral("lbContent"));
    FContentLabel->setTextFormat(Qt::PlainText);
    FContentLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(FTitleLabel, 1);
    texts->addWidget(FContentLabel, 1);
    grid->addLayout(texts, 0, 2);

    // An empty text falls back to the default one, so Title and Content return what is really
    // displayed.
    FTitleLabel->setText(ATitle.isEmpty() ? TDialogsConsts::WaitTitle() : ATitle);
    FContentLabel->setText(AContent.isEmpty() ? TDialogsConsts::WaitContent() : AContent);

    // Wider than its given size when a text needs it: no text of the panel is cut.
    const int width = std::max(FrameWidth, grid->sizeHint().width() + 2 * frameWidth());
    setFixedSize(width, FrameHeight);
    if (AOwner) {
        AOwner->installEventFilter(this);
        // Has to follow the final setFixedSize, since the position is derived from the panel's
        // width.
        Centre();
    }
    FActivityIndicator->SetActive(true);
    show();
    raise();
}

void TDialogsWaitFrame::Centre()
{
    // In an owner of 800 x 600, a panel of 300 x 86 goes to (250, 257).
    if (QWidget* owner = parentWidget())
        move(owner->width() / 2 - width() / 2, owner->height() / 2 - height() / 2);
}

bool TDialogsWaitFrame::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == parentWidget() && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show))
        Centre();
    return QFrame::eventFilter(AObject, AEvent);
}

QString TDialogsWaitFrame::Title() const { return FTitleLabel->text(); }

QString TDialogsWaitFrame::Content() const { return FContentLabel->text(); }
