/*
 * Tests the script service end to end: sources are added to a TScripter, compiled or run, and the
 * resulting log lines, variables and error texts are compared. Two small mappers and a dataset
 * factory give the scripts something to call. The clock is fixed before the tests start, so log
 * lines carry the same [13:45:30.250] prefix and can be compared as whole strings. Tests build
 * their own scripter, so sources and variables do not pass from one test to the next.
 */
#include "Zo.DataSet.h"
#include "Zo.Scripter.h"

#include <QTest>

#include <stdexcept>

namespace {

// Publishes TDataSet with one method, as the import engine's dataset mappers do.
class TTestDataSetMapper : public TScripterClassMapper
{
public:
    QString GetClass() const override { return QStringLiteral("TDataSet"); }
    QString GetAncestor() const override { return QStringLiteral("TComponent"); }
    std::unique_ptr<TScripterMethods> GetMethods() const override
    {
        auto methods = std::make_unique<TScripterMethods>();
        // The key is the declaration as a script sees it, and the lambda is the body. The object
        // before the dot in the script arrives as the call's instance, so odsMaster.Tag reads the
        // tag of that dataset.
        methods->insert(QStringLiteral("function RecordCount: Integer"),
                        [](TScriptCall& C) { return TScriptVariant(C.InstanceAs<TDataSet>()->RecordCount()); });
        methods->insert(QStringLiteral("function Tag: Integer"),
                        [](TScriptCall& C) { return TScriptVariant(C.InstanceAs<TDataSet>()->Tag()); });
        return methods;
    }
};

class TTestMethodMapper : public TScripterMethodMapper
{
public:
    std::unique_ptr<TScripterMethods> GetMethods() const override
    {
        auto methods = std::make_unique<TScripterMethods>();
        // The default value lets a script write Twice with no argument: A is then 2 and the result
        // is 4. runErrorsAndHandlerErrors relies on that form, compiledOnceRunMany on the explicit
        // one.
        methods->insert(QStringLiteral("function Twice(const A: integer = 2): integer"),
                        [](TScriptCall& C) { return TScriptVariant(C[0].AsInteger() * 2); });
        // Raises a plain C++ exception from inside a handler, so a test can tell a failing handler
        // from a failing script.
        methods->insert(QStringLiteral("procedure Fail(const AMessage: string)"), [](TScriptCall& C) -> TScriptVariant {
            throw std::runtime_error(C[0].AsString().toStdString());
        });
        return methods;
    }
};

// Returns a dataset that is defined but not yet created, so callers can add fields or link it to a
// master before calling CreateDataSet. The caller owns it, while the scripter is handed a raw
// pointer; it therefore has to stay alive during the runs that use it.
std::unique_ptr<TDataSet> MakeDataSet(const QString& AName, int ATag)
{
    auto d = std::make_unique<TDataSet>();
    d->setObjectName(AName);
    d->SetTag(ATag);
    d->AddFieldDef(QStringLiteral("Code"), ftString, 10);
    return d;
}

} // namespace

