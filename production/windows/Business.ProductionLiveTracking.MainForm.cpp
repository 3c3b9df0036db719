/*
 * Shows production as a wall of cards and keeps their times running between loads. A load fetches
 * the list in the background, FromDto flattens each entry into a row, and the model serves the
 * rows by role through a token filter to the view, whose delegate paints them. FillLiveTracking
 * rebuilds all rows and restarts both timers, while UpdateProductionLiveTracking merely counts one
 * second further on the rows at hand. FLoadingLiveTracking keeps these two from running into each
 * other. The selection is remembered by job resource id, since row numbers change with each load
 * and with the filter.
 */
#include "Business.ProductionLiveTracking.MainForm.h"

#include "Base.DataSetGrid.h"

#include "Business.ProdOrdItem.Functions.h"
#include "Controller.ProductionLiveTracking.h"
#include "Zo.Async.h"
#include "Zo.DataSet.h"
#include "Zo.Functions.h"
#include "Zo.Dialogs.h"
#include "Zo.Skin.Colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QString Cut(const QString& AText, int AWidth) { return TField::CutToWidth(AText, AWidth); }

// The find panel's filter: every blank-separated token must occur in the card's texts.
class TTokenFilterModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetTokens(const QString& AText)
    {
        // Blank text leaves no tokens, and a filter without tokens accepts each row, so clearing
        // the find box brings all cards back.
        FTokens = AText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        invalidateFilter();
    }

protected:
    // The tokens may come from different texts of the card and in any order: "setup torno" finds a
    // card named "Torno 2" whose status reads "EM SETUP". The first token that is missing rejects
    // the card.
    bool filterAcceptsRow(int ARow, const QModelIndex& AParent) const override
    {
        const QString text =
            sourceModel()
                ->data(sourceModel()->index(ARow, 0, AParent), TProductionLiveTrackingModel::SearchTextRole)
                .toString();
        for (const QString& token : FTokens)
            if (!text.contains(token, Qt::CaseInsensitive))
                return false;
        return true;
    }

private:
    QStringList FTokens;
};

} // namespace

// ---- Rows ---------------------------------------------------------------------------------------------

TProductionLiveTrackingRow TProductionLiveTrackingRow::FromDto(const TProductionLiveTrackingDto& ADto)
{
    // Which fields are filled depends on the status, and those left out stay empty on the card.
    // Texts are cut to a fixed width per field on the way in.
    TProductionLiveTrackingRow row;
    row.JobResourceId = ADto.FJobResourceId;
    row.JobResourceName = Cut(ADto.FJobResourceName, 50);
    row.JobResourceCode = Cut(ADto.FJobResourceCode, 150);
    row.EmployeeName = Cut(ADto.Employee()->FFullName, 350);
    row.TimesheetStartDateTime = ADto.FStartDateTime;
    row.TimesheetStatus = Cut(TTimesheetStatusEnumHelper::ToName(ADto.FStatus), 20);
    // An idle resource has no item, order or times to show, so the row ends here with a fixed text
    // in the place of the item's title. The status description and both times stay unset.
    if (ADto.FStatus == TTimesheetStatusEnum::Idle) {
        row.ProdOrdItemTitle = QStringLiteral("SEM APONTAMENTOS");
        return row;
    }
    switch (ADto.FStatus) {
    case TTimesheetStatusEnum::Setup:
        row.TimesheetStatusDesc = QStringLiteral("EM SETUP");
        break;
    case TTimesheetStatusEnum::Production:
        row.TimesheetStatusDesc = QStringLiteral("PRODUZINDO");
        break;
    // Downtime lands here, as does any status not handled above.
    default:
        row.TimesheetStatusDesc = QStringLiteral("EM PARADA");
        break;
    }
    row.ProdOrdItemQualifiedCode = Cut(ADto.ProdOrdItem()->FQualifiedCode, 100);
    row.ProdOrdItemTitle = Cut(ADto.ProdOrdItem()->FTitle, 100);
    row.ProdOrdTitle = Cut(ADto.ProdOrd()->FTitle, 100);
    // During downtime the line for the expected time carries the reason for the stop instead. Both
    // numbers of seconds stay unset; the time shown is then measured from the start of the stop in
    // RegisteredTimeFormatted.
    if (ADto.FStatus == TTimesheetStatusEnum::Downtime) {
        row.ExpectedTimeFormatted = Cut(QLocale().toUpper(ADto.FJobDowntimeTitle), 150);
    } else {
        row.ExpectedTimeInSecs = ADto.FExpectedTimeInSeconds;
        row.ExpectedTimeFormatted =
            Cut(QStringLiteral("Previsto: %1").arg(SecondsToTimeText(ADto.FExpectedTimeInSeconds)), 150);
        row.RegisteredTimeInSecs = ADto.FRegisteredTimeInSeconds;
    }
    return row;
}

