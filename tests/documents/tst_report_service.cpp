/*
 * Exercises the report service as its callers use it: choose a template source, add datasets,
 * Build, then Prepare, Show or design. Small helpers make one-band templates whose band name tells
 * which source was loaded, and in-memory datasets that supply rows or hold a template in a blob
 * field. The engine's modal runner is a shared hook, replaced before each test so that no window
 * waits for a user. The datasets and widgets handed to a service stay owned by the test and are
 * declared before it, so they outlive it.
 */
#include "Base.Form.h"
#include "Zo.AppUtils.h"
#include "Zo.DataSet.h"
#include "Zo.DateTime.h"
#include "Zo.Report.Designer.h"
#include "Zo.Report.Preview.h"
#include "Zo.Report.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Builds the smallest useful template and returns it in the engine's saved form. The band name
// serves as a marker that tests read back after loading. With the dataset "cdsNames" the text
// becomes the expression "[cdsNames.Name]"; without a dataset it is the fixed word "fixo".
QByteArray Template(const QString& ABandName, const QString& ADataSet = QString())
{
    TReportEngine engine;
    auto band = std::make_unique<TReportBand>();
    band->Type = TReportBandType::MasterData;
    band->Name = ABandName;
    band->DataSet = ADataSet;
    auto text = std::make_unique<TReportObject>();
    text->Name = "Text1";
    text->Bounds = QRectF(0, 0, 50, 5);
    text->Text = ADataSet.isEmpty() ? QString("fixo") : "[" + ADataSet + ".Name]";
    band->Objects.push_back(std::move(text));
    engine.Template().Bands.push_back(std::move(band));
    return engine.SaveToBytes();
}

// An open dataset with one text column and a row for each given name, in the given order. The rows
// are posted, so the set is ready for AddDataSet, which refuses one that is not open.
struct TNames
{
    TDataSet DataSet;
    explicit TNames(const QStringList& ANames)
    {
        DataSet.AddFieldDef("Name", ftString, 20);
        DataSet.CreateDataSet();
        for (const QString& n : ANames) {
            DataSet.Append();
            DataSet.FieldByName("Name").SetAsString(n);
            DataSet.Post();
        }
    }
};

struct TTemplates
{
    TDataSet DataSet;
    TTemplates(const QByteArray& ABytes)
    {
        DataSet.AddFieldDef("TemplateFile", ftBlob);
        DataSet.CreateDataSet();
        DataSet.Append();
        DataSet.FieldByName("TemplateFile").SetValue(ABytes);
        DataSet.Post();
    }
    // The pointer leads into the dataset of this object, so the object must live as long as a
    // report may still read its template from the field.
    TField* Field() { return &DataSet.FieldByName("TemplateFile"); }
};

// Gives an empty text when no band was loaded, so a failed load shows up as a plain mismatch
// instead of reading the front of an empty list.
QString FirstBandName(IReport& AReport)
{
    const auto& bands = AReport.GetInstance().Template().Bands;
    return bands.empty() ? QString() : bands.front()->Name;
}

} // namespace

