#include "Base.GridDelegates.h"

#include "Base.DataSetGrid.h"

#include "Zo.DataSet.Model.h"
#include "Zo.DataSet.PickList.h"

#include "Zo.Editors.DateTime.h"
#include "Zo.Editors.Number.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionProgressBar>

#include <algorithm>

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
    auto* combo = new TPickListComboBox(AParent);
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
    AOption->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // The grid's new-item row is no record yet: it shows no amount.
    if (AIndex.data(TDataSetGrid::NewItemRowRole).toBool())
        return;
    AOption->text = FormatMoney(AIndex.data(TDataSetTableModel::ValueRole).toDouble());
}

QWidget* TCurrencyDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* spin = new TFloatEdit(AParent);
    spin->setObjectName(QStringLiteral("CurrencyEditor"));
    spin->setDecimals(2);
    spin->setRange(-999999999.99, 999999999.99);
    spin->setPrefix(QStringLiteral("R$ "));
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

void TCurrencyDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    if (auto* spin = qobject_cast<TFloatEdit*>(AEditor))
        spin->setValue(AIndex.data(TDataSetTableModel::ValueRole).toDouble());
}

void TCurrencyDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    // A refused text writes nothing: the cell keeps (and shows) the amount it had.
    if (auto* spin = qobject_cast<TFloatEdit*>(AEditor); spin && spin->CommitText())
        AModel->setData(AIndex, spin->value(), TDataSetTableModel::ValueRole);
}

bool TCurrencyDelegate::eventFilter(QObject* AObject, QEvent* AEvent)
{
    // Tab or Enter on an amount that does not read keeps the editor open with its mark.
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        auto* spin = qobject_cast<TFloatEdit*>(AObject);
        if (spin && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)
            && !spin->CommitText())
            return true;
    }
    return QStyledItemDelegate::eventFilter(AObject, AEvent);
}

TMaskEditDelegate::TMaskEditDelegate(const QString& AInputMask, QObject* AParent)
    : QStyledItemDelegate(AParent), FInputMask(AInputMask)
{}

QWidget* TMaskEditDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(AParent);
    editor->setInputMask(FInputMask);
    return editor;
}

void TMaskEditDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    auto* editor = static_cast<QLineEdit*>(AEditor);
    editor->setText(AIndex.data(Qt::EditRole).toString());
    // An empty value is typed from its first position.
    if (editor->text().isEmpty() || !std::any_of(editor->text().begin(), editor->text().end(), [](QChar AChar) {
            return AChar.isLetterOrNumber();
        }))
        editor->setCursorPosition(0);
}

void TMaskEditDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    const QString text = static_cast<QLineEdit*>(AEditor)->text();
    // Only the literals left (the user typed nothing): an empty value.
    const bool typed = std::any_of(text.begin(), text.end(), [](QChar AChar) { return AChar.isLetterOrNumber(); });
    AModel->setData(AIndex, typed ? text : QString(), Qt::EditRole);
}

QWidget* TTimeEditDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new TTimeEdit(AParent);
    editor->SetShowSeconds(false);
    editor->SetNullable(false);
    return editor;
}

void TTimeEditDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    auto* editor = static_cast<TTimeEdit*>(AEditor);
    // Read again only when the cell changed under the editor: a text being typed stays.
    if (editor->isModified())
        return;
    const QVariant value = AIndex.data(TDataSetTableModel::ValueRole);
    editor->setTime(value.canConvert<TTime>() ? value.value<TTime>().ToQTime() : QTime(0, 0));
    editor->selectAll();
}

void TTimeEditDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    // A refused text writes nothing: the cell keeps (and shows) the time it had.
    auto* editor = static_cast<TTimeEdit*>(AEditor);
    if (!editor->CommitText())
        return;
    const QTime time = editor->time();
    AModel->setData(AIndex, QVariant::fromValue(TTime::FromQTime(QTime(time.hour(), time.minute()))),
                    TDataSetTableModel::ValueRole);
}

bool TTimeEditDelegate::eventFilter(QObject* AObject, QEvent* AEvent)
{
    // Tab or Enter on a time that does not read keeps the editor open with its mark.
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        auto* editor = qobject_cast<TTimeEdit*>(AObject);
        if (editor && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)
            && !editor->CommitText())
            return true;
    }
    return QStyledItemDelegate::eventFilter(AObject, AEvent);
}