// The row stores the status as its name and parses it back on each call, so the name must remain
// one that Parse knows.
TTimesheetStatusEnum TProductionLiveTrackingRow::Status() const
{
    return TTimesheetStatusEnumHelper::Parse(TimesheetStatus);
}

// Worked out at each call, from two sources: setup and production show the counter that Tick
// advances, while downtime is the clock time since the start and does not use the counter.
QString TProductionLiveTrackingRow::RegisteredTimeFormatted() const
{
    switch (Status()) {
    case TTimesheetStatusEnum::Setup:
    case TTimesheetStatusEnum::Production:
        return QStringLiteral("Realizado: %1").arg(SecondsToTimeText(RegisteredTimeInSecs.value_or(0)));
    case TTimesheetStatusEnum::Downtime:
        if (IsEmptyDate(TimesheetStartDateTime))
            return {};
        // The difference is 64 bits wide and the text function is given an int, so it is held to
        // the int range: 4,000,000,000 seconds would become 2,147,483,647 instead of wrapping to a
        // negative number.
        return SecondsToTimeText(
            static_cast<int>(std::clamp<qint64>(TimesheetStartDateTime.SecondsTo(TDateTime::Now()),
                                                std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    default:
        return {};
    }
}

QString TProductionLiveTrackingRow::OperationCompletionPercent() const
{
    const TTimesheetStatusEnum status = Status();
    if (status != TTimesheetStatusEnum::Setup && status != TTimesheetStatusEnum::Production)
        return {};
    // A missing time counts as zero, so the calculation always gets two numbers.
    const double percent = TProdOrdItemFunctions::CalculateCompletionPercent(ExpectedTimeInSecs.value_or(0),
                                                                             RegisteredTimeInSecs.value_or(0));
    QLocale locale;
    // Without the option a value of 1234.5 would be written with a thousands separator. The
    // shortest format drops needless decimals, so 50 gives "50%" and 12.5 keeps its one decimal in
    // the locale's notation.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(percent, 'f', QLocale::FloatingPointShortest) + QLatin1Char('%');
}

// ---- Model --------------------------------------------------------------------------------------------

int TProductionLiveTrackingModel::rowCount(const QModelIndex& AParent) const
{
    // The list is flat: a valid parent is a card, and cards have no children.
    return AParent.isValid() ? 0 : static_cast<int>(FRows.size());
}

QVariant TProductionLiveTrackingModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() < 0 || AIndex.row() >= FRows.size())
        return {};
    const TProductionLiveTrackingRow& row = FRows.at(AIndex.row());
    switch (ARole) {
    case Qt::DisplayRole:
    case JobResourceNameRole:
        return row.JobResourceName;
    case JobResourceIdRole:
        return row.JobResourceId;
    case JobResourceCodeRole:
        return row.JobResourceCode;
    case TimesheetStatusRole:
        return row.TimesheetStatus;
    case TimesheetStatusDescRole:
        return row.TimesheetStatusDesc;
    case EmployeeNameRole:
        return row.EmployeeName;
    case ProdOrdItemQualifiedCodeRole:
        return row.ProdOrdItemQualifiedCode;
    case ProdOrdItemTitleRole:
        return row.ProdOrdItemTitle;
    case ProdOrdTitleRole:
        return row.ProdOrdTitle;
    case ExpectedTimeFormattedRole:
        return row.ExpectedTimeFormatted;
    case RegisteredTimeFormattedRole:
        // This text and the percentage are calculated when asked for, not stored, so a dataChanged
        // signal is enough to make the view show the new time.
        return row.RegisteredTimeFormatted();
    case OperationCompletionPercentRole:
        return row.OperationCompletionPercent();
    case SearchTextRole:
        // The line break keeps a token from matching across the end of one text and the start of
        // the next, as tokens are typed in a single-line box. The running time and percentage are
        // part of the text, so whether a card matches can change from one second to the next.
        return QStringList{row.JobResourceName,
                           row.JobResourceCode,
                           row.TimesheetStatusDesc,
                           row.EmployeeName,
                           row.ProdOrdItemQualifiedCode,
                           row.ProdOrdItemTitle,
                           row.ProdOrdTitle,
                           row.ExpectedTimeFormatted,
                           row.RegisteredTimeFormatted(),
                           row.OperationCompletionPercent()}
            .join(QLatin1Char('\n'));
    default:
        return {};
    }
}

void TProductionLiveTrackingModel::Clear()
{
    // A reset makes the view forget its current index, which is why FillLiveTracking notes the
    // selected resource before calling this.
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TProductionLiveTrackingModel::Append(const TProductionLiveTrackingRow& ARow)
{
    const int row = static_cast<int>(FRows.size());
    // The new row's position must be announced before the list grows, and equals the old size; the
    // proxy and the view go out of step otherwise.
    beginInsertRows({}, row, row);
    FRows.append(ARow);
    endInsertRows();
}

// Returns a row of this model, not of the filtered view; callers have to map it. If an id occurs
// twice the first row wins, and -1 means not found.
int TProductionLiveTrackingModel::IndexOfJobResource(int AJobResourceId) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).JobResourceId == AJobResourceId)
            return i;
    return -1;
}

