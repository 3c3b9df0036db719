/*
 * Shows running timesheets as painted cards in a list view. LoadData empties the list, fetches
 * records on the worker and turns each into a plain card struct, which the model stores and the
 * delegate draws, so no widget exists per record. The fetched list can be freed once the cards are
 * built, since painting reads only the cards. Both sizeHint and paint cast the index's model to
 * the card model, so view, model and delegate belong together. Pictures are decoded on first paint
 * and cached in the delegate, apart from the model.
 */
#include "Business.Dashboard.TimesheetOpened.Block.h"

#include "Business.Dashboard.TimesheetOpenedProductiveInfo.Block.h"
#include "Business.Employee.Consts.h"
#include "Business.Timesheet.Opened.Dto.h"
#include "Frontend.Functions.h"
#include "Zo.Async.h"
#include "Zo.Dialogs.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Skin.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

// ---- model

int TDashboardTimesheetOpenedModel::rowCount(const QModelIndex& AParent) const
{
    // The list is flat: a valid parent is a card, and cards have no children.
    return AParent.isValid() ? 0 : static_cast<int>(FCards.size());
}

QVariant TDashboardTimesheetOpenedModel::data(const QModelIndex& AIndex, int ARole) const
{
    // The row is checked before Card(), whose at() throws for a row outside the vector.
    if (!AIndex.isValid() || AIndex.row() < 0 || AIndex.row() >= rowCount())
        return {};
    // These three roles share one text; the other roles get an empty QVariant, as the delegate
    // takes fonts and colours from elsewhere.
    if (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole && ARole != Qt::AccessibleTextRole)
        return {};
    const TDashboardTimesheetOpenedCard& card = Card(AIndex.row());
    // A card with times gives four lines, the last like "Previsto: …    Realizado: …"; any other
    // card gives three.
    QStringList lines{card.ProdOrd, card.ProdOrdItemOperation, card.JobResource};
    if (card.HasTimes)
        lines << QStringLiteral("Previsto: %1    Realizado: %2")
                     .arg(TDashboardTimesheetOpenedProductiveInfoBlock::ExpectedTimeText(card),
                          TDashboardTimesheetOpenedProductiveInfoBlock::RegisteredTimeText(card));
    return lines.join(QLatin1Char('\n'));
}

void TDashboardTimesheetOpenedModel::SetCards(std::vector<TDashboardTimesheetOpenedCard> ACards)
{
    // The reply holds one copy of a picture per record: the cards keep one per distinct picture.
    QSet<QByteArray> pictures;
    // QByteArray is implicitly shared, so assigning the known picture makes the card point to that
    // buffer and drop its own. With pictures A, A, B the second card shares the first one's bytes
    // and two buffers remain.
    for (TDashboardTimesheetOpenedCard& card : ACards) {
        if (card.Avatar.isEmpty())
            continue;
        const auto known = pictures.constFind(card.Avatar);
        if (known != pictures.constEnd())
            card.Avatar = *known;
        else
            pictures.insert(card.Avatar);
    }
    // The swap happens between the reset calls, so that the view drops its old indexes and asks
    // for the row count again.
    beginResetModel();
    FCards = std::move(ACards);
    endResetModel();
}

void TDashboardTimesheetOpenedModel::Clear()
{
    beginResetModel();
    FCards.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory of a long list to be
    // given back.
    FCards.shrink_to_fit();
    endResetModel();
}

// ---- delegate

QString TDashboardTimesheetOpenedCardDelegate::EmptyAvatarResourceName()
{
    return TEmployeeConsts::EmptyEmployeeImageResourceName();
}

QString TDashboardTimesheetOpenedCardDelegate::AvatarMaskResourceName()
{
    // The name depends on the current skin and is asked for at each paint, so after a skin change
    // the cache is searched under the new name.
    return TFrontendFunctions::CircleImageMaskResName(TSkin::GetCurrentSkin(),
                                                      TDashboardTimesheetOpenedInfoBlock::AvatarSize);
}

QPixmap TDashboardTimesheetOpenedCardDelegate::Resource(const QString& AName) const
{
    const auto known = FResources.constFind(AName);
    if (known != FResources.constEnd())
        return *known;
    QPixmap pixmap;
    pixmap.loadFromData(TResourceUtils::ReadResource(AName));
    // A resource that can't be decoded is stored as a null pixmap too, so it isn't read again at
    // each repaint.
    FResources.insert(AName, pixmap);
    return pixmap;
}

