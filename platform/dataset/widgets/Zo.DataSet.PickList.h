#pragma once

#include "Zo.DataSet.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QStyledItemDelegate>

// The drop-down of a grid cell's list: typed into while closed it finds the entry that begins with what was
// typed (a blank typed inside a name is part of it; a Space typed alone opens the list), and it tells whether
// the entry it has just made current came from such keys, so that its cell can wait for the editor to close
// before it takes the entry (taken at once, it would end the edit under the keys still coming: a row posted
// on its choice moves, and its editor goes).
class TPickListComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    bool Typing() const { return FTyping; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    bool FTyping = false;
    QElapsedTimer FLastTyped;
};

// A grid column that holds a key (an Id) and shows the name of that key in a pick-list dataset. Its editor
// is a drop-down of the pick list's rows, optionally narrowed (active rows only, the resources of the
// row's job type); the cell keeps showing the name of a key that the drop-down no longer offers.
class TPickListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TPickListDelegate(TDataSet* AList, const QString& AKeyField, const QString& ADisplayField,
                      QObject* AParent = nullptr);

    // Which rows the drop-down offers for a cell (none: every row).
    std::function<bool(const TRowView&, const QModelIndex&)> Filter;
    // Whether the drop-down has an empty entry that clears the key.
    void SetAllowEmpty(bool AValue) { FAllowEmpty = AValue; }

    QString DisplayOf(const QVariant& AKey) const;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;

private:
    QPointer<TDataSet> FList;
    QString FKeyField;
    QString FDisplayField;
    bool FAllowEmpty = true;
};
