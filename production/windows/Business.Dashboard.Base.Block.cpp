/*
 * Gives dashboard blocks a common frame: a padded content panel coloured by the skin, ready-made
 * labels and a refresh button, number text and a chart hint. The constructor builds the panel, and
 * the Create methods hand out widgets that the caller must still place in a layout. For the hint,
 * WatchChartHint remembers the chart's viewport and filters its events, and SetChartHint stores
 * the text that eventFilter shows when a tooltip is asked for.
 */
#include "Business.Dashboard.Base.Block.h"

#include "Zo.Skin.Colors.h"

#include <QApplication>
#include <QChartView>
#include <QCursor>
#include <QHelpEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

TDashboardBaseBlock::TDashboardBaseBlock(QWidget* AOwner) : TBaseFrame(AOwner)
{
    // The margin lies only on the right and below, so neighbouring blocks stand 16 pixels apart
    // and not 32.
    RootLayout()->setContentsMargins(0, 0, 16, 16);
    FContent = new QFrame(this);
    FContent->setObjectName(QStringLiteral("Content"));
    FContent->setFrameShape(QFrame::NoFrame);
    FContentLayout = new QVBoxLayout(FContent);
    FContentLayout->setContentsMargins(12, 8, 12, 12);
    FContentLayout->setSpacing(0);
    RootLayout()->addWidget(FContent, 1);
}

void TDashboardBaseBlock::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseFrame::SkinChanged(ASkin);
    const QColor color = TSkinColors::GetContentColor();
    if (!color.isValid())
        return;
    QPalette palette = FContent->palette();
    palette.setColor(QPalette::Window, color);
    FContent->setPalette(palette);
    // A child widget does not fill its own background by default, so the palette colour would stay
    // unseen without this.
    FContent->setAutoFillBackground(true);
}

QString TDashboardBaseBlock::ShortestNumberText(double AValue)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Gives the fewest decimals that still read back as the same double, without an exponent: in a
    // Brazilian locale 1234.50 becomes "1234,5" and 12.0 becomes "12".
    return locale.toString(AValue, 'f', QLocale::FloatingPointShortest);
}

QColor TDashboardBaseBlock::DimmedTextColor()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

QLabel* TDashboardBaseBlock::CreateEmptyDataLabel(QWidget* AParent)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QStringLiteral("lbEmptyData"));
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("<Sem dados para exibir>"));
    label->setAlignment(Qt::AlignCenter);
    // Disabled only for its look: the text is drawn in the dimmed colour.
    label->setEnabled(false);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

QLabel* TDashboardBaseBlock::CreateTitleLabel(const QString& ATitle, int AMinHeight)
{
    auto* title = new QLabel(ATitle, FContent);
    title->setObjectName(QStringLiteral("lbTitle"));
    title->setMinimumHeight(AMinHeight);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    return title;
}

QToolButton* TDashboardBaseBlock::CreateRefreshButton()
{
    auto* button = new QToolButton(FContent);
    button->setObjectName(QStringLiteral("btnRefresh"));
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    button->setToolTip(QStringLiteral("Atualizar"));
    return button;
}

void TDashboardBaseBlock::WatchChartHint(QChartView* AView)
{
    // A chart view is a scroll area, whose mouse and help events arrive at the viewport and not at
    // the view itself.
    FChartViewport = AView->viewport();
    FChartViewport->installEventFilter(this);
}

void TDashboardBaseBlock::SetChartHint(const QString& AHint)
{
    FChartHint = QString(AHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A new hint appears at the pointer at once, without waiting for a tooltip event; an empty one
    // also makes eventFilter let such events through.
    if (FChartHint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), FChartHint, FChartViewport);
}

bool TDashboardBaseBlock::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FChartViewport && AEvent->type() == QEvent::ToolTip && !FChartHint.isEmpty()) {
        // The event type guarantees the cast. Returning true ends the handling here, so the view
        // does not act on the same event.
        QToolTip::showText(static_cast<QHelpEvent*>(AEvent)->globalPos(), FChartHint, FChartViewport);
        return true;
    }
    return TBaseFrame::eventFilter(AWatched, AEvent);
}
