#include "MasterData.Editors.h"

#include "Zo.DataSet.Model.h"
#include "Zo.Editors.DateTime.h"
#include "Zo.Functions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

TRadioGroupLink::TRadioGroupLink(QWidget* AGroupWidget, const QList<QPair<QAbstractButton*, QString>>& AItems,
                                 TDataSet* ADataSet, const QString& AFieldName)
    : TFieldLink(AGroupWidget, ADataSet, AFieldName), FItems(AItems)
{
    for (const auto& item : FItems) {
        item.first->setAutoExclusive(false);
        connect(item.first, &QAbstractButton::clicked, this, [this, button = item.first] {
            // The clicked button is the only one checked (a second click keeps it checked).
            for (const auto& other : FItems)
                other.first->setChecked(other.first == button);
            UserEdited();
        });
    }
    Refresh();
}

void TRadioGroupLink::ReadValue(TField* AField)
{
    const QString value = AField && !AField->IsNull() ? AField->AsString() : QString();
    for (const auto& item : FItems)
        item.first->setChecked(!value.isEmpty() && item.second == value);
}

void TRadioGroupLink::WriteValue(TField& AField)
{
    for (const auto& item : FItems)
        if (item.first->isChecked()) {
            AField.SetAsString(item.second);
            return;
        }
    AField.Clear();
}

void TRadioGroupLink::ApplyReadOnly(bool AReadOnly)
{
    for (const auto& item : FItems) {
        item.first->setAttribute(Qt::WA_TransparentForMouseEvents, AReadOnly);
        item.first->setFocusPolicy(AReadOnly ? Qt::NoFocus : Qt::StrongFocus);
    }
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

void SetHourMinuteText(TField& AField)
{
    AField.OnGetText = [](const TField& AThis, bool) {
        const QVariant value = AThis.Value();
        const QTime time = value.canConvert<TTime>() ? value.value<TTime>().ToQTime() : QTime(0, 0);
        return time.toString(QStringLiteral("HH:mm"));
    };
}

TFieldLink* FieldLinkOf(const QWidget* AWidget)
{
    if (!AWidget)
        return nullptr;
    return AWidget->findChild<TFieldLink*>(QString(), Qt::FindDirectChildrenOnly);
}

void SetRequiredTextValidator(QWidget* AEditor, const QString& AMessage)
{
    if (TFieldLink* link = FieldLinkOf(AEditor))
        link->SetValidator([AMessage](const TField& AField) -> std::optional<QString> {
            if (IsEmptyText(AField.AsString()))
                return AMessage;
            return std::nullopt;
        });
}

QWidget* NewCaptionedEditor(const QString& ACaption, QWidget* AEditor, QWidget* AParent)
{
    auto* box = new QWidget(AParent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(ACaption, box);
    label->setBuddy(AEditor);
    AEditor->setParent(box);
    layout->addWidget(label);
    layout->addWidget(AEditor);
    layout->addStretch();
    return box;
}

QString FormattedLabelToHtml(const QString& AText)
{
    QString html = AText.toHtmlEscaped();
    html.replace(QStringLiteral("[B]"), QStringLiteral("<b>"), Qt::CaseInsensitive);
    html.replace(QStringLiteral("[/B]"), QStringLiteral("</b>"), Qt::CaseInsensitive);
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}
