// The standard report templates that the server hands every tenant, printed over their report modules:
// each one compiles (every field it names exists in its module's datasets) and shows the data it is for.
#include "Base.ReportModule.h"
#include "Business.Employee.Dto.h"
#include "Business.GlobalData.h"
#include "Business.JobDowntime.Dto.h"
#include "Business.JobResource.Dto.h"
#include "Business.ProdOrd.Dto.h"
#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "MasterData.Model.Registration.h"
#include "MasterData.Windows.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "Ui.Registration.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Json.Utils.h"
#include "Zo.Report.Engine.h"
#include "Zo.Workbook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#ifndef VW_STANDARD_REPORTS_DIR
#error "VW_STANDARD_REPORTS_DIR must name the folder of the standard templates"
#endif

namespace {

// Each row is serialized back to compact JSON and loaded through TJsonUtils, so samples are
// written with JSON keys rather than by setting DTO members. An empty array gives an empty list,
// not a null pointer. The caller receives the base type, which lets one TReportData.List hold rows
// of different DTO classes.
template <class T>
std::unique_ptr<TObjectListBase> ListOf(const QJsonArray& ARows)
{
    auto list = std::make_unique<TObjectList<T>>();
    for (const QJsonValue& row : ARows)
        list->Add(TJsonUtils::LoadObjectFromUtf8<T>(QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact)));
    return list;
}

TReportData Employees()
{
    TReportData data;
    data.List = ListOf<TEmployeeDto>({QJsonObject{{"Id", 1},
                                                  {"Code", "E-001"},
                                                  {"FirstName", "Marta"},
                                                  {"LastName", "Quintela"},
                                                  {"Email", "marta@example.com"}}});
    return data;
}

TReportData JobResources()
{
    TReportData data;
    // The two rows differ on purpose: only the second sets Inactive, which gives the report both a
    // plain resource and a flagged one.
    data.List = ListOf<TJobResourceDto>(
        {QJsonObject{{"Id", 3}, {"Code", "TCNC-01"}, {"Name", "Torno CNC"}},
         QJsonObject{{"Id", 4}, {"Code", "SLD-02"}, {"Name", "Solda MIG"}, {"Inactive", true}}});
    return data;
}

TReportData JobDowntimes()
{
    TReportData data;
    data.List = ListOf<TJobDowntimeDto>(
        {QJsonObject{{"Id", 2}, {"Title", "Falta de material"}, {"Description", "Aguardando o almoxarifado"}}});
    return data;
}

// Unlike the list samples above, this fills Record with a single order whose items, operations and
// costs are nested inside it. The ids agree across levels: the item points to order 12, and the
// operation and the cost both point to item 51. Keep them matching when changing the sample.
TReportData Order()
{
    const QJsonObject operation{{"Id", 501},
                                {"ProdOrdItemId", 51},
                                {"Sequence", 10},
                                {"JobTypeId", 7},
                                {"JobTypeName", "Usinagem"},
                                {"JobResourceName", "Torno CNC"},
                                {"SetupTimeInSeconds", 1800},
                                {"UnitaryTimeInSeconds", 180}};
    const QJsonObject cost{{"Id", 601}, {"ProdOrdItemId", 51}, {"Description", "Retífica"}, {"TotalCost", 350.5}};
    const QJsonObject item{{"Id", 51},
                           {"ProdOrdId", 12},
                           {"Code", 1},
                           {"Title", "Eixo"},
                           {"Quantity", 2},
                           {"DrawingNumber", "DES-1"},
                           {"Operations", QJsonArray{operation}},
                           {"Costs", QJsonArray{cost}}};
    // These figures feed expected texts in Cases(). The percentages add up to 20 + 10 + 5 = 35, so
    // the price is 1000 / (1 - 0.35) = 1538.46. The order quantity 10 times the item quantity 2
    // gives the total of 20. Changing one of them means changing the expected text too.
    const QJsonObject order{{"Id", 12},
                            {"Title", "Eixos de transmissão"},
                            {"PartnerName", "Auto Peças Horizonte S.A."},
                            {"Quantity", 10},
                            {"Status", "Approved"},
                            {"ApprovalCost", 1000},
                            {"ProfitMarginPercent", 20},
                            {"FixedExpensePercent", 10},
                            {"VariableExpensePercent", 5},
                            {"DraftDate", "2026-03-02T08:00:00"},
                            {"DeliveryDate", "2026-04-30T00:00:00"},
                            {"Items", QJsonArray{item}}};
    TReportData data;
    data.Record = TJsonUtils::LoadObjectFromUtf8<TProdOrdDto>(QJsonDocument(order).toJson(QJsonDocument::Compact));
    return data;
}

struct TStandardCase
{
    // A function rather than ready data, so every call builds a fresh sample and no test sees
    // objects used by another.
    std::function<TReportData()> Data;
    // Texts that must each occur somewhere in the dump of the prepared report; their position and
    // order are not checked.
    QStringList Shown;
};

