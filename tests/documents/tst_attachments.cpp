/*
 * Tests the attachments window, from its text and file-name helpers up to the buttons in its rows,
 * against the test server of TDomainClientFixture. Attach stores a file through the controller,
 * and OpenFrame opens a window for a record and waits until its frame is unlocked. A test then
 * replaces the frame's callbacks, acts, waits with Settle for background work and compares the
 * requests the server recorded. Client, server and temporary folder are shared by all tests, so
 * init deletes stored attachments and clears the recorded requests before each one.
 */
#include "Business.Attachment.Consts.h"
#include "Business.Attachment.DescriptionForm.h"
#include "Business.Attachment.Form.h"
#include "Business.Attachment.FileTypes.h"
#include "Business.Attachment.Frame.h"
#include "Controller.Attachment.h"
#include "Documents.Model.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Zo.Dialogs.Exceptions.h"

#include <QDir>
#include <QJsonDocument>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

// Each window test works on parent slugs of its own, such as rec2 or rec5, so a listing does not
// mix the files of two tests.
class TAttachmentsTest : public TWindowTestBase
{
    Q_OBJECT

    // Background work under a loaded machine and the sanitizers: a generous deadline.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    TDomainClientFixture FClient;
    // Holds the files to upload and the downloaded one; the folder is deleted together with the
    // test object.
    QTemporaryDir FDir;

    TTestServer& Server() { return FClient.Server(); }
    QString Tenant() const { return QLatin1String(TDomainClientFixture::Tenant); }

    // Ends the whole program when the file cannot be written: QVERIFY returns without a value and
    // so cannot be used in a function that returns the path.
    QString WriteFile(const QString& AName, const QByteArray& AContent)
    {
        const QString path = FDir.filePath(AName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(AContent) != AContent.size())
            qFatal("cannot write the fixture file");
        return path;
    }

    // An attachment stored through the server's own route.
    QString Attach(const QString& AParentSlug, const QString& AName, const QByteArray& AContent)
    {
        TAttachmentUploadDto upload;
        upload.FParentSlug = AParentSlug;
        upload.FFileNameWithExt = AName;
        upload.FFileContent = AContent;
        TAttachmentController::Upload(upload);
        // The slug is given by the server, so it is read back from the last stored record. This
        // relies on new records being added at the end and on no other upload running in between.
        return Server().Records(Tenant(), QStringLiteral("TAttachmentDto")).last()[QStringLiteral("Slug")].toString();
    }

    TAttachmentFrame* OpenFrame(const QString& AParentSlug)
    {
        auto* form = OpenWindow<TAttachmentForm>(nullptr, AParentSlug, QStringLiteral("Tipo de Trabalho"));
        TAttachmentFrame* frame = form->AttachmentFrame();
        // QVERIFY returns without a value, hence the lambda inside a function that returns a
        // pointer. A timeout marks the test as failed but leaves only the lambda, and the frame is
        // still returned.
        [&] { QVERIFY(Settle([&] { return !frame->IsLocked(); })); }();
        return frame;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FClient.Start();
        RegisterDocumentsModelClasses();
    }

    void cleanupTestCase() { FClient.Stop(); }

    // Qt Test calls this before each test and each data row. It hides the init of the base class,
    // which is therefore called by name.
    void init()
    {
        TWindowTestBase::init();
        for (const QJsonObject& record : Server().Records(Tenant(), QStringLiteral("TAttachmentDto")))
            TAttachmentController::Delete(record[QStringLiteral("Slug")].toString());
        // Comes last because the deletions above are requests too and would otherwise be counted
        // by the tests.
        Server().ClearRequests();
    }

