#pragma once

#include <QDoubleSpinBox>
#include <QPointer>
#include <QSpinBox>

#include <optional>

class QAction;
class TField;

// How a number typed by a user of this program reads (pt-BR: "1.234,56"). A "." groups thousands only
// inside a well-formed grouping: one to three leading digits (not a lone 0) and exactly three digits
// after each ".", before any ",". Otherwise a decimal number typed without "," reads its one "." as the
// decimal point ("1234.56", "118.35", "0.5"), and a whole number, or any text still ambiguous ("1.2.3",
// "1.2,5"), reads as nothing. A whole number takes no ",". Spaces may stand anywhere; a leading "-" or
// "+" signs the number.
namespace ZoTypedNumber {

std::optional<double> Parse(const QString& AText, bool AWhole);
// Whether every character could be part of a typed number (what an editor lets the user type at all).
bool IsTypeable(const QString& AText, bool AWhole);
// The message of a text that reads as no number.
QString InvalidText(bool AWhole);
// True for the field types whose values are numbers typed by the rule above (whole ones in AWhole).
bool IsNumberType(int AFieldType, bool* AWhole = nullptr);

// Writes a number typed as text (a grid cell, a line editor) into a field by the rule above: a number
// field that reads nothing raises EDatabaseError with InvalidText; an empty text clears the field; other
// fields, and fields that read their own texts (OnSetText), take the text as it is.
void SetFieldText(TField& AField, const QString& AText);

// The error mark of a refused typed number on an editor: an icon at the end of AEdit, the message as tip
// and the dynamic property "validationError" on ABox. An empty message takes the mark away.
void SetMark(QWidget* ABox, QLineEdit* AEdit, QPointer<QAction>& AMark, const QString& AError);

} // namespace ZoTypedNumber

// A whole number typed without spin buttons. When the minimum shows as empty (the default), an empty text
// stands for the minimum (a filter's "no filter") and leaving an emptied editor keeps it empty. Typed
// text reads by ZoTypedNumber; a text that does not read is refused when the edit ends (Enter, leaving
// the editor): the editor goes back to the value it had when the edit began (a value taken from a part
// of the text while it was typed is taken back) and shows the error mark.
class TNumberEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit TNumberEdit(QWidget* AParent = nullptr);

    bool IsEmpty() const { return FMinimumShownEmpty && value() == minimum(); }
    void SetMinimumShownEmpty(bool AValue);
    // The message of the error mark; empty when the editor is not marked.
    QString Error() const { return FError; }
    // Reads the text now (what Enter and leaving the editor do); false when it was refused.
    bool CommitText();
    // Takes off the mark of a refused text (the edit it belonged to is over).
    void ClearError();

protected:
    QValidator::State validate(QString& AText, int& APos) const override;
    int valueFromText(const QString& AText) const override;
    QString textFromValue(int AValue) const override;
    void fixup(QString& AText) const override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    std::optional<double> ReadText(const QString& AText) const;

    bool FMinimumShownEmpty = true;
    int FValueBeforeEdit = 0;
    QString FError;
    QPointer<QAction> FMark;
};

// A decimal number typed without spin buttons, read by ZoTypedNumber; the prefix and suffix (and the
// decorations "R$" and "%") may be typed or not. A text that does not read is refused as in TNumberEdit.
class TFloatEdit : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit TFloatEdit(QWidget* AParent = nullptr);

    QString Error() const { return FError; }
    bool CommitText();
    void ClearError();

    QValidator::State validate(QString& AText, int& APos) const override;
    double valueFromText(const QString& AText) const override;
    void fixup(QString& AText) const override;

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    // The number in a typed text, its decorations taken off; none when it does not read.
    std::optional<double> ReadText(const QString& AText) const;

private:
    QString FError;
    QPointer<QAction> FMark;
};
