/*
 * Sets up what management screens share: a read-only, sortable grid with fixed options, and two
 * filter editors whose object names let them be found.
 */
#include "Business.Management.Grid.h"

#include "Zo.Editors.Number.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>

#include <limits>

// Static, because the constructor needs the options before the base grid exists. The icons come
// from the application's style, so a QApplication must be running.
TDataSetGridOptions TManagementGrid::Options()
{
    TDataSetGridOptions options;
    options.Buttons = TDataSetGridOptions::nbAllMoves;
    options.Icons.insert(TDataSetGridOptions::nbPrior,
                         QApplication::style()->standardIcon(QStyle::SP_MediaSeekBackward));
    options.Icons.insert(TDataSetGridOptions::nbNext, QApplication::style()->standardIcon(QStyle::SP_MediaSeekForward));
    options.InfoFirst = true;
    options.FindScope = TDataSetGridOptions::TFindScope::VisibleColumns;
    options.ReadOnly = true;
    options.Sortable = true;
    options.FitColumnsToContents = true;
    options.ColumnMenu = true;
    return options;
}

TManagementGrid::TManagementGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent)
    : TDataSetGrid(ADataSet, AColumns, Options(), AParent)
{}

QSpinBox* TManagementFilters::NewProdOrdIdEdit(QWidget* AParent)
{
    auto* edit = new TNumberEdit(AParent);
    edit->setObjectName(QStringLiteral("edtProdOrdId"));
    // A spin box stops at 99 by default, so the range is widened to the largest int.
    edit->setRange(0, std::numeric_limits<int>::max());
    return edit;
}

QLineEdit* TManagementFilters::NewProdOrdTitleEdit(QWidget* AParent)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QStringLiteral("edtProdOrdTitle"));
    // Longer input, typed or pasted, is cut at 100 characters.
    edit->setMaxLength(100);
    return edit;
}