QPixmap TDashboardTimesheetOpenedCardDelegate::Avatar(const QByteArray& AAvatar) const
{
    if (AAvatar.isEmpty())
        return {};
    const auto known = FAvatars.constFind(AAvatar);
    if (known != FAvatars.constEnd())
        return *known;
    QPixmap pixmap;
    // Scaling once here spares it at each paint. The aspect ratio is ignored: a 100 x 200 picture
    // is squeezed to 50 x 50.
    if (pixmap.loadFromData(AAvatar))
        pixmap = pixmap.scaled(TDashboardTimesheetOpenedInfoBlock::AvatarSize,
                               TDashboardTimesheetOpenedInfoBlock::AvatarSize, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    else
        pixmap = QPixmap();
    // Failures are cached as null pixmaps, which paint() takes as the sign to draw the
    // empty-employee picture. The key is the picture's content, so a reload with the same bytes
    // finds its pixmap again.
    FAvatars.insert(AAvatar, pixmap);
    return pixmap;
}

QSize TDashboardTimesheetOpenedCardDelegate::sizeHint(const QStyleOptionViewItem& AOption,
                                                      const QModelIndex& AIndex) const
{
    const auto* model = qobject_cast<const TDashboardTimesheetOpenedModel*>(AIndex.model());
    // The view has uniform item sizes and applies one measured height to the whole list, so a list
    // should hold cards with times or cards without them, not a mix.
    const bool times = model && model->Card(AIndex.row()).HasTimes;
    Q_UNUSED(AOption);
    // No width of its own: a card takes the width of the list, its texts ending with an ellipsis.
    return {1, times ? TDashboardTimesheetOpenedProductiveInfoBlock::CardHeight
                     : TDashboardTimesheetOpenedInfoBlock::CardHeight};
}

QRect TDashboardTimesheetOpenedCardDelegate::PictureRect(const QRect& ARect)
{
    using TInfo = TDashboardTimesheetOpenedInfoBlock;
    // Both margins centre the picture: (54 - 50) / 2 = 2 px from the left and, in a card 62 px
    // high, (62 - 50) / 2 = 6 px from the top.
    return {ARect.left() + (TInfo::AvatarColumnWidth - TInfo::AvatarSize) / 2,
            ARect.top() + (ARect.height() - TInfo::AvatarSize) / 2, TInfo::AvatarSize, TInfo::AvatarSize};
}

std::vector<TDashboardTimesheetOpenedCardDelegate::TPiece>
TDashboardTimesheetOpenedCardDelegate::Pieces(const TDashboardTimesheetOpenedCard& ACard, const QRect& ARect,
                                              const QFont& AFont)
{
    using TProductive = TDashboardTimesheetOpenedProductiveInfoBlock;
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor dimmed = palette.color(QPalette::Disabled, QPalette::WindowText);
    QFont bold = AFont;
    bold.setBold(true);
    const int left = ARect.left() + TDashboardTimesheetOpenedInfoBlock::TextIndent;
    // QRect::right() is left + width - 1: a card 300 px wide at x = 0 leaves 299 - 70 = 229 px for
    // texts. The floor of 0 covers a card narrower than the indent.
    const int width = std::max(0, ARect.right() - left);
    // The taller of the two fonts sets the height for all rows, so bold and plain lines keep an
    // equal step.
    const int lineHeight = std::max(QFontMetrics(AFont).height(), QFontMetrics(bold).height());
    const int lines = ACard.HasTimes ? 4 : 3;
    // Centres the block of lines with 2 px between them. With 16 px lines in a 62 px card: (62 -
    // 48 - 4) / 2 = 5. A large font that leaves less starts at 4 px and extends downwards.
    int y = ARect.top() + std::max(4, (ARect.height() - lines * lineHeight - (lines - 1) * 2) / 2);
    std::vector<TPiece> pieces;
    // The lambda captures y by reference, so each call places its text on the current row; y must
    // be advanced before the next row's call.
    const auto piece = [&](int ALeft, int AWidth, const QString& AText, const QFont& AFont, const QColor& AColor) {
        pieces.push_back({QRect(ALeft, y, AWidth, lineHeight),
                          QFontMetrics(AFont).elidedText(AText, Qt::ElideRight, AWidth), AFont, AColor});
    };
    piece(left, width, ACard.ProdOrd, bold, text);
    y += lineHeight + 2;
    piece(left, width, ACard.ProdOrdItemOperation, AFont, text);
    y += lineHeight + 2;
    piece(left, width, ACard.JobResource, AFont, dimmed);
    if (!ACard.HasTimes)
        return pieces;
    y += lineHeight + 2;
    // Two halves: "Previsto:" with the expected time, "Realizado:" with the registered time.
    const int half = width / 2;
    const auto pair = [&](int ALeft, const QString& ACaption, const QString& AValue, const QFont& AValueFont,
                          const QColor& AColor) {
        // The caption is measured in the base font and may fill at most its half. With a half of
        // 114 px and a caption of 50 px, the value starts 54 px in and gets 60 px.
        const int captionWidth = std::min(half, QFontMetrics(AFont).horizontalAdvance(ACaption));
        piece(ALeft, captionWidth, ACaption, AFont, text);
        piece(ALeft + captionWidth + 4, std::max(0, half - captionWidth - 4), AValue, AValueFont, AColor);
    };
    pair(left, QStringLiteral("Previsto:"), TProductive::ExpectedTimeText(ACard), AFont, dimmed);
    pair(left + half, QStringLiteral("Realizado:"), TProductive::RegisteredTimeText(ACard), bold,
         TProductive::RegisteredTimeColor(ACard.ExpectedTimeInSeconds, ACard.RegisteredTimeInSeconds));
    return pieces;
}

void TDashboardTimesheetOpenedCardDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                                  const QModelIndex& AIndex) const
{
    // Without the card model, for instance behind a proxy model, nothing is painted.
    const auto* model = qobject_cast<const TDashboardTimesheetOpenedModel*>(AIndex.model());
    if (!model)
        return;
    const TDashboardTimesheetOpenedCard& card = model->Card(AIndex.row());
    APainter->save();
    // The pixmaps are drawn into a fixed square, so one of another size is scaled smoothly.
    APainter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture, centred in its column; the employee's own under the skin's round mask.
    const QRect picture = PictureRect(AOption.rect);
    const QPixmap avatar = Avatar(card.Avatar);
    if (!avatar.isNull()) {
        APainter->drawPixmap(picture, avatar);
        // The mask has to come after the picture, as it covers what lies outside the circle.
        APainter->drawPixmap(picture, Resource(AvatarMaskResourceName()));
    } else {
        APainter->drawPixmap(picture, Resource(EmptyAvatarResourceName()));
    }
    // The pieces are computed at each paint, so they follow the current width, font and palette.
    for (const TPiece& piece : Pieces(card, AOption.rect, AOption.font)) {
        APainter->setFont(piece.Font);
        APainter->setPen(piece.Color);
        APainter->drawText(piece.Rect, Qt::AlignLeft | Qt::AlignVCenter, piece.Text);
    }
    APainter->restore();
}

