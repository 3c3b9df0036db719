#pragma once

#include "Base.DialogForm.h"

#include <QStyledItemDelegate>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class TDataSet;
class TDataSetGridProxy;
class TDataSetTableModel;
class TDataSetViewNavigator;
class TEmployeeDto;

// A card of a job resource: its picture, its display text (the bold marks of "[B]...[/B]" as bold, the
// rest as plain text) and a read-only check of Selected; a selected card is painted in the skin's
// selection colour. The model's columns are DisplayName, Selected and Picture.
class TEmployeeJobResourceCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int CardWidth = 180;
    static constexpr int CardHeight = 170;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

// "Seleção dos recursos de trabalho do colaborador": every job resource as a card, the employee's own
// checked. A double click toggles a card; "Selecionar tudo" and "Limpar seleção" act on the cards shown.
// Inactive resources are hidden until "Selecionar registros inativos" is checked, but OK sends every
// selected resource, the hidden ones included, so that pressing OK never unlinks a resource the user did
// not touch. The employee object is the caller's. The dialog belongs to the main window (centred on it and
// closed with it).
class TEmployeeJobResourceSelectDialog : public TBaseDialogForm
{
    Q_OBJECT

public:
    explicit TEmployeeJobResourceSelectDialog(const TEmployeeDto* AEmployee);
    VW_CLASS_NAME("TEmployeeJobResourceSelectDialog")

    TDataSet* cdsJobResources() const { return FDataSet; }
    QListView* grdCards() const { return FCards; }
    QSortFilterProxyModel* FindProxy() const;
    QLineEdit* FindPanel() const { return FFindPanel; }
    QLabel* lblTitle() const { return FTitle; }
    QLabel* NavigatorInfo() const;
    QCheckBox* ctSelectInactiveRecords() const { return FSelectInactive; }
    QPushButton* btSelectAll() const { return FSelectAll; }
    QPushButton* btClearSelection() const { return FClearSelection; }

    // The resources' list from the server, again.
    void Refresh();
    void ToggleCurrent();
    void acSelectAllExecute() { SetAllSelected(true); }
    void acClearSelectionExecute() { SetAllSelected(false); }
    // The ids sent by OK: every row whose Selected is true, whatever the filter, by Id.
    QList<int> SelectedIds() const;
    // OK: the selected ids replace the employee's job resources; the dialog closes with OK after success.
    void acOkExecute();

protected:
    void SkinChanged(TSkinNameEnum ASkin) override;

private:
    void SetAllSelected(bool AValue);

    QString FEmployeeSlug;
    TDataSet* FDataSet = nullptr;
    TDataSetTableModel* FModel = nullptr;
    TDataSetGridProxy* FFind = nullptr;
    QListView* FCards = nullptr;
    QLineEdit* FFindPanel = nullptr;
    QLabel* FTitle = nullptr;
    TDataSetViewNavigator* FNavigator = nullptr;
    QCheckBox* FSelectInactive = nullptr;
    QPushButton* FSelectAll = nullptr;
    QPushButton* FClearSelection = nullptr;
};
