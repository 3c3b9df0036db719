/*
 * Checks the report engine from template to output: preparing pages, refusing bad templates,
 * enforcing limits, exporting, designing and previewing. Many tests start from a case folder,
 * whose datasets are registered with an engine before its template is loaded; others build a small
 * template as JSON text. PrepareReport then fills the document, which is compared as a text dump,
 * counted, exported or shown. The clock and the runner of modal dialogs are replaced once for the
 * whole run, so a test that swaps the runner has to put it back.
 */
#include "ReportFixtures.h"
#include "Zo.Report.Designer.h"
#include "Zo.Report.Engine.h"
#include "Zo.Report.Preview.h"
#include "Zo.Workbook.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QJsonValue>
#include <QRegularExpression>
#include <QAction>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QTreeWidget>

namespace {

// An empty name gives the root of the case folders, which the data functions list.
QString CaseDir(const QString& AName) { return QStringLiteral(VW_REPORT_CASES_DIR) + u'/' + AName; }

// An engine over one case folder's template and datasets.
struct TCase
{
    // Declared before the engine, and therefore destroyed after it: the engine holds plain
    // pointers to the datasets owned here.
    TReportFixture Fixture;
    TReportEngine Engine;

    explicit TCase(const QString& AName)
    {
        Fixture.LoadFile(CaseDir(AName) + "/datasets.json");
        for (const auto& e : Fixture.DataSets())
            Engine.AddDataSet(e.Alias, e.DataSet);
        Engine.LoadFromFile(CaseDir(AName) + "/template.rep");
        // The PDF test reads these texts back as title, author, subject and creator.
        Engine.DocumentInfo() = {"Vorlan", "Vorlan", "Vorlan", "Vorlan"};
    }
};

// Returns the program's standard output. A program that is missing, takes over a minute or exits
// with an error gives a "<failed: ...>" text instead, so the caller's check fails and can show
// why.
QString Run(const QString& AProgram, const QStringList& AArgs)
{
    QProcess p;
    p.start(AProgram, AArgs);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// ABands is pasted in as raw JSON and must be a complete array. Tests of malformed bands rely on
// the wrapper itself being valid.
QByteArray MinimalTemplate(const QByteArray& ABands)
{
    return "{\"format\":\"vorlan-report\",\"version\":1,\"bands\":" + ABands + "}";
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fixed time keeps any date printed by a report the same on every run, as the expected
        // dumps need.
        TClock::SetNowFunction([] { return TDateTime::Encode(2026, 1, 15, 10, 30, 0); });
        // Answers at once in place of a modal loop, so no dialog can leave the run waiting for a
        // user.
        TReportEngine::ModalRunner() = [](QWidget&) { return int(QDialog::Accepted); };
    }

    // Each case folder: a template, its datasets and the prepared pages expected, as text.
    void goldenCases_data()
    {
        QTest::addColumn<QString>("name");
        // Every folder becomes a data row, so a new case needs only its files and no change here.
        for (const QString& name : QDir(CaseDir(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QTest::newRow(name.toUtf8().constData()) << name;
    }
    void goldenCases()
    {
        QFETCH(QString, name);
        TCase c(name);
        c.Engine.PrepareReport();
        const QString dump = c.Engine.Document().Dump();
        const QString expectedFile = CaseDir(name) + "/expected.txt";
        // With this variable set, the expected file is rewritten from the current output and the
        // comparison below then agrees with itself. The changed files have to be read before they
        // are kept.
        if (qEnvironmentVariableIsSet("VW_REPORT_GOLDEN_UPDATE")) {
            // Local to this block, so it is flushed and closed before the file is read back below.
            QFile out(expectedFile);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(dump.toUtf8());
        }
        QCOMPARE(dump, QString::fromUtf8(ReadFixtureFile(expectedFile)));
        // A second preparation gives the same pages (nothing accumulates between runs).
        c.Engine.PrepareReport();
        QCOMPARE(c.Engine.Document().Dump(), dump);
    }

    void templateRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : QDir(CaseDir(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QTest::newRow(name.toUtf8().constData()) << name;
    }
    // Compares the first saved form with the second, not with the file on disk, whose layout or
    // key order may differ from what the writer produces.
    void templateRoundTrip()
    {
        QFETCH(QString, name);
        TReportEngine a;
        a.LoadFromFile(CaseDir(name) + "/template.rep");
        const QByteArray saved = a.SaveToBytes();
        TReportEngine b;
        b.LoadFromBytes(saved);
        QCOMPARE(b.SaveToBytes(), saved);
        // Two empty templates would also compare equal, so the reloaded one must hold at least one
        // band and one object.
        int bands = 0, objects = 0;
        b.Template().ForEachBand([&](TReportBand& B, int) {
            ++bands;
            objects += int(B.Objects.size());
        });
        QVERIFY(bands > 0 && objects > 0);
    }

    void foreignTemplateRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        // Whatever is not recognised as this format and version gets this single message. Once the
        // format is accepted, the later rows expect a message naming the exact problem.
        const QString foreign = TReportTemplateFormat::UnsupportedFormatMessage();
        QTest::newRow("earlier engine's xml") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.9\"><TfrxReportPage/></TfrxReport>")
                                              << foreign;
        // The length is passed because the data starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02PK\x03\x04", 8) << foreign;
        QTest::newRow("json without our tag") << QByteArray("{\"bands\":[]}") << foreign;
        QTest::newRow("a newer version") << QByteArray("{\"format\":\"vorlan-report\",\"version\":2,\"bands\":[]}")
                                         << foreign;
        QTest::newRow("json array") << QByteArray("[1,2]") << foreign;
        // The message quotes both the value and the key it was found under, so the faulty place
        // can be located in the template.
        QTest::newRow("unknown band type")
            << MinimalTemplate("[{\"type\":\"CrossTab\",\"height\":5}]")
            << QStringLiteral("Modelo de relatório inválido: valor \"CrossTab\" desconhecido em \"type\".");
        // The type is known here, but a detail band is valid only inside a data band.
        QTest::newRow("detail band at the top")
            << MinimalTemplate("[{\"type\":\"DetailData\",\"height\":5}]")
            << QStringLiteral("Modelo de relatório inválido: banda de detalhe fora de uma banda de dados.");
        QTest::newRow("negative width")
            << MinimalTemplate("[{\"type\":\"MasterData\",\"objects\":[{\"type\":\"Text\",\"width\":-4}]}]")
            << QStringLiteral("Modelo de relatório inválido: número fora do intervalo em \"width\".");
        QTest::newRow("bad picture") << MinimalTemplate(
            "[{\"type\":\"MasterData\",\"objects\":[{\"type\":\"Picture\",\"picture\":\"@@@\"}]}]")
                                     << QStringLiteral("Modelo de relatório inválido: imagem com Base64 inválido.");
    }
    void foreignTemplateRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        TReportEngine engine;
        // Loads a good template first, so the checks at the end can tell a failed load that
        // changes nothing from one that clears or half replaces the template.
        engine.LoadFromBytes(MinimalTemplate("[{\"type\":\"MasterData\",\"name\":\"Kept\"}]"));
        try {
            engine.LoadFromBytes(data);
            QFAIL("the template was accepted");
        } catch (const EReportError& e) {
            QCOMPARE(e.Message(), message);
        }
        // A refused template leaves the loaded one as it was.
        QCOMPARE(int(engine.Template().Bands.size()), 1);
        QCOMPARE(engine.Template().Bands[0]->Name, QStringLiteral("Kept"));
    }

    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // The percent sign is only appended: 12.5 gives "12,50%", not "1.250,00%".
        QTest::newRow("percent is a literal") << QVariant(12.5) << ",0.00%"
                                              << "12,50%";
        // The format is written with a comma for grouping and a point for decimals, while the
        // output uses the opposite marks. The value is rounded to two places, .891 becoming ,89.
        QTest::newRow("grouping") << QVariant(1234567.891) << "#,##0.00"
                                  << "1.234.567,89";
        QTest::newRow("leading comma groups") << QVariant(1234.5) << ",0.00"
                                              << "1.234,50";
        QTest::newRow("negative") << QVariant(-7) << "#,##0.00"
                                  << "-7,00";
        // Without a format, the number keeps its own digits and only the decimal mark changes.
        QTest::newRow("no format") << QVariant(0.125) << ""
                                   << "0,125";
        QTest::newRow("integer") << QVariant(42) << ""
                                 << "42";
        // In this notation "nn" stands for minutes, as "mm" is taken by the month.
        QTest::newRow("date") << QVariant::fromValue(TDateTime::Encode(2026, 3, 5, 8, 30)) << "dd/mm/yyyy hh:nn"
                              << "05/03/2026 08:30";
        // For a boolean, the format is a pair of texts: the one before the comma for true, the one
        // after it for false.
        QTest::newRow("boolean texts") << QVariant(false) << "Sim,Não"
                                       << "Não";
        // Null prints as nothing, so that an absent value cannot be mistaken for "0,00".
        QTest::newRow("null") << QVariant() << ",0.00"
                              << "";
    }
    void displayFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(TReportEvaluator::FormatValue(TScriptVariant::FromQVariant(value), format), text);
    }

