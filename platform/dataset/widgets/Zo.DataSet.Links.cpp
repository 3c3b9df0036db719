/*
 * Ties widgets to dataset fields in both directions: a value shown by the dataset is loaded into
 * the widget, and what the user enters is written back. Loading goes through Refresh() to the
 * derived class's ReadValue(). User input goes through UserEdited(), which puts the dataset into
 * edit, then UserCommitted() and Commit(), which calls WriteValue(). FDirty marks input not yet
 * written, and FBusy keeps dataset signals raised by a write from reloading the widget halfway
 * through. The derived classes differ in the widget signals that they treat as an edit or a
 * commit. BindChildren() creates the links from properties set on the widgets.
 */
#include "Zo.DataSet.Links.h"

#include "Zo.Editors.DateTime.h"
#include "Zo.Editors.Number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>

#include <algorithm>

// The widget is the QObject parent, so the link dies with it. The first value cannot be loaded
// here, because ReadValue() is virtual and the derived part is not built yet: each derived
// constructor ends with Refresh() instead.
TFieldLink::TFieldLink(QWidget* AWidget, TDataSet* ADataSet, const QString& AFieldName)
    : QObject(AWidget), FWidget(AWidget), FDataSet(ADataSet), FFieldName(AFieldName)
{
    // Kept because Validate() replaces the tooltip with the error text and has to put the original
    // back.
    FToolTip = AWidget->toolTip();
    // An editor made read-only stays so, whatever the field allows.
    FReadOnlyByDesign = AWidget->property("readOnly").toBool();
    connect(ADataSet, &TDataSet::CurrentChanged, this, &TFieldLink::Refresh);
    connect(ADataSet, &TDataSet::DataSetChanged, this, &TFieldLink::Refresh);
    // While the dataset is editing only the read-only state is updated, so that entering edit does
    // not overwrite what the user has just typed. Leaving edit, by a save or a cancel, reloads the
    // value.
    connect(ADataSet, &TDataSet::StateChanged, this, [this] {
        UpdateReadOnly();
        if (FDataSet && !FDataSet->IsEditing())
            Refresh();
    });
    connect(ADataSet, &TDataSet::FieldChanged, this, [this](TField* AField) {
        if (AField != Field())
            return;
        // During a write the change is only counted; Commit() looks at the count once the write is
        // over.
        if (FBusy)
            ++FChangesWhileBusy;
        else
            Refresh();
    });
    connect(ADataSet, &TDataSet::RowChanged, this, &TFieldLink::Refresh);
}

// Looked up on each call rather than cached, so a closed dataset or an unknown field name gives
// null. Callers must be ready for that.
TField* TFieldLink::Field() const { return FDataSet && FDataSet->Active() ? FDataSet->FindField(FFieldName) : nullptr; }

void TFieldLink::SetLocked(bool AValue)
{
    FLocked = AValue;
    UpdateReadOnly();
}

void TFieldLink::UpdateReadOnly()
{
    TField* field = Field();
    // One reason is enough to lock the editor. A missing field counts as one, so a widget on a
    // closed dataset cannot be typed into.
    ApplyReadOnly(FReadOnlyByDesign || FLocked || !field || field->ReadOnly() || field->IsCalculated());
}

void TFieldLink::Refresh()
{
    // A reload in the middle of a write would replace the very input being written.
    if (!FWidget || FBusy)
        return;
    // Loading discards input that has not been written: after this the widget mirrors the field
    // again.
    FDirty = false;
    // Several widgets emit the same change signal for a value set by code as for one typed.
    // Without the blocker, loading a record would come back as UserEdited() and put the dataset
    // into edit.
    const QSignalBlocker blocker(FWidget);
    try {
        ReadValue(Field());
    } catch (const std::exception& e) {
        ReportError(e);
    }
    UpdateReadOnly();
}

// Returns true when the input is accepted. On false the input must not be written; where the
// dataset could not be put into edit, the widget has already been reloaded with the field's value.
bool TFieldLink::UserEdited()
{
    TField* field = Field();
    if (!field || FBusy)
        return false;
    if (!FDataSet->IsEditing()) {
        if (!FAutoEdit) {
            Refresh();
            return false;
        }
        try {
            FDataSet->Edit();
        } catch (const std::exception& e) {
            // Reloaded before the report, so the widget no longer shows the rejected input when
            // OnError runs.
            Refresh();
            ReportError(e);
            return false;
        }
    }
    // Set only after Edit() has succeeded, since a Refresh() run by a signal from Edit() would
    // clear it again.
    FDirty = true;
    if (WritesAtOnce())
        UserCommitted();
    return true;
}

