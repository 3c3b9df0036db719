#pragma once

#include "Business.Dashboard.Base.Block.h"
#include "Business.Dashboard.TimesheetOpenedInfo.Block.h"
#include "Zo.ObjectList.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListView;
class QToolButton;
class TTimesheetOpenedDto;

// What the open-operations block is given: the data function runs on the worker and returns a new list
// of running timesheets (TTimesheetOpenedDto or a descendant) that the block frees; the frame function
// fills the card of one record (UI thread), which the block paints.
using TGetTimesheetOpenedDataFunc = std::function<std::unique_ptr<TObjectListBase>()>;
using TGetTimesheetOpenedFrameFunc =
    std::function<void(TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedDto& AInfo)>;

// The cards of the block, in list order. Equal pictures are kept once for the whole list.
class TDashboardTimesheetOpenedModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& AParent = {}) const override;
    // The display role gives the card's lines joined by line breaks (its hint and accessible text).
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

    void SetCards(std::vector<TDashboardTimesheetOpenedCard> ACards);
    void Clear();
    const TDashboardTimesheetOpenedCard& Card(int ARow) const { return FCards.at(static_cast<std::size_t>(ARow)); }

private:
    std::vector<TDashboardTimesheetOpenedCard> FCards;
};

// Paints one card as the card frame of a running timesheet lays it out: the picture in its column, the
// order item (bold), the item and its operation, the job resource (dimmed) and, for a setup or
// production, "Previsto:" with the expected time (dimmed) and "Realizado:" with the registered time in
// the colour of its completion. Pictures are read once, when a card showing them is first painted.
class TDashboardTimesheetOpenedCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    bool helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                   const QModelIndex& AIndex) override;

    // One text of a painted card: where it goes, what it shows (ended with an ellipsis when the room is
    // short), its font and colour.
    struct TPiece
    {
        QRect Rect;
        QString Text;
        QFont Font;
        QColor Color;
    };
    // The texts of a card painted in ARect with the base font AFont, in painting order: the three lines,
    // then for a setup or production the two captions and their times.
    static std::vector<TPiece> Pieces(const TDashboardTimesheetOpenedCard& ACard, const QRect& ARect,
                                      const QFont& AFont);
    // The rectangle of the picture in a card painted in ARect.
    static QRect PictureRect(const QRect& ARect);

    // The employee's own picture, square at the card's size, or a null picture when the stored bytes are
    // none or no picture (the card then shows the empty-employee picture without the mask).
    QPixmap Avatar(const QByteArray& AAvatar) const;
    // The resource of the picture a card shows when it has no employee's picture, and of the mask laid
    // over an employee's picture under the current skin.
    static QString EmptyAvatarResourceName();
    static QString AvatarMaskResourceName();

private:
    QPixmap Resource(const QString& AName) const;

    mutable QHash<QByteArray, QPixmap> FAvatars;
    mutable QHash<QString, QPixmap> FResources;
};

// A list of cards of running timesheets under a title, with a refresh button: a view that paints the
// cards it shows, so that a list of thousands is laid out at once and scrolls. A load removes the old
// cards first, so after a failure the list stays empty; an empty list shows "<Sem dados para exibir>".
class TDashboardTimesheetOpenedBlock : public TDashboardBaseBlock
{
    Q_OBJECT

public:
    TDashboardTimesheetOpenedBlock(QWidget* AOwner, const QString& ATitle, TGetTimesheetOpenedDataFunc AGetDataFunc,
                                   TGetTimesheetOpenedFrameFunc AGetFrameFunc);
    QString ClassName() const override { return QStringLiteral("TDashboardTimesheetOpenedBlock"); }

    void LoadData();

    QString Title() const;
    QToolButton* btnRefresh() const { return FRefresh; }
    QListView* View() const { return FView; }
    TDashboardTimesheetOpenedModel* Cards() const { return FModel; }
    TDashboardTimesheetOpenedCardDelegate* CardDelegate() const { return FDelegate; }
    // The "<Sem dados para exibir>" label, when it is shown; else nullptr.
    QLabel* EmptyDataLabel() const;

protected:
    void AfterConstruction() override;

private:
    void RemoveItems();
    void ShowItems(const TObjectListBase& AList);
    void ShowEmptyData();

    TGetTimesheetOpenedDataFunc FGetDataFunc;
    TGetTimesheetOpenedFrameFunc FGetFrameFunc;
    QLabel* FTitle = nullptr;
    QToolButton* FRefresh = nullptr;
    QListView* FView = nullptr;
    TDashboardTimesheetOpenedModel* FModel = nullptr;
    TDashboardTimesheetOpenedCardDelegate* FDelegate = nullptr;
    QLabel* FEmptyData = nullptr;
};
