/*
 * Lets a grid cell store a key while it shows the matching name from a second dataset. To paint a
 * cell, the delegate looks its key up through a cursor on the list; to edit it, the delegate fills
 * a combo box with name and key pairs, selects the cell's key and later writes the chosen one back
 * through the value role. The combo box raises a flag while it handles a key press, and the
 * delegate reads that flag to hold back the commit.
 */
#include "Zo.DataSet.PickList.h"
#include "Zo.DataSet.Model.h"

#include <QApplication>
#include <QKeyEvent>

void TPickListComboBox::keyPressEvent(QKeyEvent* AEvent)
{
    const bool printable = !AEvent->text().isEmpty() && AEvent->text().at(0).isPrint();
    const bool searching = FLastTyped.isValid() && FLastTyped.elapsed() < QApplication::keyboardInputInterval();
    // QComboBox emits activated from inside its key handling, so the flag must be up before that
    // call and down after it.
    FTyping = true;
    if (AEvent->key() == Qt::Key_Space && AEvent->modifiers() == Qt::NoModifier && searching) {
        // The box would open its list on Space: as a character it goes on with the search instead.
        QKeyEvent blank(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, AEvent->text());
        QComboBox::keyPressEvent(&blank);
        AEvent->setAccepted(blank.isAccepted());
    } else {
        QComboBox::keyPressEvent(AEvent);
    }
    FTyping = false;
    // A Space typed alone has opened the list: what comes next starts a search of its own.
    if (!printable || (AEvent->key() == Qt::Key_Space && !searching))
        FLastTyped.invalidate();
    else
        FLastTyped.start();
}

TPickListDelegate::TPickListDelegate(TDataSet* AList, const QString& AKeyField, const QString& ADisplayField,
                                     QObject* AParent)
    : QStyledItemDelegate(AParent), FList(AList), FKeyField(AKeyField), FDisplayField(ADisplayField)
{}

QString TPickListDelegate::DisplayOf(const QVariant& AKey) const
{
    // FList is a QPointer, so it reads as null once the dataset is destroyed.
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
    // The blank entry carries an invalid key, which setEditorData pairs with a cell that has none.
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
    // An entry chosen from the open list is taken at once; one found by typing when the editor closes.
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
    // Keys compare as text, so a 5 held as int matches a 5 held as a wider integer; validity is
    // compared too, since a missing key also reads as empty text.
    for (int i = 0; i < combo->count() && found < 0; ++i)
        if (combo->itemData(i).isValid() == key.isValid() && combo->itemData(i).toString() == key.toString())
            found = i;
    // A key the list does not offer leaves -1 here, and unless an entry is picked setModelData
    // then writes nothing.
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
    // Set after the base call, which fills the text from the display role.
    AOption->text = DisplayOf(AIndex.data(TDataSetTableModel::ValueRole));
}