// Advances the counter of each row whatever its status. On idle and downtime rows an unset counter
// becomes 1, then 2 and so on, which does no harm because their texts do not read it.
void TProductionLiveTrackingModel::Tick()
{
    // With no rows the last index below would be -1 and the signal would carry invalid indexes.
    if (FRows.isEmpty())
        return;
    for (TProductionLiveTrackingRow& row : FRows) {
        const int current = row.RegisteredTimeInSecs.value_or(0);
        // The counter stops at the largest int, since adding one more would overflow.
        row.RegisteredTimeInSecs = current < std::numeric_limits<int>::max() ? current + 1 : current;
    }
    // One signal for the whole range spares the proxy and the view a round of work per card.
    emit dataChanged(index(0), index(static_cast<int>(FRows.size()) - 1));
}

// ---- Cards --------------------------------------------------------------------------------------------

namespace {

// The colours and the one layout difference that depend on the status. IdleItemTitle makes paint
// draw the item title larger and in the status colour.
struct TCardStyle
{
    QColor Background;
    QColor TitleBackground;
    QColor StatusText;
    QColor ExpectedText;
    bool IdleItemTitle = false;
};

TCardStyle StyleOf(const QString& AStatus)
{
    // Cards keep light backgrounds under any skin. A dark skin has light window text, which would
    // be hard to read on them, so that colour is used only when its lightness is below 128 and
    // black otherwise.
    const QColor frame = QApplication::palette().color(QPalette::WindowText).lightness() < 128
                             ? QApplication::palette().color(QPalette::WindowText)
                             : QColor(Qt::black);
    TTimesheetStatusEnum status = TTimesheetStatusEnum::Idle;
    // This runs while painting, and an exception must not escape into Qt's event handling. A name
    // that cannot be parsed keeps the initial Idle and gets the grey card.
    try {
        status = TTimesheetStatusEnumHelper::Parse(AStatus);
    } catch (const std::exception&) {
    }
    switch (status) {
    case TTimesheetStatusEnum::Downtime:
        return {QColor(255, 204, 128), QColor(239, 108, 0), QColor(239, 108, 0), QColor(239, 108, 0), false};
    case TTimesheetStatusEnum::Setup:
    case TTimesheetStatusEnum::Production:
        return {QColor(165, 214, 167), QColor(46, 125, 50), QColor(46, 125, 50), frame, false};
    default:
        return {QColor(Qt::lightGray), frame, frame, frame, true};
    }
}

QFont CardFont(const QFont& ABase, int APixels, bool ABold)
{
    QFont font = ABase;
    // Pixels rather than points, because the card's bands and lines have fixed heights in pixels
    // and the text has to fit them.
    font.setPixelSize(APixels);
    font.setBold(ABold);
    return font;
}

} // namespace

QSize TProductionLiveTrackingCardDelegate::CardSize() { return {280, 340}; }

QSize TProductionLiveTrackingCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The same for each card, as the view's uniform item sizes require; a size that varied with
    // the content would be ignored there.
    return CardSize();
}

void TProductionLiveTrackingCardDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                                const QModelIndex& AIndex) const
{
    using TModel = TProductionLiveTrackingModel;
    const TCardStyle style = StyleOf(AIndex.data(TModel::TimesheetStatusRole).toString());
    // The margin of 6 belongs to the card's own cell. As the view's spacing is 0, two neighbours
    // end up 12 pixels apart.
    const QRect card = AOption.rect.adjusted(6, 6, -6, -6);
    const QColor text(Qt::black);
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(card, 6, 6);
    APainter->fillPath(outline, style.Background);
    const bool selected = AOption.state & QStyle::State_Selected;

    // Title band: name and code on the status colour, white text.
    const int bandHeight = 56;
    // The band is a plain rectangle, so it is clipped to the rounded outline to keep the card's
    // upper corners round. The clip is lifted before any text is drawn.
    APainter->setClipPath(outline);
    APainter->fillRect(QRect(card.left(), card.top(), card.width(), bandHeight), style.TitleBackground);
    APainter->setClipping(false);
    const QRect inner = card.adjusted(8, 0, -8, 0);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    APainter->setPen(Qt::white);
    APainter->setFont(CardFont(AOption.font, 15, true));
    const QFontMetrics titleMetrics(APainter->font());
    // The name gets a single line and is shortened with an ellipsis: of the 280 pixels of a cell,
    // 12 go to the margin and 16 to the inner padding, which leaves 252.
    APainter->drawText(
        QRect(inner.left(), card.top() + 6, inner.width(), 24), Qt::AlignCenter,
        titleMetrics.elidedText(AIndex.data(TModel::JobResourceNameRole).toString(), Qt::ElideRight, inner.width()));
    APainter->setFont(CardFont(AOption.font, 15, false));
    APainter->drawText(
        QRect(inner.left(), card.top() + 28, inner.width(), 22), Qt::AlignCenter,
        QFontMetrics(APainter->font())
            .elidedText(AIndex.data(TModel::JobResourceCodeRole).toString(), Qt::ElideRight, inner.width()));

    // The card is 340 - 12 = 328 pixels high. The band and its gap take 62 and the eight lines
    // below 226 together, so 288 are used and 40 remain free. Taller or additional lines have to
    // fit into that rest.
    int y = card.top() + bandHeight + 6;
    // Draws one text and moves y down by its height. An empty text still takes up its height, so
    // each kind of information stays at the same place on all cards.
    const auto line = [&](const QString& AText, const QFont& AFont, const QColor& AColor, int AHeight) {
        APainter->setFont(AFont);
        APainter->setPen(AColor);
        APainter->drawText(QRect(inner.left(), y, inner.width(), AHeight), flags, AText);
        y += AHeight;
    };
    line(AIndex.data(TModel::TimesheetStatusDescRole).toString(), CardFont(AOption.font, 15, true), style.StatusText,
         22);
    line(AIndex.data(TModel::EmployeeNameRole).toString(), CardFont(AOption.font, 15, false), text, 22);
    line(AIndex.data(TModel::ProdOrdItemQualifiedCodeRole).toString(), CardFont(AOption.font, 24, true), text, 32);
    if (style.IdleItemTitle)
        line(AIndex.data(TModel::ProdOrdItemTitleRole).toString(), CardFont(AOption.font, 21, true), style.StatusText,
             44);
    else
        line(AIndex.data(TModel::ProdOrdItemTitleRole).toString(), CardFont(AOption.font, 15, false), text, 44);
    line(AIndex.data(TModel::ProdOrdTitleRole).toString(), CardFont(AOption.font, 15, false), text, 40);
    line(AIndex.data(TModel::ExpectedTimeFormattedRole).toString(), CardFont(AOption.font, 15, true),
         style.ExpectedText, 22);
    line(AIndex.data(TModel::RegisteredTimeFormattedRole).toString(), CardFont(AOption.font, 15, true), text, 22);
    line(AIndex.data(TModel::OperationCompletionPercentRole).toString(), CardFont(AOption.font, 15, true), text, 22);

    // Drawn last, so the frame lies over the band and the background. Plain blue steps in when the
    // skin offers no valid selection colour.
    if (selected) {
        APainter->setPen(QPen(TSkinColors::GetSelectionColor().isValid() ? AOption.palette.color(QPalette::Highlight)
                                                                         : QColor(Qt::blue),
                              3));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRoundedRect(card.adjusted(1, 1, -1, -1), 6, 6);
    }
    APainter->restore();
}

// ---- Window -------------------------------------------------------------------------------------------

