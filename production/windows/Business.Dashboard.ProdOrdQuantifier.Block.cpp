/*
 * Loads one record of order counts through TAsync and turns it into tiles. The constructor only
 * lays out four empty panels; AfterConstruction then calls LoadData, whose execute step puts the
 * record in a shared holder and whose success step passes it to ShowQuantifier. The tiles are not
 * kept in fields: Tiles() finds them again among the panels' children, and ShowQuantifier relies
 * on that to replace an earlier set.
 */
#include "Business.Dashboard.ProdOrdQuantifier.Block.h"

#include "Business.Dashboard.ProdOrdQuantifierInfo.Block.h"
#include "Business.ProdOrd.Quantifier.Dto.h"
#include "Controller.ProdOrd.h"
#include "Zo.Async.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TDashboardProdOrdQuantifierBlock::TDashboardProdOrdQuantifierBlock(QWidget* AOwner) : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("DashboardProdOrdQuantifierBlock"));
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each holder takes an equal share of the row, and the margin is cut from inside it. In a row
    // of 800 px that gives 200 px a holder, the panels come out 188, 192, 196 and 200 px wide.
    const auto panel = [&](const QString& AName, int ARightMargin) {
        auto* holder = new QWidget(this);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, ARightMargin, 0);
        auto* inner = new QWidget(holder);
        inner->setObjectName(AName);
        layout->addWidget(inner);
        row->addWidget(holder, 1);
        return inner;
    };
    FTotalCount = panel(QStringLiteral("pnTotalCount"), 12);
    FApprovedCount = panel(QStringLiteral("pnApprovedCount"), 8);
    FDraftCount = panel(QStringLiteral("pnDraftCount"), 4);
    FDelayedCount = panel(QStringLiteral("pnDelayedCount"), 0);
    RootLayout()->addLayout(row, 1);
}

void TDashboardProdOrdQuantifierBlock::AfterConstruction()
{
    TBaseFrame::AfterConstruction();
    LoadData();
}

void TDashboardProdOrdQuantifierBlock::LoadData()
{
    // The steps capture this holder by value, so all of them see one slot, which outlives the
    // call. A unique_ptr captured directly would make the lambda move-only and could not be shared
    // between steps.
    auto quantifier = std::make_shared<std::unique_ptr<TProdOrdQuantifierDto>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitFrame(); })
        ->SetOnExecute([quantifier] { *quantifier = TProdOrdController::SelectQuantifier(); })
        ->SetOnSuccess([this, quantifier] {
            // Without a record the block keeps the tiles it already has.
            if (*quantifier)
                ShowQuantifier(**quantifier);
        })
        ->SetOnTerminate([this, quantifier](bool) {
            // Pairs with the LockWaitFrame of the start step. The record is dropped here, whoever
            // still holds the outer pointer.
            UnlockWaitFrame();
            quantifier->reset();
        })
        ->Execute();
}

void TDashboardProdOrdQuantifierBlock::ShowQuantifier(const TProdOrdQuantifierDto& AQuantifier)
{
    // Tiles() returns a list of its own, so deleting the widgets does not disturb the loop. They
    // are deleted at once, not later, so that a following Tiles() finds the new set alone.
    for (TDashboardProdOrdQuantifierInfoBlock* tile : Tiles())
        delete tile;
    // Every order counted once, in its status (the delayed ones are approved orders): the record's total,
    // taken in 64 bits so that four counts near the 32-bit limit still show.
    const qint64 total = AQuantifier.WideTotalCount();
    // The last argument picks the picture in ImageResourceName, so these indices must keep the
    // order of its table.
    TBaseFrame::Create<TDashboardProdOrdQuantifierInfoBlock>(FTotalCount, QStringLiteral("Total de OP's"), total, 0);
    TBaseFrame::Create<TDashboardProdOrdQuantifierInfoBlock>(FApprovedCount, QStringLiteral("OP's aprovadas"),
                                                             AQuantifier.FApprovedCount, 1);
    TBaseFrame::Create<TDashboardProdOrdQuantifierInfoBlock>(FDraftCount, QStringLiteral("OP's em cadastro"),
                                                             AQuantifier.FDraftCount, 2);
    TBaseFrame::Create<TDashboardProdOrdQuantifierInfoBlock>(FDelayedCount, QStringLiteral("OP's atrasadas"),
                                                             AQuantifier.FDelayedCount, 3);
}

QList<TDashboardProdOrdQuantifierInfoBlock*> TDashboardProdOrdQuantifierBlock::Tiles() const
{
    QList<TDashboardProdOrdQuantifierInfoBlock*> tiles;
    for (QWidget* panel : {FTotalCount, FApprovedCount, FDraftCount, FDelayedCount})
        for (auto* tile : panel->findChildren<TDashboardProdOrdQuantifierInfoBlock*>(Qt::FindDirectChildrenOnly))
            tiles.append(tile);
    return tiles;
}
