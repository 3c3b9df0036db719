/*
 * Turns typed text into a date or time value and back again. The base class holds the value in one
 * QVariant and runs the cycle: Enter or loss of focus calls CommitText, which has the subclass
 * parse the text, stores the result and shows it reformatted before any signal goes out. A refused
 * text stays on screen with a mark, and the held value is untouched. Values set by the program or
 * picked in the calendar enter through SetValue, which skips parsing. The static ParseDate and
 * ParseTime do the reading and need no editor.
 */
#include "Zo.Editors.DateTime.h"

#include "Zo.DateTime.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The calendar button's picture: a sheet with its binding and a grid of days, in the text colour.
QIcon CalendarIcon(const QPalette& APalette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor ink = APalette.color(QPalette::Text);
    painter.setPen(ink);
    painter.drawRect(1, 3, 13, 11);
    painter.fillRect(1, 3, 14, 3, ink);
    // Twelve marks of 2 by 1 pixels, at x 3, 6, 9 and 12 and y 7, 9 and 11, which keeps them
    // inside the frame.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            painter.fillRect(3 + column * 3, 7 + row * 2, 2, 1, ink);
    painter.fillRect(4, 1, 1, 3, ink);
    painter.fillRect(11, 1, 1, 3, ink);
    return QIcon(pixmap);
}

// The numbers of a typed text split at its separators; none when a part is not a number.
std::optional<QList<int>> TemporalParts(const QString& AText, const QRegularExpression& ASeparators,
                                        QList<qsizetype>* AWidths)
{
    QList<int> result;
    for (const QString& part : AText.split(ASeparators)) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // toInt accepts a sign, so signed parts are refused by hand. An empty part, as in
        // 12//2024, or one too long for an int already fails the conversion.
        if (!ok || part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
            return std::nullopt;
        result.append(value);
        // The number loses its leading zeros, so the typed width is kept beside it: 05 gives 5
        // with width 2. The parsers need it to tell a short year or a run of digits.
        if (AWidths)
            AWidths->append(part.size());
    }
    return result;
}

} // namespace

TTemporalEdit::TTemporalEdit(QWidget* AParent) : QLineEdit(AParent) {}

bool TTemporalEdit::HasValidText() const
{
    const QString text = this->text().trimmed();
    // An emptied editor that still holds a value is not valid yet: the text and the value agree
    // only after CommitText.
    if (text.isEmpty())
        return FNullable && IsNull();
    const std::optional<QVariant> parsed = ParseText(text);
    return parsed && *parsed == FValue;
}

bool TTemporalEdit::CommitText()
{
    const QString text = this->text().trimmed();
    QVariant value;
    if (text.isEmpty()) {
        if (!FNullable) {
            SetError(RequiredText());
            return false;
        }
    } else {
        const std::optional<QVariant> parsed = ParseText(text);
        if (!parsed) {
            SetError(InvalidText());
            return false;
        }
        value = *parsed;
    }
    // Must be read before ShowValue, which resets the modified flag.
    const bool edited = isModified();
    const bool changed = value != FValue;
    FValue = value;
    SetError({});
    ShowValue();
    if (changed)
        emit ValueChanged();
    // Retyping the held date in another form, such as 5/3/2024 over 05/03/2024, is an edit without
    // a change: ValueCommitted goes out and ValueChanged does not. Leaving an untouched editor
    // emits neither.
    if (changed || edited)
        emit ValueCommitted();
    return true;
}

QSize TTemporalEdit::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    // The placeholder ("dd/mm/aaaa") is as wide as a value; room for two icons at the end and the frame.
    const int wanted = fontMetrics().horizontalAdvance(placeholderText() + QStringLiteral("0")) + 2 * 22 + 12;
    size.setWidth(std::max(size.width(), wanted));
    return size;
}

QSize TTemporalEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setWidth(std::max(size.width(), minimumSizeHint().width()));
    return size;
}

