#pragma once

#include <QProgressBar>

// A progress bar that is either in marquee mode (a moving bar, no known end) or shows a position of a
// maximum given as floating-point numbers. Its own text shows only when not blank.
class TProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    // Resolution of the bar when showing a position.
    static constexpr int Steps = 10000;

    explicit TProgressBar(QWidget* AParent = nullptr);

    void SetMarquee(bool AMarquee);
    bool IsMarquee() const { return FMarquee; }
    void SetPosition(double APosition, double AMax);
    // The fraction shown, 0.0 to 1.0 (0.0 in marquee mode).
    double Fraction() const;
    void SetProgressText(const QString& AText);
    QString ProgressText() const { return FProgressText; }

    QString text() const override;

protected:
    void initStyleOption(QStyleOptionProgressBar* AOption) const override;

private:
    bool FMarquee = false;
    // Set while a new value is stored with updates held back: the bar cannot repaint then, so the test
    // by which QProgressBar decides to repaint at once need not measure the text.
    bool FValueOnly = false;
    QString FProgressText;
};
