/*
 * Builds a tile with the title at the top left, the count at the bottom left and a picture column
 * of fixed width on the right. The title wraps, and its minimum width is worked out from its own
 * text and font so that it stays within two lines however narrow the tile gets. Title() and
 * Quantity() read back the labels' text, as no other copy is kept.
 */
#include "Business.Dashboard.ProdOrdQuantifierInfo.Block.h"

#include "Zo.Components.Helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The narrowest width at which the text takes two lines at most (broken between words): the tile's fixed
// height has room for two lines of title above the count.
int TwoLineWidth(const QFontMetrics& AMetrics, const QString& AText)
{
    // Tries each break between words and keeps the one whose wider half is narrowest. For "OP's em
    // cadastro", if "OP's" and "em cadastro" measure 30 and 75 px, and "OP's em" and "cadastro" 50
    // and 55 px, the second break wins with 55 and the result is 56.
    const QStringList words = AText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A single word or an empty text has no break to try, so its full width stands.
    int narrowest = AMetrics.horizontalAdvance(AText);
    for (qsizetype i = 1; i < words.size(); ++i)
        narrowest = std::min(narrowest, std::max(AMetrics.horizontalAdvance(words.first(i).join(QLatin1Char(' '))),
                                                 AMetrics.horizontalAdvance(words.sliced(i).join(QLatin1Char(' ')))));
    // The extra pixel is slack for advances rounded to whole pixels.
    return narrowest + 1;
}

} // namespace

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
    FTitle->setMinimumWidth(TwoLineWidth(FTitle->fontMetrics(), ATitle));
    // QString::number puts in no thousands separators: 12500 shows as "12500".
    FQuantity = new QLabel(QString::number(AQuantity), Content());
    FQuantity->setObjectName(QStringLiteral("lbQuantity"));
    QFont font = FQuantity->font();
    font.setPixelSize(28);
    font.setBold(true);
    FQuantity->setFont(font);
    texts->addWidget(FTitle);
    texts->addStretch(1);
    texts->addWidget(FQuantity);
    // The stretch gives spare width to the texts; the picture column stays at 48 px.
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
    // The bound 4 is the table's length: a name added to the table needs it raised too, or its
    // index would give the first picture.
    return QLatin1String(names[AImageIndex >= 0 && AImageIndex < 4 ? AImageIndex : 0]);
}

QString TDashboardProdOrdQuantifierInfoBlock::Title() const { return FTitle->text(); }

QString TDashboardProdOrdQuantifierInfoBlock::Quantity() const { return FQuantity->text(); }