    // Case and surrounding blanks do not matter when an extension is matched. One without a kind
    // of its own, such as docm or the empty text, gets the unknown picture.
    void fileKinds_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("resource");
        QTest::addRow("PDF") << "PDF"
                             << "IM_FILE_TYPE_PDF_40";
        QTest::addRow("Pdf") << "Pdf"
                             << "IM_FILE_TYPE_PDF_40";
        QTest::addRow("blanks") << " pdf "
                                << "IM_FILE_TYPE_PDF_40";
        QTest::addRow("pptx") << "pptx"
                              << "IM_FILE_TYPE_PRESENTATION_40";
        QTest::addRow("jpeg") << "jpeg"
                              << "IM_FILE_TYPE_IMAGE_40";
        QTest::addRow("tgz") << "tgz"
                             << "IM_FILE_TYPE_ZIP_40";
        QTest::addRow("docm") << "docm"
                              << "IM_FILE_TYPE_UNKNOWN_40";
        QTest::addRow("empty") << ""
                               << "IM_FILE_TYPE_UNKNOWN_40";
    }

    void fileKinds()
    {
        QFETCH(QString, extension);
        QFETCH(QString, resource);
        QCOMPARE(TAttachmentFileTypes::GetFileTypeResourceName(extension), resource);
        QImage picture;
        // The format is named, so the bytes must decode as PNG; the unknown kind has to deliver a
        // 40 by 40 picture like the others.
        QVERIFY(picture.loadFromData(TAttachmentFileTypes::GetFileTypeImage(extension), "PNG"));
        QCOMPARE(picture.size(), QSize(40, 40));
    }

    // The unit changes at 1048576 bytes, which is 1024 times 1024. One byte less is 1023.999 Kb
    // and must read "1023,99": the text is cut after two decimals, as rounding would show 1024.
    // Trailing zeros are dropped, so 1536 / 1024 gives "1,5".
    void sizeTexts_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("1536") << 1536 << "1,5 Kb";
        QTest::addRow("1048575") << 1048575 << "1023,99 Kb";
        QTest::addRow("1048576") << 1048576 << "1 Mb";
        QTest::addRow("limit") << 52428800 << "50 Mb";
        QTest::addRow("zero") << 0 << "0 Kb";
    }

    void sizeTexts()
    {
        QFETCH(int, bytes);
        QFETCH(QString, text);
        QCOMPARE(TAttachmentConsts::FileSizeText(bytes), text);
    }

    // The limit is 50 * 1024 * 1024 = 52428800 bytes, or 51200 KB. FileSizeAsString keeps two
    // decimals ("50,00"), unlike FileSizeText, which shortens the same size to "50 Mb".
    void limitAndNames()
    {
        QCOMPARE(TAttachmentConsts::FileSizeLimitInBytes(), 52428800);
        QCOMPARE(TAttachmentConsts::FileSizeLimitInKB(), 51200.0);
        QCOMPARE(TAttachmentConsts::FileSizeAsString(TAttachmentConsts::FileSizeLimitInMB()), QStringLiteral("50,00"));
        QCOMPARE(TAttachmentForm::CaptionFor(QString::fromUtf8("Ordem de Produção")),
                 QString::fromUtf8("Anexos de ordem de produção"));
    }

    // The tenant is trimmed and lower-cased before it is digested, so every spelling names one bucket.
    void bucketNames_data()
    {
        // The normalized tenant stays readable between the prefix and the digest, accents
        // included. An empty tenant is accepted and leaves two hyphens in a row.
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("plain") << QStringLiteral("acme")
                               << QStringLiteral("vorlan-acme-53bce4f1dfa0fe8e7ca126f91b35d3a6");
        QTest::newRow("blanks and capitals")
            << QStringLiteral("  ACME\t") << QStringLiteral("vorlan-acme-53bce4f1dfa0fe8e7ca126f91b35d3a6");
        QTest::newRow("accented, digested as UTF-8")
            << QString::fromUtf8("ÁGIL") << QString::fromUtf8("vorlan-ágil-5dbcbcb3fe656c0c5cc318bfea60b435");
        QTest::newRow("empty") << QString() << QStringLiteral("vorlan--d41d8cd98f00b204e9800998ecf8427e");
    }
    void bucketNames()
    {
        QFETCH(QString, tenant);
        QFETCH(QString, bucket);
        QCOMPARE(TAttachmentConsts::GetBucketName(tenant), bucket);
    }

    // Folder parts are dropped for both kinds of slash, while a colon is only removed, so
    // "C:boot.ini" keeps its C. When nothing usable is left, as with dots only or an empty name,
    // the result is "anexo".
    void safeSaveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::addRow("plain") << "relatório.pdf"
                               << "relatório.pdf";
        QTest::addRow("folders") << "../../etc/passwd"
                                 << "passwd";
        QTest::addRow("windows folders") << "..\\..\\boot.ini"
                                         << "boot.ini";
        QTest::addRow("dots only") << "..."
                                   << "anexo";
        QTest::addRow("control characters") << "a\nb\tc.txt"
                                            << "abc.txt";
        QTest::addRow("drive") << "C:boot.ini"
                               << "Cboot.ini";
        QTest::addRow("empty") << ""
                               << "anexo";
        // "fatura\u202Efdp.exe" shows as "fatura" + "exe.pdf" reversed: a program posing as a document.
        QTest::addRow("right-to-left override") << QString::fromUtf8("fatura\u202Efdp.exe") << "faturafdp.exe";
        // One direction character stands between each two neighbouring letters, eleven in all, so
        // a single one that slips through makes the row fail.
        QTest::addRow("isolates and marks")
            << QString::fromUtf8("a\u2066b\u2067c\u2068d\u2069e\u200Ef\u200Fg\u061Ch\u202Ai\u202Bj\u202Ck\u202Dl.txt")
            << "abcdefghijkl.txt";
    }

    void safeSaveNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(TAttachmentFrame::SafeFileName(name), safe);
    }

    // The file stored under another record comes first: the rec1 window must still show its empty
    // text, which proves that the listing is limited to its own record.
    void listsTheAttachmentsOfTheRecord()
    {
        Attach(QStringLiteral("other"), QStringLiteral("alheio.txt"), "x");
        TAttachmentFrame* empty = OpenFrame(QStringLiteral("rec1"));
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/attachments/rec1/files"));
        QVERIFY(empty->EmptyLabel()->isVisible());
        QVERIFY(!empty->AttachmentList()->isVisible());
        QCOMPARE(empty->EmptyLabel()->text(), QStringLiteral("Nenhum anexo encontrado para o registro selecionado"));

        Attach(QStringLiteral("rec1"), QStringLiteral("desenho.pdf"), QByteArray(1536, 'a'));
        // Opened anew, because storing a file through the controller does not go through the frame
        // already on screen.
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec1"));
        QVERIFY(frame->AttachmentList()->isVisible());
        QVERIFY(!frame->EmptyLabel()->isVisible());
        QCOMPARE(frame->ListModel()->rowCount(), 1);
        const QModelIndex row = frame->ListModel()->index(0);
        QCOMPARE(row.data(TAttachmentListModel::NameLineRole).toString(), QStringLiteral("desenho.pdf (1,5 Kb)"));

        // A name that would show a fake extension is shown as it really is.
        Attach(QStringLiteral("rec1b"), QString::fromUtf8("fatura\u202Efdp.exe"), "x");
        TAttachmentFrame* reordered = OpenFrame(QStringLiteral("rec1b"));
        QCOMPARE(reordered->ListModel()->index(0).data(TAttachmentListModel::FileNameRole).toString(),
                 QStringLiteral("faturafdp.exe"));
        // The row still belongs to the model of the second rec1 window, not to the one opened
        // last.
        QVERIFY(row.data(TAttachmentListModel::InfoLineRole).toString().startsWith(QStringLiteral("Anexado em ")));
        QCOMPARE(frame->window()->windowTitle(), QStringLiteral("Anexos de tipo de trabalho"));
    }

    // A list that cannot be read says so in the list's place (the error itself is shown as well).
    void failedListSaysSoInItsPlace()
    {
        // Scripted before the window opens, since OpenFrame itself triggers the listing that has
        // to fail.
        Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/attachments/rec9/files"),
                            TScriptedAnswer::Error(500));
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec9"));
        QVERIFY(frame->EmptyLabel()->isVisible());
        QVERIFY(!frame->AttachmentList()->isVisible());
        QCOMPARE(frame->EmptyLabel()->text(),
                 QString::fromUtf8("Não foi possível carregar os anexos do registro selecionado."));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        // The expected error is taken off the shared list, which another test compares with empty.
        TUiTestEnvironment::ClearHandledExceptions();
    }

    void uploadSendsNameWithoutFolderTrimmedDescriptionAndTheBytes()
    {
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec2"));
        // The length is given because the content begins with a zero byte, where a plain C string
        // would end. Four bytes plus the seven of " binary" make 11.
        const QByteArray content("\x00\x01\x02\xff binary", 11);
        const QString path = WriteFile(QStringLiteral("planilha.xlsx"), content);
        QString asked;
        frame->OnAskDescription = [&](const QString& AFileName, QString& ADescription) {
            asked = AFileName;
            ADescription = QStringLiteral("  custos de março \n");
            return true;
        };
        // Forgets the listing made while the window opened, so exactly two requests are awaited
        // below: the upload and the new listing.
        Server().ClearRequests();
        frame->UploadFile(path);
        QVERIFY(Settle([&] { return !frame->IsLocked() && Server().Requests().size() == 2; }));
        // The callback sees the full path, whereas the request carries only the file name.
        QCOMPARE(asked, path);
        const TReceivedRequest post = Server().Requests().first();
        QCOMPARE(post.Method, QStringLiteral("POST"));
        QCOMPARE(post.Path, QStringLiteral("/attachments"));
        const QJsonObject body = post.JsonBody();
        QCOMPARE(body[QStringLiteral("ParentSlug")].toString(), QStringLiteral("rec2"));
        QCOMPARE(body[QStringLiteral("FileNameWithExt")].toString(), QStringLiteral("planilha.xlsx"));
        QCOMPARE(body[QStringLiteral("FileDescription")].toString(), QString::fromUtf8("custos de março"));
        QCOMPARE(QByteArray::fromBase64(body[QStringLiteral("FileContent")].toString().toLatin1()), content);
        // Listed again afterwards.
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/attachments/rec2/files"));
        QCOMPARE(frame->ListModel()->rowCount(), 1);
    }

    // A callback that returns false ends the upload before the frame is locked, so the checks
    // follow directly without waiting.
    void cancelledDescriptionUploadsNothing()
    {
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec3"));
        frame->OnAskDescription = [](const QString&, QString&) { return false; };
        Server().ClearRequests();
        frame->UploadFile(WriteFile(QStringLiteral("nota.txt"), "nota"));
        QVERIFY(!frame->IsLocked());
        QCOMPARE(Server().Requests().size(), 0);
    }

    void fileOverTheLimitIsRefusedBeforeAnyRequest()
    {
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec4"));
        const QString exact = FDir.filePath(QStringLiteral("exato.bin"));
        const QString over = FDir.filePath(QStringLiteral("grande.bin"));
        // The two sizes differ by one byte, to pin the limit exactly. Resizing sets the length
        // without building 50 MB of content in memory.
        for (const auto& [path, size] : {std::pair{exact, qint64(52428800)}, std::pair{over, qint64(52428801)}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        }
        TAttachmentFrame::CheckUploadFile(exact); // exactly the limit passes
        bool asked = false;
        frame->OnAskDescription = [&](const QString&, QString&) { return asked = true; };
        Server().ClearRequests();
        // Caught by hand rather than with the exception macro, because the message is compared as
        // well. QFAIL leaves the test when nothing was raised.
        try {
            frame->UploadFile(over);
            QFAIL("no error");
        } catch (const EDialogException& AError) {
            QCOMPARE(AError.Message(), QStringLiteral("O arquivo informado excede o tamanho limite de 50,00 MB!"));
        }
        // A file that does not exist is refused with the same exception type, also before the
        // description is asked for.
        QVERIFY_THROWS_EXCEPTION(EDialogException, frame->UploadFile(FDir.filePath(QStringLiteral("nada.bin"))));
        QVERIFY(!asked);
        QCOMPARE(Server().Requests().size(), 0);
        // These files are large, so they are removed at once rather than with the folder at the
        // end of the run.
        QFile::remove(exact);
        QFile::remove(over);
    }

    // A file of exactly the limit is sent, and the server takes it.
    void fileAtTheLimitIsStored()
    {
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec7"));
        const QString exact = FDir.filePath(QStringLiteral("limite.bin"));
        {
            // The inner block closes the file before the frame reads it.
            QFile file(exact);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(52428800)));
        }
        frame->OnAskDescription = [](const QString&, QString& ADescription) {
            ADescription = QStringLiteral("no limite");
            return true;
        };
        Server().ClearRequests();
        frame->UploadFile(exact);
        // Until the list is read again after the upload, or the upload failed (then said below).
        QVERIFY(Settle([&] {
            return !frame->IsLocked()
                   && (Server().Requests().size() == 2 || !TUiTestEnvironment::HandledExceptions().isEmpty());
        }));
        // The messages are joined and compared with an empty text, so a failed upload shows its
        // error in the test output. That is also why the wait above ends on an error instead of
        // running into its deadline.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        const TReceivedRequest post = Server().Requests().first();
        QCOMPARE(post.Path, QStringLiteral("/attachments"));
        QCOMPARE(post.Status, 201);
        // The body is large: 52428800 bytes become 69905068 Base64 characters, and decoding them
        // must give back the full size.
        QCOMPARE(QByteArray::fromBase64(post.JsonBody()[QStringLiteral("FileContent")].toString().toLatin1()).size(),
                 52428800);
        QCOMPARE(frame->ListModel()->rowCount(), 1);
        QFile::remove(exact);
    }

    void downloadWritesTheExactBytes()
    {
        QByteArray content;
        // Since 7 is odd, i * 7 runs through all 256 byte values in every 256 steps, zero bytes
        // and line ends included; a download treated as text would not compare equal.
        for (int i = 0; i < 70000; ++i)
            content.append(char(i * 7));
        // A name from the server is never proposed with its folders.
        FClient.Seed(QStringLiteral("TAttachmentDto"),
                     QJsonDocument(QJsonObject{{"ParentSlug", "rec5"},
                                               {"FileNameWithoutExt", "../../foto"},
                                               {"FileExtWithoutDot", "png"},
                                               {"FileSizeInBytes", content.size()},
                                               {"_Content", QString::fromLatin1(content.toBase64())}})
                         .toJson());
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec5"));
        QString proposed;
        const QString target = FDir.filePath(QStringLiteral("baixado.png"));
        // Stands in for the save dialog: it records the proposed name and extension, then returns
        // the target path. The stored name "../../foto" with extension "png" must arrive as
        // "foto.png".
        frame->OnSelectSaveFile = [&](const QString& AProposed, const QString& AExtension) {
            proposed = AProposed + QLatin1Char('|') + AExtension;
            return target;
        };
        frame->DownloadAttachment(0);
        QVERIFY(Settle([&] { return !frame->IsLocked(); }));
        QCOMPARE(proposed, QStringLiteral("foto.png|png"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void rowButtonsActOnTheirOwnRow()
    {
        // The slugs are kept in the order of storing, so the click on row 0 can be matched with
        // the first one.
        QStringList slugs;
        for (int i = 1; i <= 5; ++i)
            slugs.append(Attach(QStringLiteral("rec6"), QStringLiteral("arquivo%1.txt").arg(i), "conteúdo"));
        TAttachmentFrame* frame = OpenFrame(QStringLiteral("rec6"));
        QListView* list = frame->AttachmentList();
        // Tall enough for five rows, so the rectangles used for the clicks lie inside the visible
        // list.
        frame->window()->resize(600, 600);
        (void)frame->window()->grab(); // every row painted
        Server().ClearRequests();

        // "No" sends nothing.
        Dialogs().AnswerNext(QStringLiteral("&Não"));
        const QRect first = list->visualRect(frame->ListModel()->index(0));
        // The row rectangle is in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          TAttachmentItemDelegate::DeleteButtonRect(first).center());
        QCOMPARE(Dialogs().Count(), 1);
        QCOMPARE(Dialogs().Last().Content, QStringLiteral("Deseja realmente apagar o anexo selecionado?"));
        QCOMPARE(Server().Requests().size(), 0);

        // While locked the buttons do nothing.
        frame->LockFrame();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          TAttachmentItemDelegate::DeleteButtonRect(first).center());
        // Still one dialog: the click on the locked frame did not even ask.
        QCOMPARE(Dialogs().Count(), 1);
        frame->UnlockFrame();

        (void)frame->window()->grab();
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          TAttachmentItemDelegate::DeleteButtonRect(first).center());
        // Confirming sends two requests, the deletion and the new listing, which brings the five
        // rows down to four.
        QVERIFY(Settle([&] { return !frame->IsLocked() && Server().Requests().size() == 2; }));
        QCOMPARE(Server().Requests().first().Method, QStringLiteral("DELETE"));
        QCOMPARE(Server().Requests().first().Path, QStringLiteral("/attachments/%1").arg(slugs.first()));
        QCOMPARE(frame->ListModel()->rowCount(), 4);
    }
};

// Supplies the program's main function. The include after it is needed because the class with
// Q_OBJECT is declared in a .cpp file.
VW_UI_TEST_MAIN(TAttachmentsTest)
#include "tst_attachments.moc"
