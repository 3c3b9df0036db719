/*
 * Drives two linked datasets, a master and its nested detail, through table models, cursor syncs,
 * field links, a widget binder and a pick-list delegate, and compares what each shows with what
 * the datasets hold. Data is pushed in from both ends: dataset calls must reach the models and
 * editors, while cell edits, key presses and index changes must reach the dataset. Each test
 * builds its own fixture, so no rows carry over from one test to the next. The fixture is declared
 * before the models, views and editors that point into it, so it is destroyed after them.
 */
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.Model.h"
#include "Zo.DataSet.PickList.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCursor>
#include <QTest>

namespace {

// Three master rows with Ids 1 to 3 and Names n1 to n3, where master m owns m detail rows.
// Inactive, When and Kind are never set here, and several tests rely on them being null.
struct TFixture
{
    // Detail hangs on a field of Master, so Master is declared first: members are destroyed in
    // reverse order, and Detail goes while that field still exists.
    TDataSet Master;
    TDataSet Detail;

    TFixture()
    {
        Master.AddFieldDef(QStringLiteral("Id"), ftInteger);
        // The width of 5 is what the truncation and typing tests count against; changing it
        // changes their expected texts.
        Master.AddFieldDef(QStringLiteral("Name"), ftString, 5);
        Master.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
        Master.AddFieldDef(QStringLiteral("When"), ftDateTime);
        Master.AddFieldDef(QStringLiteral("Kind"), ftInteger);
        Master.AddFieldDef(QStringLiteral("Lines"), ftDataSet);
        Master.CreateDataSet();
        Detail.AddFieldDef(QStringLiteral("Id"), ftInteger);
        Detail.AddFieldDef(QStringLiteral("Code"), ftInteger);
        // Makes the detail show the rows nested in the current master row, so moving the master
        // swaps the whole detail row set.
        Detail.SetDataSetField(&Master.FieldByName(QStringLiteral("Lines")));
        Detail.CreateDataSet();
        Detail.SetIndexFieldNames(QStringLiteral("Code"));
        // Loading with the log off keeps the fixture's own rows out of ChangeCount, which later
        // tests compare with exact numbers such as 0, 1 and 2. Logging goes back on once the rows
        // are in.
        Master.SetLogChanges(false);
        Detail.SetLogChanges(false);
        for (int m = 1; m <= 3; ++m) {
            Master.Append();
            Master.FieldByName(QStringLiteral("Id")).SetAsInteger(m);
            Master.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("n%1").arg(m));
            Master.Post();
            for (int d = 1; d <= m; ++d) {
                Detail.Append();
                Detail.FieldByName(QStringLiteral("Id")).SetAsInteger(m * 10 + d);
                // Codes fall as rows are added, so entry order and index order differ. Master 3
                // gets Ids 31, 32, 33 with Codes 9, 8, 7, and the index on Code shows them as 7,
                // 8, 9.
                Detail.FieldByName(QStringLiteral("Code")).SetAsInteger(10 - d);
                Detail.Post();
            }
        }
        Master.SetLogChanges(true);
        Detail.SetLogChanges(true);
        // Tests start on master 1, whose single detail row has Id 11 and Code 9.
        Master.First();
    }
};

// QCOMPARE returns from the function it stands in, so a mismatch here marks the test as failed but
// the calling test carries on with its next line.
void CheckCounts(const TDataSetTableModel& AModel) { QCOMPARE(AModel.rowCount(), AModel.DataSet()->RecordCount()); }

} // namespace

