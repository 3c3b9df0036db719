#pragma once

#include "Base.Frame.h"

class TDashboardProdOrdQuantifierInfoBlock;
class TProdOrdQuantifierDto;

// The order counts: four tiles side by side ("Total de OP's", "OP's aprovadas", "OP's em cadastro",
// "OP's atrasadas"), loaded once when the block is created; after a failure the block stays without
// tiles. The total is the sum of the three counts beside it (approved, draft and delayed).
class TDashboardProdOrdQuantifierBlock : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TDashboardProdOrdQuantifierBlock(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TDashboardProdOrdQuantifierBlock"); }

    void LoadData();
    // The four tiles from the counts (the success step).
    void ShowQuantifier(const TProdOrdQuantifierDto& AQuantifier);

    // The tiles in their panels' order; empty before a successful load.
    QList<TDashboardProdOrdQuantifierInfoBlock*> Tiles() const;

protected:
    void AfterConstruction() override;

private:
    QWidget* FTotalCount = nullptr;
    QWidget* FApprovedCount = nullptr;
    QWidget* FDraftCount = nullptr;
    QWidget* FDelayedCount = nullptr;
};