// The commit used by widget signals: failures are reported and the field's value is shown again,
// because an exception must not escape into Qt's event handling. Code that needs to know about a
// failure calls Commit() directly.
void TFieldLink::UserCommitted()
{
    // editingFinished also comes when the user merely leaves the editor, so an untouched one must
    // not write.
    if (!FDirty)
        return;
    try {
        Commit();
    } catch (const std::exception& e) {
        ReportError(e);
        Refresh();
    }
}

// Writes pending input and lets exceptions through to the caller. If WriteValue() throws, FDirty
// stays set, so the input is still pending and a later call tries again.
void TFieldLink::Commit()
{
    TField* field = Field();
    if (!FDirty || !field || FBusy)
        return;
    // Lookups run from the field change may spin an event loop: do not write twice.
    FBusy = true;
    FChangesWhileBusy = 0;
    {
        // Releases FBusy when the write throws too; otherwise Refresh(), UserEdited() and Commit()
        // would do nothing from then on. The block ends before the Refresh() below, which needs
        // the flag down.
        struct TGuard
        {
            bool& Busy;
            ~TGuard() { Busy = false; }
        } guard{FBusy};
        if (!FDataSet->IsEditing())
            FDataSet->Edit();
        WriteValue(*field);
        FDirty = false;
    }
    // The field changed again while it was written (the record that a lookup run by the write chose, a
    // value the window's handler corrected): the editor shows what the field now holds.
    if (FChangesWhileBusy > 1)
        Refresh();
}

// Checks the widget's own input first and asks FValidator only if that input is acceptable. FError
// is stored even when AShowErrors is false; the flag only decides whether the widget is marked.
bool TFieldLink::Validate(bool AShowErrors)
{
    TField* field = Field();
    FError = InputError();
    if (FError.isEmpty() && field && FValidator)
        if (const auto error = FValidator(*field))
            FError = *error;
    if (FWidget) {
        const bool show = AShowErrors && !FError.isEmpty();
        // Set on every call, so a value that has become valid, or a silent check, removes an
        // earlier mark and restores the tooltip.
        FWidget->setProperty("validationError", show ? FError : QString());
        FWidget->setToolTip(show ? FError : FToolTip);
    }
    return FError.isEmpty();
}

void TFieldLink::ReportError(const std::exception& AError)
{
    if (OnError)
        OnError(AError);
    else
        qWarning().noquote() << "Field link" << FFieldName << ":" << AError.what();
}

