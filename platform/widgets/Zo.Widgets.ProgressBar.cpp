/*
 * Maps a floating-point position onto the integer scale of QProgressBar; a range of 0 to 0 makes
 * the bar show a busy state instead.
 */
#include "Zo.Widgets.ProgressBar.h"

#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>

TProgressBar::TProgressBar(QWidget* AParent) : QProgressBar(AParent)
{
    setRange(0, Steps);
    setValue(0);
    setTextVisible(false);
    setAlignment(Qt::AlignCenter);
}

void TProgressBar::SetMarquee(bool AMarquee)
{
    FMarquee = AMarquee;
    if (AMarquee) {
        // Leaving marquee mode resets the bar only when the range is still 0 to 0, so repeated
        // calls from SetPosition() keep the value.
        setRange(0, 0);
    } else if (maximum() == 0) {
        setRange(0, Steps);
        setValue(0);
    }
}

void TProgressBar::SetPosition(double APosition, double AMax)
{
    SetMarquee(false);
    // A maximum of zero or less, or a number that is not finite, shows an empty bar.
    double fraction = 0.0;
    if (AMax > 0.0 && std::isfinite(APosition) && std::isfinite(AMax))
        fraction = std::clamp(APosition / AMax, 0.0, 1.0);
    FValueOnly = !updatesEnabled();
    // Position 1 of 3 is stored as 3333, so Fraction() returns 0.3333.
    setValue(static_cast<int>(std::lround(fraction * Steps)));
    FValueOnly = false;
}

void TProgressBar::initStyleOption(QStyleOptionProgressBar* AOption) const
{
    QProgressBar::initStyleOption(AOption);
    // Measuring the text is most of the cost of a new value, and a fast task sets thousands of them.
    if (FValueOnly)
        AOption->textVisible = false;
}

double TProgressBar::Fraction() const
{
    if (FMarquee || maximum() == 0)
        return 0.0;
    return static_cast<double>(value()) / Steps;
}

void TProgressBar::SetProgressText(const QString& AText)
{
    FProgressText = AText;
    setTextVisible(!AText.trimmed().isEmpty());
    update();
}

QString TProgressBar::text() const { return FProgressText; }