class TestScripter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The 250 milliseconds matter, because the log prefix shows them: [13:45:30.250].
        TClock::SetNowFunction([] { return TDateTime::Encode(2024, 3, 15, 13, 45, 30, 250); });
    }
    // The clock function is static state of TClock, so the fixed one is replaced by an empty
    // function when the tests are over.
    void cleanupTestCase() { TClock::SetNowFunction({}); }

    void formatExecMsg_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // With a blank unit the position is dropped too, although one is given.
        QTest::newRow("blank unit: message alone") << ""
                                                   << "3:7"
                                                   << "msg"
                                                   << "msg";
        QTest::newRow("unit of blanks") << "  "
                                        << "3:7"
                                        << "msg"
                                        << "msg";
        // The position comes in as line:column, and the text shows the column first: "3:7" becomes
        // (7, 3).
        QTest::newRow("column first") << "U"
                                      << "3:7"
                                      << "msg"
                                      << "U (7, 3): msg";
        QTest::newRow("unit without position") << "U"
                                               << ""
                                               << "msg"
                                               << "U: msg";
    }
    void formatExecMsg()
    {
        QFETCH(QString, unit);
        QFETCH(QString, position);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(TScripterFunctions::FormatExecMsg(unit, position, message), expected);
        // The exception builds its text by the same rules and puts "Script error: " in front, so
        // one expected column serves both checks.
        QCOMPARE(QString::fromUtf8(EScripterException(unit, position, message).what()),
                 QStringLiteral("Script error: ") + expected);
    }

    void blankSourceCompilesAndRunsNothing()
    {
        auto scripter = TScripter::New();
        // Starts with a leftover text to show that a successful Compile empties the message.
        QString message = QStringLiteral("old");
        QVERIFY(scripter->Compile(message));
        QVERIFY(message.isEmpty());
        scripter->AddSource(QStringLiteral("   ")).AddSource(QStringList{QString(), QStringLiteral("\t")});
        QVERIFY(scripter->Compile(message));
        // Running a blank source neither adds to the log nor clears what the caller had in it.
        QStringList log{QStringLiteral("kept")};
        scripter->Run(&log);
        QCOMPARE(log, QStringList{QStringLiteral("kept")});
    }

    void variablesLiveAsLongAsTheServiceAndAreCaseSensitive()
    {
        auto scripter = TScripter::New();
        QStringList log;
        scripter->AddSource(QStringLiteral("begin AddVar('Total', 5); end."));
        scripter->Run(&log);
        // ClearSource drops the script text but not the variables: Total is still 5 from the first
        // run. The name 'total' was not set, and its value prints as 0, hence "5 0".
        scripter->ClearSource().AddSource(
            QStringLiteral("begin Log(VarToStr(GetVar('Total')) + ' ' + VarToStr(GetVar('total'))); end."));
        scripter->Run(&log);
        // After ClearVars even the exact name reads as 0, which gives the second log line.
        scripter->ClearSource().AddSource(QStringLiteral("begin ClearVars; Log(VarToStr(GetVar('Total'))); end."));
        scripter->Run(&log);
        QCOMPARE(log, (QStringList{QStringLiteral("[13:45:30.250] 5 0"), QStringLiteral("[13:45:30.250] 0")}));
    }

    void logAndClearLogWithoutALogDoNothing()
    {
        auto scripter = TScripter::New();
        scripter->AddSource(QStringLiteral("begin Log('a'); ClearLog; Log('b'); end."));
        // Without a log the three calls must simply pass. The second run has one: 'a' lands after
        // "old", ClearLog removes both, and 'b' is left alone.
        scripter->Run(nullptr);
        QStringList log{QStringLiteral("old")};
        scripter->Run(&log);
        QCOMPARE(log, QStringList{QStringLiteral("[13:45:30.250] b")});
    }

    void compileErrorOfTheMainScriptHasNoUnitOrPositionText()
    {
        auto scripter = TScripter::New();
        scripter->AddSource(QStringList{QStringLiteral("begin"), QStringLiteral("  x := 1;"), QStringLiteral("end.")});
        QString message;
        QVERIFY(!scripter->Compile(message));
        QCOMPARE(message, QStringLiteral("Undeclared identifier: 'x' (line 2, column 3)"));
        // The same error is reported in two ways: Compile returns false and fills the message,
        // while Run throws it with the "Script error: " prefix.
        try {
            scripter->Run(nullptr);
            QFAIL("no error");
        } catch (const EScripterException& e) {
            QCOMPARE(e.Message(), QStringLiteral("Script error: Undeclared identifier: 'x' (line 2, column 3)"));
        }
    }

    void runErrorsAndHandlerErrors()
    {
        auto scripter = TScripter::New();
        scripter->AddMapper(TScripterMapperOf<TTestMethodMapper>());
        // Twice without an argument gives 4, so the line fails as 4 div 0 at run time, not while
        // compiling. The reported column 3 is where the statement starts, not where div stands.
        scripter->AddSource(QStringLiteral("var i: Integer;\nbegin\n  i := Twice div 0;\nend."));
        try {
            scripter->Run(nullptr);
            QFAIL("no error");
        } catch (const EScripterException& e) {
            QCOMPARE(e.Message(), QStringLiteral("Script error: Division by zero (line 3, column 3)"));
        }
        // An exception thrown by a handler leaves Run as std::runtime_error, so callers of Run
        // must be ready for more than EScripterException.
        scripter->ClearSource().AddSource(QStringLiteral("begin Fail('dataset error'); end."));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, scripter->Run(nullptr));
    }

    void dataSetsAreRegisteredWithTheirNestedDataSets()
    {
        auto master = MakeDataSet(QStringLiteral("odsMaster"), 1);
        master->AddFieldDef(QStringLiteral("Items"), ftDataSet);
        master->CreateDataSet();
        auto items = MakeDataSet(QStringLiteral("odsItems"), 2);
        // Ties odsItems to the master's Items field, which makes it a nested dataset of the
        // master. The field is looked up after the master has been created.
        items->SetDataSetField(master->FindField(QStringLiteral("Items")));
        items->CreateDataSet();
        QCOMPARE(master->NestedDataSets().size(), size_t(1));

        auto scripter = TScripter::New();
        scripter->AddMapper(TScripterMapperOf<TTestDataSetMapper>());
        // Just the master is registered, yet the script can name odsItems as well. The two tags
        // are joined as texts, so 1 and 2 log "12".
        scripter->AddDataSet(master.get());
        scripter->AddSource(QStringLiteral("begin Log(IntToStr(odsMaster.Tag) + IntToStr(odsItems.Tag)); end."));
        QStringList log;
        scripter->Run(&log);
        QCOMPARE(log, QStringList{QStringLiteral("[13:45:30.250] 12")});

        // A second dataset of the same name replaces the first.
        auto other = MakeDataSet(QStringLiteral("ODSMASTER"), 7);
        other->CreateDataSet();
        // Dataset names ignore case, unlike script variables, so ODSMASTER takes the place of
        // odsMaster. The unchanged source now logs 7 from the new dataset and 2 from odsItems,
        // which stays registered.
        scripter->AddDataSets({other.get()});
        scripter->Run(&log);
        QCOMPARE(log.last(), QStringLiteral("[13:45:30.250] 72"));

        // A name made of blanks counts as no name and is refused when the dataset is added, before
        // any script runs.
        auto blank = MakeDataSet(QStringLiteral("  "), 0);
        try {
            scripter->AddDataSet(blank.get());
            QFAIL("no error");
        } catch (const EScripterException& e) {
            QCOMPARE(e.Message(), QStringLiteral("Scripter error: a DataSet must have a valid name!"));
        }
    }

    // The row script is compiled once: later runs only execute it, with its globals started afresh.
    void compiledOnceRunMany()
    {
        auto scripter = TScripter::New();
        scripter->AddMapper(TScripterMapperOf<TTestMethodMapper>());
        scripter->AddSource(
            QStringLiteral("var n: Integer;\nbegin\n  n := n + Twice(3);\n  AddVar('sum', GetVar('sum') + n);\nend."));
        // n starts at 0 in each run, so each adds Twice(3) = 6 to the service variable: 5 * 6 =
        // 30. Were n kept between runs, the sum would be 6 + 12 + 18 + 24 + 30 = 90.
        for (int i = 0; i < 5; ++i)
            scripter->Run(nullptr);
        scripter->ClearSource().AddSource(QStringLiteral("begin Log(VarToStr(GetVar('sum'))); end."));
        QStringList log;
        scripter->Run(&log);
        QCOMPARE(log, QStringList{QStringLiteral("[13:45:30.250] 30")});
    }

    void stepBudgetEndsAnEndlessLoop()
    {
        TScripter scripter;
        scripter.Limits().MaxSteps = 10000;
        scripter.AddSource(QStringLiteral("begin\n  while true do ;\nend."));
        try {
            scripter.Run(nullptr);
            QFAIL("no error");
        } catch (const EScripterException& e) {
            QCOMPARE(
                e.Message(),
                QStringLiteral("Script error: Script stopped after 10000 steps: endless loop? (line 2, column 3)"));
        }
    }

    void registrationOrderHasNoMeaning()
    {
        auto master = MakeDataSet(QStringLiteral("odsMaster"), 4);
        master->CreateDataSet();
        auto scripter = TScripter::New();
        // The dataset is added before the mapper that publishes its Tag. Names are matched when
        // the script is compiled, so the result is still 4 + 3 = 7.
        scripter->AddDataSet(master.get());
        scripter->AddMethod(QStringLiteral("function Three: integer"), [](TScriptCall&) { return TScriptVariant(3); });
        scripter->AddMapper(TScripterMapperOf<TTestDataSetMapper>());
        scripter->AddSource(QStringLiteral("begin Log(IntToStr(odsMaster.Tag + Three)); end."));
        QStringList log;
        scripter->Run(&log);
        QCOMPARE(log, QStringList{QStringLiteral("[13:45:30.250] 7")});
    }
};

QTEST_GUILESS_MAIN(TestScripter)
#include "tst_scripter.moc"
