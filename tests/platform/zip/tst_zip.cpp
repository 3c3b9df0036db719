/*
 * Checks TZipArchive on archives that MakeZip writes: listing, finding and reading members, the
 * limits on sizes and member count, and input that does not open. A reader gets the archive's
 * bytes and its TZipLimits when it is constructed, so a refused archive shows through IsOpen and
 * Error before anything is read. Read fills the caller's buffer and returns false on failure, with
 * the reason left in Error. The slots ending in _data supply the rows for the slots they are named
 * after.
 */
#include "ZipFixtures.h"
#include "Zo.Zip.h"

#include <QTest>

class TestZip : public QObject
{
    Q_OBJECT

private slots:
    void membersByName();
    void limits_data();
    void limits();
    void sharedInflationCounter();
    void notAnArchive_data();
    void notAnArchive();
};

void TestZip::membersByName()
{
    const QByteArray big(100000, 'b');
    TZipArchive archive(
        MakeZip(
            {{QStringLiteral("Dir/First.txt"), "one"}, {QStringLiteral("dir/"), {}}, {QStringLiteral("big.bin"), big}}),
        TZipLimits());
    QVERIFY2(archive.IsOpen(), qPrintable(archive.Error()));
    QCOMPARE(archive.Names(),
             QStringList({QStringLiteral("Dir/First.txt"), QStringLiteral("dir/"), QStringLiteral("big.bin")}));
    // The search ignores case but answers with the name as stored in the archive; a name that is
    // not there gives a null or empty string.
    QCOMPARE(archive.Find(QStringLiteral("dir/first.TXT")), QStringLiteral("Dir/First.txt"));
    QCOMPARE(archive.Find(QStringLiteral("nothing")), QString());
    QByteArray content;
    QVERIFY(archive.Read(QStringLiteral("dir/first.txt"), content));
    QCOMPARE(content, QByteArray("one"));
    QVERIFY(archive.Read(QStringLiteral("big.bin"), content));
    QCOMPARE(content, big);
    // The buffer still holds the 100000 bytes of big.bin here, so the emptiness check below proves
    // that a failed Read clears it.
    QVERIFY(!archive.Read(QStringLiteral("absent.txt"), content));
    QCOMPARE(archive.Error(), QStringLiteral("The zip archive has no member \"absent.txt\""));
    QVERIFY(content.isEmpty());
}

void TestZip::limits_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("error");
    const QByteArray kib(1 << 10, 'k');
    const QByteArray mib(1 << 20, 'x');
    // One byte past the limit that limits() sets: 1048577 bytes against 1 << 20 = 1048576.
    const QByteArray overMib = mib + 'y';
    QList<TZipMember> lying = {{QStringLiteral("a.txt"), overMib}};
    // A size of 0 or more sends MakeZip down its raw branch: the header claims 10 bytes, while the
    // packed data and the checksum cover all 1048577.
    lying.last().DeclaredSize = 10;
    QTest::newRow("member larger than allowed") << MakeZip({{QStringLiteral("a.txt"), overMib}}) << "a.txt"
                                                << "The member \"a.txt\" inflates beyond the limit of 1 MiB";
    // minizip stops at the declared size; the checksum then fails.
    QTest::newRow("member lying about its size") << MakeZip(lying) << "a.txt"
                                                 << "fails its checksum";
    // The limit is inclusive. An empty error text tells limits() to expect success.
    QTest::newRow("member exactly at the limit") << MakeZip({{QStringLiteral("a.txt"), mib}}) << "a.txt" << QString();
    // Twelve members of 1 KiB are far below the size limit, so the count of 10 is the only limit
    // they pass.
    QList<TZipMember> many;
    for (int i = 0; i < 12; ++i)
        many << TZipMember{QStringLiteral("m%1").arg(i), kib};
    QTest::newRow("more members than allowed") << MakeZip(many) << "m0"
                                               << "holds more than 10 members";
}

void TestZip::limits()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, member);
    QFETCH(QString, error);
    TZipLimits limits;
    limits.MaxMemberSize = 1 << 20;
    limits.MaxMembers = 10;
    TZipArchive archive(data, limits);
    QByteArray content;
    // A limit may be enforced on opening or on reading. The short circuit skips Read when opening
    // failed, so Error keeps the text of the step that refused.
    const bool ok = archive.IsOpen() && archive.Read(member, content);
    if (error.isEmpty()) {
        QVERIFY2(ok, qPrintable(archive.Error()));
        QCOMPARE(content.size(), qsizetype(1 << 20));
    } else {
        QVERIFY(!ok);
        QVERIFY2(archive.Error().contains(error), qPrintable(archive.Error()));
    }
}

void TestZip::sharedInflationCounter()
{
    // Two readers over one archive count against one limit of the whole; the caller's words name it.
    const QByteArray data =
        MakeZip({{QStringLiteral("a"), QByteArray(600 << 10, 'a')}, {QStringLiteral("b"), QByteArray(600 << 10, 'b')}});
    TZipLimits limits;
    // One member of 600 KiB (614400 bytes) fits into 1048576, but two make 1228800 and do not.
    limits.MaxInflatedSize = 1 << 20;
    // Declared before the readers that get its address, so it is destroyed after them.
    std::atomic<qint64> inflated{0};
    // These words replace "zip archive" and "member" in the error texts.
    const TZipTerms terms{QStringLiteral("workbook"), QStringLiteral("part")};
    TZipArchive first(data, limits, terms, &inflated);
    TZipArchive second(data, limits, terms, &inflated);
    QByteArray content;
    QVERIFY(first.Read(QStringLiteral("a"), content));
    QVERIFY(!second.Read(QStringLiteral("b"), content));
    QCOMPARE(second.Error(), QStringLiteral("The workbook inflates beyond the limit of 1 MiB (possibly a zip bomb)"));
    // Alone, the second member fits.
    TZipArchive alone(data, limits, terms);
    QVERIFY(alone.Read(QStringLiteral("b"), content));
    QVERIFY(!alone.Read(QStringLiteral("c"), content));
    QCOMPARE(alone.Error(), QStringLiteral("The workbook has no part \"c\""));
}

void TestZip::notAnArchive_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    const QByteArray good = MakeZip({{QStringLiteral("a"), "text"}});
    QTest::newRow("empty") << QByteArray() << "The file is not a valid zip archive";
    QTest::newRow("signature only") << QByteArray("PK\x03\x04 not really") << "The file is not a valid zip archive";
    // The start of the archive is intact, so the message differs from the one for bytes that are
    // no archive at all.
    QTest::newRow("end record cut") << good.left(good.size() - 10) << "The zip archive's directory is corrupt";
}

void TestZip::notAnArchive()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    TZipArchive archive(data, TZipLimits());
    QVERIFY(!archive.IsOpen());
    QCOMPARE(archive.Error(), error);
    QByteArray content;
    // Reading from an archive that did not open fails too and must leave the opening error in
    // place.
    QVERIFY(!archive.Read(QStringLiteral("a"), content));
    QCOMPARE(archive.Error(), error);
}

QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
