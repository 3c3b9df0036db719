#pragma once

#include <QDialog>

class QLabel;
class QKeyEvent;
class QScrollArea;
class TReportEngine;
class TReportPageView;

// The preview of a prepared report: page view with zoom and page navigation, print and the PDF, PNG
// and XLSX exports. Pages cannot be edited, and there is no open or save. PageDown and PageUp turn the
// page, Home and End go to the first and last; the wheel scrolls a page and, past its end, turns it.
class TReportPreviewForm : public QDialog
{
    Q_OBJECT

public:
    explicit TReportPreviewForm(TReportEngine& AEngine, QWidget* AParent = nullptr);

    int CurrentPage() const { return FPage; }
    double Zoom() const { return FZoom; }
    void SetPage(int APage);
    void SetZoom(double AZoom);

    // File names are asked through this hook when set (tests), otherwise by a file dialog.
    static std::function<QString(const QString& AFilter, const QString& ASuffix)>& SaveFileNameHook();

    QScrollArea* PageArea() const { return FScroll; }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    bool TurnPageByKey(const QKeyEvent& AEvent);
    void ShowPageAt(int APage, bool AFromBottom);
    void ExportTo(const QString& AFilter, const QString& ASuffix, const std::function<void(const QString&)>& AExport);
    void PrintReport();
    void UpdateView();

    TReportEngine& FEngine;
    TReportPageView* FView = nullptr;
    QScrollArea* FScroll = nullptr;
    QLabel* FPageLabel = nullptr;
    int FPage = 0;
    double FZoom = 1.0;
};