bool TDashboardTimesheetOpenedCardDelegate::helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView,
                                                      const QStyleOptionViewItem& AOption, const QModelIndex& AIndex)
{
    if (AEvent && AEvent->type() == QEvent::ToolTip && AIndex.isValid()) {
        // The tip carries the full lines, which the card itself may have cut with an ellipsis.
        QToolTip::showText(AEvent->globalPos(), AIndex.data(Qt::ToolTipRole).toString(), AView);
        return true;
    }
    return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
}

// ---- block

TDashboardTimesheetOpenedBlock::TDashboardTimesheetOpenedBlock(QWidget* AOwner, const QString& ATitle,
                                                               TGetTimesheetOpenedDataFunc AGetDataFunc,
                                                               TGetTimesheetOpenedFrameFunc AGetFrameFunc)
    : TDashboardBaseBlock(AOwner), FGetDataFunc(std::move(AGetDataFunc)), FGetFrameFunc(std::move(AGetFrameFunc))
{
    setObjectName(QStringLiteral("DashboardTimesheetOpenedBlock"));
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    FTitle = CreateTitleLabel(ATitle, 37);
    FRefresh = CreateRefreshButton();
    header->addWidget(FTitle, 1);
    header->addWidget(FRefresh);
    ContentLayout()->addLayout(header);
    ContentLayout()->addSpacing(8);

    // setModel and setItemDelegate don't take ownership, so the block is made the parent of both.
    FModel = new TDashboardTimesheetOpenedModel(this);
    FDelegate = new TDashboardTimesheetOpenedCardDelegate(this);
    FView = new QListView(Content());
    FView->setObjectName(QStringLiteral("lcMain"));
    FView->setModel(FModel);
    FView->setItemDelegate(FDelegate);
    FView->setFrameShape(QFrame::NoFrame);
    // Cards of one height: the view lays out thousands at once and paints those it shows.
    FView->setUniformItemSizes(true);
    FView->setSpacing(2);
    FView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FView->verticalScrollBar()->setSingleStep(20);
    FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FView->setSelectionMode(QAbstractItemView::NoSelection);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setMouseTracking(true);
    FView->setAutoFillBackground(false);
    FView->viewport()->setAutoFillBackground(false);
    ContentLayout()->addWidget(FView, 1);

    connect(FRefresh, &QToolButton::clicked, this, [this] { TDialogs::Protect([this] { LoadData(); }); });
}

