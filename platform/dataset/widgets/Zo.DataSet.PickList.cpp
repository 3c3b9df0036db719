#include "Zo.DataSet.PickList.h"
#include "Zo.DataSet.Model.h"

#include <QComboBox>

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
    auto* combo = new QComboBox(AParent);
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
    connect(combo, &QComboBox::activated, this,
            [this, combo] { emit const_cast<TPickListDelegate*>(this)->commitData(combo); });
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
