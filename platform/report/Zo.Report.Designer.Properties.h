#pragma once

#include "Zo.Report.Template.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class TReportEngine;

// How the designer names an object's kind to the user (its palette, its property sheet); the template keeps
// the kind's own name (TReportObject::TypeName).
QString ReportObjectKindText(TReportObjectType AType);

// The designer's property sheet: the rows of the selected object (its kind, name and bounds, then what
// its kind has) or of the selected band. Each edit changes the template model in place and says so.
class TReportPropertyPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TReportPropertyPanel(TReportEngine& AEngine, QWidget* AParent = nullptr);

    // The rows of AObject, else of ABand, else a hint.
    void Show(TReportBand* ABand, TReportObject* AObject);

signals:
    void Changed();

private:
    void AddObjectRows(TReportObject* AObject);
    void AddTextRows(TReportObject* AObject);
    void AddPictureRows(TReportObject* AObject);
    void AddLineRows(TReportObject* AObject);
    void AddBandRows(TReportBand* ABand);

    QDoubleSpinBox* AddNumber(const QString& ALabel, double AValue, double AMax, std::function<void(double)> ASet);
    void AddCheck(const QString& ALabel, bool AValue, std::function<void(bool)> ASet);
    QLineEdit* AddText(const QString& ALabel, const QString& AValue, std::function<void(const QString&)> ASet);
    QComboBox* AddChoice(const QString& ALabel, const QStringList& AItems, int AIndex, std::function<void(int)> ASet);
    void AddColor(const QString& ALabel, const QColor& AValue, std::function<void(const QColor&)> ASet);

    TReportEngine& FEngine;
    QFormLayout* FForm = nullptr;
    bool FFilling = false; // while the rows are made, their editors' first signals change nothing
};