void TDashboardTimesheetOpenedBlock::AfterConstruction()
{
    TDashboardBaseBlock::AfterConstruction();
    // The first load waits until the base class has finished its own step.
    LoadData();
}

QString TDashboardTimesheetOpenedBlock::Title() const { return FTitle->text(); }

void TDashboardTimesheetOpenedBlock::LoadData()
{
    // The holder is shared by the steps: the worker fills it, the success step reads it and the
    // last step empties it.
    auto list = std::make_shared<std::unique_ptr<TObjectListBase>>();
    // A copy, so the worker doesn't reach into the block's members.
    TGetTimesheetOpenedDataFunc getData = FGetDataFunc;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitFrame();
            RemoveItems();
        })
        ->SetOnExecute([list, getData] {
            // Without a data function the holder stays null and the success step shows the
            // empty-data label.
            if (getData)
                *list = getData();
        })
        ->SetOnSuccess([this, list] {
            if (*list)
                ShowItems(**list);
            else
                ShowEmptyData();
        })
        ->SetOnTerminate([this, list](bool) {
            UnlockWaitFrame();
            // The records can go now, because the cards hold their own values.
            list->reset();
        })
        ->Execute();
}

void TDashboardTimesheetOpenedBlock::RemoveItems()
{
    FModel->Clear();
    // Deleting the label also takes it out of the layout, and deleting nullptr does nothing. The
    // pointer is cleared so that the next load doesn't delete it twice.
    delete FEmptyData;
    FEmptyData = nullptr;
    FView->show();
}

// Expects RemoveItems to have run, as LoadData ensures; otherwise a label already shown would lose
// its pointer and stay in the layout.
void TDashboardTimesheetOpenedBlock::ShowEmptyData()
{
    FView->hide();
    FEmptyData = CreateEmptyDataLabel(Content());
    ContentLayout()->addWidget(FEmptyData, 1);
}

void TDashboardTimesheetOpenedBlock::ShowItems(const TObjectListBase& AList)
{
    if (AList.IsEmpty()) {
        ShowEmptyData();
        return;
    }
    std::vector<TDashboardTimesheetOpenedCard> cards;
    cards.reserve(static_cast<std::size_t>(AList.Count()));
    for (qsizetype i = 0; i < AList.Count(); ++i) {
        // Records of another type are skipped, so there may be fewer cards than records.
        const auto* info = dynamic_cast<const TTimesheetOpenedDto*>(AList.ItemAt(i));
        if (!info)
            continue;
        TDashboardTimesheetOpenedCard card;
        // The frame function replaces the default fill entirely, so it has to set the three lines
        // and the picture as well.
        if (FGetFrameFunc)
            FGetFrameFunc(card, *info);
        else
            TDashboardTimesheetOpenedInfoBlock::Fill(card, *info);
        cards.push_back(std::move(card));
    }
    // The cards go in first because the height below is measured from row 0: 62 + 2 * 2 = 66 px,
    // or 85 px with times.
    FModel->SetCards(std::move(cards));
    // The list is never lower than its first card: the area that shares the column gives way.
    if (FModel->rowCount() > 0)
        FView->setMinimumHeight(FView->sizeHintForRow(0) + 2 * FView->spacing());
}

QLabel* TDashboardTimesheetOpenedBlock::EmptyDataLabel() const { return FEmptyData; }
