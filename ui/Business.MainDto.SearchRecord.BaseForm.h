#pragma once

#include "Base.DialogForm.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.Model.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;
class TDataSetGrid;
class TMainDtoMultiRecordBaseForm;

// The modal search window of a record class: a read-only dataset grid over odsRecords with its find panel
// and a navigator of the refresh button and the information panel, "Selecionar registros inativos", and
// "Novo registro...", "&Selecionar" (also a double click) and "&Cancelar". It searches every time it is
// shown. Opened from a record window (its owner), the chosen record loads into that window; opened from
// the main menu, the paired record window opens.
//
// A descendant sets odsRecords' ObjectClass, adds its fields (AddGridField) before construction ends and,
// when the generic list is not enough, overrides CustomSearch. CustomSearch is called on the UI thread,
// reads its filters there and returns the work that lists the records; that work runs on a worker thread
// and must not touch widgets, datasets or the window (capture values, not the window).
class TMainDtoSearchRecordBaseForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    explicit TMainDtoSearchRecordBaseForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TMainDtoSearchRecordBaseForm"); }

    TObjectDataSet* odsRecords() const { return FRecords; }
    QTableView* grdRecords() const;
    TDataSetGrid* Grid() const { return FGrid; }
    TDataSetTableModel* GridModel() const;
    QSortFilterProxyModel* FindProxy() const;
    QLineEdit* FindPanel() const;
    QLabel* NavigatorInfo() const;
    QToolButton* NavigatorRefresh() const { return FNavigatorRefresh; }
    QCheckBox* ctSelectInactiveRecords() const { return FSelectInactive; }
    QAction* acNew() const { return FNew; }
    QPushButton* btNewRecord() const { return FNewButton; }
    // The record window that opened this window, if any.
    TMainDtoMultiRecordBaseForm* MainForm() const { return FMainForm; }

    // A field of odsRecords shown as a grid column (declared in a descendant's constructor).
    void AddGridField(const QString& AFieldName, TFieldType AType, int ASize, const QString& ACaption);

    // Lists the records again (a background task; failures go to the central handler, the grid stays
    // empty). Raises "Classe do objeto de pesquisa não definida!" without an ObjectClass.
    void SearchRecords();

    void acOkExecute();
    void acNewExecute();

protected:
    using TCustomSearchFunc = std::function<std::unique_ptr<TObjectListBase>()>;
    // The work that lists records of its own instead of the generic list; none in the base.
    virtual TCustomSearchFunc CustomSearch() { return {}; }

    void ConstructSteps() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    TObjectDataSet* FRecords = nullptr;
    TDataSetGrid* FGrid = nullptr;
    QToolButton* FNavigatorRefresh = nullptr;
    QCheckBox* FSelectInactive = nullptr;
    QAction* FNew = nullptr;
    QPushButton* FNewButton = nullptr;
    TMainDtoMultiRecordBaseForm* FMainForm = nullptr;
    QList<TDataSetColumn> FColumns;
};
