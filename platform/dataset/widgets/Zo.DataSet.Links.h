#pragma once

#include "Zo.DataSet.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

// Binds one editor widget to a field (dataset and field name). Reading happens when the dataset moves,
// changes or the field changes, with the widget's signals blocked. The user's first edit puts the dataset
// into edit (auto-edit); a failed edit puts the widget back. Text editors write when editing finishes,
// check boxes and combos at once. Writing goes through the field's text or value, so field events run.
class TFieldLink : public QObject
{
    Q_OBJECT

public:
    TFieldLink(QWidget* AWidget, TDataSet* ADataSet, const QString& AFieldName);

    QWidget* Widget() const { return FWidget; }
    TDataSet* DataSet() const { return FDataSet; }
    QString FieldName() const { return FFieldName; }
    TField* Field() const; // none while the dataset has no such field

    void SetAutoEdit(bool AValue) { FAutoEdit = AValue; }
    bool AutoEdit() const { return FAutoEdit; }
    // Read-only while the form is locked, the field is read-only or the dataset cannot be edited; an
    // editor that was read-only when the link was made (its "readOnly" property) always.
    void SetLocked(bool AValue);

    // Writes what the widget holds into the field now (the focused editor before a save); errors propagate.
    void Commit();
    // Reads the field into the widget.
    void Refresh();

    // Validation: the validator answers an error text or nothing; Validate shows the error (tool tip and
    // the dynamic property "validationError") only when asked to.
    void SetValidator(std::function<std::optional<QString>(const TField&)> AValidator)
    {
        FValidator = std::move(AValidator);
    }
    bool Validate(bool AShowErrors);
    QString ValidationError() const { return FError; }
    // A stored value that the editor cannot take as it is (a number outside its range): the editor shows
    // it as stored and validation refuses it until it is changed. The message; empty when there is none.
    virtual QString StoredValueError() const { return {}; }

    std::function<void(const std::exception&)> OnError;

protected:
    virtual void ReadValue(TField* AField) = 0;  // field -> widget (signals blocked); AField none: empty
    virtual void WriteValue(TField& AField) = 0; // widget -> field
    virtual void ApplyReadOnly(bool AReadOnly) = 0;
    virtual bool WritesAtOnce() const { return false; }
    // The error of what the widget shows when it does not read as a value (a refused typed date); empty
    // otherwise. Validation asks it first, and may have the widget read a text still being typed.
    virtual QString InputError() { return {}; }

    // For adaptors: the user changed the widget. Puts the dataset into edit when it may; false (and the
    // widget read back) when it cannot.
    bool UserEdited();
    // For adaptors: the user finished an edit (or, for widgets that write at once, made one).
    void UserCommitted();

private:
    void UpdateReadOnly();
    void ReportError(const std::exception& AError);

    QPointer<QWidget> FWidget;
    QPointer<TDataSet> FDataSet;
    QString FFieldName;
    bool FAutoEdit = true;
    bool FLocked = false;
    bool FReadOnlyByDesign = false;
    bool FDirty = false;
    bool FBusy = false;
    int FChangesWhileBusy = 0; // changes of the field while the link writes it (its own write is one)
    QString FError;
    QString FToolTip;
    std::function<std::optional<QString>(const TField&)> FValidator;
};

// A line editor with the dynamic property "emptyUntilStored" shows nothing while the dataset's row is a
// new one not yet stored (its update status is inserted); the field keeps its value.
// Makes the link for a widget by its kind: QLineEdit, QSpinBox, QDoubleSpinBox, QCheckBox, QComboBox (item
// data holds the values; without data the item index is the value; an editable combo writes its text),
// TDateEdit/TTimeEdit (typed; emptied to null; a refused text fails the commit and the validation),
// QDateEdit/QTimeEdit/QDateTimeEdit (nullable: the minimum shows as empty, Ctrl+Delete clears),
// QPlainTextEdit, QLabel
// (text, or the picture of a blob field) and QProgressBar. None for another kind of widget.
TFieldLink* CreateFieldLink(QWidget* AWidget, TDataSet* ADataSet, const QString& AFieldName);

// Walks the widgets under ARoot once (after setupUi) and links every widget that has the dynamic
// property "dataField"; "dataSet" names the dataset among ADataSets when a window has several, else
// ADefault is used. The links are children of their widgets and come back in the order of the widgets.
class TFieldBinder
{
public:
    static QList<TFieldLink*> BindChildren(QWidget* ARoot, const QHash<QString, TDataSet*>& ADataSets,
                                           TDataSet* ADefault = nullptr);
};
