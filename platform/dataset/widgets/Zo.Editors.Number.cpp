/*
 * Reads, checks and shows numbers typed in the Brazilian form, with dots between groups and a
 * comma before the decimals. Free functions parse a text, decide which characters may be typed,
 * write a text to a dataset field and place the error mark. The two spin boxes build on them:
 * their validate, valueFromText and fixup all go through ReadText. On Enter or loss of focus,
 * CommitText runs ahead of the base handler; a text that does not read is marked and a kept value
 * is shown again, while any other text clears the mark and is taken through interpretText.
 */
#include "Zo.Editors.Number.h"

#include "Zo.DataSet.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

#include <cmath>
#include <limits>

namespace ZoTypedNumber {

namespace {

bool AllDigits(QStringView AText)
{
    // An empty text passes, so callers check for emptiness where it matters.
    for (const QChar c : AText)
        if (!c.isDigit())
            return false;
    return true;
}

// "1.234.567": one to three leading digits (not a lone 0) and groups of exactly three.
bool IsGrouping(const QStringList& AParts)
{
    // A single part has no group to judge.
    if (AParts.size() < 2)
        return false;
    const QString& lead = AParts.first();
    if (lead.isEmpty() || lead.size() > 3 || lead == QLatin1String("0") || !AllDigits(lead))
        return false;
    for (qsizetype i = 1; i < AParts.size(); ++i)
        if (AParts.at(i).size() != 3 || !AllDigits(AParts.at(i)))
            return false;
    return true;
}

QString Simplified(const QString& AText)
{
    QString text = AText;
    // Plain, no-break and narrow no-break spaces go wherever they stand, so 1 234 reads like 1234.
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    return text;
}

} // namespace

std::optional<double> Parse(const QString& AText, bool AWhole)
{
    QString text = Simplified(AText);
    bool negative = false;
    // The sign is taken off first and applied to the result, so the digit checks below see none.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    if (text.isEmpty() || text.count(QLatin1Char(',')) > 1 || (AWhole && text.contains(QLatin1Char(','))))
        return std::nullopt;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QString whole = comma < 0 ? text : text.left(comma);
    QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
    // Dots are groups when they fit that pattern, so 1.500 is 1500. Failing that, a single dot
    // with no comma is a decimal point, so 1.5 is 1.5 and 0.125 is 0.125. Whole numbers do not get
    // this second reading, and 12.34,5 is refused in either mode.
    if (whole.contains(QLatin1Char('.'))) {
        const QStringList parts = whole.split(QLatin1Char('.'));
        if (IsGrouping(parts))
            whole = parts.join(QString());
        else if (!AWhole && comma < 0 && parts.size() == 2) {
            whole = parts.at(0);
            fraction = parts.at(1);
        } else
            return std::nullopt;
    }
    // One side of the comma may be missing: ,5 is 0.5 and 5, is 5. A comma or a sign alone is
    // refused.
    if ((whole.isEmpty() && fraction.isEmpty()) || !AllDigits(whole) || !AllDigits(fraction))
        return std::nullopt;
    const QString plain = (whole.isEmpty() ? QStringLiteral("0") : whole)
                          + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

bool IsTypeable(const QString& AText, bool AWhole)
{
    // Looks at characters only, so unfinished texts such as - or 1.23 can stay while typing; Parse
    // judges the whole.
    const QString text = Simplified(AText);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() || c == QLatin1Char('.') || (!AWhole && c == QLatin1Char(',')))
            continue;
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))
            continue;
        return false;
    }
    return true;
}

QString InvalidText(bool AWhole)
{
    return AWhole ? QString::fromUtf8("Número inválido: informe um número inteiro (1.234).")
                  : QString::fromUtf8("Número inválido: use a vírgula para os decimais (1.234,56).");
}

bool IsNumberType(int AFieldType, bool* AWhole)
{
    bool whole = false;
    switch (AFieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        whole = true;
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        break;
    default:
        return false;
    }
    // The caller may pass null, and for a type that is no number the flag is left as it was.
    if (AWhole)
        *AWhole = whole;
    return true;
}

