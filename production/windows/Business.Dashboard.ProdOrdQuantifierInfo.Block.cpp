#include "Business.Dashboard.ProdOrdQuantifierInfo.Block.h"

#include "Zo.Components.Helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TDashboardProdOrdQuantifierInfoBlock::TDashboardProdOrdQuantifierInfoBlock(QWidget* AOwner, const QString& ATitle,
                                                                           qint64 AQuantity, int AImageIndex)
    : TDashboardBaseBlock(AOwner)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    FTitle = new QLabel(ATitle, Content());
    FTitle->setObjectName(QStringLiteral("lbTitle"));
    FTitle->setWordWrap(true);
    FTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FQuantity = new QLabel(QString::number(AQuantity), Content());
    FQuantity->setObjectName(QStringLiteral("lbQuantity"));
    QFont font = FQuantity->font();
    font.setPixelSize(28);
    font.setBold(true);
    FQuantity->setFont(font);
    texts->addWidget(FTitle);
    texts->addStretch(1);
    texts->addWidget(FQuantity);
    row->addLayout(texts, 1);
    FPicture = new QLabel(Content());
    FPicture->setObjectName(QStringLiteral("imPicture"));
    FPicture->setFixedWidth(48);
    FPicture->setAlignment(Qt::AlignCenter);
    TPictureHelper::SetReadOnlyProps(FPicture);
    TPictureHelper::LoadFromResource(FPicture, ImageResourceName(AImageIndex));
    row->addWidget(FPicture);
    ContentLayout()->addLayout(row, 1);
}

QString TDashboardProdOrdQuantifierInfoBlock::ImageResourceName(int AImageIndex)
{
    static const char* const names[] = {"IM_DASHBOARD_PRODORD_TOTAL_48", "IM_DASHBOARD_PRODORD_APPROVED_48",
                                        "IM_DASHBOARD_PRODORD_DRAFT_48", "IM_DASHBOARD_PRODORD_DELAYED_48"};
    return QLatin1String(names[AImageIndex >= 0 && AImageIndex < 4 ? AImageIndex : 0]);
}

QString TDashboardProdOrdQuantifierInfoBlock::Title() const { return FTitle->text(); }

QString TDashboardProdOrdQuantifierInfoBlock::Quantity() const { return FQuantity->text(); }