// Keyed by the module identifier that a template file carries in its "Identifier" field. A new
// template in the folder needs an entry here, otherwise its row fails with "no sample data for".
const QMap<QString, TStandardCase>& Cases()
{
    // The expected texts are in their printed form, with Brazilian formatting: 350.5 appears as
    // 350,50, the date 2026-04-30 as 30/04/2026, and a setup of 1800 seconds as 00:30:00.
    static const QMap<QString, TStandardCase> cases{
        {"TEmployeeReportModule", {Employees, {"E-001", "Marta Quintela", "marta@example.com"}}},
        {"TJobResourceReportModule", {JobResources, {"TCNC-01", "Torno CNC", "SLD-02", "Sim"}}},
        {"TJobDowntimeReportModule", {JobDowntimes, {"Falta de material", "Aguardando o almoxarifado"}}},
        {"TProdOrdReportModule",
         {Order,
          {"OP nº 12", "Eixos de transmissão", "Cliente: Auto Peças Horizonte S.A.", "Entrega: 30/04/2026",
           "Preço: 1.538,46", "Eixo", "Qtd. total: 20", "Usinagem", "Torno CNC", "00:30:00", "Retífica", "350,50"}}},
    };
    return cases;
}

} // namespace

class TestStandardReports : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the report modules are registered
    // by the time the tests look them up in TReportModuleRegistry.
    void initTestCase()
    {
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterDocumentsModelClasses();
        RegisterUiClasses();
        RegisterDocumentsWindowsClasses();
        RegisterMasterDataWindowsClasses();
        RegisterProductionWindowsClasses();
        TEmployeeDto employee;
        employee.FManagesCosts = true;
        EmployeeGlobalData().SetData(&employee);
    }

    void templatePrintsItsModule_data()
    {
        QTest::addColumn<QString>("file");
        const QDir folder(QStringLiteral(VW_STANDARD_REPORTS_DIR));
        const QStringList files = folder.entryList({"*.json"}, QDir::Files, QDir::Name);
        // Without this check an empty or wrong folder would produce no rows, and no template would
        // be tested without anything failing here.
        QVERIFY(!files.isEmpty());
        for (const QString& name : files)
            QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }

    void templatePrintsItsModule()
    {
        QFETCH(QString, file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QJsonObject entry = QJsonDocument::fromJson(input.readAll()).object();
        const QString identifier = entry.value("Identifier").toString();
        // Unparsable JSON or a missing field leaves the identifier empty, which also stops here.
        // The check must come before the lookup below: an unknown key would yield a default case
        // whose empty Data function throws when called.
        QVERIFY2(Cases().contains(identifier), qPrintable("no sample data for " + identifier));
        QVERIFY(TReportModuleRegistry::IsRegistered(identifier));

        // The operator on a const QMap returns a copy; binding it to a const reference keeps that
        // copy alive until the function ends.
        const TStandardCase& sample = Cases()[identifier];
        const std::unique_ptr<TBaseReportModule> module =
            TReportModuleRegistry::Find(identifier).Create(sample.Data(), TReportEnvironment());
        TReportEngine engine;
        // Only the "Template" object goes to the engine; the surrounding entry holds the
        // identifier used above.
        engine.LoadFromBytes(QJsonDocument(entry.value("Template").toObject()).toJson());
        // The data sets are added under the module's own keys, the names templates refer to, and
        // before PrepareReport, which needs them to fill the report.
        for (auto it = module->DataSets().cbegin(); it != module->DataSets().cend(); ++it)
            engine.AddDataSet(it.key(), it.value());
        engine.PrepareReport();

        const QString dump = engine.Document().Dump();
        for (const QString& text : sample.Shown)
            QVERIFY2(dump.contains(text), qPrintable(text + " is not in\n" + dump));
    }

    // In the order's spreadsheet an additional cost's value stands in the column of the other costs.
    void orderSpreadsheetKeepsTheCostsInOneColumn()
    {
        QFile input(QStringLiteral(VW_STANDARD_REPORTS_DIR "/TProdOrdReportModule.json"));
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QJsonObject entry = QJsonDocument::fromJson(input.readAll()).object();
        const std::unique_ptr<TBaseReportModule> module =
            TReportModuleRegistry::Find("TProdOrdReportModule").Create(Order(), TReportEnvironment());
        TReportEngine engine;
        engine.LoadFromBytes(QJsonDocument(entry.value("Template").toObject()).toJson());
        for (auto it = module->DataSets().cbegin(); it != module->DataSets().cend(); ++it)
            engine.AddDataSet(it.key(), it.value());
        engine.PrepareReport();
        QTemporaryDir dir;
        const QString file = dir.filePath("ordem.xlsx");
        engine.ExportToXlsx(file);
        // The C locale makes numbers read back with a decimal point, hence "350.5" below and not
        // the "350,50" of the printed report.
        TWorkbookReader reader(QLocale::c());
        TWorksheet sheet;
        QVERIFY2(reader.ReadFile(file, sheet), qPrintable(reader.Errors().join('\n')));
        // Scans row by row, left to right, and returns the column of the first cell whose whole
        // text equals AText, or -1 if none does.
        auto columnOf = [&](const QString& AText) {
            for (int r = sheet.FirstRow(); r <= sheet.LastRow(); ++r)
                for (int c = sheet.FirstColumn(); c <= sheet.LastColumn(); ++c)
                    if (sheet.Text(r, c) == AText)
                        return c;
            return -1;
        };
        const int costs = columnOf("Custo total");
        // Guards the comparison below: if both texts were missing, both columns would be -1 and
        // would compare equal.
        QVERIFY(costs >= 0);
        QCOMPARE(columnOf("350.5"), costs); // the additional cost
    }
};

QTEST_MAIN(TestStandardReports)
#include "tst_standard_reports.moc"