class TestReportService : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The hook is shared by the whole process. Setting it before each test also drops a runner
        // left by an earlier one, whose captured locals no longer exist.
        TReportEngine::ModalRunner() = [](QWidget&) { return 0; };
    }

    void constants()
    {
        QCOMPARE(TReportConsts::TemplatesExt(), QStringLiteral("rep"));
        QCOMPARE(TReportConsts::DefaultExt(), QStringLiteral("*.rep"));
        QCOMPARE(TReportConsts::DefaultExtFilter(), QStringLiteral("Modelo de relatório (*.rep)|*.rep"));
        QCOMPARE(TReportConsts::BrazilLocalization(), QStringLiteral("Brazil"));
        QCOMPARE(TReportConsts::QtFileFilter(), QStringLiteral("Modelo de relatório (*.rep)"));
    }

    // Qt's own dialogs speak Brazilian Portuguese once a service exists.
    void qtDialogsTranslated()
    {
        // The object is not used further; creating it is what brings in the translation checked
        // below.
        auto report = TReport::New();
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
    }

    // No source: an empty report, and the preview still opens, sized to the program's main window (the
    // one the shell names; a plain widget stands in for it here) rather than to the active window.
    void buildWithoutSourceShowsEmptyReport()
    {
        QWidget main;
        main.resize(1010, 690);
        main.show();
        TBaseForm::SetApplicationMainWindow(&main);
        QWidget active;
        active.resize(560, 460);
        active.show();
        active.activateWindow();
        QSize shown;
        // Takes the place of the modal loop: it notes the size the preview was given and returns
        // at once, so Show does not block. The two widgets differ in size, 1010 by 690 against 560
        // by 460, which tells whose size was taken.
        TReportEngine::ModalRunner() = [&](QWidget& AWidget) {
            shown = AWidget.size();
            return 0;
        };
        auto report = TReport::New();
        report->Build().Show();
        QVERIFY(report->GetInstance().Template().IsEmpty());
        // A template without bands still gives a document of one page, so the preview has
        // something to show.
        QCOMPARE(report->GetInstance().Document().PageCount(), 1);
        QCOMPARE(shown, QSize(1010, 690));
        // The widget lives on the stack of this test, so the shared pointer to it must be cleared
        // before it goes.
        TBaseForm::SetApplicationMainWindow(nullptr);
    }

    // The first source that applies wins: an existing file, then the stream, the blob, the resource.
    void templateSourceOrder_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<bool>("blob");
        QTest::addColumn<QString>("loaded");
        // The sources ranked lower are set as well, so a row proves precedence and not just that a
        // source works. A path to a missing file does not stop the build; the next source is
        // tried.
        QTest::newRow("file exists") << true << true << true << "FromFile";
        QTest::newRow("missing file, stream") << false << true << true << "FromStream";
        QTest::newRow("missing file, blob") << false << false << true << "FromBlob";
    }
    void templateSourceOrder()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, stream);
        QFETCH(bool, blob);
        QFETCH(QString, loaded);
        QTemporaryDir dir;
        const QString file = dir.filePath("modelo.rep");
        // The file object ends with this block, which closes the file and writes out its buffer
        // before the service reads it.
        if (fileExists) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Template("FromFile"));
        }
        // The stream is read from its current position: what stands before it is not the template.
        QByteArray streamBytes = "not a template" + Template("FromStream");
        QBuffer buffer(&streamBytes);
        buffer.open(QIODevice::ReadOnly);
        // The text put in front, "not a template", has 14 characters, so position 14 is the first
        // byte of the real template.
        buffer.seek(14);
        TTemplates templates(Template("FromBlob"));
        auto report = TReport::New();
        report->SetTemplateFromFile(file);
        if (stream)
            report->SetTemplateFromStream(&buffer);
        if (blob)
            report->SetTemplateFromBlobField(templates.Field());
        report->Build();
        QCOMPARE(FirstBandName(*report), loaded);
    }

    void closedDataSetRefusedWithItsAlias()
    {
        TDataSet closed;
        closed.AddFieldDef("Name", ftString, 20);
        auto report = TReport::New();
        try {
            report->AddDataSet(&closed, "cdsEmployee");
            QFAIL("a closed dataset was accepted");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Dataset 'cdsEmployee' is not active!"));
        }
        // The refused dataset must leave no trace: the service can still be built, and it then has
        // no bindings.
        report->Build();
        QVERIFY(report->GetInstance().DataSets().empty());
    }

    // Build empties the engine's bindings first; two datasets under one alias give two bindings with the
    // same name, and the first is the one templates read.
    void bindingsOnceAndFirstAliasWins()
    {
        TNames first({"primeiro"});
        TNames second({"segundo"});
        TTemplates templates(Template("Names", "cdsNames"));
        auto report = TReport::New();
        report->AddDataSet(&first.DataSet, "cdsNames").AddDataSet(&second.DataSet, "cdsNames");
        // Building twice must still leave two bindings. If the second Build added to the first,
        // there would be four.
        report->SetTemplateFromBlobField(templates.Field()).Build().Build();
        const auto& bindings = report->GetInstance().DataSets();
        QCOMPARE(int(bindings.size()), 2);
        // The binding name is the alias with "fds" in front, so "cdsNames" gives "fdscdsNames".
        // The template keeps using the plain alias, as "[cdsNames.Name]" does.
        QCOMPARE(bindings[0].Name, QStringLiteral("fdscdsNames"));
        QCOMPARE(bindings[1].Name, QStringLiteral("fdscdsNames"));
        report->Prepare();
        QCOMPARE(report->GetInstance().Document().Pages[0].Items[0].Text, QStringLiteral("primeiro"));
    }

    // GetTemplate gives what the designer shows, changes included; the hooks run from its toolbar.
    void designerEditsTheServiceTemplate()
    {
        TTemplates templates(Template("Base"));
        QWidget panel;
        auto report = TReport::New();
        int saves = 0;
        report->SetTemplateFromBlobField(templates.Field())
            .SetOnLoadReportTemplate([](TReportEngine& AEngine) {
                AEngine.LoadFromBytes(Template("Opened"));
                return false;
            })
            .SetOnSaveReportTemplate([&](TReportEngine&) {
                ++saves;
                return false;
            })
            .Build();
        report->DesignInPanel(&panel);
        TReportDesigner* designer = report->GetInstance().Designer();
        QVERIFY(designer);
        QVERIFY(!report->IsModified());
        // Changes the template through the designer, as a user would, so the modified mark goes up
        // without a direct call to set it.
        designer->AddObject(TReportObjectType::Line, report->GetInstance().Template().Bands[0].get(), {0, 4});
        QVERIFY(report->IsModified());
        TReportEngine reloaded;
        reloaded.LoadFromBytes(report->GetTemplate());
        // The text object the template started with plus the line just added.
        QCOMPARE(int(reloaded.Template().Bands[0]->Objects.size()), 2);

        designer->findChild<QAction*>("acSave")->trigger();
        QCOMPARE(saves, 1);
        // Clears the mark left by the new line. The check after the open action then shows that
        // loading a template raises it by itself.
        designer->SetModified(false);
        designer->findChild<QAction*>("acOpen")->trigger();
        QCOMPARE(FirstBandName(*report), QStringLiteral("Opened"));
        QVERIFY(report->IsModified());
        report->CloseDesign();
        QVERIFY(!report->GetInstance().Designer());
    }

    // A long preparation shows its progress in a modal window, and its "Cancelar" ends it: the service
    // raises, no pages are kept and the window goes. The clock moves 20 ms at each reading, so the window
    // comes up after the same steps on any machine.
    void aLongPreparationShowsItsProgressAndCanBeCancelled()
    {
        QStringList names;
        for (int i = 1; i <= 3000; ++i)
            names.append(QStringLiteral("Nome %1").arg(i));
        TNames data(names);
        TTemplates templates(Template("Linhas", "cdsNames"));
        double now = TDateTime::Encode(2026, 3, 2, 8, 0, 0).Value();
        TClock::SetNowFunction([&now] {
            // A date value counts days and a day has 86,400,000 ms, so 20 ms is 20 divided by that
            // number.
            now += 20.0 / 86'400'000.0;
            return TDateTime(now);
        });
        const auto shownProgress = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
                    return dialog;
            // The cast is needed because the return type of the lambda is deduced: a bare nullptr
            // would give a second, different type and not compile.
            return static_cast<QProgressDialog*>(nullptr);
        };
        QString label;
        int clicks = 0;
        // Looks for the progress window and, while there is none, queues itself again with a zero
        // timer. It gets its turn when the preparation lets events run. It holds itself by
        // reference, so it must stay in scope until the last queued call has run.
        std::function<void()> cancelWhenShown = [&] {
            QProgressDialog* dialog = shownProgress();
            if (!dialog) {
                QTimer::singleShot(0, cancelWhenShown);
                return;
            }
            label = dialog->labelText();
            auto* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
            QTest::mouseClick(cancel, Qt::LeftButton);
            ++clicks;
        };
        QTimer::singleShot(0, cancelWhenShown);
        auto report = TReport::New();
        report->AddDataSet(&data.DataSet, "cdsNames").SetTemplateFromBlobField(templates.Field()).Build();
        QString error;
        try {
            report->Prepare();
        } catch (const EReportError& e) {
            error = e.Message();
        }
        // The clock function refers to a local variable. It is removed before the checks, since a
        // failed check returns from the test at once and would leave the clock reading a variable
        // that is gone.
        TClock::SetNowFunction({});
        QCOMPARE(error, QStringLiteral("A preparação do relatório foi cancelada."));
        QCOMPARE(clicks, 1);
        QVERIFY2(label.startsWith(QStringLiteral("Preparando o relatório: ")), qPrintable(label));
        QCOMPARE(report->GetInstance().Document().PageCount(), 0);
        QVERIFY(!shownProgress());

        // Without a click the same report is prepared whole.
        report->Prepare();
        // No click is queued this time, so all 3000 rows are laid out and need more than one page.
        // It also shows that a cancelled run does not spoil the service for the next one.
        QVERIFY(report->GetInstance().Document().PageCount() > 1);
        QVERIFY(!shownProgress());
    }

    void exportInfoCarriesTheProductName()
    {
        auto report = TReport::New();
        const TReportDocumentInfo& info = report->GetInstance().DocumentInfo();
        QCOMPARE(info.Title, TAppUtils::ProductName());
        QCOMPARE(info.Author, TAppUtils::ProductName());
        QCOMPARE(info.Creator, TAppUtils::ProductName());
        QCOMPARE(info.Subject, TAppUtils::ProductName());
    }
};

QTEST_MAIN(TestReportService)
#include "tst_report_service.moc"