// Qt Test runs each private slot as a test. A slot with the same name plus _data fills the table
// first, and the test then runs once for each row of it.
class TestDataSetBinding : public QObject
{
    Q_OBJECT

private slots:
    // Every kind of change, with the model tester watching both the master and the nested model.
    void modelFollowsTheDataSet()
    {
        TFixture f;
        TDataSetTableModel master(&f.Master);
        TDataSetTableModel detail(&f.Detail);
        // The testers check the model's signals and indexes after each change and fail the running
        // test on a broken rule, so the steps below test more than the values compared.
        QAbstractItemModelTester t1(&master, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(&detail, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(master.columnCount(), 5); // the nested-dataset field is no column
        QCOMPARE(detail.rowCount(), 1);

        f.Master.Last();
        QCOMPARE(detail.rowCount(), 3);
        QCOMPARE(detail.index(0, 1).data().toString(), QStringLiteral("7")); // index order
        f.Detail.Insert();
        QCOMPARE(detail.rowCount(), 4);
        f.Detail.FieldByName(QStringLiteral("Code")).SetAsInteger(99);
        f.Detail.Post(); // moves to its place
        // The detail now holds Codes 7, 8, 9 and 99, so the posted row must sit last, at row 3,
        // wherever it was inserted.
        QCOMPARE(detail.index(3, 1).data().toString(), QStringLiteral("99"));
        f.Detail.Append();
        f.Detail.Cancel();
        f.Detail.First();
        f.Detail.Delete();
        CheckCounts(detail);
        f.Master.Cancel(); // the nested changes put the master into edit: cancel restores them
        CheckCounts(detail);
        QCOMPARE(detail.rowCount(), 3);
        // Only Ids 1 and 3 pass. The predicate is set first and then switched on, and the model
        // must drop the row for Id 2.
        f.Master.SetFilter([](const TRowView& ARow) { return ARow.AsInteger(QStringLiteral("Id")) != 2; });
        f.Master.SetFiltered(true);
        CheckCounts(master);
        // The append and post happen with controls disabled, so the count is compared only after
        // EnableControls, when the model must have caught up.
        f.Master.DisableControls();
        f.Master.Append();
        f.Master.FieldByName(QStringLiteral("Id")).SetAsInteger(9);
        f.Master.Post();
        f.Master.EnableControls();
        CheckCounts(master);
        f.Master.EmptyDataSet();
        CheckCounts(master);
        CheckCounts(detail);
        f.Master.Close();
        // A closed dataset must leave the model empty, so the count is compared with a plain 0 and
        // the dataset is not asked for its own.
        QCOMPARE(master.rowCount(), 0);
    }

    void roles()
    {
        TFixture f;
        TDataSetTableModel model(&f.Master);
        f.Master.Edit();
        // Day 6 and month 5 differ, so the expected text 06/05/2024 also pins the day-first order.
        f.Master.FieldByName(QStringLiteral("When")).SetAsDateTime(TDateTime::Encode(2024, 5, 6, 7, 8, 9));
        f.Master.FieldByName(QStringLiteral("Inactive")).SetAsBoolean(true);
        f.Master.Post();
        const int when = model.ColumnOfField(QStringLiteral("When"));
        // The field is defined as Inactive; the lower-case name here checks that the column lookup
        // ignores case.
        const int inactive = model.ColumnOfField(QStringLiteral("inactive"));
        QCOMPARE(model.index(0, when).data().toString(), QStringLiteral("06/05/2024 07:08:09"));
        QCOMPARE(model.index(0, inactive).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(1, inactive).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)); // null
        QVERIFY(model.flags(model.index(0, inactive)) & Qt::ItemIsUserCheckable);
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        // The hook is asked per row and role. An invalid QVariant means it has no style to give,
        // which is why row 1, with a null Inactive, must return no font at all.
        model.RowStyle = [](const TRowView& ARow, int ARole) -> QVariant {
            if (ARole == Qt::FontRole && ARow.AsBoolean(QStringLiteral("Inactive"))) {
                QFont font;
                font.setStrikeOut(true);
                return font;
            }
            return QVariant();
        };
        QVERIFY(model.index(0, 1).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!model.index(1, 1).data(Qt::FontRole).isValid());
        // Replaces the default columns with one: field, caption and a read-only flag. Name thus
        // moves from column 1 to column 0, and the flag must take away ItemIsEditable.
        model.SetColumns({{QStringLiteral("Name"), QStringLiteral("Nome"), true}});
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }

    void setDataMovesEditsAndReportsErrors()
    {
        TFixture f;
        TDataSetTableModel model(&f.Master);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList errors;
        model.OnError = [&](const std::exception& e) { errors << QString::fromUtf8(e.what()); };
        const int name = model.ColumnOfField(QStringLiteral("Name"));
        // The dataset stands on row 0, so editing model row 1 must first move it there. Model rows
        // count from 0 and RecNo from 1, hence the 2 below.
        QVERIFY(model.setData(model.index(1, name), QStringLiteral("abcdefgh")));
        QCOMPARE(f.Master.RecNo(), 2);
        QCOMPARE(f.Master.State(), dsEdit);
        QCOMPARE(model.index(1, name).data().toString(), QStringLiteral("abcde")); // cut at width
        QVERIFY(model.setData(model.index(2, model.ColumnOfField(QStringLiteral("Inactive"))), Qt::Checked,
                              Qt::CheckStateRole));
        QCOMPARE(f.Master.RecNo(), 3); // the edited row was posted on the way
        QCOMPARE(f.Master.RowAt(1).AsString(QStringLiteral("Name")), QStringLiteral("abcde"));
        // Id is an integer field, so the text cannot be converted. The exception must not leave
        // setData: it goes to OnError and the call returns false.
        QVERIFY(!model.setData(model.index(2, 0), QStringLiteral("not a number")));
        QCOMPARE(errors.size(), 1);
        // Row 3 is still in edit from the tick above, so writing to row 0 needs a post first. The
        // refusal must stop the move before anything is written to row 0.
        f.Master.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("refused")); };
        QVERIFY(!model.setData(model.index(0, name), QStringLiteral("x")));
        QCOMPARE(f.Master.RecNo(), 3); // a failed post keeps the row
        QCOMPARE(errors.last(), QStringLiteral("refused"));
    }

    void cursorSyncThroughAProxy()
    {
        TFixture f;
        TDataSetTableModel model(&f.Master);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        // Descending Ids put 3, 2, 1 in view rows 0, 1, 2, so a sync that mixed up proxy rows and
        // model rows would land on the wrong record.
        proxy.sort(0, Qt::DescendingOrder);
        QTableView view;
        view.setModel(&proxy);
        TDataSetCursorSync sync(&model, view.selectionModel());
        QCOMPARE(view.currentIndex().row(), 2); // Id 1 is the last row of the view
        view.setCurrentIndex(proxy.index(0, 1));
        QCOMPARE(f.Master.FieldByName(QStringLiteral("Id")).AsInteger(), 3);
        f.Master.First();
        QCOMPARE(proxy.index(view.currentIndex().row(), 0).data().toString(), QStringLiteral("1"));
        // A move the dataset refuses puts the view back on the dataset's row.
        f.Master.Edit();
        f.Master.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x"));
        f.Master.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("refused")); };
        int errors = 0;
        sync.OnError = [&](const std::exception&) { ++errors; };
        view.setCurrentIndex(proxy.index(0, 1));
        // The view's index changes twice, to the refused row and back again, yet just one error
        // may be reported: putting the index back must not count as another move.
        QCOMPARE(errors, 1);
        QCOMPARE(proxy.index(view.currentIndex().row(), 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(f.Master.State(), dsEdit);
    }

    // A view follows the cursor: when the row under its current index goes, the view moves its index to a
    // neighbour while the row is being removed, and the dataset must neither post the row that goes nor
    // lose its place.
    void rowRemovalUnderAFollowingView_data()
    {
        // The steps are words split at spaces and run in order. The codes are the detail rows
        // expected at the end, and changes is the detail's final ChangeCount.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("changes");
        const QStringList stored{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
        QTest::newRow("cancel a row inserted at the top") << "first insert cancel" << stored << 0;
        QTest::newRow("cancel a row inserted in the middle") << "last insert cancel" << stored << 0;
        QTest::newRow("cancel an appended row") << "append cancel" << stored << 0;
        // Deleting a row that was never posted must leave no trace in the log, so the count stays
        // 0, while deleting a stored row counts 1.
        QTest::newRow("delete an inserted row") << "first insert delete" << stored << 0;
        QTest::newRow("delete an appended row") << "append delete" << stored << 0;
        QTest::newRow("delete a stored row") << "last delete" << QStringList{"7", "8"} << 1;
        QTest::newRow("delete the first stored row") << "first delete" << QStringList{"8", "9"} << 1;
        // The edit step sets Code to 1. Were the row posted instead of cancelled, the list would
        // read 1, 7, 8 and not 7, 8, 9.
        QTest::newRow("cancel an edit") << "last edit cancel" << stored << 0;
        QTest::newRow("empty the master over a nested insert") << "append empty" << QStringList{} << 0;
    }
    void rowRemovalUnderAFollowingView()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, codes);
        QFETCH(int, changes);
        TFixture f;
        // Master 3 is the one with three detail rows, Codes 7, 8 and 9, which the expected lists
        // start from.
        f.Master.Last();
        TDataSetTableModel detail(&f.Detail);
        QAbstractItemModelTester tester(&detail, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTableView view;
        view.setModel(&detail);
        TDataSetCursorSync sync(&detail, view.selectionModel());
        int errors = 0;
        sync.OnError = [&](const std::exception&) { ++errors; };
        // A word that matches no branch changes nothing and goes straight to the comparison, so a
        // new step needs its own branch here.
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("first"))
                f.Detail.First();
            else if (step == QLatin1String("last"))
                f.Detail.Last();
            else if (step == QLatin1String("insert"))
                f.Detail.Insert();
            else if (step == QLatin1String("append"))
                f.Detail.Append();
            else if (step == QLatin1String("edit")) {
                f.Detail.Edit();
                f.Detail.FieldByName(QStringLiteral("Code")).SetAsInteger(1);
            } else if (step == QLatin1String("cancel"))
                f.Detail.Cancel();
            else if (step == QLatin1String("delete"))
                f.Detail.Delete();
            else if (step == QLatin1String("empty"))
                f.Master.EmptyDataSet();
            // Checked after every step, not just at the end. With no valid current index the left
            // side is -1, so RecNo must be 0 once the dataset is empty.
            QCOMPARE(view.currentIndex().isValid() ? view.currentIndex().row() : -1, f.Detail.RecNo() - 1);
        }
        // A row that is going must not be posted by the view's own index change, so the sync may
        // report no error and the dataset must end in browse state.
        QCOMPARE(errors, 0);
        QCOMPARE(f.Detail.State(), dsBrowse);
        CheckCounts(detail);
        QStringList shown;
        for (int row = 0; row < detail.rowCount(); ++row)
            shown.append(detail.index(row, 1).data().toString());
        QCOMPARE(shown, codes);
        QCOMPARE(f.Detail.ChangeCount(), changes);
    }

    // Choosing a master row in its grid shows that row's nested rows in the detail grid.
    void masterAndDetailGrids()
    {
        TFixture f;
        TDataSetTableModel master(&f.Master);
        TDataSetTableModel detail(&f.Detail);
        QAbstractItemModelTester tester(&detail, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTableView masterView, detailView;
        masterView.setModel(&master);
        detailView.setModel(&detail);
        TDataSetCursorSync masterSync(&master, masterView.selectionModel());
        TDataSetCursorSync detailSync(&detail, detailView.selectionModel());
        // Row 2 is master 3. The move must reload the detail model with three rows and set the
        // detail view on the first of them.
        masterView.setCurrentIndex(master.index(2, 0));
        QCOMPARE(f.Master.RecNo(), 3);
        QCOMPARE(detail.rowCount(), 3);
        QCOMPARE(detailView.currentIndex().row(), 0);
        detailView.setCurrentIndex(detail.index(2, 0));
        QCOMPARE(f.Detail.FieldByName(QStringLiteral("Code")).AsInteger(), 9);
        // Editing a detail cell puts the master into edit; moving the master posts both.
        QVERIFY(detail.setData(detail.index(2, 1), QStringLiteral("1")));
        QCOMPARE(f.Master.State(), dsEdit);
        masterView.setCurrentIndex(master.index(0, 0));
        QCOMPARE(f.Master.State(), dsBrowse);
        QCOMPARE(f.Detail.State(), dsBrowse);
        QCOMPARE(detail.rowCount(), 1);
        // One edited detail cell gives two changes on the master, which was itself put into edit
        // by it.
        QCOMPARE(f.Master.ChangeCount(), 2);
        masterView.setCurrentIndex(master.index(2, 0));
        // The row that showed 9 was posted with 1, so the order is now 1, 7, 8 and it comes back
        // at the top.
        QCOMPARE(detail.index(0, 1).data().toString(), QStringLiteral("1")); // posted and in index order
    }

    void lineEditLink()
    {
        TFixture f;
        QLineEdit edit;
        TFieldLink* link = CreateFieldLink(&edit, &f.Master, QStringLiteral("Name"));
        QVERIFY(link);
        QCOMPARE(edit.text(), QStringLiteral("n1"));
        f.Master.Next();
        QCOMPARE(edit.text(), QStringLiteral("n2"));
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("abc"));
        QCOMPARE(f.Master.State(), dsEdit); // auto-edit on the first key
        QCOMPARE(f.Master.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("n2")); // not yet written
        // Typed text stays in the editor until it is committed; the field must still read n2 up to
        // this call.
        link->Commit();
        QCOMPARE(f.Master.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("abc"));
        f.Master.Cancel();
        QCOMPARE(edit.text(), QStringLiteral("n2"));
        f.Master.FieldByName(QStringLiteral("Name")).SetReadOnly(true);
        // Unlocking the link must not open the editor while the field itself is read-only.
        link->SetLocked(false);
        QVERIFY(edit.isReadOnly());
        // A returned text is the reason for refusal and nullopt means accepted. The cancel above
        // brought back n2, so this validator refuses.
        link->SetValidator([](const TField& AField) -> std::optional<QString> {
            if (AField.AsString() == QStringLiteral("n2"))
                return QStringLiteral("Informe outro nome");
            return std::nullopt;
        });
        // With false the value is only checked and the tooltip stays empty; with true the refusal
        // text is also shown there.
        QVERIFY(!link->Validate(false));
        QCOMPARE(edit.toolTip(), QString());
        QVERIFY(!link->Validate(true));
        QCOMPARE(edit.toolTip(), QStringLiteral("Informe outro nome"));
    }

    // Line and memo editors stop typing at the field's width, in code points: what is saved is what shows.
    void textEditorsStopAtTheWidth_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("shown");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two UTF-16 units
        const QStringList sixSmiles(6, smile);
        const QString fiveSmiles = QStringList(5, smile).join(QString());
        // Each case is added once for the line edit and once for the memo, and the prefix keeps
        // the row names distinct.
        for (const bool memo : {false, true}) {
            const QByteArray kind = memo ? "memo: " : "line: ";
            QTest::newRow(kind + "typing past the width")
                << memo << QString() << 0 << QStringList{"a", "b", "c", "d", "e", "f", "g"} << "abcde";
            // From ab with the cursor at 1, x, y and z go in after the a and fill the width of 5.
            // The w must be dropped, and the b behind the cursor must not be pushed out.
            QTest::newRow(kind + "typing in the middle of a full text")
                << memo << QStringLiteral("ab") << 1 << QStringList{"x", "y", "z", "w"} << "axyzb";
            QTest::newRow(kind + "pairs count as one") << memo << QString() << 0 << sixSmiles << fiveSmiles;
            // Three letters leave room for two more code points, so two of the six pairs get in.
            // Counted in UTF-16 units there would be room for only one.
            QTest::newRow(kind + "pairs after plain text")
                << memo << QStringLiteral("abc") << 3 << sixSmiles << QStringLiteral("abc") + smile + smile;
        }
    }

    void textEditorsStopAtTheWidth()
    {
        QFETCH(bool, memo);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QStringList, typed);
        QFETCH(QString, shown);
        TFixture f;
        f.Master.Edit();
        f.Master.FieldByName(QStringLiteral("Name")).SetAsString(start);
        f.Master.Post();
        QLineEdit line;
        QPlainTextEdit plain;
        QWidget* editor = memo ? static_cast<QWidget*>(&plain) : static_cast<QWidget*>(&line);
        TFieldLink* link = CreateFieldLink(editor, &f.Master, QStringLiteral("Name"));
        QVERIFY(link);
        if (memo) {
            // textCursor returns a copy, so the new position has no effect until it is set back on
            // the editor.
            QTextCursor at = plain.textCursor();
            at.setPosition(cursor);
            plain.setTextCursor(at);
        } else {
            line.setCursorPosition(cursor);
        }
        for (const QString& key : typed) {
            // Sends each entry as the text of a single key event, so both halves of a surrogate
            // pair arrive together. No key code fits such text, hence Key_unknown.
            QTest::sendKeyEvent(QTest::Press, editor, Qt::Key_unknown, key, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, editor, Qt::Key_unknown, key, Qt::NoModifier);
        }
        const QString text = memo ? plain.toPlainText() : line.text();
        QCOMPARE(text, shown);
        link->Commit();
        // The commit must store just what was on screen, with nothing more cut off by the field.
        QCOMPARE(f.Master.FieldByName(QStringLiteral("Name")).AsString(), shown);
    }

    void checkComboDateAndBinder()
    {
        TFixture f;
        QWidget form;
        auto* check = new QCheckBox(&form);
        // The binder finds its widgets by dynamic properties: dataField names the field, and
        // dataSet picks a dataset from the map. Without dataSet the default passed last is used,
        // here the master.
        check->setProperty("dataField", QStringLiteral("Inactive"));
        auto* combo = new QComboBox(&form);
        combo->addItems({QStringLiteral("Zero"), QStringLiteral("Um"), QStringLiteral("Dois")});
        combo->setProperty("dataField", QStringLiteral("Kind"));
        auto* when = new QDateTimeEdit(&form);
        when->setProperty("dataField", QStringLiteral("When"));
        auto* detail = new QSpinBox(&form);
        detail->setProperty("dataField", QStringLiteral("Code"));
        detail->setProperty("dataSet", QStringLiteral("Detail"));
        const QList<TFieldLink*> links =
            TFieldBinder::BindChildren(&form, {{QStringLiteral("Detail"), &f.Detail}}, &f.Master);
        QCOMPARE(links.size(), 4);
        // The links come back in the order the children were created, so the spin box is number 3.
        // Its dataSet property must have led it to the detail.
        QCOMPARE(links.at(3)->DataSet(), &f.Detail);
        QVERIFY(!check->isChecked()); // null shows unticked
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(when->text().trimmed(), QString()); // null shows empty
        QCOMPARE(detail->value(), 9);

        check->click();
        QCOMPARE(f.Master.State(), dsEdit);
        QCOMPARE(f.Master.FieldByName(QStringLiteral("Inactive")).AsBoolean(), true); // written at once
        combo->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it by hand. The same goes for editingFinished after setDateTime below.
        emit combo->activated(2);
        QCOMPARE(f.Master.FieldByName(QStringLiteral("Kind")).AsInteger(), 2); // the index is the value
        when->setDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC));
        emit when->editingFinished();
        QCOMPARE(f.Master.FieldByName(QStringLiteral("When")).AsDateTime(), TDateTime::Encode(2024, 1, 2, 3, 4));
        f.Master.Post();
        QTest::keyClick(when, Qt::Key_Delete, Qt::ControlModifier); // clears the date
        QCOMPARE(f.Master.State(), dsEdit);
        QVERIFY(f.Master.FieldByName(QStringLiteral("When")).IsNull());
        f.Master.Cancel();
        QCOMPARE(f.Master.FieldByName(QStringLiteral("When")).AsDateTime(), TDateTime::Encode(2024, 1, 2, 3, 4));
        // Row 2 has null in Inactive and Kind, so the widgets must drop the values of row 1, and
        // Prior must bring them back.
        f.Master.Next();
        QVERIFY(!check->isChecked());
        QCOMPARE(combo->currentIndex(), -1);
        f.Master.Prior();
        QCOMPARE(combo->currentIndex(), 2);

        auto* stray = new QLineEdit(&form);
        stray->setProperty("dataField", QStringLiteral("Name"));
        stray->setProperty("dataSet", QStringLiteral("Missing"));
        // The map is empty, so the name Missing cannot be found. The binder must throw and not
        // fall back to the default dataset. The widget passed in carries the properties itself, so
        // it is bound as well as its children.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TFieldBinder::BindChildren(stray, {}, &f.Master));
    }

    void pickListDelegate()
    {
        TDataSet list;
        list.AddFieldDef(QStringLiteral("Id"), ftInteger);
        list.AddFieldDef(QStringLiteral("Name"), ftString, 20);
        list.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
        list.CreateDataSet();
        // The first element fixes the tuple type, and the braced ones after it take the same type.
        for (const auto& [id, name, inactive] :
             {std::tuple{1, "Corte", false}, {2, "Solda", true}, {3, "Pintura", false}}) {
            list.Append();
            list.Fields(0)->SetAsInteger(id);
            list.Fields(1)->SetAsString(QString::fromLatin1(name));
            list.Fields(2)->SetAsBoolean(inactive);
            list.Post();
        }
        TFixture f;
        TDataSetTableModel model(&f.Master);
        TPickListDelegate delegate(&list, QStringLiteral("Id"), QStringLiteral("Name"));
        // Limits what the editor offers, not what can be named: Solda is left out of the combo,
        // but a cell that already holds key 2 still shows its name.
        delegate.Filter = [](const TRowView& ARow, const QModelIndex&) {
            return !ARow.AsBoolean(QStringLiteral("Inactive"));
        };
        const QModelIndex cell = model.index(0, model.ColumnOfField(QStringLiteral("Kind")));
        f.Master.Edit();
        f.Master.FieldByName(QStringLiteral("Kind")).SetAsInteger(2);
        f.Master.Post();
        QCOMPARE(delegate.DisplayOf(cell.data(TDataSetTableModel::ValueRole)),
                 QStringLiteral("Solda")); // inactive, still named
        QWidget parent;
        // The editor has a parent and an owner at once. It is declared after the parent and so is
        // deleted first, which takes it off the parent's child list and avoids a second delete.
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), cell));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QCOMPARE(combo->count(), 3); // empty entry + two active rows
        delegate.setEditorData(combo, cell);
        QCOMPARE(combo->currentIndex(), -1); // the inactive key is not offered
        // The entries are the empty one, Corte and Pintura, so index 2 is Pintura and its key 3
        // must be written, not the index.
        combo->setCurrentIndex(2);
        delegate.setModelData(combo, &model, cell);
        QCOMPARE(f.Master.FieldByName(QStringLiteral("Kind")).AsInteger(), 3);
    }
};

// The generated moc source has to be included after this because the Q_OBJECT class is defined in
// a .cpp and not in a header.
QTEST_MAIN(TestDataSetBinding)
#include "tst_dataset_binding.moc"
