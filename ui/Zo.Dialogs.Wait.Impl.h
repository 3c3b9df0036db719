#pragma once

#include "Zo.Dialogs.Intf.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "Zo.Dialogs.WaitFrame.Impl.h"

// The veil of the wait overlay: covers the owner (5 pixels beyond each edge, following its size),
// takes its mouse input and shows the wait background picture centred over a translucent wash.
class TDialogsWaitVeil : public QWidget
{
    Q_OBJECT

public:
    TDialogsWaitVeil(QWidget* AOwner, const QPixmap& APicture);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void FollowOwner();
    QPixmap FPicture;
};

class TDialogsWait : public IDialogsWait
{
public:
    TDialogsWait(QWidget* AOwner, const TDialogsConfig& AConfig);
    ~TDialogsWait() override;

    IDialogsWait& SetTitle(const QString& ATitle) override;
    IDialogsWait& SetContent(const QString& AContent) override;
    IDialogsWait& Show() override;
    void Close() override;

    TDialogsWaitVeil* Veil() const { return FBackgroud; }
    TDialogsWaitFrame* WaitFrame() const { return FWaitFrame; }

private:
    TDialogsConfig FConfig;
    QPointer<QWidget> FOwner;
    QString FTitle;
    QString FContent;
    QPointer<TDialogsWaitVeil> FBackgroud;
    QPointer<TDialogsWaitFrame> FWaitFrame;
};

class TDialogsWaitFactory
{
public:
    static std::shared_ptr<IDialogsWait> New(QWidget* AOwner, const TDialogsConfig& AConfig);
};
