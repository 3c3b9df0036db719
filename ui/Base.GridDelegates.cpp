#include "Base.GridDelegates.h"

#include "Zo.DataSet.Model.h"

#include <QComboBox>
#include <QDoubleSpinBox>

TDropDownListDelegate::TDropDownListDelegate(TDataSet* AList, const QString& AListField, QObject* AParent)
    : QStyledItemDelegate(AParent), FList(AList), FListField(AListField)
{}

void TDropDownListDelegate::SetListFiltered(bool AValue) const
{
    if (!FList || !FList->Active() || !FListFilter)
        return;
    if (AValue)
        FList->SetFilter(FListFilter);
    FList->SetFiltered(AValue);
}

QStringList TDropDownListDelegate::OfferedNames() const
{
    QStringList names;
    if (!FList || !FList->Active())
        return names;
    SetListFiltered(true);
    for (int i = 0; i < FList->RecordCount(); ++i)
        names.append(FList->RowAt(i).AsString(FListField));
    SetListFiltered(false);
    return names;
}

QWidget* TDropDownListDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(QStringLiteral("DropDownList"));
    // The filter stays on while the drop-down is open; destroyEditor switches it off.
    SetListFiltered(true);
    if (FList && FList->Active())
        for (int i = 0; i < FList->RecordCount(); ++i)
            combo->addItem(FList->RowAt(i).AsString(FListField));
    connect(combo, &QComboBox::activated, this,
            [this, combo] { emit const_cast<TDropDownListDelegate*>(this)->commitData(combo); });
    return combo;
}

void TDropDownListDelegate::destroyEditor(QWidget* AEditor, const QModelIndex& AIndex) const
{
    SetListFiltered(false);
    QStyledItemDelegate::destroyEditor(AEditor, AIndex);
}

void TDropDownListDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        combo->setCurrentIndex(combo->findText(AIndex.data(Qt::EditRole).toString(), Qt::MatchFixedString));
}

void TDropDownListDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    auto* combo = qobject_cast<QComboBox*>(AEditor);
    if (!combo || combo->currentIndex() < 0)
        return;
    const QString name = combo->currentText();
    if (name == AIndex.data(Qt::EditRole).toString())
        return;
    AModel->setData(AIndex, name, Qt::EditRole);
}

QString TCurrencyDelegate::FormatMoney(double AValue)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toCurrencyString(AValue, QStringLiteral("R$"), 2);
}

// A record read from the server holds a zero amount as an empty field, and an empty amount is sent as zero:
// both show as the zero amount they are, so a zero cost never looks like one still to be typed.
QString TCurrencyDelegate::displayText(const QVariant& AValue, const QLocale&) const
{
    bool ok = false;
    const double value = AValue.toDouble(&ok);
    return FormatMoney(AValue.isValid() && ok ? value : 0.0);
}

void TCurrencyDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    AOption->text = FormatMoney(AIndex.data(TDataSetTableModel::ValueRole).toDouble());
    AOption->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

QWidget* TCurrencyDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* spin = new QDoubleSpinBox(AParent);
    spin->setObjectName(QStringLiteral("CurrencyEditor"));
    spin->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    spin->setDecimals(2);
    spin->setRange(-999999999.99, 999999999.99);
    spin->setPrefix(QStringLiteral("R$ "));
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

void TCurrencyDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor))
        spin->setValue(AIndex.data(TDataSetTableModel::ValueRole).toDouble());
}

void TCurrencyDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor)) {
        spin->interpretText();
        AModel->setData(AIndex, spin->value(), TDataSetTableModel::ValueRole);
    }
}
