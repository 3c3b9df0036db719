/*
 * Checks how nested datasets load an order with its items and their operations, track changes to
 * them and turn them back into objects. A record goes in with SetObject, is edited through the
 * three linked datasets, and comes out with GetObject for comparison as JSON text. The detail
 * datasets show the rows of the current master row only, so moving a master's cursor decides what
 * the next call on a detail works on. Tests that need all rows walk them under every master
 * instead. Each test builds its own datasets, and only the class registration is shared.
 */
#include "order_fixture.h"

#include "Zo.Framework.Registration.h"
#include "Zo.Helpers.h"
#include "Zo.Json.Utils.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Compares whole records with all nested lists in one step, and a failed comparison shows both
// texts.
QString Json(const TJsonObject& AObject) { return TJsonUtils::SaveObjectToString(AObject); }

// Changed rows of a dataset under every master row, as "slug:status".
QStringList Changes(const TDataSet& ADataSet)
{
    QStringList result;
    // The last argument of the walk brings in deleted rows too. Without it a deletion would be
    // missing from the list.
    ADataSet.ForEachRowAllMasters(
        [&](const TRowView& ARow) {
            // The status is written as its number: in the expected lists below 1 is an edited row,
            // 2 an inserted and 3 a deleted one.
            if (ARow.UpdateStatus() != usUnmodified)
                result
                    << QStringLiteral("%1:%2").arg(ARow.AsString(QStringLiteral("Slug"))).arg(int(ARow.UpdateStatus()));
        },
        true);
    return result;
}

// Notes each call in a list owned by the test, so the order of lookups and resets can be checked
// without a real lookup.
class TLookupsProbe : public IObjectDataSetLookups
{
public:
    QStringList* Log;
    explicit TLookupsProbe(QStringList* ALog) : Log(ALog) {}
    void Execute(TField& AField) override { *Log << QStringLiteral("lookup ") + AField.FieldName(); }
    void ResetHistory() override { *Log << QStringLiteral("reset"); }
};

} // namespace

class TestObjectDataSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterFrameworkClasses();
        RegisterOrderFixture();
    }

    void roundTripKeepsTheRecord()
    {
        // The arguments are the order's Id, the number of items and the number of operations in
        // each item.
        auto order = MakeOrder(1, 2, 3);
        // Items and operations arrive out of their index order: the lists come back in it.
        order->Items()->Add(order->Items()->Extract(0));
        TOrderDataSets ds;
        ds.Orders.SetObject(order.get());
        QCOMPARE(ds.Orders.State(), dsBrowse);
        QCOMPARE(ds.Items.State(), dsBrowse);
        QCOMPARE(ds.Orders.ChangeCount(), 0);
        QCOMPARE(ds.Items.RecordCount(), 2);
        // Six operations are loaded, but the count covers the three of the current item.
        QCOMPARE(ds.Operations.RecordCount(), 3);
        auto back = ds.Orders.GetObjectAs<TOrderFixtureDto>();
        QVERIFY(back);
        // Built anew, because the list inside the first order was rearranged above and no longer
        // has the expected sequence.
        auto expected = MakeOrder(1, 2, 3);
        QCOMPARE(Json(*back), Json(*expected));
        QCOMPARE(back->Items()->Items(1)->Operations()->Count(), 3);
        QCOMPARE(ds.Orders.ChangeCount(), 0); // reading changes nothing
    }

    // Edit, insert and delete under two different items; every change is in the log afterwards.
    void changesUnderTwoMasterRows()
    {
        auto order = MakeOrder(1, 2, 3);
        TOrderDataSets ds;
        ds.Orders.SetObject(order.get());
        // The master is put into edit first and posted last, so all the nested edits lie within
        // one edit of the order.
        ds.Orders.Edit();
        // Item 1: edit its second operation.
        QVERIFY(ds.Operations.Locate(QStringLiteral("Sequence"), 20));
        ds.Operations.Edit();
        ds.Operations.FieldByName(QStringLiteral("Commentary")).SetAsString(QStringLiteral("ajustada"));
        ds.Operations.Post();
        // Item 2: insert an operation and delete its first one.
        ds.Items.Last();
        // Moving to the last item has switched the operations to that item's rows, so the new one
        // is linked to it.
        ds.Operations.Append();
        const QString newSlug = ds.Operations.FieldByName(QStringLiteral("Slug")).AsString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(newSlug).hasMatch());
        // The link is filled in on Append from the current item, whose Id is 102. Nothing in the
        // test assigns it.
        QCOMPARE(ds.Operations.FieldByName(QStringLiteral("OrderItemId")).AsInteger(), 102);
        QCOMPARE(ds.Operations.FieldByName(QStringLiteral("Id")).AsInteger(), 10203 + 1); // above the loaded Ids
        // The loaded operations have lower sequence values, so 40 places the new one last, where
        // it is looked up below.
        ds.Operations.FieldByName(QStringLiteral("Sequence")).SetAsInteger(40);
        ds.Operations.Post();
        ds.Operations.First();
        ds.Operations.Delete();
        ds.Orders.Post();

        // The deleted row is still listed at its place, and the new one comes after the loaded
        // rows. Rows that were not touched do not appear.
        QCOMPARE(Changes(ds.Operations), QStringList({QStringLiteral("op1-1-2:1"), QStringLiteral("op1-2-1:3"),
                                                      newSlug + QStringLiteral(":2")}));
        // No field of an item was edited. Both items count as modified because operations under
        // them changed.
        QCOMPARE(Changes(ds.Items), QStringList({QStringLiteral("item1-1:1"), QStringLiteral("item1-2:1")}));
        QCOMPARE(Changes(ds.Orders), QStringList({QStringLiteral("order1:1")}));
        // Three operations, two items and the order itself.
        QCOMPARE(ds.Orders.ChangeCount(), 6);
        // The record as it now is goes back with the new operation and without the deleted one.
        auto back = ds.Orders.GetObjectAs<TOrderFixtureDto>();
        QCOMPARE(back->Items()->Items(1)->Operations()->Count(), 3);
        QCOMPARE(back->Items()->Items(1)->Operations()->Items(2)->FSequence, 40);
        QCOMPARE(back->Items()->Items(0)->Operations()->Items(1)->FCommentary, QStringLiteral("ajustada"));
        // Cancelling every pending change returns the record as it was loaded.
        ds.Orders.CancelUpdates();
        QCOMPARE(ds.Orders.ChangeCount(), 0);
        QCOMPARE(Json(*ds.Orders.GetObject()), Json(*order));
    }

    void numbering_data()
    {
        QTest::addColumn<QList<int>>("loaded");
        QTest::addColumn<bool>("increment");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QList<int>>("ids");
        // Numbering starts at 0 when nothing has been loaded.
        QTest::newRow("empty dataset") << QList<int>{} << true << false << QList<int>{0, 1, 2};
        // The highest Id counts and not the last one loaded: after 7 and then 3 the next is 8.
        QTest::newRow("after loaded Ids 7 and 3") << QList<int>{7, 3} << true << false << QList<int>{8, 9};
        // Emptying forgets the loaded Ids as well as the rows, so numbering starts at 0 again.
        QTest::newRow("after emptying") << QList<int>{7, 3} << true << true << QList<int>{0, 1};
        // The loaded 7 has no effect and both new rows get the same Id.
        QTest::newRow("numbering off") << QList<int>{7} << false << false << QList<int>{1, 1};
    }
    void numbering()
    {
        QFETCH(QList<int>, loaded);
        QFETCH(bool, increment);
        QFETCH(bool, empty);
        QFETCH(QList<int>, ids);
        TOrderDataSets ds;
        // Set before the rows are loaded, so the setting is in force for loading and appending
        // alike.
        ds.Orders.SetIncrementEnabled(increment);
        for (int id : loaded) {
            auto order = MakeOrder(id, 0, 0);
            ds.Orders.SetObject(order.get());
        }
        if (empty)
            ds.Orders.EmptyDataSet();
        QList<int> got;
        for (int i = 0; i < ids.size(); ++i) {
            ds.Orders.Append();
            got << ds.Orders.FieldByName(QStringLiteral("Id")).AsInteger();
            // Each row is posted before the next is appended, so the Ids come from separate
            // finished inserts.
            ds.Orders.Post();
        }
        QCOMPARE(got, ids);
    }

    void nestedCountersAreTheirOwn()
    {
        TOrderDataSets ds;
        ds.Orders.Append(); // Id 0
        ds.Orders.Post();
        ds.Orders.Append(); // Id 1
        // The second order is still in insert state. Its Id is already assigned, which is why the
        // item can take it as OrderId.
        ds.Items.Append();
        QCOMPARE(ds.Items.FieldByName(QStringLiteral("Id")).AsInteger(), 0);
        QCOMPARE(ds.Items.FieldByName(QStringLiteral("OrderId")).AsInteger(), 1); // the new master's Id
        ds.Items.Post();
        ds.Orders.Post();
        ds.Orders.First();
        ds.Items.Append();
        // The items have one counter for all orders. This is the first item under order 0, yet it
        // gets 1 because the other order's item took 0.
        QCOMPARE(ds.Items.FieldByName(QStringLiteral("Id")).AsInteger(), 1);
        // The row goes away but its number is not given back, so the item appended at the end gets
        // 2.
        ds.Items.Cancel();
        ds.Orders.EmptyDataSet(); // resets the master's counter only
        ds.Orders.Append();
        QCOMPARE(ds.Orders.FieldByName(QStringLiteral("Id")).AsInteger(), 0);
        ds.Items.Append();
        QCOMPARE(ds.Items.FieldByName(QStringLiteral("Id")).AsInteger(), 2);
    }

    void masterLinkErrors()
    {
        TOrderDataSets ds;
        // The master field is a field of the detail, the one that takes the master's Id, so the
        // message names the items dataset and not the orders.
        ds.Items.SetMasterField(QStringLiteral("Missing"));
        ds.Orders.Append();
        try {
            ds.Items.Append();
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Master field \"Missing\" not exists on \"odsItem\"."));
        }
        QCOMPARE(ds.Items.State(), dsInsert); // the row stays inserted
        ds.Items.Cancel();

        // A pair made by hand, since this case needs a master that has no Id field.
        TObjectDataSet master, detail;
        master.setObjectName(QStringLiteral("odsNoId"));
        master.AddFieldDef(QStringLiteral("Lines"), ftDataSet);
        master.CreateDataSet();
        detail.setObjectName(QStringLiteral("odsLines"));
        detail.AddFieldDef(QStringLiteral("MasterId"), ftInteger);
        detail.SetMasterField(QStringLiteral("MasterId"));
        // The link needs the master's dataset field, so the master is created first; the detail is
        // linked before it is created itself.
        detail.SetDataSetField(&master.FieldByName(QStringLiteral("Lines")));
        detail.CreateDataSet();
        // The detail row needs a master row to belong to. Only then does the append get as far as
        // reading the missing Id.
        master.Append();
        try {
            detail.Append();
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Field \"Id\" not exists on \"odsNoId\"."));
        }
    }

    void cloneGetsNoIdsAndFreshSlugs()
    {
        auto order = MakeOrder(5, 2, 2);
        TOrderDataSets ds;
        ds.Items.SetNonClonableFields({QStringLiteral("FinishedDateTime")});
        ds.Operations.SetNonClonableFields({QStringLiteral("Finished")});
        // Gives the field a value to lose. Left empty, it would be null in the copy whether or not
        // it was excluded.
        order->Items()->Items(0)->FFinishedDateTime = TDateTime::Encode(2024, 5, 1);
        // The second argument asks for a copy as a new record instead of a load of the existing
        // one.
        ds.Orders.SetObject(order.get(), true);
        QCOMPARE(ds.Orders.State(), dsInsert); // shown as a new, unsaved record
        QCOMPARE(ds.Items.State(), dsBrowse);
        // The copy takes no number from the counter either, unlike a row made with Append.
        QVERIFY(ds.Orders.FieldByName(QStringLiteral("Id")).IsNull());
        QSet<QString> slugs;
        const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        // A failed check inside the callback leaves only the callback, so the walk goes on with
        // the next row.
        for (const TDataSet* d : std::initializer_list<const TDataSet*>{&ds.Items, &ds.Operations})
            d->ForEachRowAllMasters(
                [&](const TRowView& ARow) {
                    QVERIFY(ARow.IsNull(QStringLiteral("Id")));
                    QCOMPARE(ARow.UpdateStatus(), usInserted);
                    QVERIFY(hex.match(ARow.AsString(QStringLiteral("Slug"))).hasMatch());
                    slugs << ARow.AsString(QStringLiteral("Slug"));
                    if (d == &ds.Items)
                        QVERIFY(ARow.IsNull(QStringLiteral("FinishedDateTime")));
                    else
                        QVERIFY(ARow.IsNull(QStringLiteral("Finished")));
                },
                true);
        // A set drops duplicates, so six entries prove that the two items and four operations all
        // have different slugs.
        QCOMPARE(slugs.size(), 2 + 4);
        QCOMPARE(ds.Items.RowAt(0).AsString(QStringLiteral("Title")), QStringLiteral("Item 1")); // the rest copied
        ds.Orders.Post();
        // Nothing counts as loaded: the order, its two items and its four operations are all
        // pending inserts.
        QCOMPARE(ds.Orders.ChangeCount(), 1 + 2 + 4);
    }

    // While loading: no lookups, no field-change, modification or new-row events; OnAfterSetObject once
    // per call, also for nothing, another class, or a failing copy.
    void loadingIsQuiet()
    {
        TOrderDataSets ds;
        QStringList log;
        // Only the items get the probe, so later log entries come from edits of items.
        ds.Items.SetLookups(std::make_unique<TLookupsProbe>(&log));
        int changes = 0, modified = 0, defined = 0, after = 0, setObject = 0;
        // The three datasets share the counters, so one event from any of them during the load
        // shows up in the sum.
        for (TObjectDataSet* d : {&ds.Orders, &ds.Items, &ds.Operations}) {
            d->OnFieldValueChange = [&](TField&) { ++changes; };
            d->OnModifyRecord = [&](TObjectDataSet&) { ++modified; };
            d->OnDefineNewValues = [&](TObjectDataSet&) { ++defined; };
            d->OnSetObject = [&](TObjectDataSet&) { ++setObject; };
        }
        ds.Orders.OnAfterSetObject = [&](TObjectDataSet&) { ++after; };
        auto order = MakeOrder(1, 2, 2);
        ds.Orders.SetObject(order.get());
        QCOMPARE(changes + modified + defined, 0);
        QCOMPARE(log, QStringList());
        // This event comes once for each row loaded on each level: one order, two items and four
        // operations.
        QCOMPARE(setObject, 1 + 2 + 4);
        QCOMPARE(after, 1);
        ds.Orders.SetObject(nullptr);
        auto item = std::make_unique<TOrderItemFixtureDto>();
        ds.Orders.SetObject(item.get());
        // The two calls that load nothing have each fired the event, which makes three with the
        // first load.
        QCOMPARE(after, 3);
        // Neither null nor an object of another class adds a row or removes the loaded order.
        QCOMPARE(ds.Orders.RecordCount(), 1);

        // A user edit runs them.
        ds.Items.Edit();
        ds.Items.FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("novo"));
        QCOMPARE(log, QStringList({QStringLiteral("lookup Title")}));
        QCOMPARE(changes, 1);
        ds.Items.Post();
        // The event comes with Post and not with each assignment, and only the items dataset has
        // posted.
        QCOMPARE(modified, 1);
        // Posting a row ends the lookup history, so values accepted in one row do not carry over
        // to the next edit.
        QCOMPARE(log.last(), QStringLiteral("reset"));
        ds.Items.SetLookupEnabled(false);
        ds.Items.Edit();
        ds.Items.FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("outro"));
        // Still the two entries from before: with lookups off the assignment does not call the
        // probe.
        QCOMPARE(log.count(), 2);

        // A copy error: the state is restored and OnAfterSetObject still fires.
        ds.Items.Cancel();
        TOrderDataSets bad;
        // The type of a field can be changed only while the dataset is closed. The order's title
        // is text that an integer field cannot take, so the copy fails partway.
        bad.Orders.Close();
        bad.Orders.FieldDefs()[bad.Orders.FieldIndex(QStringLiteral("Title"))].DataType = ftInteger;
        bad.Orders.CreateDataSet();
        int badAfter = 0;
        bad.Orders.OnAfterSetObject = [&](TObjectDataSet&) { ++badAfter; };
        QVERIFY_THROWS_EXCEPTION(Exception, bad.Orders.SetObject(order.get()));
        QCOMPARE(badAfter, 1);
        // The switches that loading turns on or off must be back after the exception, or later
        // edits would go on as if a load were running.
        QVERIFY(!bad.Orders.IsSettingObject());
        QVERIFY(!bad.Orders.ControlsDisabled());
        QVERIFY(bad.Orders.LogChanges());
        QVERIFY(bad.Orders.IsEmpty()); // no half-loaded row
        QCOMPARE(bad.Orders.State(), dsBrowse);

        // A nested row that fails takes its whole record away, and leaves the rows loaded before alone.
        TOrderDataSets nested;
        auto first = MakeOrder(1, 2, 2);
        nested.Orders.SetObject(first.get());
        // Only the operations are recreated. The failure then comes on the third level, when the
        // second order and its first item already have rows.
        nested.Operations.Close();
        nested.Operations.FieldDefs()[nested.Operations.FieldIndex(QStringLiteral("Commentary"))].DataType = ftInteger;
        nested.Operations.CreateDataSet();
        auto second = MakeOrder(2, 2, 2);
        QVERIFY_THROWS_EXCEPTION(Exception, nested.Orders.SetObject(second.get()));
        // The rows of the second order that were already added are gone again, and no change is
        // left in the log.
        QCOMPARE(nested.Orders.RecordCount(), 1);
        QCOMPARE(nested.Orders.State(), dsBrowse);
        QCOMPARE(nested.Orders.ChangeCount(), 0);
        QCOMPARE(nested.Orders.FieldByName(QStringLiteral("Id")).AsInteger(), 1);
        QCOMPARE(nested.Items.RecordCount(), 2);
    }

    void deletingARowDeletesItsNestedRows()
    {
        auto order = MakeOrder(1, 2, 3);
        TOrderDataSets ds;
        ds.Orders.SetObject(order.get());
        ds.Items.First();
        // Shows the operations of the first item, the ones that must go with it.
        ds.Operations.First();
        ds.Items.Delete();
        QCOMPARE(ds.Orders.State(), dsEdit); // the outermost master is put into edit
        QCOMPARE(ds.Items.RecordCount(), 1);
        QStringList deleted;
        ds.Operations.ForEachRowAllMasters(
            [&](const TRowView& ARow) {
                if (ARow.UpdateStatus() == usDeleted)
                    deleted << ARow.AsString(QStringLiteral("Slug"));
            },
            true);
        // The three operations of the second item are not in the list, so the deletion stays
        // within the deleted row.
        QCOMPARE(deleted,
                 QStringList({QStringLiteral("op1-1-1"), QStringLiteral("op1-1-2"), QStringLiteral("op1-1-3")}));
        ds.Orders.Cancel(); // and the edit of the master undoes it all
        QCOMPARE(ds.Items.RecordCount(), 2);
        QCOMPARE(ds.Orders.ChangeCount(), 0);
    }

    void detailRowsOfARowThatIsNotCurrent()
    {
        auto order = MakeOrder(1, 2, 3);
        TOrderDataSets ds;
        ds.Orders.SetObject(order.get());
        ds.Items.First();
        ds.Operations.Last();
        ds.Items.Edit();
        // Removes op1-1-3, the last operation of the first item.
        ds.Operations.Delete();
        // Collected as pairs and sorted before the comparison, so the test does not depend on the
        // order in which rows are visited.
        QStringList seen;
        ds.Items.ForEachRowAllMasters(
            [&](const TRowView& AItem) {
                ds.Operations.ForEachDetailRow(AItem, [&](const TRowView& AOperation) {
                    seen << AItem.AsString(QStringLiteral("Slug")) + QLatin1Char('/')
                                + AOperation.AsString(QStringLiteral("Slug"));
                });
            },
            false);
        // The deleted operation is left out; the second item's rows come although the first is current.
        seen.sort();
        QCOMPARE(seen, QStringList({"item1-1/op1-1-1", "item1-1/op1-1-2", "item1-2/op1-2-1", "item1-2/op1-2-2",
                                    "item1-2/op1-2-3"}));
        // Walking all items with their details leaves the cursor where it was, so a caller need
        // not save and restore it.
        QCOMPARE(ds.Items.RecNo(), 1);
        // A row of another dataset than the master gives nothing.
        int count = 0;
        // The operations hang on the items, so a row of an order is two levels up and has no
        // detail rows there.
        ds.Orders.ForEachRowAllMasters(
            [&](const TRowView& ARow) { ds.Operations.ForEachDetailRow(ARow, [&](const TRowView&) { ++count; }); },
            false);
        QCOMPARE(count, 0);
    }

    void progressOfALongList()
    {
        // No operations, so the steps reported can only come from the 120 items.
        auto order = MakeOrder(1, 120, 0);
        TOrderDataSets ds;
        QList<int> positions;
        int total = 0;
        // Called once for each item with the total and a position counted from 1: 1 of 120 up to
        // 120 of 120.
        ds.Orders.OnSetObjectProgess = [&](int ACount, int APosition) {
            total = ACount;
            positions << APosition;
        };
        // Attached before the load, so it counts the change signals of the whole load.
        QSignalSpy resets(&ds.Items, &TDataSet::DataSetChanged);
        ds.Orders.SetObject(order.get());
        QCOMPARE(total, 120);
        QCOMPARE(positions.size(), 120);
        QCOMPARE(positions.first(), 1);
        QCOMPARE(positions.last(), 120);
        QCOMPARE(ds.Items.RecordCount(), 120);
        QVERIFY2(resets.count() <= 3, qPrintable(QString::number(resets.count()))); // repaints once, not per row
    }

    void loadedTextsStayWholeTypedTextsAreCut()
    {
        auto order = MakeOrder(1, 0, 0);
        // Seven characters, but eight UTF-16 units, since the emoji takes two. Both exceed the
        // size of 5 given to the datasets below.
        order->FTitle = QString::fromUtf8("abcd\U0001F600ef");
        TOrderDataSets ds(5);
        ds.Orders.SetObject(order.get());
        QCOMPARE(ds.Orders.FieldByName(QStringLiteral("Title")).AsString(), order->FTitle);
        QCOMPARE(Json(*ds.Orders.GetObject()), Json(*order)); // a record passing through goes back unchanged
        ds.Orders.Edit();
        ds.Orders.FieldByName(QStringLiteral("Title")).SetAsString(QString::fromUtf8("wxyz\U0001F600ef"));
        // The limit counts whole characters: four letters and the emoji are kept although they
        // take six units, and the pair is not split. The text "ef" is cut.
        QCOMPARE(ds.Orders.FieldByName(QStringLiteral("Title")).AsString(), QString::fromUtf8("wxyz\U0001F600"));
    }
};

// The fixture datasets are used without any window, so the standard test main is enough here.
QTEST_MAIN(TestObjectDataSet)
#include "tst_objectdataset.moc"