namespace {

// The width of a text field in code points; 0 when the field takes any length.
int TextWidth(const TField* AField)
{
    return AField && TField::IsTextType(AField->DataType()) ? std::max(AField->Size(), 0) : 0;
}

// The UTF-16 index APoints code points before AIndex (never before 0 nor inside a surrogate pair).
qsizetype UnitsBack(QStringView AText, qsizetype AIndex, qsizetype APoints)
{
    // Example: in "a" followed by an emoji, the emoji takes units 1 and 2. One code point back
    // from index 3 lands on the low surrogate at 2, so the index moves on to 1.
    while (APoints > 0 && AIndex > 0) {
        --AIndex;
        if (AIndex > 0 && AText.at(AIndex).isLowSurrogate() && AText.at(AIndex - 1).isHighSurrogate())
            --AIndex;
        --APoints;
    }
    return AIndex;
}

// What an editor holds past the field's width: the code points typed or pasted just before the cursor
// (AFrom..ACursor), then, when those do not suffice, what follows the first AWidth code points (ATail..end).
struct TExcess
{
    // From equal to Cursor means that nothing is cut before the cursor.
    qsizetype From = 0;
    qsizetype Cursor = 0;
    qsizetype Tail = -1; // -1: nothing to cut at the end
    bool Any() const { return From < Cursor || Tail >= 0; }
};

// Example with width 5: "XYZ" typed into "abcde" after "c" gives "abcXYZde" with the cursor at 6.
// The text is 3 code points too long, so From is 3, and cutting 3 to 6 leaves "abcde" with no tail
// to cut.
TExcess ExcessOf(const QString& AText, qsizetype ACursor, int AWidth)
{
    TExcess result;
    result.From = result.Cursor = ACursor;
    // A text never has more code points than UTF-16 units, so this cheap test settles most
    // keystrokes without a conversion.
    if (AWidth <= 0 || AText.size() <= AWidth)
        return result;
    const qsizetype points = QStringView(AText).toUcs4().size();
    if (points <= AWidth)
        return result;
    result.From = UnitsBack(AText, ACursor, points - AWidth);
    const QString rest = AText.left(result.From) + AText.mid(ACursor);
    const QString kept = TField::CutToWidth(rest, AWidth);
    // Needed when fewer code points precede the cursor than must go. With "abcdefgh", cursor 1 and
    // width 5, From is 0 and the rest "bcdefgh" is kept as "bcdef". Tail is 5 - 0 + 1 = 6: the cut
    // at 5 in the rest lies one unit further on in the full text.
    if (kept.size() < rest.size())
        result.Tail = kept.size() - result.From + ACursor; // in the text before the first cut
    return result;
}

class TLineEditLink : public TFieldLink
{
public:
    TLineEditLink(QLineEdit* AEdit, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(AEdit, ADataSet, AFieldName), FEdit(AEdit)
    {
        // textEdited comes from the user's input only, so the setText() in LimitToWidth() does not
        // lead back here. The text is cut first, so that UserEdited() deals with the final text.
        connect(AEdit, &QLineEdit::textEdited, this, [this] {
            LimitToWidth();
            UserEdited();
        });
        connect(AEdit, &QLineEdit::editingFinished, this, [this] { UserCommitted(); });
        Refresh();
    }

protected:
    void ReadValue(TField* AField) override
    {
        // The width counts code points; the editor's own limit counts UTF-16 units, so it only bounds.
        const int width = TextWidth(AField);
        // A code point takes at most two UTF-16 units, so a width of 10 needs room for 20. Without
        // a width, 32767 is QLineEdit's default limit.
        FEdit->setMaxLength(width > 0 ? 2 * width : 32767);
        // A number that the store gives (a record's identification) is not shown before the row is stored:
        // the number the row holds meanwhile is a stand-in.
        const bool unstored = FEdit->property("emptyUntilStored").toBool() && DataSet() && DataSet()->Active()
                              && DataSet()->UpdateStatus() == usInserted;
        FEdit->setText(AField && !unstored ? TField::CutToWidth(AField->Text(), width) : QString());
    }
    // Typing and pasting stop at the width: what went past it is taken back from what was just entered.
    void LimitToWidth()
    {
        const QString text = FEdit->text();
        const TExcess excess = ExcessOf(text, FEdit->cursorPosition(), TextWidth(Field()));
        if (!excess.Any())
            return;
        QString kept = text.left(excess.From) + text.mid(excess.Cursor);
        // Tail refers to the text before the first cut, so the units already removed are
        // subtracted: 6 - (1 - 0) = 5 in the example at ExcessOf().
        if (excess.Tail >= 0)
            kept.truncate(excess.Tail - (excess.Cursor - excess.From));
        FEdit->setText(kept);
        // setText() moves the cursor to the end; it goes back to where the cut began, so typing in
        // the middle of a text continues there.
        FEdit->setCursorPosition(static_cast<int>(std::min(excess.From, kept.size())));
    }
    void WriteValue(TField& AField) override { ZoTypedNumber::SetFieldText(AField, FEdit->text()); }
    void ApplyReadOnly(bool AReadOnly) override { FEdit->setReadOnly(AReadOnly); }

private:
    QLineEdit* FEdit;
};

class TPlainTextLink : public TFieldLink
{
public:
    TPlainTextLink(QPlainTextEdit* AEdit, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(AEdit, ADataSet, AFieldName), FEdit(AEdit)
    {
        // Unlike textEdited, textChanged also fires for changes made by code. FLimiting filters
        // out the cuts made in LimitToWidth(), and the signal blocker in Refresh() filters out
        // loading.
        connect(AEdit, &QPlainTextEdit::textChanged, this, [this] {
            if (FLimiting)
                return;
            LimitToWidth();
            UserEdited();
        });
        AEdit->installEventFilter(this);
        Refresh();
    }

protected:
    // QPlainTextEdit has no editingFinished signal, so losing the focus is what commits. The event
    // is still passed on for the editor's own handling.
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::FocusOut)
            UserCommitted();
        return TFieldLink::eventFilter(AObject, AEvent);
    }
    void ReadValue(TField* AField) override
    {
        FEdit->setPlainText(AField ? TField::CutToWidth(AField->Text(), TextWidth(AField)) : QString());
    }
    void WriteValue(TField& AField) override { AField.SetText(FEdit->toPlainText()); }
    void ApplyReadOnly(bool AReadOnly) override { FEdit->setReadOnly(AReadOnly); }