TProductionLiveTrackingMainForm::TProductionLiveTrackingMainForm(QWidget* AOwner) : TBaseMdiChildForm(AOwner)
{
    setObjectName(QStringLiteral("ProductionLiveTrackingMainForm"));
    setWindowTitle(QString::fromUtf8("Follow up da produção"));
    resize(1200, 760);

    FModel = new TProductionLiveTrackingModel(this);
    FModel->setObjectName(QStringLiteral("cdsLiveTracking"));
    FProxy = new TTokenFilterModel(this);
    FProxy->setSourceModel(FModel);

    FFind = TDataSetGrid::NewFindPanel(MainLayoutControl());
    // The cast holds because FProxy was created as a TTokenFilterModel just above; a different
    // proxy would have to bring its own SetTokens.
    connect(FFind, &QLineEdit::textChanged, this,
            [this](const QString& AText) { static_cast<TTokenFilterModel*>(FProxy)->SetTokens(AText); });

    FView = new QListView(MainLayoutControl());
    FView->setObjectName(QStringLiteral("grdLiveTracking"));
    FView->setViewMode(QListView::IconMode);
    FView->setFlow(QListView::LeftToRight);
    FView->setWrapping(true);
    FView->setResizeMode(QListView::Adjust);
    FView->setMovement(QListView::Static);
    // The view may then measure one card and use the result for all, which holds as sizeHint
    // returns a constant.
    FView->setUniformItemSizes(true);
    FView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setSpacing(0);
    FView->setFrameShape(QFrame::NoFrame);
    FView->setItemDelegate(new TProductionLiveTrackingCardDelegate(FView));
    FView->setModel(FProxy);

    FInfo = new QLabel(MainLayoutControl());
    FInfo->setObjectName(QStringLiteral("InfoPanel"));

    MainLayoutControlGroupRoot()->addWidget(FFind);
    MainLayoutControlGroupRoot()->addWidget(FView, 1);
    MainLayoutControlGroupRoot()->addWidget(FInfo);
    // The view gets its selection model from setModel, so this has to come after it. Setting
    // another model later would replace the selection model and leave this connection behind.
    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateInfoPanel(); });
    // Listening to the proxy rather than the model makes the count in the info panel follow the
    // find box as well as a load.
    connect(FProxy, &QAbstractItemModel::modelReset, this, [this] { UpdateInfoPanel(); });
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, [this] { UpdateInfoPanel(); });
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateInfoPanel(); });

    // Both timers are only configured here. They start at the end of FillLiveTracking, so nothing
    // ticks before the first list has arrived.
    FTimerLoad = new QTimer(this);
    FTimerLoad->setObjectName(QStringLiteral("TimerLoad"));
    FTimerLoad->setInterval(60000);
    connect(FTimerLoad, &QTimer::timeout, this, [this] { TDialogs::Protect([this] { TimerLoadTimer(); }); });
    FTimerUpdate = new QTimer(this);
    FTimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    FTimerUpdate->setInterval(1000);
    connect(FTimerUpdate, &QTimer::timeout, this, [this] { TDialogs::Protect([this] { TimerUpdateTimer(); }); });
    UpdateInfoPanel();
}

void TProductionLiveTrackingMainForm::FormCreate()
{
    TBaseMdiChildForm::FormCreate();
    FLoadingLiveTracking = false;
}

void TProductionLiveTrackingMainForm::showEvent(QShowEvent* AEvent)
{
    TBaseMdiChildForm::showEvent(AEvent);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Together with FShown this limits the automatic load to the first time the window
    // is shown.
    if (AEvent->spontaneous() || FShown)
        return;
    FShown = true;
    TDialogs::Protect([this] { LoadProductionLiveTracking(); });
}

void TProductionLiveTrackingMainForm::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseMdiChildForm::SkinChanged(ASkin);
    const QColor color = TSkinColors::GetHeaderBackgroundColor();
    // The container paints its background from the Window colour and the list's viewport from
    // Base, so both roles are set on both and the cards stand on one even surface.
    for (QWidget* widget : {MainLayoutControl(), static_cast<QWidget*>(FView->viewport())}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Base, color);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}

