#pragma once

#include "Base.MdiChildForm.h"
#include "Business.ProductionLiveTracking.Dto.h"
#include "Zo.ObjectList.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QTimer;

// One card of the live-tracking wall, as the fill leaves it. Texts are cut to the widths of the cards'
// dataset. The expected and registered seconds are empty (nullopt) where the fill sets nothing.
struct TProductionLiveTrackingRow
{
    int JobResourceId = 0;
    QString JobResourceName;     // 50
    QString JobResourceCode;     // 150
    QString TimesheetStatus;     // 20: the status name
    QString TimesheetStatusDesc; // 50
    TDateTime TimesheetStartDateTime;
    QString EmployeeName;             // 350
    QString ProdOrdItemQualifiedCode; // 100
    QString ProdOrdItemTitle;         // 100
    QString ProdOrdTitle;             // 100
    std::optional<int> ExpectedTimeInSecs;
    QString ExpectedTimeFormatted; // 150
    std::optional<int> RegisteredTimeInSecs;

    // The row of one record (the fill's per-record step).
    static TProductionLiveTrackingRow FromDto(const TProductionLiveTrackingDto& ADto);

    TTimesheetStatusEnum Status() const;
    // "Realizado: hh:mm:ss" for a setup or production; for a downtime the time from its start to now (the
    // process clock, milliseconds included), empty without a start; empty for an idle card.
    QString RegisteredTimeFormatted() const;
    // The completion of expected against registered seconds, shortest form with the locale's decimal
    // separator and "%" ("51,66%"); setup and production only, empty otherwise.
    QString OperationCompletionPercent() const;
};

// The cards as a list model; the calculated texts are computed whenever they are asked for.
class TProductionLiveTrackingModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum TRole {
        JobResourceIdRole = Qt::UserRole + 1,
        JobResourceNameRole,
        JobResourceCodeRole,
        TimesheetStatusRole,
        TimesheetStatusDescRole,
        EmployeeNameRole,
        ProdOrdItemQualifiedCodeRole,
        ProdOrdItemTitleRole,
        ProdOrdTitleRole,
        ExpectedTimeFormattedRole,
        RegisteredTimeFormattedRole,
        OperationCompletionPercentRole,
        // Every shown text of the card joined by line breaks: what the find panel searches.
        SearchTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

    void Clear();
    void Append(const TProductionLiveTrackingRow& ARow);
    const TProductionLiveTrackingRow& Row(int ARow) const { return FRows.at(ARow); }
    // The row of a job resource, -1 when none.
    int IndexOfJobResource(int AJobResourceId) const;
    // Adds a second to every card's registered time (an empty one becomes 1).
    void Tick();

private:
    QList<TProductionLiveTrackingRow> FRows;
};

// Paints one card: ten centred lines with the status colours.
class TProductionLiveTrackingCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QSize CardSize();
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

// "Follow up da produção": a wall of cards, one per job resource, with what each one does now. It loads
// on show and every minute, and advances every card's registered time once a second between loads. Both
// timers start with the first successful fill: a failed first load leaves the window idle until it is
// opened again. A fill keeps the selected card by its job resource, or selects the first card.
class TProductionLiveTrackingMainForm : public TBaseMdiChildForm
{
    Q_OBJECT

public:
    explicit TProductionLiveTrackingMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TProductionLiveTrackingMainForm")

    // One background task: overlay, the list, then the fill after success.
    void LoadProductionLiveTracking();
    // Rebuilds the cards from the list (nothing while a fill runs); the timers and the selection are
    // restored even when a record fails.
    void FillLiveTracking(const TObjectList<TProductionLiveTrackingDto>& AList);
    // The per-second tick (nothing while a fill runs).
    void UpdateProductionLiveTracking();

    void TimerLoadTimer() { LoadProductionLiveTracking(); }
    void TimerUpdateTimer() { UpdateProductionLiveTracking(); }

    bool LoadingLiveTracking() const { return FLoadingLiveTracking; }
    // The job resource of the selected card, 0 without one.
    int CurrentJobResourceId() const;
    void SelectJobResource(int AJobResourceId);

    QTimer* TimerLoad() const { return FTimerLoad; }
    QTimer* TimerUpdate() const { return FTimerUpdate; }
    TProductionLiveTrackingModel* cdsLiveTracking() const { return FModel; }
    QListView* grdLiveTracking() const { return FView; }
    QLineEdit* FindPanel() const { return FFind; }
    QSortFilterProxyModel* FilteredModel() const { return FProxy; }

    void SkinChanged(TSkinNameEnum ASkin) override;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void UpdateInfoPanel();

    TProductionLiveTrackingModel* FModel = nullptr;
    QSortFilterProxyModel* FProxy = nullptr;
    QListView* FView = nullptr;
    QLineEdit* FFind = nullptr;
    QLabel* FInfo = nullptr;
    QTimer* FTimerLoad = nullptr;
    QTimer* FTimerUpdate = nullptr;
    bool FLoadingLiveTracking = false;
    bool FShown = false;
};
