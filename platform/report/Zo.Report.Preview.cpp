/*
 * Shows the prepared pages one at a time in a dialog with buttons for printing, exporting, zooming
 * and turning pages. Buttons, keys and the mouse wheel all end in SetPage or SetZoom, which bring
 * the value into range and call UpdateView to refresh the page widget and the label. The dialog
 * and its page widget read the engine's document by reference, so the engine must outlive them.
 * ShowPreview prepares the report first, then builds, places and runs the dialog.
 */
#include "Zo.Report.Preview.h"

#include "Zo.Report.Engine.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

// Draws one prepared page at the preview's zoom, on a grey desk.
class TReportPageView : public QWidget
{
public:
    TReportPageView(const TReportDocument& ADocument, QWidget* AParent) : QWidget(AParent), FDocument(ADocument) {}

    // APage must be a valid index whenever the document has pages; SetPage sees to that. An empty
    // document is shown as a blank A4 sheet. The fixed size is what gives the scroll area its
    // range.
    void Show(int APage, double AZoom)
    {
        FPage = APage;
        FZoom = AZoom;
        QSizeF mm = FDocument.Pages.empty() ? QSizeF(210, 297) : FDocument.Pages[static_cast<size_t>(APage)].Size;
        setFixedSize(static_cast<int>(mm.width() * DotsPerMm()) + 2 * Margin,
                     static_cast<int>(mm.height() * DotsPerMm()) + 2 * Margin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        // Recovers the sheet from the widget's size, so the margin here must match the one added
        // in Show.
        const QRect paper(Margin, Margin, width() - 2 * Margin, height() - 2 * Margin);
        // The shadow is painted first, shifted by 3 pixels, so that the sheet covers all but its
        // right and lower edges.
        p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(paper, Qt::white);
        if (!FDocument.Pages.empty())
            TReportRenderer::PaintPage(p, FDocument.Pages[static_cast<size_t>(FPage)], DotsPerMm(), paper.topLeft());
    }

private:
    static constexpr int Margin = 16;
    // At zoom 1 on a screen of 96 dots per inch this is about 3.78, so a sheet 210 mm wide takes
    // 793 pixels.
    double DotsPerMm() const { return FZoom * logicalDpiX() / 25.4; }

    const TReportDocument& FDocument;
    int FPage = 0;
    double FZoom = 1.0;
};

// One hook shared by all preview forms, returned by reference so that it can be assigned. While it
// is set, ExportTo asks it for the file name and opens no dialog.
std::function<QString(const QString&, const QString&)>& TReportPreviewForm::SaveFileNameHook()
{
    static std::function<QString(const QString&, const QString&)> hook;
    return hook;
}

TReportPreviewForm::TReportPreviewForm(TReportEngine& AEngine, QWidget* AParent) : QDialog(AParent), FEngine(AEngine)
{
    setWindowTitle(u"Visualização do relatório"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(bar);
    // Returns the action so that the caller can name it or reduce its button to an icon.
    auto add = [&](const QString& AText, QStyle::StandardPixmap AIcon, auto AFunc) {
        QAction* a = bar->addAction(style()->standardIcon(AIcon), AText);
        connect(a, &QAction::triggered, this, AFunc);
        return a;
    };
    auto iconOnly = [bar](QAction* AAction) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(AAction)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return AAction;
    };
    add(u"Imprimir"_s, QStyle::SP_DialogYesButton, [this] { PrintReport(); })->setObjectName(u"acPrint"_s);
    bar->addSeparator();
    add(u"PDF"_s, QStyle::SP_DialogSaveButton, [this] {
        ExportTo(u"Documento PDF (*.pdf)"_s, u"pdf"_s, [this](const QString& F) { FEngine.ExportToPdf(F); });
    })->setObjectName(u"acExportPdf"_s);
    add(u"PNG"_s, QStyle::SP_DialogSaveButton, [this] {
        ExportTo(u"Imagem PNG (*.png)"_s, u"png"_s, [this](const QString& F) { FEngine.ExportToPng(F); });
    })->setObjectName(u"acExportPng"_s);
    add(u"XLSX"_s, QStyle::SP_DialogSaveButton, [this] {
        ExportTo(u"Pasta de trabalho do Excel (*.xlsx)"_s, u"xlsx"_s,
                 [this](const QString& F) { FEngine.ExportToXlsx(F); });
    })->setObjectName(u"acExportXlsx"_s);
    bar->addSeparator();
    iconOnly(add(u"Diminuir zoom"_s, QStyle::SP_ArrowDown, [this] { SetZoom(FZoom / 1.25); }));
    iconOnly(add(u"Aumentar zoom"_s, QStyle::SP_ArrowUp, [this] { SetZoom(FZoom * 1.25); }));
    bar->addSeparator();
    // The page buttons are never disabled; SetPage clamps whatever they ask for, such as -1 on the
    // first page.
    iconOnly(add(u"Primeira"_s, QStyle::SP_MediaSkipBackward, [this] { SetPage(0); }));
    iconOnly(add(u"Anterior"_s, QStyle::SP_MediaSeekBackward, [this] { SetPage(FPage - 1); }));
    FPageLabel = new QLabel(this);
    FPageLabel->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(FPageLabel);
    iconOnly(add(u"Próxima"_s, QStyle::SP_MediaSeekForward, [this] { SetPage(FPage + 1); }));
    iconOnly(add(u"Última"_s, QStyle::SP_MediaSkipForward, [this] { SetPage(FEngine.Document().PageCount() - 1); }));

    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    FView = new TReportPageView(FEngine.Document(), FScroll);
    FScroll->setWidget(FView);
    // Two filters are needed: key presses arrive at the scroll area itself, wheel events at its
    // viewport.
    FScroll->installEventFilter(this);
    FScroll->viewport()->installEventFilter(this);
    layout->addWidget(FScroll, 1);
    // As in any dialog, Tab reaches the bar's buttons (Space presses one); the pages have the keys first.
    for (QAction* action : bar->actions())
        if (QWidget* button = bar->widgetForAction(action); button && qobject_cast<QToolButton*>(button))
            button->setFocusPolicy(Qt::TabFocus);
    FScroll->setFocus();
    resize(900, 700);
    UpdateView();
}

void TReportPreviewForm::SetPage(int APage)
{
    // The inner max keeps the upper bound at 0 for an empty document; std::clamp requires that it
    // not lie below the lower one.
    FPage = std::clamp(APage, 0, std::max(0, FEngine.Document().PageCount() - 1));
    UpdateView();
}

void TReportPreviewForm::SetZoom(double AZoom)
{
    FZoom = std::clamp(AZoom, 0.25, 4.0);
    UpdateView();
}

// Turns to a page and shows its top, or its bottom when the reader scrolls backwards into it.
void TReportPreviewForm::ShowPageAt(int APage, bool AFromBottom)
{
    SetPage(APage);
    QScrollBar* bar = FScroll->verticalScrollBar();
    bar->setValue(AFromBottom ? bar->maximum() : bar->minimum());
}

// Returns whether the key was one of the page keys, even if the page could not change. The keypad
// modifier is ignored so that the keypad's Home or PageDown works too; with any other modifier the
// key is left alone.
bool TReportPreviewForm::TurnPageByKey(const QKeyEvent& AEvent)
{
    if ((AEvent.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (AEvent.key()) {
    case Qt::Key_PageDown:
        ShowPageAt(FPage + 1, false);
        return true;
    case Qt::Key_PageUp:
        ShowPageAt(FPage - 1, false);
        return true;
    case Qt::Key_Home:
        ShowPageAt(0, false);
        return true;
    case Qt::Key_End:
        ShowPageAt(FEngine.Document().PageCount() - 1, false);
        return true;
    default:
        return false;
    }
}

// Gets the keys when the focus is elsewhere, such as on a bar button. Other keys go on to QDialog,
// which closes on Escape.
void TReportPreviewForm::keyPressEvent(QKeyEvent* AEvent)
{
    if (TurnPageByKey(*AEvent)) {
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

bool TReportPreviewForm::eventFilter(QObject* AObject, QEvent* AEvent)
{
    // The page area scrolls by itself; these keys turn pages instead.
    if (AObject == FScroll && AEvent->type() == QEvent::KeyPress)
        return TurnPageByKey(*static_cast<QKeyEvent*>(AEvent));
    if (AObject == FScroll->viewport() && AEvent->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(AEvent);
        const int delta = wheel->angleDelta().y();
        const QScrollBar* bar = FScroll->verticalScrollBar();
        const int last = FEngine.Document().PageCount() - 1;
        // The wheel turns the page only once the bar is at its end, so a tall page scrolls through
        // first. A page that fits whole has equal minimum and maximum and turns at once. On the
        // first or last page the event passes on as usual.
        if (wheel->modifiers() == Qt::NoModifier && delta < 0 && bar->value() >= bar->maximum() && FPage < last) {
            ShowPageAt(FPage + 1, false);
            return true;
        }
        if (wheel->modifiers() == Qt::NoModifier && delta > 0 && bar->value() <= bar->minimum() && FPage > 0) {
            ShowPageAt(FPage - 1, true);
            return true;
        }
    }
    return QDialog::eventFilter(AObject, AEvent);
}

void TReportPreviewForm::UpdateView()
{
    FView->Show(FPage, FZoom);
    // FPage counts from 0 and the label from 1. An empty document reads as page 1 of 1.
    FPageLabel->setText(u"Página %1 de %2"_s.arg(FPage + 1).arg(std::max(1, FEngine.Document().PageCount())));
}

// Gets a file name from the hook or from a save dialog, then runs the given export. An empty name
// means the user cancelled, and nothing is written.
void TReportPreviewForm::ExportTo(const QString& AFilter, const QString& ASuffix,
                                  const std::function<void(const QString&)>& AExport)
{
    QString name;
    if (SaveFileNameHook()) {
        name = SaveFileNameHook()(AFilter, ASuffix);
    } else {
        QFileDialog dialog(this, u"Exportar relatório"_s, QString(), AFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added by the dialog when the name typed has no suffix.
        dialog.setDefaultSuffix(ASuffix);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            name = dialog.selectedFiles().constFirst();
    }
    if (!name.isEmpty())
        AExport(name);
}

void TReportPreviewForm::PrintReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, FEngine.Document().PageCount()));
    if (dialog.exec() == QDialog::Accepted)
        FEngine.Print(printer);
}

// Centres a dialog over its parent's window, or on the primary screen without a parent, then
// shifts it to lie within the screen's available area. An empty or invalid size leaves the
// dialog's own.
void TReportEngine::PlaceDialog(QWidget& ADialog, QWidget* AParent, QSize ASize)
{
    if (ASize.isValid() && !ASize.isEmpty())
        ADialog.resize(ASize);
    QScreen* screen = AParent ? AParent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint centre = AParent ? AParent->window()->frameGeometry().center() : area.center();
    QRect placed(QPoint(), ADialog.size());
    placed.moveCenter(centre);
    // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide starting at 0, a
    // dialog of 900 may start at 1020 at most. The max covers a dialog wider than the area, which
    // then starts at the left edge.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height())));
    ADialog.move(placed.topLeft());
}

// If the preparation throws, no dialog is built. A modal runner, when set, takes the place of exec
// and gets the dialog already sized and placed.
void TReportEngine::ShowPreview(QWidget* AParent, QSize ASize)
{
    PrepareReport();
    TReportPreviewForm preview(*this, AParent);
    PlaceDialog(preview, AParent, ASize);
    if (ModalRunner())
        ModalRunner()(preview);
    else
        preview.exec();
}
