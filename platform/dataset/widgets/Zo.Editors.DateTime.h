#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTime>
#include <QVariant>

#include <optional>

class QCalendarWidget;
class QFrame;

// An editor of a date or a time typed as text, the way desk users type: the text is read when editing
// finishes (Enter, leaving the editor), shown again in its pt-BR form, and refused with an error mark (an
// icon at the end, the message as tip, the dynamic property "validationError") when it is no value; the
// value stays what it was until a text that reads arrives. A nullable editor can be emptied to no value.
class TTemporalEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TTemporalEdit(QWidget* AParent = nullptr);

    bool IsNullable() const { return FNullable; }
    void SetNullable(bool AValue) { FNullable = AValue; }
    bool IsNull() const { return !FValue.isValid(); }

    // Whether the text reads as the value the editor holds (false while a refused text is shown, or
    // between typing and the end of the edit when what is typed does not read).
    bool HasValidText() const;
    // The message of the error mark; empty when the editor is not marked.
    QString Error() const { return FError; }

    // Reads the text now (what Enter and leaving the editor do); false when the text was refused.
    bool CommitText();

    // Wide enough for a whole value beside the calendar button and the error mark.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The value changed, by the user or by the program.
    void ValueChanged();
    // The user finished an edit that changed the value (a typed text read, a day picked).
    void ValueCommitted();

protected:
    // The value a text reads as; none when it reads as no value of the kind. Never called for an empty text.
    virtual std::optional<QVariant> ParseText(const QString& AText) const = 0;
    virtual QString FormatValue(const QVariant& AValue) const = 0;
    virtual QString InvalidText() const = 0;  // the mark of a text that is no value
    virtual QString RequiredText() const = 0; // the mark of an empty text where a value is needed

    QVariant Value() const { return FValue; }
    // Sets the value and shows it; an invalid QVariant is no value.
    void SetValue(const QVariant& AValue);
    // A value chosen by the user other than by typing (a day picked in the calendar).
    void SetValueByUser(const QVariant& AValue);

    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void SetError(const QString& AError);
    void ShowValue();

    QVariant FValue;
    bool FNullable = true;
    QString FError;
    QPointer<QAction> FErrorMark;
};

// A date, shown as "dd/MM/yyyy" and typed as dd/mm/yyyy, ddmmyyyy, d/m/yy (years of two digits are of
// this century; "." and "-" also separate). Its calendar (the button at the end, Alt+Down or F4) opens at
// the date, or at the current month when empty; a click or Enter there picks a day, Esc closes it.
class TDateEdit : public TTemporalEdit
{
    Q_OBJECT

public:
    explicit TDateEdit(QWidget* AParent = nullptr);

    QDate date() const { return Value().toDate(); }
    // A null date empties the editor.
    void setDate(const QDate& ADate) { SetValue(ADate.isValid() ? QVariant(ADate) : QVariant()); }

    // The calendar of the drop-down (made on first use); its page is set each time it opens.
    QCalendarWidget* CalendarWidget();
    void ShowCalendar();
    bool IsCalendarShown() const;

    static std::optional<QDate> ParseDate(const QString& AText);

signals:
    void dateChanged(const QDate& ADate);

protected:
    std::optional<QVariant> ParseText(const QString& AText) const override;
    QString FormatValue(const QVariant& AValue) const override;
    QString InvalidText() const override;
    QString RequiredText() const override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    // The calendar button is drawn in the text colour again when the palette or the style changes (a skin).
    void changeEvent(QEvent* AEvent) override;

private:
    QAction* FCalendarAction = nullptr;
    QFrame* FPopup = nullptr;
    QCalendarWidget* FCalendar = nullptr;
};

// A time of day, shown as "HH:mm:ss" (or "HH:mm" without seconds) and typed as h:m:s, h:m, h, hhmm or
// hhmmss; hours 0 to 23, minutes and seconds 0 to 59.
class TTimeEdit : public TTemporalEdit
{
    Q_OBJECT

public:
    explicit TTimeEdit(QWidget* AParent = nullptr);

    QTime time() const { return Value().toTime(); }
    // A null time empties the editor.
    void setTime(const QTime& ATime);

    // Without seconds the editor shows and keeps hours and minutes only.
    void SetShowSeconds(bool AValue);
    bool ShowsSeconds() const { return FSeconds; }

    static std::optional<QTime> ParseTime(const QString& AText);

signals:
    void timeChanged(const QTime& ATime);

protected:
    std::optional<QVariant> ParseText(const QString& AText) const override;
    QString FormatValue(const QVariant& AValue) const override;
    QString InvalidText() const override;
    QString RequiredText() const override;

private:
    bool FSeconds = true;
};
