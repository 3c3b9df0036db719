/*
 * Puts a sortable, read-only grid over the candidate records and turns its gestures into the
 * chooser's Ok. A double click, Return or Enter triggers acOk, whose handler in the base form
 * calls PrepareChoice. PrepareSearch builds the columns once the record fields exist, and
 * showEvent then gives the grid the focus and a current cell.
 */
#include "Base.LookupGridSearchForm.h"

#include "Base.DataSetGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TBaseLookupGridSearchForm::TBaseLookupGridSearchForm(QWidget* AOwner) : TBaseLookupSearchForm(AOwner)
{
    // The navigator moves among the candidates beside its information panel; nothing edits them.
    TDataSetGridOptions options;
    options.Buttons = TDataSetGridOptions::nbAllMoves;
    options.ReadOnly = true;
    options.Sortable = true;
    options.ViewObjectName = QStringLiteral("grdRecords");
    FGrid = new TDataSetGrid(odsRecords(), {}, options, LayoutGroupContent());
    FGrid->setObjectName(QStringLiteral("grdRecordsGrid"));
    if (auto* layout = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout()))
        layout->addWidget(FGrid, 1);
    QTableView* view = FGrid->View();
    connect(view, &QTableView::doubleClicked, this, [this] { acOk()->trigger(); });
    auto* choose = new QAction(view);
    choose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Limits both keys to the moments when the view itself has the focus, so Enter typed in the
    // find panel does not choose through this action.
    choose->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(choose);
    connect(choose, &QAction::triggered, this, [this] {
        if (FGrid->View()->currentIndex().isValid())
            acOk()->trigger();
    });
}

QTableView* TBaseLookupGridSearchForm::grdRecords() const { return FGrid->View(); }

QLineEdit* TBaseLookupGridSearchForm::FindPanel() const { return FGrid->FindPanel(); }

TDataSetTableModel* TBaseLookupGridSearchForm::GridModel() const { return FGrid->Model(); }

void TBaseLookupGridSearchForm::showEvent(QShowEvent* AEvent)
{
    TBaseLookupSearchForm::showEvent(AEvent);
    // A spontaneous show comes from the window system, such as restoring a minimized window; the
    // user's focus and row are then kept.
    if (AEvent->spontaneous())
        return;
    QTableView* view = FGrid->View();
    view->setFocus(Qt::OtherFocusReason);
    // The current row of the candidates is the grid's current row, so Enter chooses it at once.
    const QAbstractItemModel* shown = FGrid->Proxy();
    if (!view->currentIndex().isValid() && shown->rowCount() > 0) {
        // RecNo counts from 1 and model rows from 0: RecNo 3 gives row 2, and RecNo 0 gives max(0,
        // -1) = 0. The min below keeps the row within those the proxy shows.
        const int row = std::max(0, odsRecords()->RecNo() - 1);
        for (int column = 0; column < shown->columnCount(); ++column)
            if (!view->isColumnHidden(column)) {
                view->setCurrentIndex(shown->index(std::min(row, shown->rowCount() - 1), column));
                break;
            }
    }
}

void TBaseLookupGridSearchForm::PrepareSearch()
{
    TBaseLookupSearchForm::PrepareSearch();
    QList<TDataSetColumn> columns;
    // One column per field, in field order, so a column number below is also a field number.
    for (int i = 0; i < odsRecords()->FieldCount(); ++i)
        columns.append({odsRecords()->Fields(i)->FieldName(), {}, true});
    FGrid->SetColumns(columns);
    QTableView* view = FGrid->View();
    view->resizeColumnsToContents();
    // Runs after the fit to contents because the cap compares fitted widths: an "Id" column fitted
    // to 80 pixels shrinks to 35, one fitted to 28 stays.
    for (int column = 0; column < columns.size(); ++column) {
        const TField* field = odsRecords()->Fields(column);
        if (field->FieldName().compare(QLatin1String("Inactive"), Qt::CaseInsensitive) == 0 || !field->Visible())
            FGrid->SetColumnHidden(field->FieldName());
        else if (field->FieldName().endsWith(QLatin1String("Id"), Qt::CaseInsensitive)
                 && view->columnWidth(column) > 35)
            FGrid->SetColumnWidth(field->FieldName(), 35);
    }
}

bool TBaseLookupGridSearchForm::PrepareChoice()
{
    // The base decides first, and the grid is asked only if it agrees. A false answer keeps the
    // window open, as acOk then sets no modal result.
    return TBaseLookupSearchForm::PrepareChoice() && FGrid->SelectShownRow();
}
