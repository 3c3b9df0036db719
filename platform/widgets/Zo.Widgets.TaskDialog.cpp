/*
 * Builds all widgets of a message dialog once, then shows or hides them as its texts and icons
 * change. Setters store their value and call UpdateLayout(), which copies the stored state into
 * the widgets. A button press goes through ButtonClicked(), which records the result before
 * closing; reject(), closeEvent() and keyPressEvent() turn away other ways of closing unless
 * cancellation is allowed. Execute() ties this together: it clears the old result, runs the modal
 * loop and returns what was recorded.
 */
#include "Zo.Widgets.TaskDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The explicit plain-text format stops QLabel from detecting markup, so a message holding "<b>"
// shows those characters. Users can still select the text with the mouse to copy it.
QLabel* NewPlainLabel(QWidget* AParent)
{
    auto* label = new QLabel(AParent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setOpenExternalLinks(false);
    label->setWordWrap(true);
    return label;
}

} // namespace

TTaskDialog::TTaskDialog(QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TaskDialog"));
    setSizeGripEnabled(false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Content: main icon beside the instruction, the text and the details.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("TaskDialogContent"));
    // Fills the upper part with the palette's Base colour, which sets it apart from the button row
    // and the footer.
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Base);
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(12, 12, 16, 12);
    contentLayout->setSpacing(10);
    FIconLabel = new QLabel(content);
    FIconLabel->setObjectName(QStringLiteral("TaskDialogIcon"));
    FIconLabel->setFixedSize(32, 32);
    FIconLabel->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(FIconLabel, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(8);
    FInstructionLabel = NewPlainLabel(content);
    FInstructionLabel->setObjectName(QStringLiteral("TaskDialogInstruction"));
    QFont instructionFont = FInstructionLabel->font();
    instructionFont.setBold(true);
    // Scales the inherited size instead of fixing one, so a 10 point font gives a 12 point
    // instruction.
    instructionFont.setPointSizeF(instructionFont.pointSizeF() * 1.2);
    FInstructionLabel->setFont(instructionFont);
    texts->addWidget(FInstructionLabel);
    FTextLabel = NewPlainLabel(content);
    FTextLabel->setObjectName(QStringLiteral("TaskDialogText"));
    texts->addWidget(FTextLabel);
    FExpandButton = new QToolButton(content);
    FExpandButton->setObjectName(QStringLiteral("TaskDialogExpandButton"));
    FExpandButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FExpandButton->setAutoRaise(true);
    FExpandButton->setArrowType(Qt::RightArrow);
    connect(FExpandButton, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
    texts->addWidget(FExpandButton, 0, Qt::AlignLeft);
    FDetailsEdit = new QPlainTextEdit(content);
    FDetailsEdit->setObjectName(QStringLiteral("TaskDialogDetails"));
    FDetailsEdit->setReadOnly(true);
    texts->addWidget(FDetailsEdit);
    contentLayout->addLayout(texts, 1);
    root->addWidget(content, 1);

    // Buttons row, with the verification check box at its left.
    auto* buttonsRow = new QWidget(this);
    buttonsRow->setObjectName(QStringLiteral("TaskDialogButtons"));
    FButtonsLayout = new QHBoxLayout(buttonsRow);
    FButtonsLayout->setContentsMargins(12, 10, 12, 10);
    FButtonsLayout->setSpacing(8);
    FVerificationCheck = new QCheckBox(buttonsRow);
    FVerificationCheck->setObjectName(QStringLiteral("TaskDialogVerification"));
    FButtonsLayout->addWidget(FVerificationCheck);
    // The stretch takes the free width between the check box and the buttons. AddButton() appends
    // behind it, which keeps the buttons at the right edge.
    FButtonsLayout->addStretch(1);
    root->addWidget(buttonsRow);

    // Footer: separator line, icon and note.
    FFooter = new QWidget(this);
    FFooter->setObjectName(QStringLiteral("TaskDialogFooter"));
    auto* footerBox = new QVBoxLayout(FFooter);
    footerBox->setContentsMargins(0, 0, 0, 0);
    footerBox->setSpacing(0);
    auto* line = new QFrame(FFooter);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    footerBox->addWidget(line);
    auto* footerRow = new QHBoxLayout();
    footerRow->setContentsMargins(12, 8, 12, 8);
    footerRow->setSpacing(6);
    FFooterIconLabel = new QLabel(FFooter);
    FFooterIconLabel->setObjectName(QStringLiteral("TaskDialogFooterIcon"));
    FFooterIconLabel->setFixedSize(16, 16);
    footerRow->addWidget(FFooterIconLabel, 0, Qt::AlignTop);
    FFooterLabel = NewPlainLabel(FFooter);
    FFooterLabel->setObjectName(QStringLiteral("TaskDialogFooterText"));
    footerRow->addWidget(FFooterLabel, 1);
    footerBox->addLayout(footerRow);
    root->addWidget(FFooter);

    // The dialog takes the size its texts need (word-wrapped labels get their height for the width).
    root->setSizeConstraint(QLayout::SetFixedSize);
    // These bounds matter because the layout fixes the dialog at its size hint: short texts still
    // get a reasonable width, and long ones wrap instead of widening the window.
    content->setMinimumWidth(420);
    content->setMaximumWidth(640);
    // With a fixed height, long details scroll inside the box rather than stretch the dialog.
    FDetailsEdit->setFixedHeight(120);
    // Brings the new widgets in line with the initial state, which hides the parts whose texts are
    // still empty.
    UpdateLayout();
}

TTaskDialog::~TTaskDialog() = default;

void TTaskDialog::SetCaption(const QString& ACaption) { setWindowTitle(ACaption); }

QString TTaskDialog::Caption() const { return windowTitle(); }

void TTaskDialog::SetMainIcon(TTaskDialogIcon AIcon)
{
    FMainIcon = AIcon;
    UpdateLayout();
}

// Also switches the icon kind to Custom, so no SetMainIcon() call is needed. A later SetMainIcon()
// with another kind keeps the picture stored but stops showing it.
void TTaskDialog::SetCustomMainIcon(const QPixmap& APixmap)
{
    FCustomMainIcon = APixmap;
    FMainIcon = TTaskDialogIcon::Custom;
    UpdateLayout();
}

void TTaskDialog::SetMainInstruction(const QString& AText)
{
    FMainInstruction = AText;
    UpdateLayout();
}

void TTaskDialog::SetText(const QString& AText)
{
    FText = AText;
    UpdateLayout();
}

void TTaskDialog::SetVerificationText(const QString& AText)
{
    FVerificationText = AText;
    UpdateLayout();
}

bool TTaskDialog::IsVerificationChecked() const { return FVerificationCheck->isChecked(); }

void TTaskDialog::SetFooterText(const QString& AText)
{
    FFooterText = AText;
    UpdateLayout();
}

void TTaskDialog::SetFooterIcon(TTaskDialogIcon AIcon)
{
    FFooterIcon = AIcon;
    UpdateLayout();
}

void TTaskDialog::SetCustomFooterIcon(const QPixmap& APixmap)
{
    FCustomFooterIcon = APixmap;
    FFooterIcon = TTaskDialogIcon::Custom;
    UpdateLayout();
}

void TTaskDialog::SetExpandButtonCaption(const QString& ACaption)
{
    FExpandButtonCaption = ACaption;
    UpdateLayout();
}

void TTaskDialog::SetExpandedText(const QString& AText)
{
    FExpandedText = AText;
    UpdateLayout();
}

bool TTaskDialog::HasDetails() const { return !FExpandButtonCaption.isEmpty() && !FExpandedText.isEmpty(); }

// The flag is kept even when there are no details to show; UpdateLayout() combines it with
// HasDetails(). The size is adjusted afterwards, once the visibility of the details box has
// changed.
void TTaskDialog::SetExpanded(bool AExpanded)
{
    FExpanded = AExpanded;
    UpdateLayout();
    adjustSize();
}

void TTaskDialog::AddButton(const QString& ACaption, int AModalResult)
{
    auto* button = new QPushButton(ACaption, this);
    button->setMinimumWidth(75);
    button->setProperty("modalResult", AModalResult);
    // Without auto-default, a button does not become the default just by getting the focus. Enter
    // stays with the first button added, which is made the default below.
    button->setAutoDefault(false);
    if (FButtons.isEmpty())
        button->setDefault(true);
    // The result is captured by value here, so changing the button's "modalResult" property later
    // does not change what a click returns.
    connect(button, &QPushButton::clicked, this, [this, AModalResult] { ButtonClicked(AModalResult); });
    FButtonsLayout->addWidget(button);
    FButtons.append(button);
}

QStringList TTaskDialog::ButtonCaptions() const
{
    QStringList captions;
    for (const QPushButton* button : FButtons)
        captions.append(button->text());
    return captions;
}

// Compares the whole caption, including case and any "&" mnemonic. When two buttons share a
// caption, the one added first is pressed.
bool TTaskDialog::ClickButton(const QString& ACaption)
{
    for (QPushButton* button : FButtons) {
        if (button->text() == ACaption) {
            button->click();
            return true;
        }
    }
    return false;
}

int TTaskDialog::Execute()
{
    // Clears the result of an earlier run; otherwise the mrNone tests in reject() and closeEvent()
    // would keep the old value when this run is cancelled.
    FModalResult = mrNone;
    adjustSize();
    exec();
    // The return value of exec() is not used because a cancelled dialog yields QDialog::Rejected
    // there, which is 0, while FModalResult holds mrCancel, which is 2.
    return FModalResult;
}

QString TTaskDialog::DisplayText(const QString& AText)
{
    QString text = AText;
    // CR LF pairs must be replaced before lone CRs. In the other order "a\r\nb" would become
    // "a\n\nb" and show an extra blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Does nothing when cancelling is not allowed, so the dialog stays open. When it closes, mrCancel
// is recorded only if no button has set a result yet.
void TTaskDialog::reject()
{
    if (FAllowCancel || FClosingByButton) {
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        QDialog::reject();
    }
}

// Applies the same rule as reject() to the window's close request. The base handler may call
// reject() in turn, which then finds the result already set and leaves it alone.
void TTaskDialog::closeEvent(QCloseEvent* AEvent)
{
    if (FAllowCancel || FClosingByButton) {
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        QDialog::closeEvent(AEvent);
        return;
    }
    AEvent->ignore();
}

void TTaskDialog::keyPressEvent(QKeyEvent* AEvent)
{
    // Marks Escape as handled before QDialog can turn it into a reject() call.
    if (AEvent->key() == Qt::Key_Escape && !FAllowCancel) {
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TTaskDialog::ButtonClicked(int AModalResult)
{
    // The result and the flag must both be set before done(). Any reject() or close event that
    // arrives while it runs is then let through, and finds a result that it does not replace with
    // mrCancel. The flag is cleared afterwards so that it covers this one closing only.
    FModalResult = AModalResult;
    FClosingByButton = true;
    done(AModalResult);
    FClosingByButton = false;
}

QPixmap TTaskDialog::StockPixmap(TTaskDialogIcon AIcon, int ASize) const
{
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (AIcon) {
    case TTaskDialogIcon::Warning:
        which = QStyle::SP_MessageBoxWarning;
        break;
    case TTaskDialogIcon::Error:
        which = QStyle::SP_MessageBoxCritical;
        break;
    // Information, None and Custom all end here with the information icon. UpdateLayout() handles
    // None and Custom itself and does not ask for a stock picture for them.
    default:
        break;
    }
    return style()->standardIcon(which, nullptr, this).pixmap(ASize, ASize);
}

// Rewrites every part from the stored fields, so setters can be called in any order and
// repeatedly. Hidden widgets take no room in the layout, which lets the dialog shrink around what
// is left.
void TTaskDialog::UpdateLayout()
{
    if (FMainIcon == TTaskDialogIcon::None) {
        FIconLabel->hide();
    } else {
        FIconLabel->setPixmap(FMainIcon == TTaskDialogIcon::Custom ? FCustomMainIcon : StockPixmap(FMainIcon, 32));
        FIconLabel->show();
    }

    FInstructionLabel->setText(DisplayText(FMainInstruction));
    FInstructionLabel->setVisible(!FMainInstruction.isEmpty());
    FTextLabel->setText(DisplayText(FText));
    FTextLabel->setVisible(!FText.isEmpty());

    const bool details = HasDetails();
    FExpandButton->setText(FExpandButtonCaption);
    FExpandButton->setArrowType(FExpanded ? Qt::DownArrow : Qt::RightArrow);
    FExpandButton->setVisible(details);
    FDetailsEdit->setPlainText(DisplayText(FExpandedText));
    FDetailsEdit->setVisible(details && FExpanded);

    FVerificationCheck->setText(FVerificationText);
    FVerificationCheck->setVisible(!FVerificationText.isEmpty());

    const bool footer = !FFooterText.isEmpty();
    // Hiding the footer widget hides its separator, icon and note together, so a footer icon
    // without a footer text does not appear.
    FFooter->setVisible(footer);
    FFooterLabel->setText(DisplayText(FFooterText));
    if (FFooterIcon == TTaskDialogIcon::None) {
        FFooterIconLabel->hide();
    } else {
        FFooterIconLabel->setPixmap(FFooterIcon == TTaskDialogIcon::Custom ? FCustomFooterIcon
                                                                           : StockPixmap(FFooterIcon, 16));
        FFooterIconLabel->show();
    }
}
