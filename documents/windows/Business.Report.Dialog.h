#pragma once

#include "Base.LayoutForm.h"
#include "Base.ReportModule.h"
#include "Zo.Report.Intf.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class TDataSet;

// The rows of the template list: one per row of cdsTemplate, read without moving its cursor.
class TReportListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum TRole { TitleRole = Qt::UserRole + 1, DescriptionRole, StandardRole, IdRole };

    explicit TReportListModel(TDataSet* ADataSet, QObject* AParent = nullptr);
    void Reset();
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

private:
    TDataSet* FDataSet;
    int FCount = 0;
};

// Paints an 80-pixel row: the template picture, the title in bold, the description in grey (wrapped), the
// standard marker for standard templates, and at the right the show and more buttons (icons only).
class TReportItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 80;

    explicit TReportItemDelegate(QObject* AParent = nullptr);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override;

    static QRect MoreButtonRect(const QRect& ARow);
    static QRect ShowButtonRect(const QRect& ARow);

    // A click on a row's button, with the row and the global position of the click.
    std::function<void(int ARow)> OnShow;
    std::function<void(int ARow, const QPoint& AGlobalPosition)> OnMore;
};

// "Impressão de relatório": the templates that the server keeps for one report module, and what can be
// done with them: preview (and from the preview print and export), a new template, a copy, an edit and a
// deletion. TReportDialog::Show is the one entry point for printing.
//
// Rules that are easy to miss:
// - The data function runs once per dialog, on a worker, the first time an action needs the report
//   module; the module is built from its result on the UI thread and kept until the dialog goes. A failed
//   data function or module construction leaves no module, so the next action tries again.
// - Each action gets a new report service over every dataset of the module.
// - Standard templates are never edited or deleted: the menu disables both and the actions check again.
// - A reload keeps the selected template (by Id) when it still exists, else selects the first.
// - The designer and the template file dialogs go through the hooks below (tests replace them).
class TReportDialog : public TBaseLayoutForm
{
    Q_OBJECT

public:
    // The action that a ready report service is handed to (UI thread).
    using TReportAction = std::function<void(IReport& AReport)>;

    TReportDialog(QWidget* AOwner, const TBaseReportModuleClass& AReportModuleClass, TReportDataFunc ADataFunc);
    ~TReportDialog() override;
    VW_CLASS_NAME("TReportDialog")

    // Creates the dialog, shows it modally and frees it. The function loads the data to print (a record or
    // a list); it runs on a worker thread, and the dialog frees what it returns.
    static void Show(const TBaseReportModuleClass& AReportModuleClass, TReportDataFunc ADataFunc);
    template <class T>
    static void Show(TReportDataFunc ADataFunc)
    {
        Show(TBaseReportModuleClass::Of<T>(), std::move(ADataFunc));
    }

    const TBaseReportModuleClass& ReportModuleClass() const { return FReportModuleClass; }
    // None until the first action that needs it.
    TBaseReportModule* ReportModule() const { return FReportModule.get(); }

    TDataSet* cdsTemplate() const { return FTemplates; }
    QListView* TemplateList() const { return FList; }
    TReportListModel* ListModel() const { return FModel; }
    QLabel* EmptyLabel() const { return FEmpty; }
    QMenu* popMore() const { return FMoreMenu; }

    QAction* acShow() const { return FShow; }
    QAction* acShowPopup() const { return FShowPopup; }
    QAction* acNew() const { return FNew; }
    QAction* acNewFrom() const { return FNewFrom; }
    QAction* acEdit() const { return FEdit; }
    QAction* acDelete() const { return FDelete; }
    QAction* acMore() const { return FMore; }

    // Lists the module's templates again (a background task).
    void ListTemplates();
    // Moves to the template of list row ARow (from 0), as drawing or clicking a row does.
    void SelectRow(int ARow);
    // Runs the report engine: builds the module when there is none, then a new report service over its
    // datasets goes to the action.
    void ExecReportEngine(TReportAction AAction);
    // Enables the menu's entries for the current template (what opening the menu does).
    void UpdateMenuActions();

    // The designer window for a new template of the module, a copy of the current template and the current
    // template itself; true when the template was stored.
    std::function<bool(IReport& AReport, const QString& AIdentifier)> OnDesignNew;
    std::function<bool(IReport& AReport, TDataSet& ATemplate)> OnDesignCopy;
    std::function<bool(IReport& AReport, TDataSet& ATemplate)> OnDesignEdit;
    // The designer's open and save dialogs for ".rep" files: the chosen file, empty when cancelled.
    std::function<QString()> OnSelectOpenFile;
    std::function<QString()> OnSelectSaveFile;

    void SkinChanged(TSkinNameEnum ASkin) override;

protected:
    void AfterConstruction() override;
    // The list is hidden until its rows come, so nothing had the focus to get back: the list takes it, and
    // Enter runs the highlighted row at once.
    QWidget* FocusAfterUnlock() const override;

private:
    bool HasTemplates() const;
    bool IsCurrentStandard() const;
    void ShowTemplate();
    void NewTemplate();
    void NewTemplateFrom();
    void EditTemplate();
    void DeleteTemplate();
    void OpenMoreMenu(const QPoint& AGlobalPosition);
    // The window a file dialog asked for now belongs to: the modal one running over this dialog, else this.
    QWidget* FileDialogOwner();
    bool DoLoadReportTemplate(TReportEngine& AReport);
    bool DoSaveReportTemplate(TReportEngine& AReport);

    TReportDataFunc FDataFunc;
    std::unique_ptr<TBaseReportModule> FReportModule;
    TBaseReportModuleClass FReportModuleClass;

    TDataSet* FTemplates = nullptr;
    TReportListModel* FModel = nullptr;
    TReportItemDelegate* FDelegate = nullptr;
    QListView* FList = nullptr;
    QLabel* FEmpty = nullptr;
    QPushButton* FNewButton = nullptr;
    QMenu* FMoreMenu = nullptr;
    QAction* FShow = nullptr;
    QAction* FShowPopup = nullptr;
    QAction* FNew = nullptr;
    QAction* FNewFrom = nullptr;
    QAction* FEdit = nullptr;
    QAction* FDelete = nullptr;
    QAction* FMore = nullptr;
};
