/*
 * Runs one report engine behind the IReport interface. The setters only remember the template
 * source and the datasets; Build hands the datasets to the engine and loads the template, after
 * which Prepare or Show can produce pages. Design and DesignInPanel load the template again but
 * bind no datasets, so a designer that needs data needs a Build first. While the engine prepares
 * pages, its hooks drive a progress window that can cancel the work.
 */
#include "Zo.Report.Impl.h"

#include "Base.Form.h"

#include "Zo.AppUtils.h"
#include "Zo.DataSet.h"
#include "Zo.DateTime.h"
#include "Zo.Report.Consts.h"
#include "Zo.Report.Engine.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProgressDialog>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A preparation that takes a while shows a modal window with its page count and "Cancelar", and keeps
// the program answering meanwhile (events are served a few times a second; user input only once the
// modal window is up, so nothing else can be clicked while the datasets are being walked). Time is read
// from TClock; a clock set back counts as no time passed.
class TReportPreparationProgress
{
public:
    // Called by the engine with the pages made so far. The first call of a run only starts both
    // marks, so a preparation shorter than 400 ms shows no window.
    void Step(int APages)
    {
        constexpr qint64 ShowAfterMs = 400;
        constexpr qint64 ServeEveryMs = 50;
        const TDateTime now = TClock::Now();
        if (!FRunning) {
            FRunning = true;
            FStarted = now;
            FServed = now;
        }
        if (!FDialog && ElapsedMs(FStarted, now) >= ShowAfterMs) {
            // The range 0 to 0 gives a busy bar, because the final page count is not known.
            FDialog = std::make_unique<QProgressDialog>(QString(), u"Cancelar"_s, 0, 0, QApplication::activeWindow());
            FDialog->setWindowTitle(TAppUtils::ProductName());
            FDialog->setWindowModality(Qt::ApplicationModal);
            FDialog->setMinimumDuration(0);
            // Without these two the dialog could reset or close itself; it has to stay until
            // Finish.
            FDialog->setAutoReset(false);
            FDialog->setAutoClose(false);
            FDialog->show();
        }
        if (FDialog)
            FDialog->setLabelText(u"Preparando o relatório: %1 página(s)..."_s.arg(APages));
        if (ElapsedMs(FServed, now) >= ServeEveryMs) {
            // The mark takes the time read at the start of the step, so the time spent serving
            // events counts towards the next 50 ms.
            FServed = now;
            QCoreApplication::processEvents(FDialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        }
        // Checked after the events are served, since that is when a click on "Cancelar" arrives.
        // The exception leaves through the engine's progress hook and so interrupts the
        // preparation.
        if (FDialog && FDialog->wasCanceled())
            throw EReportError(u"A preparação do relatório foi cancelada."_s);
    }

    // Makes the object ready for another run: the next Step takes new marks and waits again before
    // it shows a window.
    void Finish()
    {
        FDialog.reset();
        FRunning = false;
    }

private:
    // From AMark to ANow; a clock set back moves the mark to now.
    static qint64 ElapsedMs(TDateTime& AMark, TDateTime ANow)
    {
        // The mark is passed by reference, so this also moves the caller's FStarted or FServed.
        // Otherwise the difference would stay negative until the clock caught up.
        if (ANow.Value() < AMark.Value())
            AMark = ANow;
        // The values count days, and a day has 86,400,000 ms: a difference of 0.00001 day gives
        // 864 ms, which is past both limits.
        return static_cast<qint64>((ANow.Value() - AMark.Value()) * 86'400'000.0);
    }

    std::unique_ptr<QProgressDialog> FDialog;
    bool FRunning = false;
    TDateTime FStarted;
    TDateTime FServed;
};

} // namespace

TReport::TReport() : FEngine(std::make_unique<TReportEngine>())
{
    // Both hooks work on the same object, and std::function needs copyable captures, hence a
    // shared_ptr. The hooks keep it alive as long as the engine holds them.
    auto progress = std::make_shared<TReportPreparationProgress>();
    FEngine->OnPrepareProgress = [progress](int APages) { progress->Step(APages); };
    FEngine->OnPrepareEnd = [progress] { progress->Finish(); };
    TReportLocalization::Apply(TReportConsts::BrazilLocalization());
    const QString product = TAppUtils::ProductName();
    TReportDocumentInfo& info = FEngine->DocumentInfo();
    info.Title = product;
    info.Author = product;
    info.Creator = product;
    info.Subject = product;
    FEngine->TemplateFileExtension = TReportConsts::TemplatesExt();
    FEngine->TemplateFileFilter = TReportConsts::QtFileFilter();
}