void SetFieldText(TField& AField, const QString& AText)
{
    bool whole = false;
    // A field with its own OnSetText, a field that is no number and a blank text all keep the
    // field's own reading.
    if (AField.OnSetText || !IsNumberType(AField.DataType(), &whole) || AText.trimmed().isEmpty()) {
        AField.SetText(AText);
        return;
    }
    const std::optional<double> value = Parse(AText, whole);
    // Thrown before the field is touched, so a refused text leaves its value alone.
    if (!value)
        throw EDatabaseError(InvalidText(whole));
    if (whole)
        AField.SetValue(static_cast<qlonglong>(*value));
    else
        AField.SetValue(*value);
}

void SetMark(QWidget* ABox, QLineEdit* AEdit, QPointer<QAction>& AMark, const QString& AError)
{
    ABox->setProperty("validationError", !AError.isEmpty());
    ABox->setToolTip(AError);
    if (!AError.isEmpty()) {
        // The caller owns the pointer and passes it by reference: it is filled on the first error,
        // reused while the mark shows, and null again once the action is deleted.
        if (!AMark) {
            const QIcon icon = ABox->style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, ABox);
            AMark = AEdit->addAction(QIcon(icon.pixmap(16, 16)), QLineEdit::TrailingPosition);
            AMark->setObjectName(QStringLiteral("InputErrorAction"));
        }
        AMark->setToolTip(AError);
    } else if (AMark) {
        delete AMark.data();
    }
}

} // namespace ZoTypedNumber

namespace {

bool IsEnter(const QKeyEvent* AEvent) { return AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter; }

// The typed part of a spin box's text: without its prefix, suffix and the money and percent signs.
QString Undecorated(const QString& AText, const QString& APrefix, const QString& ASuffix)
{
    QString text = AText.trimmed();
    // Compared without outer spaces, so a prefix still matches when the blank after it was erased:
    // with the prefix "R$ ", both R$ 10 and R$10 leave 10.
    if (!APrefix.trimmed().isEmpty() && text.startsWith(APrefix.trimmed()))
        text.remove(0, APrefix.trimmed().size());
    if (!ASuffix.trimmed().isEmpty() && text.endsWith(ASuffix.trimmed()))
        text.chop(ASuffix.trimmed().size());
    text.remove(QStringLiteral("R$"));
    text.remove(QLatin1Char('%'));
    return text.trimmed();
}

} // namespace

// ---- TNumberEdit