// The text is rewritten and the mark cleared even when the value is equal, so a refused text does
// not survive this call. ValueCommitted is left to SetValueByUser.
void TTemporalEdit::SetValue(const QVariant& AValue)
{
    const bool changed = AValue != FValue;
    FValue = AValue;
    SetError({});
    ShowValue();
    if (changed)
        emit ValueChanged();
}

void TTemporalEdit::SetValueByUser(const QVariant& AValue)
{
    // Compared before SetValue, which overwrites FValue.
    const bool changed = AValue != FValue;
    SetValue(AValue);
    if (changed)
        emit ValueCommitted();
}

void TTemporalEdit::ShowValue()
{
    setText(FValue.isValid() ? FormatValue(FValue) : QString());
    setModified(false);
}

void TTemporalEdit::SetError(const QString& AError)
{
    // The same message again changes nothing, which spares the restyling at the end.
    if (AError == FError)
        return;
    FError = AError;
    if (!AError.isEmpty()) {
        // FErrorMark is a QPointer and becomes null when the action is deleted, so the next error
        // makes a new icon, while a change of message reuses the one shown.
        if (!FErrorMark) {
            const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
            FErrorMark = addAction(QIcon(icon.pixmap(16, 16)), QLineEdit::TrailingPosition);
            FErrorMark->setObjectName(QStringLiteral("InputErrorAction"));
        }
        FErrorMark->setToolTip(AError);
    } else if (FErrorMark) {
        delete FErrorMark.data();
    }
    setToolTip(AError);
    setProperty("validationError", !AError.isEmpty());
    // A style sheet rule that selects on a dynamic property is not applied again when the property
    // changes; unpolish and polish force it.
    style()->unpolish(this);
    style()->polish(this);
}

void TTemporalEdit::focusInEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusInEvent(AEvent);
    // Reached other than by a click (Tab, the window coming to the front): what is typed replaces the value.
    if (AEvent->reason() != Qt::MouseFocusReason && AEvent->reason() != Qt::PopupFocusReason)
        selectAll();
}

void TTemporalEdit::focusOutEvent(QFocusEvent* AEvent)
{
    // A popup of the editor's own (its calendar, its context menu) does not end the edit.
    if (AEvent->reason() != Qt::PopupFocusReason && !isReadOnly())
        CommitText();
    // Called after the commit, so a slot on editingFinished finds the value already read.
    QLineEdit::focusOutEvent(AEvent);
}

void TTemporalEdit::keyPressEvent(QKeyEvent* AEvent)
{
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && !isReadOnly() && !CommitText()) {
        // Refused: the mark shows, and Enter goes no further (no default button runs on a refused text).
        AEvent->accept();
        return;
    }
    // An accepted Enter goes on to QLineEdit with the new value stored, so a slot on returnPressed
    // can use it.
    QLineEdit::keyPressEvent(AEvent);
}

TDateEdit::TDateEdit(QWidget* AParent) : TTemporalEdit(AParent)
{
    // Limits only the characters and the length, so half-typed dates stay possible; whether the
    // date exists is decided in ParseDate.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/.\\-\\s]{0,14}")), this));
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    FCalendarAction = addAction(CalendarIcon(palette()), QLineEdit::TrailingPosition);
    FCalendarAction->setObjectName(QStringLiteral("CalendarAction"));
    FCalendarAction->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(FCalendarAction, &QAction::triggered, this, &TDateEdit::ShowCalendar);
    // Typed, picked and program-set dates all pass through ValueChanged, so this one connection
    // covers them.
    connect(this, &TTemporalEdit::ValueChanged, this, [this] { emit dateChanged(date()); });
}

void TDateEdit::changeEvent(QEvent* AEvent)
{
    TTemporalEdit::changeEvent(AEvent);
    // The icon is a drawn pixmap with fixed colours, so it has to be made anew to follow the
    // palette.
    if (FCalendarAction && (AEvent->type() == QEvent::PaletteChange || AEvent->type() == QEvent::StyleChange))
        FCalendarAction->setIcon(CalendarIcon(palette()));
}

