/*
 * Moves the current row of an item view over a dataset and shows where that row stands. The
 * constructor builds the four moves and the information label, then ties signals of the view's
 * model, its selection and the dataset to UpdateNavigator, which works out the whole state afresh.
 * A click passes through TDataSetGrid::RunWindowAction to MoveTo, which sets the view's current
 * index and never touches the dataset's cursor itself.
 */
#include "Base.DataSetViewNavigator.h"

#include "Base.DataSetGrid.h"
#include "Zo.DataSet.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

// The model and selection model are read once here, so the view needs its model before the
// navigator is made; signals of a model set later would not reach UpdateNavigator.
TDataSetViewNavigator::TDataSetViewNavigator(QAbstractItemView* AView, TDataSet* ADataSet, QWidget* AParent)
    : QWidget(AParent), FView(AView), FDataSet(ADataSet)
{
    setObjectName(QStringLiteral("Navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    using O = TDataSetGridOptions;
    AddButton(O::nbFirst, QStringLiteral("Primeiro"), QStringLiteral("acFirst"), QStyle::SP_MediaSkipBackward);
    AddButton(O::nbPrior, QStringLiteral("Anterior"), QStringLiteral("acPrior"), QStyle::SP_ArrowUp);
    AddButton(O::nbNext, QString::fromUtf8("Próximo"), QStringLiteral("acNext"), QStyle::SP_ArrowDown);
    AddButton(O::nbLast, QString::fromUtf8("Último"), QStringLiteral("acLast"), QStyle::SP_MediaSkipForward);
    FInfo = new QLabel(this);
    FInfo->setObjectName(QStringLiteral("NavigatorInfo"));
    FInfo->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(FInfo);
    layout->addStretch();
    if (QAbstractItemModel* model = AView->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TDataSetViewNavigator::UpdateNavigator);
    }
    if (AView->selectionModel())
        connect(AView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &TDataSetViewNavigator::UpdateNavigator);
    if (ADataSet) {
        connect(ADataSet, &TDataSet::CurrentChanged, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(ADataSet, &TDataSet::DataSetChanged, this, &TDataSetViewNavigator::UpdateNavigator);
        connect(ADataSet, &TDataSet::StateChanged, this, &TDataSetViewNavigator::UpdateNavigator);
    }
    // Has to follow the four AddButton calls and the making of FInfo: UpdateNavigator uses them
    // without a null check.
    UpdateNavigator();
}

void TDataSetViewNavigator::AddButton(TDataSetGridOptions::TButton AButton, const QString& AText, const QString& AName,
                                      int AIcon)
{
    auto* action = new QAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(AIcon)), AText, this);
    action->setObjectName(AName);
    action->setToolTip(AText);
    // The refresh stands outside the guarded call, so it also follows when a busy window ran
    // nothing.
    connect(action, &QAction::triggered, this, [this, AButton] {
        TDataSetGrid::RunWindowAction(this, [this, AButton] { MoveTo(AButton); });
        UpdateNavigator();
    });
    auto* button = new QToolButton(this);
    // The two-letter prefix is swapped: "acFirst" gives "btFirst".
    button->setObjectName(QStringLiteral("bt") + AName.mid(2));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for instance in the view.
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    FActions.insert(AButton, action);
}

QAction* TDataSetViewNavigator::NavigatorAction(TDataSetGridOptions::TButton AButton) const
{
    // Gives null for a button that was not added, such as nbInsert.
    return FActions.value(AButton);
}

int TDataSetViewNavigator::Position() const
{
    // Counts from 1, while the model counts from 0; 0 means no current row.
    const QModelIndex current = FView ? FView->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void TDataSetViewNavigator::MoveTo(TDataSetGridOptions::TButton AButton)
{
    // The buttons are disabled in these cases too, but their state is only as fresh as the last
    // UpdateNavigator.
    if (!FView || !FView->model() || !FDataSet || !FDataSet->Active() || FDataSet->IsEditing())
        return;
    const QAbstractItemModel* model = FView->model();
    const int count = model->rowCount();
    const int position = Position();
    int row = -1;
    switch (AButton) {
    case TDataSetGridOptions::nbFirst:
        row = 0;
        break;
    case TDataSetGridOptions::nbPrior:
        // On the third row the position is 3, so the target is index 1, the second row. On the
        // first row this gives -1, refused by the range check below.
        row = position - 2;
        break;
    case TDataSetGridOptions::nbNext:
        // The 1-based position is already the index of the following row; with no current row it
        // is 0, so Next goes to the first row.
        row = position;
        break;
    case TDataSetGridOptions::nbLast:
        row = count - 1;
        break;
    default:
        break;
    }
    if (row < 0 || row >= count)
        return;
    // Keeps the current column, so only the row changes.
    const QModelIndex target = model->index(row, FView->currentIndex().isValid() ? FView->currentIndex().column() : 0);
    FView->setCurrentIndex(target);
    FView->scrollTo(target);
}

void TDataSetViewNavigator::UpdateNavigator()
{
    const bool active = FView && FView->model() && FDataSet && FDataSet->Active();
    const bool editing = active && FDataSet->IsEditing();
    const int count = active ? FView->model()->rowCount() : 0;
    const int position = active ? Position() : 0;
    using O = TDataSetGridOptions;
    // With rows but no current one (position 0), First, Next and Last are enabled and Prior is
    // not. An inactive dataset gives 0 for both numbers, which disables all four.
    FActions.value(O::nbFirst)->setEnabled(!editing && count > 0 && position != 1);
    FActions.value(O::nbPrior)->setEnabled(!editing && position > 1);
    FActions.value(O::nbNext)->setEnabled(!editing && position < count);
    FActions.value(O::nbLast)->setEnabled(!editing && position < count);
    FInfo->setText(FInfoText(active, position, count));
}
