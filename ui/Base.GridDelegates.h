#pragma once

#include "Zo.DataSet.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

// Cell delegates of the dataset grids.

// A text column edited with a drop-down of the names of a pick-list dataset (key and list column are the
// same name field). While the drop-down is open the pick list's filter (when set) is switched on, so it
// offers, say, active records only, while cells keep showing names the drop-down no longer offers.
// Choosing a name writes it as the cell's text (field events, such as a lookup by that name, run).
class TDropDownListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TDropDownListDelegate(TDataSet* AList, const QString& AListField, QObject* AParent = nullptr);

    // The filter switched on while a drop-down is open (none: every row).
    void SetListFilter(TRowPredicate AFilter) { FListFilter = std::move(AFilter); }
    // The names an editor offers now (the filter switched on for the walk).
    QStringList OfferedNames() const;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void destroyEditor(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

private:
    void SetListFiltered(bool AValue) const;

    QPointer<TDataSet> FList;
    QString FListField;
    TRowPredicate FListFilter;
};

// A money column: shown as "R$ 1.234,50" and edited with a TFloatEdit of two decimals; an amount that
// does not read keeps the editor open with its mark on Tab or Enter and is never written.
class TCurrencyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString FormatMoney(double AValue);

    QString displayText(const QVariant& AValue, const QLocale& ALocale) const override;
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
};

// A cell edited through an input mask (QLineEdit::setInputMask). The text with the mask's literals is
// stored; a text holding nothing but the literals is stored as empty.
class TMaskEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TMaskEditDelegate(const QString& AInputMask, QObject* AParent = nullptr);

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

private:
    QString FInputMask;
};

// A cell of a time of day, typed in hours and minutes (TTimeEdit); an empty time is edited as 00:00, and a
// time that does not read is refused with the editor's mark.
class TTimeEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
};

// A read-only cell of a picture (a blob field), drawn scaled into the cell; no text.
class TPictureDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TPictureDelegate(int ASize, QObject* AParent = nullptr);

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

private:
    int FSize;
};

// A percent column drawn as a progress bar over 0-100 (the bar stops at 0 and 100; a value above 100 fills
// it) with the value as its text; an empty value is drawn as 0. Two looks: the monitoring windows' (the
// cell's own background under the bar, the value in its shortest form: "33,33%") and the order items'
// (the bar alone, two decimals: "33,30%").
class TPercentBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using TText = std::function<QString(double AValue)>;

    TPercentBarDelegate(TText AText, bool ADrawCellBackground, QObject* AParent = nullptr);
    static TPercentBarDelegate* NewShortest(QObject* AParent);
    static TPercentBarDelegate* NewTwoDecimals(QObject* AParent);

    static QString ShortestText(double AValue);
    static QString TwoDecimalsText(double AValue);

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

private:
    TText FText;
    bool FDrawCellBackground;
};