    void expressionErrorsNameTheObject_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("unknown dataset") << "[cdsNobody.Name]"
                                         << "do objeto Broken: ";
        QTest::newRow("syntax") << "[1 +* 2]"
                                << "Erro na expressão \"1 +* 2\" do objeto Broken";
        // The divisor is zero only once Line has a value, so the error arises while the report
        // runs, and it must still name the object.
        QTest::newRow("division by zero at run time") << "[1 div (Line - Line)]"
                                                      << "do objeto Broken";
        // The function is simply unknown to expressions, so the text fails on its name and no file
        // is opened.
        QTest::newRow("no file access") << "[LoadFromFile('/etc/passwd')]"
                                        << "Undeclared identifier";
    }
    void expressionErrorsNameTheObject()
    {
        QFETCH(QString, text);
        QFETCH(QString, fragment);
        TReportEngine engine;
        // The text is put between quotes without escaping, so a row's expression must not contain
        // a double quote or a backslash. Single quotes are fine.
        engine.LoadFromBytes(MinimalTemplate("[{\"type\":\"MasterData\",\"objects\":[{\"type\":\"Text\",\"name\":"
                                             "\"Broken\",\"width\":50,\"height\":5,\"text\":"
                                             + QJsonValue(text).toString().prepend('"').append('"').toUtf8() + "}]}]"));
        try {
            // The load above is outside the try block: a bad expression is accepted in the
            // template and reported only when the report is prepared.
            engine.PrepareReport();
            QFAIL("the expression ran");
        } catch (const EReportError& e) {
            QVERIFY2(e.Message().contains(fragment), qPrintable(e.Message()));
        }
    }

    // Downloaded templates are bounded: each limit ends the preparation with its own error.
    void limitsEndWithClearErrors()
    {
        TCase pages("page_overflow");
        // This case makes three pages, so a limit of two is passed at the last one.
        pages.Engine.Limits().MaxPages = 2;
        // Checks the exception's type; the second run below reads its message. Failing twice in a
        // row also shows that the first failure left the engine usable.
        QVERIFY_THROWS_EXCEPTION(EReportError, pages.Engine.PrepareReport());
        try {
            pages.Engine.PrepareReport();
        } catch (const EReportError& e) {
            QCOMPARE(e.Message(), QStringLiteral("O relatório excede o limite de 2 páginas."));
        }
        // Pages finished before the limit was hit are dropped too, so a caller cannot show or
        // export half a report.
        QCOMPARE(pages.Engine.Document().PageCount(), 0);

        TCase image("formats_growth");
        image.Engine.Limits().MaxImageSide = 30; // the embedded logo is 40 x 20
        try {
            image.Engine.PrepareReport();
            QFAIL("the picture was decoded");
        } catch (const EReportError& e) {
            QCOMPARE(e.Message(), QStringLiteral("A imagem do objeto Logo excede 30 x 30 pixels."));
        }

        // Starts from the innermost band and wraps it nine times, which makes ten levels. The last
        // wrap, i == 8, is the outermost and must be a MasterData, because a detail is refused at
        // the top.
        QByteArray nested = "{\"type\":\"DetailData\",\"height\":5}";
        for (int i = 0; i < 9; ++i)
            nested =
                "{\"type\":\"" + QByteArray(i == 8 ? "MasterData" : "DetailData") + "\",\"bands\":[" + nested + "]}";
        TReportEngine deep;
        try {
            // The depth is checked on loading, before any dataset or page is involved.
            deep.LoadFromBytes(MinimalTemplate("[" + nested + "]"));
            QFAIL("the nesting was accepted");
        } catch (const EReportError& e) {
            QCOMPARE(e.Message(), QStringLiteral("O modelo de relatório aninha bandas de dados em mais de 8 níveis."));
        }
    }

    // What a hostile template can make is bounded by work and memory, not only by objects: the items of a
    // page and of the whole report, the text of one object and of all of them, the work of the expressions
    // (a routine's long strings counted too), the pictures decoded; each bound ends the preparation with
    // its own message and leaves no pages.
    void workAndMemoryBoundsEndWithClearErrors_data()
    {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("message");
        // Builds one data band over cdsRows with a single text. AText is pasted in as it is, so it
        // has to be valid inside a JSON string.
        const auto rowBand = [](const char* AText) {
            return QByteArray("[{\"type\":\"MasterData\",\"dataSet\":\"cdsRows\",\"height\":2,\"objects\":[{\"type\":"
                              "\"Text\",\"name\":\"Row\",\"width\":20,\"height\":2,\"text\":\"")
                   + AText + "\"}]}]";
        };
        // The 100 rows are only 2 mm high, so the first page takes more than 50 of them and breaks
        // the page's limit there.
        QTest::newRow("items of a page") << rowBand("[Line]") << "items"
                                         << QStringLiteral("A página 1 do relatório excede o limite de 50 objetos.");
        // 100 rows of 80 mm over several pages: no page holds 50 items, the report does.
        QTest::newRow("items of the report")
            << QByteArray("[{\"type\":\"MasterData\",\"dataSet\":\"cdsRows\",\"height\":80,\"objects\":[{\"type\":"
                          "\"Text\",\"name\":\"Row\",\"width\":20,\"height\":2,\"text\":\"[Line]\"}]}]")
            << "report items" << QStringLiteral("O relatório excede o limite de 50 objetos.");
        // The text has 16 characters against a limit of 10. It is plain text in a title band, so
        // neither rows nor expressions play a part.
        QTest::newRow("text of an object")
            << QByteArray("[{\"type\":\"ReportTitle\",\"height\":5,\"objects\":[{\"type\":\"Text\",\"name\":\"Long\","
                          "\"width\":20,\"height\":5,\"text\":\"abcdefghijklmnop\"}]}]")
            << "text" << QStringLiteral("O texto do objeto Long excede 10 caracteres.");
        // Each row's text is short, 7 characters for "linha 1", but 100 rows make more than 700 in
        // total against a limit of 100.
        QTest::newRow("texts of the report")
            << rowBand("linha [Line]") << "report texts"
            << QString::fromUtf8("Os textos do relatório passam de 100 caracteres (objeto Row).");
        // Each row's expression is a few steps, and a string of 6,400 characters: 100 steps more.
        QTest::newRow("work of the expressions")
            << rowBand("[Length(StringOfChar('x', 6400))]") << "work"
            << QString::fromUtf8(
                   "As expressões do relatório passam do limite de trabalho de uma preparação (2.000 passos).");
    }
    void workAndMemoryBoundsEndWithClearErrors()
    {
        QFETCH(QByteArray, bands);
        QFETCH(QString, limit);
        QFETCH(QString, message);
        // A private dataset of 100 rows, declared before the engine so that it outlives the
        // pointer the engine keeps.
        TDataSet rows;
        rows.AddFieldDef(QStringLiteral("Id"), ftInteger);
        rows.CreateDataSet();
        for (int i = 1; i <= 100; ++i) {
            rows.Append();
            rows.FieldByName(QStringLiteral("Id")).SetAsInteger(i);
            rows.Post();
        }
        TReportEngine engine;
        engine.AddDataSet(QStringLiteral("cdsRows"), &rows);
        engine.LoadFromBytes(MinimalTemplate(bands));
        // Lowers just the bound named by the row and leaves the others at their defaults, so the
        // message can come only from that bound. A name not listed here falls to the last branch,
        // the expression work.
        if (limit == "items")
            engine.Limits().MaxItemsPerPage = 50;
        else if (limit == "report items")
            engine.Limits().MaxItems = 50;
        else if (limit == "text")
            engine.Limits().MaxTextLength = 10;
        else if (limit == "report texts")
            engine.Limits().MaxTextCharacters = 100;
        else
            engine.Limits().MaxExpressionWork = 2000;
        try {
            engine.PrepareReport();
            QFAIL("the preparation went past its bound");
        } catch (const EReportError& e) {
            QCOMPARE(e.Message(), message);
        }
        QCOMPARE(engine.Document().PageCount(), 0);
    }

    void decodedPicturesAreBounded()
    {
        TCase image("formats_growth");
        // The side limit stays at its default, so it is the memory taken by the decoded picture
        // that ends the preparation.
        image.Engine.Limits().MaxDecodedPictureBytes = 1000; // the embedded logo, 40 x 20, decodes to more
        try {
            image.Engine.PrepareReport();
            QFAIL("the picture was decoded");
        } catch (const EReportError& e) {
            QCOMPARE(e.Message(),
                     QString::fromUtf8("As imagens do relatório ocupam mais de 1.000 bytes depois de abertas (objeto "
                                       "Logo)."));
        }
        QCOMPARE(image.Engine.Document().PageCount(), 0);
    }

    // The preparation tells its progress as it goes; a hook that raises cancels it: no pages are kept,
    // the dataset is back on its row with its controls on, and the end is told once either way.
    void preparationTellsItsProgressAndCanBeCancelled()
    {
        TDataSet rows;
        rows.AddFieldDef(QStringLiteral("Id"), ftInteger);
        rows.CreateDataSet();
        for (int i = 1; i <= 500; ++i) {
            rows.Append();
            rows.FieldByName(QStringLiteral("Id")).SetAsInteger(i);
            rows.Post();
        }
        // A row that is neither the first nor the last, so a cursor merely reset to an end would
        // be noticed below.
        rows.SetRecNo(7);
        TReportEngine engine;
        engine.AddDataSet(QStringLiteral("cdsRows"), &rows);
        // 500 rows of 10 mm make five metres of bands, enough for well over the three pages that
        // the cancelling run needs.
        engine.LoadFromBytes(MinimalTemplate("[{\"type\":\"MasterData\",\"dataSet\":\"cdsRows\",\"height\":10,"
                                             "\"objects\":[{\"type\":\"Text\",\"name\":\"Row\",\"width\":20,"
                                             "\"height\":5,\"text\":\"[Line]\"}]}]"));
        QList<int> told;
        int ends = 0;
        engine.OnPrepareProgress = [&](int APages) { told.append(APages); };
        engine.OnPrepareEnd = [&] { ++ends; };
        engine.PrepareReport();
        const int pages = engine.Document().PageCount();
        QVERIFY(pages > 3);
        // The same count may be told more than once, but it must not go down.
        QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
        QVERIFY(told.contains(pages));
        QCOMPARE(ends, 1);

        told.clear();
        // Throwing from the hook is the way to cancel. The hook is replaced while the end hook
        // stays, so the end counter goes on from the first run.
        engine.OnPrepareProgress = [&](int APages) {
            told.append(APages);
            if (APages == 3)
                throw EReportError(QStringLiteral("cancelled"));
        };
        QVERIFY_THROWS_EXCEPTION(EReportError, engine.PrepareReport());
        // Nothing is told after the throw, so the count that cancelled is the last in the list.
        QCOMPARE(told.last(), 3);
        QCOMPARE(engine.Document().PageCount(), 0);
        // One end for the full run and one for the cancelled run: the end is told even when the
        // preparation leaves by an exception.
        QCOMPARE(ends, 2);
        QCOMPARE(rows.RecNo(), 7);
        QVERIFY(!rows.ControlsDisabled());
    }

    // A band of costly expressions tells the progress while it is evaluated, so its cancel is not left
    // until the band is done: the preparation ends at the told step with no pages.
    void costlyExpressionsTellTheirProgress()
    {
        // Thirty texts with distinct names in one title band. Each expression builds a string of
        // 500,000 characters but prints only its length, so the work is large and the page stays
        // small.
        QByteArray objects;
        for (int i = 0; i < 30; ++i)
            objects += (i ? "," : "") + QByteArray("{\"type\":\"Text\",\"name\":\"Costly") + QByteArray::number(i)
                       + "\",\"width\":20,\"height\":5,\"text\":\"[Length(StringOfChar('x', 500000))]\"}";
        TReportEngine engine;
        engine.LoadFromBytes(
            MinimalTemplate("[{\"type\":\"ReportTitle\",\"height\":5,\"objects\":[" + objects + "]}]"));
        int told = 0;
        engine.OnPrepareProgress = [&](int) { ++told; };
        engine.PrepareReport();
        // All thirty objects belong to one band on the first page, so page changes alone could not
        // account for the many tellings checked next.
        QCOMPARE(engine.Document().Pages.front().Items.size(), size_t(30));
        QVERIFY2(told >= 10, qPrintable(QString::number(told)));

        told = 0;
        engine.OnPrepareProgress = [&](int) {
            // Throws on the third telling, long before the thirty expressions are done; the count
            // must then stay at 3.
            if (++told == 3)
                throw EReportError(QStringLiteral("cancelled"));
        };
        QVERIFY_THROWS_EXCEPTION(EReportError, engine.PrepareReport());
        QCOMPARE(told, 3);
        QCOMPARE(engine.Document().PageCount(), 0);
    }

    // A band of no height that draws something still moves down the page: its rows reach later pages
    // instead of piling up on the first.
    void aBandWithoutHeightStillFillsPages()
    {
        TDataSet rows;
        rows.AddFieldDef(QStringLiteral("Id"), ftInteger);
        rows.CreateDataSet();
        for (int i = 1; i <= 1000; ++i) {
            rows.Append();
            rows.FieldByName(QStringLiteral("Id")).SetAsInteger(i);
            rows.Post();
        }
        TReportEngine engine;
        engine.AddDataSet(QStringLiteral("cdsRows"), &rows);
        // Both the band and its line have a height of zero, so nothing in the template itself
        // would move the position down.
        engine.LoadFromBytes(MinimalTemplate("[{\"type\":\"MasterData\",\"dataSet\":\"cdsRows\",\"height\":0,"
                                             "\"objects\":[{\"type\":\"Line\",\"name\":\"Rule\",\"width\":20,"
                                             "\"height\":0}]}]"));
        engine.PrepareReport();
        const TReportDocument& document = engine.Document();
        // The most rows a page can take if each moves down by at least MinBandHeight. The whole
        // page height is used, margins included, so it is an upper bound. With a page of 297 mm
        // and a minimum of 1 mm it would be 297, and 1000 rows would need at least 3 pages.
        const int perPage = static_cast<int>(document.Pages.front().Size.height() / engine.Limits().MinBandHeight);
        QVERIFY2(document.PageCount() >= 1000 / perPage, qPrintable(QString::number(document.PageCount())));
        int items = 0;
        for (const TReportPage& page : document.Pages) {
            QVERIFY(static_cast<int>(page.Items.size()) <= perPage);
            items += static_cast<int>(page.Items.size());
        }
        // One line for each row: none is lost or drawn twice at a page break.
        QCOMPARE(items, 1000);
    }

    // The bands move the cursors; afterwards every dataset is back on its row.
    void preparationRestoresCursors()
    {
        TCase c("master_detail");
        TDataSet* orders = c.Fixture.Find("cdsProdOrd");
        TDataSet* items = c.Fixture.Find("cdsProdOrdItem");
        // Moving the master to its third row makes the items dataset show that order's items, so
        // the order of these two calls matters.
        orders->SetRecNo(3);
        items->Last();
        const int item = items->RecNo();
        c.Engine.PrepareReport();
        QCOMPARE(orders->RecNo(), 3);
        QCOMPARE(items->RecNo(), item);
        // Code "3.2" is an item of the third order. It proves that the detail is back under the
        // right master; its record number alone could belong to another order.
        QCOMPARE(items->FieldByName("Code").AsString(), QStringLiteral("3.2"));
    }

    void pdfExportReadBack()
    {
        TCase c("page_overflow");
        c.Engine.PrepareReport();
        QTemporaryDir dir;
        const QString file = dir.filePath("lista.pdf");
        c.Engine.ExportToPdf(file);
        // Every PDF file starts with this mark, so a wrong or empty file fails before the external
        // tools are run.
        QCOMPARE(ReadFixtureFile(file).left(4), QByteArray("%PDF"));
        // The final "-" sends the text to standard output, where Run collects it.
        const QString text = Run("pdftotext", {"-layout", file, "-"});
        QVERIFY2(text.contains("Lista - página 1 de 3"), qPrintable(text.left(400)));
        QVERIFY(text.contains("Lista - página 3 de 3"));
        QVERIFY(text.contains("Recurso 50"));
        QVERIFY(text.contains("3/3"));
        // pdftotext ends each page with a form feed, so their number is the number of pages.
        QCOMPARE(text.count(u'\f'), 3);
        const QString info = Run("pdfinfo", {file});
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Vorlan\\n")), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression("Creator:\\s+Vorlan\\n")));
        QVERIFY(info.contains(QRegularExpression("Author:\\s+Vorlan\\n")));
        QVERIFY(info.contains(QRegularExpression("Subject:\\s+Vorlan\\n")));
        {
            QProcess check; // the appended revision reads without complaint
            // Started directly and not through Run, because Run discards the error output of a
            // program that succeeds, and that output is what is checked here.
            check.start("pdfinfo", {file});
            QVERIFY(check.waitForFinished(60000));
            QCOMPARE(QString::fromUtf8(check.readAllStandardError()), QString());
        }
        QVERIFY(info.contains(QRegularExpression("Pages:\\s+3\\n")));
        // Reads the XMP metadata, a second place where a PDF keeps its author and description,
        // which has to agree with the fields checked above.
        const QString meta = Run("pdfinfo", {"-meta", file});
        QVERIFY2(meta.contains("<dc:creator><rdf:Seq><rdf:li>Vorlan</rdf:li>"), qPrintable(meta));
        QVERIFY(meta.contains("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Vorlan</rdf:li>"));
        const QString fonts = Run("pdffonts", {file});
        QVERIFY2(fonts.contains(" yes "), qPrintable(fonts)); // embedded
        // pdffonts prints the columns embedded, subset and unicode side by side. The pattern finds
        // a row whose first of the three is "no", meaning a font that is not embedded.
        QVERIFY2(!fonts.contains(QRegularExpression(" no +(yes|no) +(yes|no) ")), qPrintable(fonts));
    }

    void pngExportOnePerPage()
    {
        TCase c("page_overflow");
        c.Engine.PrepareReport();
        QTemporaryDir dir;
        // With several pages, the name given is only a pattern: a number counted from 1 goes
        // before the extension, and the files made are returned in page order.
        const QStringList files = c.Engine.ExportToPng(dir.filePath("lista.png"), 100);
        QCOMPARE(files,
                 QStringList({dir.filePath("lista_1.png"), dir.filePath("lista_2.png"), dir.filePath("lista_3.png")}));
        for (const QString& f : files) {
            QImage image(f);
            QVERIFY(!image.isNull());
            // A5 is 148 x 210 mm. 148 / 25.4 * 100 is 582.7 and 210 / 25.4 * 100 is 826.8, rounded
            // to 583 and 827.
            QCOMPARE(image.size(), QSize(583, 827)); // A5 at 100 dpi
            // Counts dark pixels on every second row and column, enough to tell a drawn page from
            // a blank one without comparing exact images.
            int dark = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    dark += qGray(image.pixel(x, y)) < 128;
            QVERIFY(dark > 100);
        }
        // A report of one page keeps the file name as given, without a number.
        TCase single("formats_growth");
        single.Engine.PrepareReport();
        QCOMPARE(single.Engine.ExportToPng(dir.filePath("one.png")), QStringList{dir.filePath("one.png")});
        QVERIFY(!QImage(dir.filePath("one.png")).isNull());
    }

    // Read back with the project's own spreadsheet reader: a cross-check of both.
    void xlsxExportReadBack()
    {
        TCase c("master_detail");
        c.Engine.PrepareReport();
        QTemporaryDir dir;
        const QString file = dir.filePath("ordens.xlsx");
        c.Engine.ExportToXlsx(file);
        // The C locale gives a point as the decimal mark, so the quantity below reads "1000.25"
        // whatever the machine's settings.
        TWorkbookReader reader(QLocale::c());
        TWorksheet sheet;
        QVERIFY2(reader.ReadFile(file, sheet), qPrintable(reader.Errors().join('\n')));
        // Searches row by row for a cell whose whole text matches and stops at the first. When
        // nothing is found, the two output arguments keep their old values, so each call is
        // wrapped in a check.
        auto find = [&](const QString& AText, int& ARow, int& AColumn) {
            for (int r = sheet.FirstRow(); r <= sheet.LastRow(); ++r)
                for (int col = sheet.FirstColumn(); col <= sheet.LastColumn(); ++col)
                    if (sheet.Text(r, col) == AText) {
                        ARow = r;
                        AColumn = col;
                        return true;
                    }
            return false;
        };
        int row = 0, col = 0;
        QVERIFY(find("Ordens de produção", row, col));
        QCOMPARE(col, 1);
        QVERIFY(find("OP-001", row, col));
        QCOMPARE(sheet.Text(row, col + 3), QStringLiteral("Ordem 1")); // columns at 10, 15, 20 and 50 mm
        QVERIFY(find("1. 1.1", row, col));
        // The quantity is a number in the sheet, not its formatted text.
        QCOMPARE(sheet.Text(row, col + 3), QStringLiteral("1000.25"));
        // Page header once (first page), footer once (last page); summary after the last order.
        int header = 0, summary = 0, footer = 0, x = 0;
        QVERIFY(find("Página 1 de 1", header, x));
        QVERIFY(find("Fim do relatório", summary, x));
        QVERIFY(find("Vorlan", footer, x));
        // At this point row is still the row of the item found above, so the line puts header,
        // item, summary and footer in reading order.
        QVERIFY(header < row && row < summary && summary < footer);
    }

    // Designed through the widget, saved, loaded into a new engine: the same template.
    void designerRoundTrip()
    {
        TReportFixture fixture;
        fixture.LoadFile(CaseDir("master_detail") + "/datasets.json");
        TReportEngine engine;
        for (const auto& e : fixture.DataSets())
            engine.AddDataSet(e.Alias, e.DataSet);
        // Hosts the designer, which is removed again by CloseDesign further down; the panel itself
        // stays with the test.
        QWidget panel;
        panel.resize(1100, 700);
        TReportDesigner* designer = engine.DesignInPanel(&panel);
        panel.show();
        QVERIFY(!engine.IsModified());

        TReportBand* master = designer->AddBand(TReportBandType::MasterData);
        QVERIFY(master);
        // Written straight into the template's band, since AddBand returns the live object and not
        // a copy.
        master->DataSet = "cdsProdOrd";
        QVERIFY(engine.IsModified());
        QVERIFY(designer->AddBand(TReportBandType::PageHeader));
        QVERIFY(!designer->AddBand(TReportBandType::PageHeader)); // one of each
        // The new detail band goes under the selected band. Adding the page header moved the
        // selection away from the master, so it is set again first.
        designer->Select(master, nullptr);
        TReportBand* detail = designer->AddBand(TReportBandType::DetailData);
        QVERIFY(detail);
        QCOMPARE(master->Children.size(), size_t(1));
        detail->DataSet = "cdsProdOrdItem";

        // A field dragged from the data tree drops a text naming it.
        QTreeWidget* tree = designer->DataTree();
        // The tree lists the datasets at the top, in the order they were registered, with their
        // fields beneath.
        QTreeWidgetItem* orders = tree->topLevelItem(0);
        QCOMPARE(orders->text(0), QStringLiteral("cdsProdOrd"));
        // Takes the first field of the first dataset. mimeData returns a new object that the
        // caller has to delete, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(
            tree->model()->mimeData({tree->model()->index(0, 0, tree->model()->index(0, 0))}));
        QVERIFY(mime);
        QCOMPARE(mime->text(), QStringLiteral("[cdsProdOrd.Code]"));
        TReportObject* code = designer->AddObject(TReportObjectType::Text, master, {3.3, 1.2}, mime->text());
        QCOMPARE(code->Bounds.topLeft(), QPointF(3, 1)); // snapped to the 1 mm grid
        QCOMPARE(code->Text, QStringLiteral("[cdsProdOrd.Code]"));

        // Keys move by the grid and resize with Shift.
        designer->Canvas()->setFocus();
        // Keys act on the selected object, and AddObject has just left the new text selected.
        QTest::keyClick(designer->Canvas(), Qt::Key_Right);
        QTest::keyClick(designer->Canvas(), Qt::Key_Down, Qt::ShiftModifier);
        // Right moved the left edge from 3 to 4 mm; Shift with Down made the height 6 instead of
        // 5. The position's second number and the width are unchanged.
        QCOMPARE(code->Bounds, QRectF(4, 1, 40, 6));

        // The mouse drags with snapping.
        QWidget* canvas = designer->Canvas();
        // The distances below are meant in millimetres and the events need pixels, so they are
        // multiplied by this scale.
        const double k = designer->CanvasPixelsPerMm();
        const QPointF start = designer->CanvasRect(code).center();
        sendMouse(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The text starts at 4, 1. Moved by 5.6 and 0.4 it would be at 9.6, 1.4, which snaps to
        // 10, 1.
        sendMouse(canvas, QEvent::MouseMove, start + QPointF(5.6 * k, 0.4 * k), Qt::LeftButton);
        sendMouse(canvas, QEvent::MouseButtonRelease, start + QPointF(5.6 * k, 0.4 * k), Qt::NoButton);
        QCOMPARE(code->Bounds.topLeft(), QPointF(10, 1));

        TReportObject* box = designer->AddObject(TReportObjectType::CheckBox, detail, {150, 0}, "cdsProdOrd.Finished");
        QVERIFY(box);
        const QByteArray saved = engine.SaveToBytes();
        TReportEngine other;
        other.LoadFromBytes(saved);
        QCOMPARE(other.SaveToBytes(), saved);
        // Only the page header and the master are at the top; the detail is counted among the
        // master's children.
        QCOMPARE(other.Template().Bands.size(), size_t(2));
        // The header was added after the master but comes first, so the designer places a band by
        // its type and not by the time it was added.
        QCOMPARE(other.Template().Bands[0]->Type, TReportBandType::PageHeader);
        QCOMPARE(other.Template().Bands[1]->Children[0]->Objects[0]->Type, TReportObjectType::CheckBox);

        // Loading while the designer is open shows the loaded template and marks it modified.
        designer->SetModified(false);
        engine.LoadFromBytes(ReadFixtureFile(CaseDir("master_detail") + "/template.rep"));
        QVERIFY(engine.IsModified());
        // The objects selected before belonged to the replaced template, so the selection must be
        // empty and not point at them.
        QCOMPARE(designer->SelectedObject(), nullptr);
        engine.CloseDesign();
        // The designer must be gone as soon as CloseDesign returns, without waiting for the event
        // loop.
        QVERIFY(!engine.Designer());
        QCOMPARE(panel.findChildren<TReportDesigner*>().size(), 0);
    }

    // The property fields of whatever is selected show whole in the panel as the designer opens: none is
    // pushed past its right edge, and no row is stretched beyond what it needs.
    void designerPropertiesShowWhole_data()
    {
        QTest::addColumn<int>("kind"); // -1: the band itself
        QTest::newRow("band") << -1;
        QTest::newRow("text") << int(TReportObjectType::Text);
        QTest::newRow("picture") << int(TReportObjectType::Picture);
        QTest::newRow("check box") << int(TReportObjectType::CheckBox);
        QTest::newRow("line") << int(TReportObjectType::Line);
        QTest::newRow("rectangle") << int(TReportObjectType::Rectangle);
    }
    void designerPropertiesShowWhole()
    {
        QFETCH(int, kind);
        TReportEngine engine;
        QWidget panel;
        panel.resize(1100, 750);
        TReportDesigner* designer = engine.DesignInPanel(&panel);
        panel.show();
        // The geometry checked below is reliable only once the window is really shown and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        TReportBand* band = designer->AddBand(TReportBandType::MasterData);
        QVERIFY(band);
        QWidget* canvas = designer->Canvas();
        if (kind >= 0) {
            TReportObject* object = designer->AddObject(static_cast<TReportObjectType>(kind), band, {20, 1}, "Texto");
            QVERIFY(object);
            // Takes the selection away from the object, so that the click below is what selects
            // it.
            designer->Select(band, nullptr);
            const QPointF centre = designer->CanvasRect(object).center();
            sendMouse(canvas, QEvent::MouseButtonPress, centre, Qt::LeftButton);
            sendMouse(canvas, QEvent::MouseButtonRelease, centre, Qt::NoButton);
            QCOMPARE(designer->SelectedObject(), object);
        } else {
            // A band just added is the selected one, so its properties are shown without a click.
            QCOMPARE(designer->SelectedBand(), band);
        }
        // Laying out the property sheet can post further events, so one pass may not be enough for
        // the sizes to settle.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        auto* scroll = designer->findChild<QScrollArea*>(QStringLiteral("sbProperties"));
        QVERIFY(scroll);
        if (kind >= 0) {
            // The sheet names the object's kind as the palette does.
            const auto type = static_cast<TReportObjectType>(kind);
            // The palette's action is found by a name ending in the kind's type name, and its
            // caption must be the one the sheet shows.
            auto* palette = designer->findChild<QAction*>(QStringLiteral("acPalette") + TReportObject::TypeName(type));
            auto* shown = scroll->widget()->findChild<QLabel*>(QStringLiteral("lbObjectKind"));
            QVERIFY(palette && shown);
            QCOMPARE(shown->text(), palette->text());
        }
        auto* form = scroll->widget()->findChild<QFormLayout*>();
        // Guards the loop below, which would find nothing wrong in an empty form.
        QVERIFY(form && form->rowCount() > 3);
        // Collects every misplaced or stretched field, so one failure lists them all instead of
        // stopping at the first.
        QStringList cut;
        for (int row = 0; row < form->rowCount(); ++row) {
            QList<QWidget*> cells;
            // The tallest size hint in the row. A label beside a taller editor may be as high as
            // that editor, but no cell may go beyond it.
            int needs = 0;
            for (const QFormLayout::ItemRole role :
                 {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                if (QLayoutItem* item = form->itemAt(row, role); item && item->widget()) {
                    cells << item->widget();
                    needs = std::max(needs, item->widget()->sizeHint().height());
                }
            for (QWidget* cell : cells) {
                // Measured against the visible part of the scroll area. QRect::right is the last
                // pixel inside, so in a view 300 px wide a field ending at 299 fits and one ending
                // at 300 is cut. Only the sides are checked, as the sheet may scroll downwards.
                const QRect inViewport(cell->mapTo(scroll->viewport(), QPoint(0, 0)), cell->size());
                const QString name =
                    QStringLiteral("row %1 %2").arg(row).arg(QString::fromLatin1(cell->metaObject()->className()));
                if (inViewport.left() < 0 || inViewport.right() >= scroll->viewport()->width())
                    cut << QStringLiteral("%1 at %2..%3 in %4 px")
                               .arg(name)
                               .arg(inViewport.left())
                               .arg(inViewport.right())
                               .arg(scroll->viewport()->width());
                if (cell->height() > needs)
                    cut << QStringLiteral("%1 %2 px high for %3").arg(name).arg(cell->height()).arg(needs);
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void previewNavigatesAndExports()
    {
        TCase c("page_overflow");
        QSize shown;
        int pages = 0;
        // Runs in place of the modal loop, while the preview form exists, and notes what it sees
        // in the locals captured by reference.
        TReportEngine::ModalRunner() = [&](QWidget& AWidget) {
            auto* preview = qobject_cast<TReportPreviewForm*>(&AWidget);
            if (!preview)
                return 0;
            shown = preview->size();
            // Far past the end on purpose: the preview has to stop at the last page, index 2,
            // which gives 3 below.
            preview->SetPage(99);
            pages = preview->CurrentPage() + 1;
            return 0;
        };
        // The report has not been prepared in this test, so showing the preview has to do it.
        c.Engine.ShowPreview(nullptr, QSize(1000, 640));
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave a
        // runner that refers to dead locals to the later tests.
        TReportEngine::ModalRunner() = [](QWidget&) { return int(QDialog::Accepted); };
        QCOMPARE(shown, QSize(1000, 640));
        QCOMPARE(pages, 3);
    }

    // PageDown/PageUp turn the page, Home/End go to the ends; the wheel past a page's end turns it.
    void previewTurnsPagesByKeysAndWheel()
    {
        TCase c("page_overflow");
        c.Engine.PrepareReport();
        TReportPreviewForm preview(c.Engine);
        preview.resize(900, 500);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QWidget* area = preview.PageArea();
        QCOMPARE(preview.CurrentPage(), 0);
        // Each key with the page expected after it, counted from 0. The steps build on one
        // another: the third PageDown stays on the last page, 2, and the PageUp after Home stays
        // on 0.
        const struct
        {
            Qt::Key Key;
            int Page;
        } keys[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                    {Qt::Key_Home, 0},     {Qt::Key_PageUp, 0},   {Qt::Key_End, 2}};
        for (const auto& step : keys) {
            QTest::keyClick(area, step.Key);
            QCOMPARE(preview.CurrentPage(), step.Page);
        }
        // The table above ends on the last page; the wheel checks start from the first.
        QTest::keyClick(area, Qt::Key_Home);
        QScrollBar* bar = preview.PageArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0); // a page taller than the view
        // Sends one wheel event to the centre of the viewport, the widget that receives the wheel
        // in a scroll area. 120 units are one notch, and a negative value scrolls down.
        const auto wheel = [&](int ADelta) {
            QWidget* viewport = preview.PageArea()->viewport();
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        wheel(-120); // scrolls within the first page
        QCOMPARE(preview.CurrentPage(), 0);
        QVERIFY(bar->value() > 0);
        // Puts the page at its very end, so the next notch has nothing left to scroll and must
        // turn the page.
        bar->setValue(bar->maximum());
        wheel(-120); // past its end: the next page, from its top
        QCOMPARE(preview.CurrentPage(), 1);
        QCOMPARE(bar->value(), bar->minimum());
        wheel(120); // before its start: the previous page, at its end
        QCOMPARE(preview.CurrentPage(), 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Screenshots of the designer over the three-level order template and of its preview.
    void screenshots()
    {
        TCase c("master_detail");
        QDir().mkpath(VW_SCREENSHOT_DIR);
        QWidget panel;
        panel.resize(1280, 800);
        TReportDesigner* designer = c.Engine.DesignInPanel(&panel);
        panel.show();
        // Selects an object inside the third top-level band, so that the picture shows a selection
        // and its properties. The case's template must keep at least three such bands, with an
        // object in the third.
        designer->Select(c.Engine.Template().Bands[2].get(), c.Engine.Template().Bands[2]->Objects[0].get());
        QApplication::processEvents();
        // The path is joined to the file name by the compiler, so the macro has to be a string
        // literal.
        QVERIFY(panel.grab().save(VW_SCREENSHOT_DIR "/report_designer.png"));
        c.Engine.CloseDesign();
        c.Engine.PrepareReport();
        TReportPreviewForm preview(c.Engine);
        preview.resize(1000, 800);
        preview.show();
        QApplication::processEvents();
        QVERIFY(preview.grab().save(VW_SCREENSHOT_DIR "/report_preview.png"));
    }

private:
    // Delivers the event directly, so the widget has handled it when this returns. AButtons is the
    // state after the event: the left button during press and move, none on release. A move has no
    // button of its own, hence NoButton there.
    static void sendMouse(QWidget* AWidget, QEvent::Type AType, QPointF APos, Qt::MouseButtons AButtons)
    {
        QMouseEvent e(AType, APos, AWidget->mapToGlobal(APos),
                      AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
};

// Widgets are created here, so this needs the main function that makes a full QApplication.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