TReport::~TReport()
{
    // The designer goes before the engine it edits.
    if (FEngine)
        FEngine->CloseDesign();
}

std::shared_ptr<IReport> TReport::New() { return std::make_shared<TReport>(); }

TReportEngine& TReport::GetInstance() { return *FEngine; }

IReport& TReport::SetTemplateFromFile(const QString& AFileName)
{
    FFileName = AFileName;
    return *this;
}

IReport& TReport::SetTemplateFromStream(QIODevice* AStream)
{
    FStream = AStream;
    return *this;
}

IReport& TReport::SetTemplateFromResource(const QString& AResourceName)
{
    FResourceName = AResourceName;
    return *this;
}

IReport& TReport::SetTemplateFromBlobField(TField* ABlobField)
{
    FBlobField = ABlobField;
    return *this;
}

QByteArray TReport::GetTemplate() { return FEngine->SaveToBytes(); }

// Keeps the plain pointer, so the dataset must live as long as this service may build or use it.
// Its engine name is "fds" plus the alias: "Itens" becomes "fdsItens".
IReport& TReport::AddDataSet(TDataSet* ADataSet, const QString& AAlias)
{
    if (!ADataSet || !ADataSet->Active())
        throw Exception(u"Dataset '%1' is not active!"_s.arg(AAlias));
    FDataSets.push_back({AAlias, u"fds"_s + AAlias, ADataSet});
    return *this;
}

// Goes in alias order, as QMap does. A closed dataset raises midway, and those before it stay
// added.
IReport& TReport::AddDataSets(const QMap<QString, TDataSet*>& ADataSets)
{
    for (auto it = ADataSets.cbegin(); it != ADataSets.cend(); ++it)
        AddDataSet(it.value(), it.key());
    return *this;
}

IReport& TReport::SetOnLoadReportTemplate(TReportTemplateEvent AOnLoadReport)
{
    FEngine->OnLoadTemplate = std::move(AOnLoadReport);
    return *this;
}

IReport& TReport::SetOnSaveReportTemplate(TReportTemplateEvent AOnSaveReport)
{
    FEngine->OnSaveTemplate = std::move(AOnSaveReport);
    return *this;
}

IReport& TReport::SetThreadSafe(bool AEnabled)
{
    FThreadSafe = AEnabled;
    return *this;
}

IReport& TReport::Build()
{
    // Both are emptied first because FDataSets keeps its entries: a second Build registers the
    // same datasets again and must not find them already there.
    FEngine->Clear();
    FEngine->ClearDataSets();
    for (const TBinding& b : FDataSets)
        FEngine->AddDataSet(b.Alias, b.DataSet, b.Name);
    LoadTemplate();
    return *this;
}

// Takes the first source that is set, so an earlier one hides the later ones. A file name whose
// file does not exist falls through to the next source, and so does a stream that was destroyed,
// because its QPointer is then null. The blob field is a plain pointer and must still exist at
// every load.
void TReport::LoadTemplate()
{
    if (!FFileName.isEmpty() && QFileInfo(FFileName).isFile()) {
        FEngine->LoadFromFile(FFileName);
    } else if (FStream) {
        FEngine->LoadFromStream(*FStream);
    } else if (FBlobField) {
        FEngine->LoadFromBytes(FBlobField->AsBytes());
    } else if (!FResourceName.isEmpty()) {
        // A name such as "lista.rep" becomes ":/lista.rep"; one that already starts with a colon
        // is used as it is.
        QFile resource(FResourceName.startsWith(u':') ? FResourceName : u":/"_s + FResourceName);
        if (!resource.open(QIODevice::ReadOnly))
            throw EReportError(u"Resource %1 not found"_s.arg(FResourceName));
        FEngine->LoadFromStream(resource);
    }
}

IReport& TReport::Prepare()
{
    FEngine->PrepareReport();
    return *this;
}

void TReport::Design()
{
    FEngine->Clear();
    LoadTemplate();
    FEngine->DesignModal(QApplication::activeWindow(), MainWindowSize());
}

void TReport::DesignInPanel(QWidget* AWinControl)
{
    FEngine->Clear();
    LoadTemplate();
    FEngine->DesignInPanel(AWinControl);
}

void TReport::CloseDesign() { FEngine->CloseDesign(); }

void TReport::Show() { FEngine->ShowPreview(QApplication::activeWindow(), MainWindowSize()); }

bool TReport::IsModified() const { return FEngine->IsModified(); }

QSize TReport::MainWindowSize()
{
    if (QWidget* main = TBaseForm::ApplicationMainWindow(); main && main->isVisible())
        return main->size();
    if (QWidget* w = QApplication::activeWindow())
        return w->window()->size();
    return QSize();
}