TPictureDelegate::TPictureDelegate(int ASize, QObject* AParent) : QStyledItemDelegate(AParent), FSize(ASize) {}

void TPictureDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    option.text.clear();
    option.icon = QIcon();
    const QWidget* widget = AOption.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
    const QImage image = QImage::fromData(AIndex.data(TDataSetTableModel::ValueRole).toByteArray());
    if (image.isNull())
        return;
    const QSize size = image.size().scaled(AOption.rect.size().boundedTo(QSize(FSize, FSize)), Qt::KeepAspectRatio);
    const QRect target(AOption.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
    APainter->drawImage(target, image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QSize TPictureDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {FSize + 4, FSize + 4};
}

TPercentBarDelegate::TPercentBarDelegate(TText AText, bool ADrawCellBackground, QObject* AParent)
    : QStyledItemDelegate(AParent), FText(std::move(AText)), FDrawCellBackground(ADrawCellBackground)
{}

TPercentBarDelegate* TPercentBarDelegate::NewShortest(QObject* AParent)
{
    return new TPercentBarDelegate(&TPercentBarDelegate::ShortestText, true, AParent);
}

TPercentBarDelegate* TPercentBarDelegate::NewTwoDecimals(QObject* AParent)
{
    return new TPercentBarDelegate(&TPercentBarDelegate::TwoDecimalsText, false, AParent);
}

QString TPercentBarDelegate::ShortestText(double AValue)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(AValue, 'g', 15) + QLatin1Char('%');
}

QString TPercentBarDelegate::TwoDecimalsText(double AValue)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(AValue, 'f', 2) + QLatin1Char('%');
}

void TPercentBarDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                const QModelIndex& AIndex) const
{
    const QVariant value = AIndex.data(TDataSetTableModel::ValueRole);
    const double percent = value.isValid() ? value.toDouble() : 0.0;
    const QWidget* widget = AOption.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (FDrawCellBackground) {
        QStyleOptionViewItem background = AOption;
        initStyleOption(&background, AIndex);
        background.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &background, APainter, widget);
    }
    QStyleOptionProgressBar bar;
    bar.rect = AOption.rect.adjusted(2, 2, -2, -2);
    bar.state = AOption.state | QStyle::State_Horizontal;
    bar.direction = AOption.direction;
    bar.fontMetrics = AOption.fontMetrics;
    bar.palette = AOption.palette;
    // The range is fixed: never a maximum of 0 (which would draw a busy bar).
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = static_cast<int>(std::clamp(percent, 0.0, 100.0));
    bar.textVisible = false;
    style->drawControl(QStyle::CE_ProgressBar, &bar, APainter, widget);
    const QString text = FText ? FText(percent) : QString();
    if (text.isEmpty())
        return;
    // The text is drawn here, not by the style: under the program's style sheet the style draws it in the
    // text colour over the filled part of the bar too (dark on the selection colour). Over the filled part
    // it takes the colour of selected text, over the rest the text colour, as a progress bar shows it.
    const QRect area = bar.rect;
    const int filled = area.width() * bar.progress / (bar.maximum - bar.minimum);
    const QRect fill = bar.direction == Qt::RightToLeft
                           ? QRect(area.right() + 1 - filled, area.top(), filled, area.height())
                           : QRect(area.left(), area.top(), filled, area.height());
    QPalette palette = AOption.palette;
    if (!(AOption.state & QStyle::State_Enabled))
        palette.setCurrentColorGroup(QPalette::Disabled);
    APainter->save();
    APainter->setFont(AOption.font);
    APainter->setClipRegion(QRegion(area).subtracted(QRegion(fill)), Qt::IntersectClip);
    APainter->setPen(palette.color(QPalette::Text));
    APainter->drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
    APainter->restore();
    if (filled > 0) {
        APainter->save();
        APainter->setFont(AOption.font);
        APainter->setClipRect(fill, Qt::IntersectClip);
        APainter->setPen(palette.color(QPalette::HighlightedText));
        APainter->drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
        APainter->restore();
    }
}
