#include "Zo.DataSet.PickList.h"
#include "Zo.DataSet.Model.h"

#include <QComboBox>
#include <QKeyEvent>

namespace {

// The pick list's box, which tells whether the entry it has just made current came from keys typed into it
// while closed (it finds the entry that begins with what was typed, or the next one for an arrow key).
class TPickListComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    bool Typing() const { return FTyping; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        FTyping = true;
        QComboBox::keyPressEvent(AEvent);
        FTyping = false;
    }

private:
    bool FTyping = false;
};

} // namespace

TPickListDelegate::TPickListDelegate(TDataSet* AList, const QString& AKeyField, const QString& ADisplayField,
                                     QObject* AParent)
    : QStyledItemDelegate(AParent), FList(AList), FKeyField(AKeyField), FDisplayField(ADisplayField)
{}

QString TPickListDelegate::DisplayOf(const QVariant& AKey) const
{
    if (!FList || !FList->Active() || !AKey.isValid())
        return QString();
    auto cursor = FList->CreateCursor();
    if (!cursor->Locate(FKeyField, AKey, loNone))
        return QString();
    return cursor->Row().AsString(FDisplayField);
}

QWidget* TPickListDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex& AIndex) const
{
    auto* combo = new TPickListComboBox(AParent);
    if (FAllowEmpty)
        combo->addItem(QString(), QVariant());
    if (FList && FList->Active()) {
        auto cursor = FList->CreateCursor();
        for (cursor->First(); !cursor->Eof(); cursor->Next()) {
            const TRowView row = cursor->Row();
            if (Filter && !Filter(row, AIndex))
                continue;
            combo->addItem(row.AsString(FDisplayField), row.Value(FKeyField));
        }
    }
    // An entry chosen from the open list is taken at once. One found by typing waits for the editor to close
    // (Tab, Enter, a click elsewhere): taken at once, it would end the edit under the keys still coming (a
    // row posted on its choice moves, and its editor goes).
    connect(combo, &QComboBox::activated, this, [this, combo] {
        if (!combo->Typing())
            emit const_cast<TPickListDelegate*>(this)->commitData(combo);
    });
    return combo;
}

void TPickListDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    auto* combo = qobject_cast<QComboBox*>(AEditor);
    if (!combo)
        return;
    const QVariant key = AIndex.data(TDataSetTableModel::ValueRole);
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i)
        if (combo->itemData(i).isValid() == key.isValid() && combo->itemData(i).toString() == key.toString())
            found = i;
    combo->setCurrentIndex(found);
}

void TPickListDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    auto* combo = qobject_cast<QComboBox*>(AEditor);
    if (!combo || combo->currentIndex() < 0)
        return;
    const QVariant key = combo->currentData();
    if (key.toString() == AIndex.data(TDataSetTableModel::ValueRole).toString()
        && key.isValid() == AIndex.data(TDataSetTableModel::ValueRole).isValid())
        return;
    AModel->setData(AIndex, key, TDataSetTableModel::ValueRole);
}

void TPickListDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    AOption->text = DisplayOf(AIndex.data(TDataSetTableModel::ValueRole));
}
