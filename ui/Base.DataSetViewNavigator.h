#pragma once

#include "Base.DataSetGrid.Options.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QAction;
class QLabel;
class TDataSet;

// The navigator of a view of its own over a dataset (a card list): first, prior, next and last beside the
// information panel of the grids, by the same rule, counting the rows the view shows and the position of its
// current row among them. The buttons move the view's current row and run as the window's actions run
// (nothing while the window is busy).
class TDataSetViewNavigator : public QWidget
{
    Q_OBJECT

public:
    TDataSetViewNavigator(QAbstractItemView* AView, TDataSet* ADataSet, QWidget* AParent = nullptr);

    QLabel* NavigatorInfo() const { return FInfo; }
    QAction* NavigatorAction(TDataSetGridOptions::TButton AButton) const;
    void UpdateNavigator();

private:
    void AddButton(TDataSetGridOptions::TButton AButton, const QString& AText, const QString& AName, int AIcon);
    void MoveTo(TDataSetGridOptions::TButton AButton);
    int Position() const;

    QPointer<QAbstractItemView> FView;
    QPointer<TDataSet> FDataSet;
    QLabel* FInfo = nullptr;
    QHash<int, QAction*> FActions;
    TDataSetGridOptions::TInfoText FInfoText = &TDataSetGridOptions::DefaultInfoText;
};