    // As a line edit: typing and pasting stop at the width (in code points), so what is saved is what the
    // user sees.
    void LimitToWidth()
    {
        // toPlainText() has one character for each paragraph break, as the document does, so
        // indices in this string serve as cursor positions.
        const QString text = FEdit->toPlainText();
        const TExcess excess = ExcessOf(text, FEdit->textCursor().position(), TextWidth(Field()));
        if (!excess.Any())
            return;
        FLimiting = true;
        struct TGuard
        {
            bool& Flag;
            ~TGuard() { Flag = false; }
        } guard{FLimiting};
        // Edited through a cursor instead of setPlainText(), which would reset the undo history
        // and the user's cursor. The edit block makes both cuts one undo step.
        QTextCursor cursor(FEdit->document());
        cursor.beginEditBlock();
        // The tail goes first: both ranges are positions in the uncut text, and removing the later
        // one leaves the earlier one valid.
        if (excess.Tail >= 0) {
            cursor.setPosition(static_cast<int>(excess.Tail));
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (excess.From < excess.Cursor) {
            cursor.setPosition(static_cast<int>(excess.From));
            cursor.setPosition(static_cast<int>(excess.Cursor), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
    }

private:
    QPlainTextEdit* FEdit;
    bool FLimiting = false;
};

// Serves integer and floating-point spin boxes. A value change marks the input as pending and
// editingFinished writes it, so stepping through values does not write each one.
class TSpinLink : public TFieldLink
{
public:
    TSpinLink(QAbstractSpinBox* ABox, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(ABox, ADataSet, AFieldName), FBox(ABox)
    {
        if (auto* spin = qobject_cast<QSpinBox*>(ABox))
            connect(spin, &QSpinBox::valueChanged, this, [this] { UserEdited(); });
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(ABox))
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { UserEdited(); });
        connect(ABox, &QAbstractSpinBox::editingFinished, this, [this] { UserCommitted(); });
        Refresh();
    }

    // Reports a value that the box accepts only because ReadInteger() widened its range. With
    // limits 0 to 100 and a stored 250 the box takes up to 250, but both 250 and a newly typed 180
    // are errors; 100 passes.
    QString StoredValueError() const override
    {
        const auto* spin = qobject_cast<const QSpinBox*>(FBox);
        if (!spin || !FWidened || (spin->value() >= FMinimum && spin->value() <= FMaximum))
            return {};
        return QString::fromUtf8("o valor %1 está fora dos limites do campo (de %2 a %3)")
            .arg(spin->value())
            .arg(FMinimum)
            .arg(FMaximum);
    }

protected:
    void ReadValue(TField* AField) override
    {
        if (auto* spin = qobject_cast<QSpinBox*>(FBox))
            ReadInteger(*spin, AField);
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(FBox))
            spin->setValue(AField ? AField->AsFloat() : 0.0);
        // Outside an edit (saved, cancelled, another record) the editor shows a stored value: the mark of a
        // text refused while editing is gone with that edit.
        if (!DataSet() || !DataSet()->IsEditing()) {
            if (auto* number = qobject_cast<TNumberEdit*>(FBox))
                number->ClearError();
            if (auto* number = qobject_cast<TFloatEdit*>(FBox))
                number->ClearError();
        }
    }
    // Makes Validate() fail for a value that lies outside the box's own limits.
    QString InputError() override { return StoredValueError(); }
    void WriteValue(TField& AField) override
    {
        if (auto* spin = qobject_cast<QSpinBox*>(FBox))
            AField.SetValue(spin->value());
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(FBox))
            AField.SetValue(spin->value());
    }
    void ApplyReadOnly(bool AReadOnly) override { FBox->setReadOnly(AReadOnly); }

private:
    // A stored value outside the editor's range is shown as it is (the range widened to take it), not as
    // the nearest limit: what is shown is what a save sends. The next value read gets the editor's own
    // range back first.
    void ReadInteger(QSpinBox& ASpin, const TField* AField)
    {
        // Must come before the range check below: otherwise the widened range would be saved as
        // the editor's own and the real limits lost.
        if (FWidened) {
            ASpin.setRange(FMinimum, FMaximum);
            FWidened = false;
        }
        const int value = AField ? AField->AsInteger() : 0;
        if (IsStoredNumber(AField) && (value < ASpin.minimum() || value > ASpin.maximum())) {
            FMinimum = ASpin.minimum();
            FMaximum = ASpin.maximum();
            FWidened = true;
            // Only the side that is exceeded moves: with limits 0 to 100, a stored 250 gives 0 to
            // 250 and a stored -5 gives -5 to 100.
            ASpin.setRange(std::min(value, FMinimum), std::max(value, FMaximum));
        }
        ASpin.setValue(value);
    }
    // A number of a stored row: a null one is a stored 0 (empty values are stored as null). A new row's null
    // field holds no value yet.
    bool IsStoredNumber(const TField* AField) const
    {
        if (!AField)
            return false;
        if (!AField->IsNull())
            return true;
        const TDataSet* dataSet = DataSet();
        // A null in an inserted row does not widen the range, so a box limited to 1 to 99 starts
        // at 1 there.
        return dataSet && dataSet->State() != dsInsert && !dataSet->IsEmpty();
    }

