#pragma once

#include <QFrame>

class QLabel;
class TActivityIndicator;

// The centred waiting panel of the wait overlay: an activity indicator, a bold title and a content
// line, 300 x 86, placed in the covered control and centred in it once.
class TDialogsWaitFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int FrameWidth = 300;
    static constexpr int FrameHeight = 86;

    TDialogsWaitFrame(QWidget* AOwner, const QString& ATitle, const QString& AContent);

    QString Title() const;
    QString Content() const;
    TActivityIndicator* ActivityIndicator() const { return FActivityIndicator; }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    // In the middle of the owner as it is laid out now (the owner may be sized after the panel shows).
    void Centre();

    TActivityIndicator* FActivityIndicator = nullptr;
    QLabel* FTitleLabel = nullptr;
    QLabel* FContentLabel = nullptr;
};
