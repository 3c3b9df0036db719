/*
 * Sets up the grid of an order's items in the constructor: columns bound by field name, a percent
 * bar and a wrapping text delegate for two of them, a row height that fits two lines, and bands
 * over the header. The bands refer to the columns by the same field names, so a field renamed in
 * the column list must be renamed in its band too.
 */
#include "Business.ProdOrd.ItemsFrame.h"

#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"
#include "Business.ProdOrd.Grid.Helpers.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TProdOrdItemsFrame::TProdOrdItemsFrame(QWidget* AOwner, TDataSet* AProdOrdDataSet, TDataSet* AItemDataSet)
    : TBaseFrame(AOwner), FProdOrd(AProdOrdDataSet), FItems(AItemDataSet)
{
    setObjectName(QStringLiteral("ProdOrdItemsFrame"));
    FGrid = new TDataSetGrid(AItemDataSet,
                             {
                                 {QStringLiteral("QualifiedCode"), QString::fromUtf8("Nº"), true},
                                 {QStringLiteral("Title"), QString::fromUtf8("Título")},
                                 {QStringLiteral("DrawingNumber"), QString::fromUtf8("Nº do desenho")},
                                 {QStringLiteral("Quantity"), QStringLiteral("Unit.")},
                                 {QStringLiteral("TotalQuantity"), QStringLiteral("Total"), true},
                                 {QStringLiteral("HasOperations"), QStringLiteral("Opers."), true},
                                 {QStringLiteral("HasCosts"), QStringLiteral("Custos"), true},
                                 {QStringLiteral("CurrentStep"), QStringLiteral("Etapa"), true},
                                 {QStringLiteral("CompletionPercent"), QStringLiteral("% de conclusão"), true},
                                 {QStringLiteral("FinishedDateTime"), QStringLiteral("Dt. de conclusão"), true},
                             },
                             this);
    FGrid->setObjectName(QStringLiteral("grdItems"));
    FGrid->SetCompactFindPanel(true);
    FGrid->SetStretchField(QStringLiteral("Title"));
    FGrid->SetColumnDelegate(QStringLiteral("CompletionPercent"), TPercentBarDelegate::NewTwoDecimals(FGrid));
    // Rows of two lines, so that "Etapa" shows a step of two lines (or wrapped over two) whole; the other
    // columns keep one line each. Never lower than 26 pixels.
    FGrid->SetColumnDelegate(QStringLiteral("CurrentStep"), new TProdOrdWrappedTextDelegate(FGrid));
    QTableView* view = FGrid->View();
    // Wrapping is off for the view as a whole; the step column still wraps because its delegate
    // sets that for its own cells.
    view->setWordWrap(false);
    // Two text lines plus 6 pixels: a line spacing of 15 gives 2 * 15 + 6 = 36, while a spacing of
    // 9 gives 24 and is raised to 26.
    view->verticalHeader()->setDefaultSectionSize(std::max(26, 2 * view->fontMetrics().lineSpacing() + 6));
    // The four bands follow the column order and between them cover the ten columns (3 + 2 + 2 +
    // 3), so a new column also needs a place in a band.
    FGrid->AddBand(QStringLiteral("Item"),
                   {QStringLiteral("QualifiedCode"), QStringLiteral("Title"), QStringLiteral("DrawingNumber")});
    FGrid->AddBand(QStringLiteral("Quantidade"), {QStringLiteral("Quantity"), QStringLiteral("TotalQuantity")});
    FGrid->AddBand(QStringLiteral("Possui"), {QStringLiteral("HasOperations"), QStringLiteral("HasCosts")});
    FGrid->AddBand(
        QString::fromUtf8("Situação atual"),
        {QStringLiteral("CurrentStep"), QStringLiteral("CompletionPercent"), QStringLiteral("FinishedDateTime")});
    RootLayout()->addWidget(FGrid);
}
