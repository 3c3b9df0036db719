#include "Business.Dashboard.TimesheetOpenedInfo.Block.h"

#include "Business.Employee.Consts.h"
#include "Business.ProdOrdItem.Functions.h"
#include "Business.Timesheet.Opened.Dto.h"
#include "Frontend.Functions.h"
#include "Zo.Components.Helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

TDashboardElidedLabel::TDashboardElidedLabel(QWidget* AParent) : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TDashboardElidedLabel::SetFullText(const QString& AText)
{
    FFullText = AText;
    setToolTip(AText);
    Elide();
}

QSize TDashboardElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TDashboardElidedLabel::resizeEvent(QResizeEvent* AEvent)
{
    QLabel::resizeEvent(AEvent);
    Elide();
}

void TDashboardElidedLabel::Elide()
{
    setText(fontMetrics().elidedText(FFullText, Qt::ElideRight, std::max(0, width())));
}

TDashboardTimesheetOpenedInfoBlock::TDashboardTimesheetOpenedInfoBlock(QWidget* AOwner,
                                                                       const TTimesheetOpenedDto& AInfo)
    : TBaseFrame(AOwner)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    auto* avatarColumn = new QWidget(this);
    avatarColumn->setFixedWidth(54);
    auto* avatarLayout = new QVBoxLayout(avatarColumn);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    FAvatar = new QLabel(avatarColumn);
    FAvatar->setObjectName(QStringLiteral("imAvatar"));
    FAvatar->setFixedSize(50, 50);
    FAvatar->setScaledContents(true);
    TPictureHelper::SetReadOnlyProps(FAvatar);
    FAvatarMask = new QLabel(FAvatar);
    FAvatarMask->setObjectName(QStringLiteral("imAvatarMask"));
    avatarLayout->addWidget(FAvatar, 0, Qt::AlignCenter);
    row->addWidget(avatarColumn);
    row->addSpacing(16);

    FTextLayout = new QVBoxLayout();
    FTextLayout->setContentsMargins(0, 0, 0, 0);
    FTextLayout->setSpacing(2);
    FProdOrd = new TDashboardElidedLabel(this);
    FProdOrd->setObjectName(QStringLiteral("lbProdOrd"));
    QFont bold = FProdOrd->font();
    bold.setBold(true);
    FProdOrd->setFont(bold);
    FProdOrdItemOperation = new TDashboardElidedLabel(this);
    FProdOrdItemOperation->setObjectName(QStringLiteral("lbProdOrdItemOperation"));
    FJobResource = new TDashboardElidedLabel(this);
    FJobResource->setObjectName(QStringLiteral("lbJobResource"));
    FTextLayout->addWidget(FProdOrd);
    FTextLayout->addWidget(FProdOrdItemOperation);
    FTextLayout->addWidget(FJobResource);
    row->addLayout(FTextLayout, 1);
    RootLayout()->addLayout(row);

    FProdOrd->SetFullText(
        TProdOrdItemFunctions::GetQualifiedTitle(AInfo.FProdOrdId, AInfo.FProdOrdItemCode, AInfo.FProdOrdTitle));
    FProdOrdItemOperation->SetFullText(
        QString::fromUtf8("%1, Operação: %2").arg(AInfo.FProdOrdItemTitle).arg(AInfo.FProdOrdItemOperationSequence));
    FJobResource->SetFullText(QStringLiteral("%1, %2").arg(AInfo.FJobResourceName, AInfo.EmployeeShortenedName()));

    // The employee's picture when it holds one that reads as a picture; else the empty-employee picture.
    QPixmap avatar;
    FHasAvatar = !AInfo.FEmployeeAvatar.isEmpty() && avatar.loadFromData(AInfo.FEmployeeAvatar);
    if (FHasAvatar)
        FAvatar->setPixmap(avatar);
    else
        TPictureHelper::LoadFromResource(FAvatar, TEmployeeConsts::EmptyEmployeeImageResourceName());
    FAvatarMask->setVisible(FHasAvatar);
}

void TDashboardTimesheetOpenedInfoBlock::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseFrame::SkinChanged(ASkin);
    if (!FAvatar)
        return;
    QPalette palette = FJobResource->palette();
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    FJobResource->setPalette(palette);
    TFrontendFunctions::SetCircledImageMask(FAvatar, FAvatarMask, ASkin, 50);
    FAvatarMask->setVisible(FHasAvatar);
}