    QAbstractSpinBox* FBox;
    bool FWidened = false;
    // The editor's own limits, meaningful only while FWidened is true.
    int FMinimum = 0;
    int FMaximum = 0;
};

class TCheckBoxLink : public TFieldLink
{
public:
    TCheckBoxLink(QCheckBox* ABox, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(ABox, ADataSet, AFieldName), FBox(ABox)
    {
        // With two states, a click can only give ticked or unticked, which is all that
        // WriteValue() can store.
        ABox->setTristate(false);
        // clicked comes from the user's action and not from setChecked(), so loading a value is
        // never taken for an edit.
        connect(ABox, &QCheckBox::clicked, this, [this] { UserEdited(); });
        Refresh();
    }

protected:
    bool WritesAtOnce() const override { return true; }
    void ReadValue(TField* AField) override { FBox->setChecked(AField && AField->AsBoolean()); } // null: unticked
    void WriteValue(TField& AField) override { AField.SetAsBoolean(FBox->isChecked()); }
    void ApplyReadOnly(bool AReadOnly) override
    {
        // A check box has no read-only mode. Letting mouse events pass through and refusing the
        // focus keeps the user from toggling it, without the greyed look of a disabled box.
        FBox->setAttribute(Qt::WA_TransparentForMouseEvents, AReadOnly);
        FBox->setFocusPolicy(AReadOnly ? Qt::NoFocus : Qt::StrongFocus);
    }

private:
    QCheckBox* FBox;
};

// Item data holds the values; without item data the index is the value (ordinals). An editable combo
// (incremental filtering through its completer) holds a text.
class TComboBoxLink : public TFieldLink
{
public:
    TComboBoxLink(QComboBox* ABox, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(ABox, ADataSet, AFieldName), FBox(ABox)
    {
        // The signals are chosen once, here, so a combo must be made editable before it is linked.
        if (ABox->isEditable()) {
            if (ABox->completer()) {
                ABox->completer()->setCompletionMode(QCompleter::PopupCompletion);
                ABox->completer()->setFilterMode(Qt::MatchContains);
                ABox->completer()->setCaseSensitivity(Qt::CaseInsensitive);
            }
            connect(ABox, &QComboBox::editTextChanged, this, [this] { UserEdited(); });
            connect(ABox->lineEdit(), &QLineEdit::editingFinished, this, [this] { UserCommitted(); });
        }
        // activated means a choice by the user, not a setCurrentIndex() call. In an editable combo
        // the choice has already changed the text and so marked the input as pending; only the
        // commit is left.
        connect(ABox, &QComboBox::activated, this, [this] {
            if (FBox->isEditable())
                UserCommitted();
            else
                UserEdited(); // writes at once
        });
        Refresh();
    }

protected:
    bool WritesAtOnce() const override { return !FBox->isEditable(); }
    // One item with data is enough for the whole list to be matched by data instead of by index.
    bool HasItemData() const
    {
        for (int i = 0; i < FBox->count(); ++i)
            if (FBox->itemData(i).isValid())
                return true;
        return false;
    }
    void ReadValue(TField* AField) override
    {
        if (FBox->isEditable()) {
            FBox->setEditText(AField ? AField->Text() : QString());
            return;
        }
        if (!AField || AField->IsNull()) {
            FBox->setCurrentIndex(-1);
            return;
        }
        if (!HasItemData()) {
            const int index = AField->AsInteger();
            // An ordinal outside the list shows no selection rather than a wrong item.
            FBox->setCurrentIndex(index >= 0 && index < FBox->count() ? index : -1);
            return;
        }
        int found = -1;
        for (int i = 0; i < FBox->count() && found < 0; ++i) {
            const QVariant data = FBox->itemData(i);
            // Compared as text, so item data holding the number 3 matches a field that reads "3"
            // whatever the two types are. The first match wins.
            if (data.isValid() && data.toString() == AField->AsString())
                found = i;
        }
        // A value that is not in the list leaves the combo blank. Loading does not mark input as
        // pending, so the field keeps that value until the user picks an item.
        FBox->setCurrentIndex(found);
    }
    void WriteValue(TField& AField) override
    {
        if (FBox->isEditable()) {
            AField.SetText(FBox->currentText());
        } else if (FBox->currentIndex() < 0) {
            // No selection is written as null, the counterpart of the -1 set in ReadValue().
            AField.Clear();
        } else if (!HasItemData()) {
            AField.SetValue(FBox->currentIndex());
        } else {
            AField.SetValue(FBox->currentData());
        }
    }
    // A combo box has no read-only mode, so it is disabled instead.
    void ApplyReadOnly(bool AReadOnly) override { FBox->setEnabled(!AReadOnly); }

private:
    QComboBox* FBox;
};

// Date, time and date-time editors that can hold no value: the editor's minimum stands for null and
// shows as empty; Ctrl+Delete or Ctrl+Backspace clears the value.
class TDateTimeLink : public TFieldLink
{
public:
    TDateTimeLink(QDateTimeEdit* AEdit, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(AEdit, ADataSet, AFieldName), FEdit(AEdit)
    {
        AEdit->setMinimumDateTime(NullDateTime());
        // Shown in place of the minimum. It has to be a space, because Qt treats an empty special
        // text as none and would display the date.
        AEdit->setSpecialValueText(QStringLiteral(" "));
        // NullDateTime() is in UTC and the editor follows it, so that its dateTime() can be
        // compared with that value.
        AEdit->setTimeSpec(Qt::UTC);
        AEdit->installEventFilter(this);
        connect(AEdit, &QDateTimeEdit::dateTimeChanged, this, [this] { UserEdited(); });
        connect(AEdit, &QDateTimeEdit::editingFinished, this, [this] { UserCommitted(); });
        Refresh();
    }

    static QDateTime NullDateTime() { return QDateTime(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC); }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::KeyPress && !FEdit->isReadOnly()) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // A plain Delete or Backspace counts as clearing only when the editor is already
            // empty; otherwise Ctrl is needed and the plain key edits the text as usual.
            if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
                && (FEdit->dateTime() == NullDateTime() || key->modifiers() & Qt::ControlModifier))
            {
                // Called before the value changes, so that clearing is refused where editing is.
                // It also marks the input as pending when the editor is already empty and
                // setDateTime() would signal nothing.
                if (!UserEdited())
                    return true;
                FEdit->setDateTime(NullDateTime());
                UserCommitted();
                return true;
            }
        }
        return TFieldLink::eventFilter(AObject, AEvent);
    }
    void ReadValue(TField* AField) override
    {
        if (!AField || AField->IsNull())
            FEdit->setDateTime(NullDateTime());
        else
            FEdit->setDateTime(AField->AsDateTime().ToQDateTime());
    }
    void WriteValue(TField& AField) override
    {
        // The minimum is reserved for null, so a date at or before it cannot be stored through
        // this editor.
        if (FEdit->dateTime() <= NullDateTime())
            AField.Clear();
        else
            AField.SetAsDateTime(TDateTime::FromQDateTime(FEdit->dateTime()));
    }
    void ApplyReadOnly(bool AReadOnly) override { FEdit->setReadOnly(AReadOnly); }

private:
    QDateTimeEdit* FEdit;
};