void TProductionLiveTrackingMainForm::LoadProductionLiveTracking()
{
    if (IsClosed())
        return;
    using TList = TObjectList<TProductionLiveTrackingDto>;
    // The result lives in a slot shared by both callbacks: the execute step fills it and the
    // terminate step reads it afterwards. This way the list's owner passes from one to the other
    // without either callback owning it alone.
    auto list = std::make_shared<std::unique_ptr<TList>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitForm(); })
        ->SetOnExecute([list] { *list = TProductionLiveTrackingController::SelectProductionLiveTrackingList(); })
        ->SetOnTerminate([this, list](bool ASuccess) {
            // Its destructor runs on each way out, also when filling throws or the load failed, so
            // the wait form locked at the start is always unlocked. The list is freed first.
            struct TRelease
            {
                TProductionLiveTrackingMainForm* Form;
                std::shared_ptr<std::unique_ptr<TList>> List;
                ~TRelease()
                {
                    List->reset();
                    Form->UnlockWaitForm();
                }
            } release{this, list};
            // After a failed load or without a list the fill is skipped, and the cards already on
            // screen stay as they are.
            if (ASuccess && *list)
                FillLiveTracking(**list);
        })
        ->Execute();
}

void TProductionLiveTrackingMainForm::FillLiveTracking(const TObjectList<TProductionLiveTrackingDto>& AList)
{
    if (FLoadingLiveTracking)
        return;
    // Both timers rest while the rows are rebuilt. Since they start afresh at the end, the next
    // minute counts from the finished fill and not from the start of the load.
    FTimerLoad->stop();
    FTimerUpdate->stop();
    FLoadingLiveTracking = true;
    // Must be read before Clear, which drops the view's current index.
    const int current = CurrentJobResourceId();
    FView->setUpdatesEnabled(false);
    struct TFinally
    {
        TProductionLiveTrackingMainForm* Form;
        int Current;
        // Undoes the preparations in a fixed order, even if a row cannot be built. The card is
        // selected while painting is still off, so the view goes straight from the old picture to
        // the new one without showing an empty list or a jumping selection.
        ~TFinally()
        {
            Form->SelectJobResource(Current);
            Form->FView->setUpdatesEnabled(true);
            Form->FLoadingLiveTracking = false;
            // A list that arrives after the window closed starts no timer again.
            if (!Form->IsClosed()) {
                Form->FTimerLoad->start();
                Form->FTimerUpdate->start();
            }
        }
    } restore{this, current};
    FModel->Clear();
    for (qsizetype i = 0; i < AList.Count(); ++i)
        FModel->Append(TProductionLiveTrackingRow::FromDto(*AList.Items(i)));
}

void TProductionLiveTrackingMainForm::UpdateProductionLiveTracking()
{
    if (FLoadingLiveTracking)
        return;
    // Tick changes texts that the filter looks at, so the selected card can drop out of the list
    // during it. The comparison restores the selection only when it has moved, so that an ordinary
    // second leaves the view alone.
    const int current = CurrentJobResourceId();
    FModel->Tick();
    if (current != CurrentJobResourceId())
        SelectJobResource(current);
}

int TProductionLiveTrackingMainForm::CurrentJobResourceId() const
{
    const QModelIndex index = FView->currentIndex();
    // Zero stands for "no card selected", and SelectJobResource treats it so.
    return index.isValid() ? index.data(TProductionLiveTrackingModel::JobResourceIdRole).toInt() : 0;
}

void TProductionLiveTrackingMainForm::SelectJobResource(int AJobResourceId)
{
    // Falls back in two steps: an id that is 0, gone from the list or hidden by the filter gives
    // no valid proxy index, and then the first visible card is taken. With no visible card the
    // selection is left alone.
    int row = AJobResourceId != 0 ? FModel->IndexOfJobResource(AJobResourceId) : -1;
    QModelIndex index = row >= 0 ? FProxy->mapFromSource(FModel->index(row)) : QModelIndex();
    if (!index.isValid())
        index = FProxy->index(0, 0);
    if (index.isValid())
        FView->setCurrentIndex(index);
    // Called directly because the view sends no change signal when the card was already the
    // current one, while the number of cards may be different.
    UpdateInfoPanel();
}

void TProductionLiveTrackingMainForm::UpdateInfoPanel()
{
    const int count = FProxy->rowCount();
    const QModelIndex index = FView->currentIndex();
    // Positions count from 1 for the reader, and 0 means none is selected: the third of eight
    // visible cards passes 3 and 8.
    FInfo->setText(TDataSetGridOptions::DefaultInfoText(true, index.isValid() ? index.row() + 1 : 0, count));
}
