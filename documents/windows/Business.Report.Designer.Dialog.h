#pragma once

#include "Base.Form.h"
#include "Zo.Report.Intf.h"

#include <functional>

class QPushButton;
class TDataSet;

// "Editor de relatórios - <title>": the report engine's designer hosted in pnContent, over one template
// record (cdsTemplate), stored on the server with "Salvar". Three modes: a new template of a report
// module, a copy of a template (a new record with the source's bytes: no id, slug, version or MD5, never
// standard) and the template itself. Exactly one save action is visible: acSaveInsert (POST) for the first
// two, acSaveUpdate (PUT) for an edit.
//
// Rules that are easy to miss:
// - Saving asks first, stamps the template (author = the company name, both dates empty), stores its bytes
//   and their MD5 in the record and sends it; only a stored template closes the window with OK. After a
//   failure the window stays open with the last stamped template.
// - Closing by any means (Cancel, the close box, Esc) asks before a modified design is thrown away.
// - Title and description are cut to 75 and 250 characters when written to the record; the caption
//   follows the title.
class TReportDesignerDialog : public TBaseForm
{
    Q_OBJECT

public:
    // New template of the report module AIdentifier.
    TReportDesignerDialog(QWidget* AOwner, IReport& AReport, const QString& AIdentifier);
    // A copy of the source's current template (AEdit false) or that template itself (AEdit true).
    TReportDesignerDialog(QWidget* AOwner, IReport& AReport, TDataSet& ASource, bool AEdit);
    ~TReportDesignerDialog() override;
    VW_CLASS_NAME("TReportDesignerDialog")

    // Each shows the window modally, frees it, and answers true when the template was stored.
    static bool Insert(IReport& AReport, const QString& AIdentifier);
    static bool Insert(IReport& AReport, TDataSet& ASource);
    static bool Edit(IReport& AReport, TDataSet& ASource);

    IReport& Report() const { return FReport; }
    TDataSet* cdsTemplate() const { return FTemplate; }
    QWidget* pnContent() const { return FContent; }
    QAction* acSaveInsert() const { return FSaveInsert; }
    QAction* acSaveUpdate() const { return FSaveUpdate; }
    QAction* acEditTitle() const { return FEditTitle; }
    QAction* acCancel() const { return FCancel; }

    // The title dialog (TReportInfoDialog::Edit by default); tests replace it.
    std::function<bool(QString& ATitle, QString& ADescription)> OnEditInfo;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void BuildWindow();
    void CreateTemplateDataSet();
    void UpdateCaption();
    void EditTitle();
    void SaveReport();
    void CancelDesign();
    // Whether the window may go now: true without changes, else the user's answer to the question.
    bool ConfirmDiscard();

    IReport& FReport;
    TDataSet* FTemplate = nullptr;
    QWidget* FContent = nullptr;
    QAction* FSaveInsert = nullptr;
    QAction* FSaveUpdate = nullptr;
    QAction* FEditTitle = nullptr;
    QAction* FCancel = nullptr;
    QPushButton* FSaveInsertButton = nullptr;
    QPushButton* FSaveUpdateButton = nullptr;
    bool FHasSource = false;
    bool FDiscardConfirmed = false;
};
