#pragma once

#include "Zo.Report.Template.h"

#include <QDialog>
#include <QWidget>

class QActionGroup;
class QAction;
class QTreeWidget;
class TReportDesignCanvas;
class TReportEngine;
class TReportPropertyPanel;

// The designer of a report template. It edits the engine's template model in place, so what the
// engine saves is always what the designer shows: a page canvas with the band stack, an object palette,
// moving and resizing by mouse or keys with grid snapping, a property sheet, the tree of the datasets
// and fields (a field dragged onto a band becomes a text "[alias.Field]"), page settings, preview and
// the open and save actions, which call the engine's hooks.
class TReportDesigner : public QWidget
{
    Q_OBJECT

public:
    explicit TReportDesigner(TReportEngine& AEngine, QWidget* AParent = nullptr);

    TReportEngine& Engine() const { return FEngine; }
    TReportTemplate& Template() const;
    bool IsModified() const { return FModified; }
    void SetModified(bool AValue);

    double GridSize() const { return FGrid; } // mm
    bool SnapToGrid() const { return FSnap; }
    double Snap(double AMm) const;

    // Shows the template model again (after a load) and clears the selection.
    void Refresh();

    // Editing, as the toolbar, the palette and the canvas do it.
    TReportBand* AddBand(TReportBandType AType);
    TReportObject* AddObject(TReportObjectType AType, TReportBand* ABand, QPointF APosition, const QString& AText = {});
    void DeleteSelection();
    void MoveSelectedBand(int ADelta);
    void Select(TReportBand* ABand, TReportObject* AObject);
    TReportBand* SelectedBand() const { return FBand; }
    TReportObject* SelectedObject() const { return FObject; }
    // The object kind that the next click on a band places, if a palette button is down.
    std::optional<TReportObjectType> PendingObject() const;
    void ClearPendingObject();
    // Called by the canvas after the user changed the selection's geometry.
    void GeometryChanged();

    QWidget* Canvas() const;
    // Where an object stands on the canvas, in its pixels, and the canvas's scale.
    QRectF CanvasRect(const TReportObject* AObject) const;
    double CanvasPixelsPerMm() const;
    QTreeWidget* DataTree() const { return FDataTree; }

signals:
    void ModifiedChanged(bool AModified);

private:
    void BuildProperties();
    void FillDataTree();
    void OpenTemplate();
    void SaveTemplate();
    void EditPage();
    void Preview();
    void Changed();
    // The list a band lives in and its index there.
    std::vector<std::unique_ptr<TReportBand>>* OwnerList(TReportBand* ABand, size_t& AIndex) const;

    TReportEngine& FEngine;
    TReportDesignCanvas* FCanvas = nullptr;
    QTreeWidget* FDataTree = nullptr;
    TReportPropertyPanel* FProperties = nullptr;
    QActionGroup* FPalette = nullptr;
    TReportBand* FBand = nullptr;
    TReportObject* FObject = nullptr;
    double FGrid = 1.0;
    bool FSnap = true;
    bool FModified = false;
};

// The designer in a modal dialog of its own.
class TReportDesignForm : public QDialog
{
    Q_OBJECT

public:
    explicit TReportDesignForm(TReportEngine& AEngine, QWidget* AParent = nullptr);
};