std::optional<QDate> TDateEdit::ParseDate(const QString& AText)
{
    static const QRegularExpression separators(QStringLiteral("\\s*[/.\\-]\\s*"));
    const QString text = AText.trimmed();
    QList<qsizetype> widths;
    const std::optional<QList<int>> parts = TemporalParts(text, separators, &widths);
    if (!parts)
        return std::nullopt;
    int day = 0;
    int month = 0;
    int year = 0;
    qsizetype yearWidth = 0;
    // Three parts are day, month, year: 5/3/24 has widths 1, 1 and 2 and gives 5 March 2024. A
    // year written first, as in 2024-03-05, fails the width test and is refused.
    if (parts->size() == 3 && widths[0] <= 2 && widths[1] <= 2) {
        day = (*parts)[0];
        month = (*parts)[1];
        year = (*parts)[2];
        yearWidth = widths[2];
    } else if (parts->size() == 1 && (widths[0] == 8 || widths[0] == 6)) {
        day = text.left(2).toInt();
        month = text.mid(2, 2).toInt();
        year = text.mid(4).toInt();
        yearWidth = widths[0] - 4;
    } else {
        return std::nullopt;
    }
    // Only a year typed with two digits gets the century, so 24 becomes 2024. Widths other than
    // two or four are refused, and so are years before 1900.
    if (yearWidth == 2)
        year += 2000;
    else if (yearWidth != 4 || year < 1900)
        return std::nullopt;
    const QDate date(year, month, day);
    // Catches days the month does not have, such as 31/02/2024.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QVariant> TDateEdit::ParseText(const QString& AText) const
{
    if (const std::optional<QDate> date = ParseDate(AText))
        return QVariant(*date);
    return std::nullopt;
}

QString TDateEdit::FormatValue(const QVariant& AValue) const
{
    return AValue.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString TDateEdit::InvalidText() const { return QStringLiteral("Data inválida: informe dia, mês e ano (dd/mm/aaaa)."); }

QString TDateEdit::RequiredText() const { return QStringLiteral("Informe a data (dd/mm/aaaa)."); }

QCalendarWidget* TDateEdit::CalendarWidget()
{
    // The popup frame and the calendar are made together, so FPopup may be used once this method
    // has returned.
    if (FCalendar)
        return FCalendar;
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("CalendarPopup"));
    FPopup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    FCalendar = new QCalendarWidget(FPopup);
    FCalendar->setObjectName(QStringLiteral("Calendar"));
    FCalendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    FCalendar->setFirstDayOfWeek(Qt::Sunday);
    layout->addWidget(FCalendar);
    const auto pick = [this](const QDate& ADate) {
        FPopup->hide();
        SetValueByUser(QVariant(ADate));
        // The popup reason keeps focusInEvent from selecting the whole text after a pick.
        setFocus(Qt::PopupFocusReason);
    };
    // A double click can reach pick through both signals; the second call finds the value equal
    // and emits nothing.
    connect(FCalendar, &QCalendarWidget::clicked, this, pick);
    connect(FCalendar, &QCalendarWidget::activated, this, pick);
    return FCalendar;
}

void TDateEdit::ShowCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // What is typed but not yet read counts: the calendar opens at it when it reads.
    const std::optional<QDate> typed = ParseDate(text());
    // Typed text that reads comes first, then the held date, then today.
    const QDate shown = typed ? *typed : (date().isValid() ? date() : TDateTime::Now().DatePart());
    QCalendarWidget* calendar = CalendarWidget();
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
    // The size must be settled before the placing below, which uses the popup's width and height.
    FPopup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: with an area from 0 to 1919 and
        // a popup 250 wide, the largest x is 1670. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - FPopup->width() + 1)));
        // A popup that would cross the bottom edge goes above the editor, but not higher than the
        // top of the area.
        if (at.y() + FPopup->height() > area.bottom() + 1)
            at.setY(std::max(area.top(), mapToGlobal(QPoint(0, 0)).y() - FPopup->height()));
    }
    FPopup->move(at);
    FPopup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

bool TDateEdit::IsCalendarShown() const { return FPopup && FPopup->isVisible(); }

void TDateEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // Taken before the base class sees them; on a read-only editor the keys are still consumed,
    // though ShowCalendar returns without opening.
    if (AEvent->key() == Qt::Key_F4 || (AEvent->key() == Qt::Key_Down && (AEvent->modifiers() & Qt::AltModifier))) {
        ShowCalendar();
        AEvent->accept();
        return;
    }
    TTemporalEdit::keyPressEvent(AEvent);
}

TTimeEdit::TTimeEdit(QWidget* AParent) : TTemporalEdit(AParent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:.\\s]{0,12}")), this));
    setPlaceholderText(QStringLiteral("hh:mm:ss"));
    connect(this, &TTemporalEdit::ValueChanged, this, [this] { emit timeChanged(time()); });
}

void TTimeEdit::setTime(const QTime& ATime)
{
    if (!ATime.isValid()) {
        SetValue(QVariant());
        return;
    }
    // Milliseconds, and seconds when they are hidden, are cut off so that the held value equals
    // what its own text parses to: 10:15:42 without seconds is kept as 10:15.
    SetValue(
        QVariant(FSeconds ? QTime(ATime.hour(), ATime.minute(), ATime.second()) : QTime(ATime.hour(), ATime.minute())));
}

void TTimeEdit::SetShowSeconds(bool AValue)
{
    FSeconds = AValue;
    setPlaceholderText(AValue ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
    // Setting the held time again applies the new precision. Hiding seconds turns 10:15:42 into
    // 10:15 and emits ValueChanged; showing them later gives 10:15:00. Typed text not yet
    // committed is replaced.
    setTime(time());
}

std::optional<QTime> TTimeEdit::ParseTime(const QString& AText)
{
    static const QRegularExpression separators(QStringLiteral("\\s*[:.]\\s*"));
    const QString text = AText.trimmed();
    QList<qsizetype> widths;
    const std::optional<QList<int>> parts = TemporalParts(text, separators, &widths);
    if (!parts || parts->size() > 3)
        return std::nullopt;
    QList<int> fields = *parts;
    // One or two digits alone are an hour; a longer run is cut into pairs.
    if (fields.size() == 1 && widths[0] > 2) {
        // Digits only: hhmm or hhmmss (a leading hour digit may be left out: 630 is 06:30).
        if (widths[0] > 6)
            return std::nullopt;
        // An odd count gets a leading zero so that the pairs line up: 63015 becomes 063015 and
        // reads as 6, 30 and 15.
        const QString digits = text.rightJustified(widths[0] % 2 ? widths[0] + 1 : widths[0], QLatin1Char('0'));
        fields.clear();
        for (qsizetype at = 0; at < digits.size(); at += 2)
            fields.append(digits.mid(at, 2).toInt());
    } else {
        for (qsizetype width : widths)
            if (width > 2)
                return std::nullopt;
    }
    // Parts left out count as zero, so 9 reads as 09:00:00.
    while (fields.size() < 3)
        fields.append(0);
    // Upper bounds are enough, since TemporalParts lets no negative number through.
    if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
        return std::nullopt;
    return QTime(fields[0], fields[1], fields[2]);
}

std::optional<QVariant> TTimeEdit::ParseText(const QString& AText) const
{
    const std::optional<QTime> time = ParseTime(AText);
    // With seconds hidden, 10:15:30 is refused rather than cut silently, while 10:15:00 still
    // reads.
    if (!time || (!FSeconds && time->second() != 0))
        return std::nullopt;
    return QVariant(*time);
}

QString TTimeEdit::FormatValue(const QVariant& AValue) const
{
    return AValue.toTime().toString(FSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString TTimeEdit::InvalidText() const
{
    return FSeconds ? QStringLiteral("Hora inválida: informe horas (0 a 23), minutos e segundos (0 a 59).")
                    : QStringLiteral("Hora inválida: informe horas (0 a 23) e minutos (0 a 59).");
}

QString TTimeEdit::RequiredText() const
{
    return FSeconds ? QStringLiteral("Informe a hora (hh:mm:ss).") : QStringLiteral("Informe a hora (hh:mm).");
}
