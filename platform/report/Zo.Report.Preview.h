#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;
class TReportEngine;
class TReportPageView;

// The preview of a prepared report: page view with zoom and page navigation, print and the PDF, PNG
// and XLSX exports. Pages cannot be edited, and there is no open or save.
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

private:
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