// The typed date and time editors: typing puts the dataset into edit, a text that reads writes the
// field when the edit ends; a refused text writes nothing, and an explicit commit of it (a save) fails.
class TTemporalEditLink : public TFieldLink
{
public:
    TTemporalEditLink(TTemporalEdit* AEdit, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(AEdit, ADataSet, AFieldName), FEdit(AEdit)
    {
        connect(AEdit, &QLineEdit::textEdited, this, [this] { UserEdited(); });
        connect(AEdit, &TTemporalEdit::ValueCommitted, this, [this] {
            // A day picked in the calendar arrives without typing.
            if (UserEdited())
                UserCommitted();
        });
        Refresh();
    }

protected:
    void ReadValue(TField* AField) override
    {
        auto* date = qobject_cast<TDateEdit*>(FEdit);
        auto* time = qobject_cast<TTimeEdit*>(FEdit);
        const bool null = !AField || AField->IsNull();
        if (date)
            date->setDate(null ? QDate() : AField->AsDateTime().DatePart());
        else if (time)
            time->setTime(null ? QTime() : AField->AsDateTime().TimePart());
    }
    void WriteValue(TField& AField) override
    {
        if (!FEdit->CommitText())
            throw EConvertError(FEdit->Error());
        if (FEdit->IsNull())
            AField.Clear();
        else if (auto* date = qobject_cast<TDateEdit*>(FEdit))
            AField.SetAsDateTime(TDateTime::FromDateAndTime(date->date()));
        else if (auto* time = qobject_cast<TTimeEdit*>(FEdit))
            AField.SetAsDateTime(TDateTime(TTime::FromQTime(time->time()).Value()));
    }
    void ApplyReadOnly(bool AReadOnly) override { FEdit->setReadOnly(AReadOnly); }
    QString InputError() override
    {
        // A read-only editor is not held to its text, since the user could not correct it.
        // CommitText() comes last, so it is tried only on text that is not already valid.
        if (FEdit->isReadOnly() || FEdit->HasValidText() || FEdit->CommitText())
            return {};
        return FEdit->Error();
    }

private:
    TTemporalEdit* FEdit;
};

// Read-only displays: a label (text, or the picture of a blob field) and a progress bar.
class TLabelLink : public TFieldLink
{
public:
    TLabelLink(QLabel* ALabel, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(ALabel, ADataSet, AFieldName), FLabel(ALabel)
    {
        ALabel->setTextFormat(Qt::PlainText); // server texts are never markup
        Refresh();
    }

protected:
    void ReadValue(TField* AField) override
    {
        // A null blob, or bytes that are not a readable picture, clears the label, so the previous
        // record's picture does not stay on screen.
        if (AField && TField::IsBlobType(AField->DataType())) {
            QPixmap picture;
            if (!AField->IsNull() && picture.loadFromData(AField->AsBytes()))
                FLabel->setPixmap(picture);
            else
                FLabel->clear();
            return;
        }
        FLabel->setText(AField ? AField->DisplayText() : QString());
    }
    // No signal is connected to UserEdited() here, so there is no input to write; the override
    // only completes the class.
    void WriteValue(TField&) override {}
    void ApplyReadOnly(bool) override {}

private:
    QLabel* FLabel;
};

class TProgressBarLink : public TFieldLink
{
public:
    TProgressBarLink(QProgressBar* ABar, TDataSet* ADataSet, const QString& AFieldName)
        : TFieldLink(ABar, ADataSet, AFieldName), FBar(ABar)
    {
        Refresh();
    }

protected:
    void ReadValue(TField* AField) override
    {
        const double value = AField ? AField->AsFloat() : 0.0;
        // Clamped as a double before the cast, because converting a double beyond the int range is
        // undefined. On a bar from 0 to 100 a value of 150 shows as full.
        FBar->setValue(static_cast<int>(std::clamp(value, double(FBar->minimum()), double(FBar->maximum()))));
    }
    void WriteValue(TField&) override {}
    void ApplyReadOnly(bool) override {}

private:
    QProgressBar* FBar;
};

} // namespace

// Returns a link owned by the widget, or null when the widget cannot be bound. The order of the
// tests matters: TTemporalEdit is also a QLineEdit, and QDateTimeEdit is also a QAbstractSpinBox,
// so the derived class has to be tried first. A date editor taken by TSpinLink would match neither
// of its casts and show nothing.
TFieldLink* CreateFieldLink(QWidget* AWidget, TDataSet* ADataSet, const QString& AFieldName)
{
    if (auto* w = qobject_cast<TTemporalEdit*>(AWidget))
        return new TTemporalEditLink(w, ADataSet, AFieldName);
    if (auto* w = qobject_cast<QLineEdit*>(AWidget)) {
        // The line edit inside a combo or spin box belongs to it.
        if (qobject_cast<QComboBox*>(AWidget->parentWidget())
            || qobject_cast<QAbstractSpinBox*>(AWidget->parentWidget()))
            return nullptr;
        return new TLineEditLink(w, ADataSet, AFieldName);
    }
    if (auto* w = qobject_cast<QDateTimeEdit*>(AWidget))
        return new TDateTimeLink(w, ADataSet, AFieldName);
    if (auto* w = qobject_cast<QAbstractSpinBox*>(AWidget))
        return new TSpinLink(w, ADataSet, AFieldName);
    if (auto* w = qobject_cast<QCheckBox*>(AWidget))
        return new TCheckBoxLink(w, ADataSet, AFieldName);
    if (auto* w = qobject_cast<QComboBox*>(AWidget))
        return new TComboBoxLink(w, ADataSet, AFieldName);
    if (auto* w = qobject_cast<QPlainTextEdit*>(AWidget))
        return new TPlainTextLink(w, ADataSet, AFieldName);
    if (auto* w = qobject_cast<QLabel*>(AWidget))
        return new TLabelLink(w, ADataSet, AFieldName);
    if (auto* w = qobject_cast<QProgressBar*>(AWidget))
        return new TProgressBarLink(w, ADataSet, AFieldName);
    return nullptr;
}

// Binds ARoot and its descendants at any depth that carry a "dataField" property. The first widget
// that cannot be bound ends the work with an exception; links made before it stay active, as their
// widgets own them. The returned pointers are therefore valid only as long as the widgets.
QList<TFieldLink*> TFieldBinder::BindChildren(QWidget* ARoot, const QHash<QString, TDataSet*>& ADataSets,
                                              TDataSet* ADefault)
{
    QList<TFieldLink*> links;
    if (!ARoot)
        return links;
    QList<QWidget*> widgets{ARoot};
    widgets += ARoot->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QString fieldName = widget->property("dataField").toString().trimmed();
        if (fieldName.isEmpty())
            continue;
        TDataSet* dataSet = ADefault;
        const QString dataSetName = widget->property("dataSet").toString().trimmed();
        if (!dataSetName.isEmpty()) {
            // A name that is not found is an error and does not fall back to ADefault, which would
            // bind the widget to another dataset's field.
            dataSet = ADataSets.value(dataSetName);
            if (!dataSet)
                throw EDatabaseError(
                    QStringLiteral("Widget '%1' names the dataset '%2', which the window does not have")
                        .arg(widget->objectName(), dataSetName));
        }
        if (!dataSet)
            throw EDatabaseError(QStringLiteral("Widget '%1' is bound to field '%2' but names no dataset")
                                     .arg(widget->objectName(), fieldName));
        TFieldLink* link = CreateFieldLink(widget, dataSet, fieldName);
        // Also reached when "dataField" is set on the line edit inside a combo or spin box: the
        // property belongs on the outer widget.
        if (!link)
            throw EDatabaseError(
                QStringLiteral("Widget '%1' of class %2 cannot show a field")
                    .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className())));
        links.append(link);
    }
    return links;
}