TNumberEdit::TNumberEdit(QWidget* AParent) : QSpinBox(AParent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void TNumberEdit::SetMinimumShownEmpty(bool AValue)
{
    FMinimumShownEmpty = AValue;
    // The value does not change here, so the text is rewritten by hand to show or hide the
    // minimum.
    lineEdit()->setText(textFromValue(value()));
}

std::optional<double> TNumberEdit::ReadText(const QString& AText) const
{
    const QString text = Undecorated(AText, prefix(), suffix());
    // The counterpart of textFromValue: when the minimum is shown as empty, an empty text reads as
    // the minimum; otherwise it is refused.
    if (text.isEmpty())
        return FMinimumShownEmpty ? std::optional<double>(minimum()) : std::nullopt;
    return ZoTypedNumber::Parse(text, true);
}

QValidator::State TNumberEdit::validate(QString& AText, int&) const
{
    if (!ZoTypedNumber::IsTypeable(Undecorated(AText, prefix(), suffix()), true))
        return QValidator::Invalid;
    const std::optional<double> value = ReadText(AText);
    // Out of range is Intermediate, not Invalid, because Invalid would block the key: with a
    // minimum of 10, the 1 of 15 must be allowed.
    if (!value || *value < minimum() || *value > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

int TNumberEdit::valueFromText(const QString& AText) const
{
    const std::optional<double> value = ReadText(AText);
    if (!value)
        return this->value();
    // Bounded as a double before the cast, so a number too large for an int becomes the maximum
    // instead of overflowing.
    return static_cast<int>(qBound<double>(minimum(), *value, maximum()));
}

QString TNumberEdit::textFromValue(int AValue) const
{
    return FMinimumShownEmpty && AValue == minimum() ? QString() : QSpinBox::textFromValue(AValue);
}

void TNumberEdit::fixup(QString& AText) const
{
    const std::optional<double> value = ReadText(AText);
    // A number out of range moves to the nearest limit, so 250 with a maximum of 100 becomes 100;
    // a text that does not read gives way to the held value.
    AText = textFromValue(value ? static_cast<int>(qBound<double>(minimum(), *value, maximum())) : this->value());
}

bool TNumberEdit::CommitText()
{
    // Only unreadable text is refused. A number out of range passes this test and is corrected by
    // interpretText.
    if (!isReadOnly() && !ReadText(lineEdit()->text())) {
        ZoTypedNumber::SetMark(this, lineEdit(), FMark, FError = ZoTypedNumber::InvalidText(true));
        // The kept value shown again (setValue shows it even when it is the value held).
        setValue(FValueBeforeEdit);
        return false;
    }
    ZoTypedNumber::SetMark(this, lineEdit(), FMark, FError = QString());
    interpretText();
    // A later refusal in the same stay, after an Enter for instance, goes back to this value and
    // not to the one from before.
    FValueBeforeEdit = value();
    return true;
}

void TNumberEdit::ClearError() { ZoTypedNumber::SetMark(this, lineEdit(), FMark, FError = QString()); }

void TNumberEdit::focusInEvent(QFocusEvent* AEvent)
{
    // Keyboard tracking is on by default, so value() can follow the keys; the starting value is
    // kept for CommitText to restore.
    FValueBeforeEdit = value();
    QSpinBox::focusInEvent(AEvent);
}

void TNumberEdit::focusOutEvent(QFocusEvent* AEvent)
{
    // The base handler interprets the text itself and would replace an unreadable one without a
    // mark, so the check comes first.
    CommitText();
    QSpinBox::focusOutEvent(AEvent);
}

void TNumberEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // A refused text goes no further (no default button runs on it).
    if (IsEnter(AEvent) && !CommitText()) {
        AEvent->accept();
        return;
    }
    QSpinBox::keyPressEvent(AEvent);
}

// ---- TFloatEdit

TFloatEdit::TFloatEdit(QWidget* AParent) : QDoubleSpinBox(AParent)
{
    // Makes the base class write the decimal comma that Parse expects.
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // value() then stays at the last committed number while keys arrive, so CommitText can restore
    // it without a saved copy.
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

std::optional<double> TFloatEdit::ReadText(const QString& AText) const
{
    const QString text = Undecorated(AText, prefix(), suffix());
    // Empty means zero here, still subject to the range: with a minimum of 1 it ends up as 1.
    if (text.isEmpty())
        return 0.0;
    return ZoTypedNumber::Parse(text, false);
}

QValidator::State TFloatEdit::validate(QString& AText, int&) const
{
    // The decorations may be typed; anything else is no part of a number.
    if (!ZoTypedNumber::IsTypeable(Undecorated(AText, prefix(), suffix()), false))
        return QValidator::Invalid;
    const std::optional<double> value = ReadText(AText);
    if (!value || *value < minimum() || *value > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

double TFloatEdit::valueFromText(const QString& AText) const
{
    const std::optional<double> value = ReadText(AText);
    if (!value)
        return this->value();
    return qBound(minimum(), *value, maximum());
}

void TFloatEdit::fixup(QString& AText) const
{
    const std::optional<double> value = ReadText(AText);
    // textFromValue gives the bare number, so the decorations are put back around it.
    AText = prefix() + textFromValue(value ? qBound(minimum(), *value, maximum()) : this->value()) + suffix();
}

bool TFloatEdit::CommitText()
{
    if (!isReadOnly() && !ReadText(lineEdit()->text())) {
        ZoTypedNumber::SetMark(this, lineEdit(), FMark, FError = ZoTypedNumber::InvalidText(false));
        // The value held shown again, as the spin box shows it (its text read back would round it).
        setValue(value());
        return false;
    }
    ZoTypedNumber::SetMark(this, lineEdit(), FMark, FError = QString());
    // Runs the text through validate, and through fixup when it is out of range, before the value
    // is set.
    interpretText();
    return true;
}

// Removes the mark only; the text and the value stay as they are.
void TFloatEdit::ClearError() { ZoTypedNumber::SetMark(this, lineEdit(), FMark, FError = QString()); }

void TFloatEdit::focusOutEvent(QFocusEvent* AEvent)
{
    CommitText();
    QDoubleSpinBox::focusOutEvent(AEvent);
}

void TFloatEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // CommitText runs on each Enter, and the key reaches the base class only when the text was
    // taken.
    if (IsEnter(AEvent) && !CommitText()) {
        AEvent->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(AEvent);
}
