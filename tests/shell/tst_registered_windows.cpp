// Every window the program registers, each made once over the demo data of an in-process server: what it
// binds by name exists, and while it is busy none of its actions or buttons does anything.
#include "Base.DataSetGrid.h"
#include "Base.FormRegistry.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.DataSet.Links.h"
#include "main_window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

#include <utility>

namespace {

// What a window names that its datasets do not hold: an editor's field or a grid's column (each would bind
// to nothing without a word). The datasets' own fields are the record classes' properties (checked with the
// record windows themselves).
QStringList UnknownNames(QWidget* AWindow)
{
    QStringList unknown;
    for (const TFieldLink* link : AWindow->findChildren<TFieldLink*>()) {
        const TDataSet* dataSet = link->DataSet();
        if (dataSet && dataSet->FieldCount() > 0 && !dataSet->FindField(link->FieldName()))
            unknown << QStringLiteral("editor %1: field %2 of %3")
                           .arg(link->Widget()->objectName(), link->FieldName(), dataSet->objectName());
    }
    for (const TDataSetGrid* grid : AWindow->findChildren<TDataSetGrid*>()) {
        const TDataSet* dataSet = grid->DataSet();
        if (!dataSet || dataSet->FieldCount() == 0)
            continue;
        for (const TDataSetColumn& column : grid->Columns())
            if (!dataSet->FindField(column.FieldName))
                unknown << QStringLiteral("grid %1: column %2 of %3")
                               .arg(grid->objectName(), column.FieldName, dataSet->objectName());
    }
    return unknown;
}

QString NameOf(const QObject* AObject)
{
    QString name = AObject->objectName();
    if (const auto* action = qobject_cast<const QAction*>(AObject); action && name.isEmpty())
        name = action->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(AObject); button && name.isEmpty())
        name = button->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(AObject->metaObject()->className()), name);
}

// Closes every modal window and pop-up that opens while it lives, and says which modal windows opened.
class TModalWatch
{
public:
    TModalWatch()
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            // A pop-up (a menu, a calendar) only shows what can be chosen: it is closed and not counted.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                FOpened << NameOf(modal) + QStringLiteral(" ") + modal->windowTitle();
                modal->close();
            }
        });
        FTimer.start();
    }
    QStringList Take() { return std::exchange(FOpened, {}); }

private:
    QTimer FTimer;
    QStringList FOpened;
};

} // namespace

class TRegisteredWindowsTest : public TMainWindowTestBase
{
    Q_OBJECT

    static void Settled()
    {
        (void)Settle([] { return TAsyncThread::RunningCount() == 0; });
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // Each registered window, made as the menu makes it and settled after its loads; freed after AVisit.
    void ForEachWindow(const std::function<void(const QString&, TBaseForm*)>& AVisit)
    {
        Main();
        for (const QString& name : TFormRegistry::ClassNames()) {
            QPointer<TBaseForm> form = TFormRegistry::Create(name, nullptr);
            QVERIFY2(form, qPrintable(name));
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            Settled();
            AVisit(name, form);
            Settled();
            delete form.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

private slots:
    void initTestCase() { InitCase(); }
    void init() { InitTest(); }
    void cleanup() { CleanupTest(); }

    void everyWindowNamesFieldsThatExist()
    {
        QStringList unknown;
        ForEachWindow([&](const QString& AName, TBaseForm* AForm) {
            for (const QString& text : UnknownNames(AForm))
                unknown << AName + QStringLiteral(": ") + text;
        });
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral("\n"))));
    }

    // A busy window runs nothing: every enabled action triggered and every enabled button clicked while it is
    // locked sends no request, shows no message and opens no window (a menu or a calendar may pop up). Check
    // boxes and radio buttons only hold a value: they are left alone.
    void aBusyWindowRunsNoActionAndNoButton()
    {
        QStringList ran;
        ForEachWindow([&](const QString& AName, TBaseForm* AForm) {
            QPointer<TBaseForm> form(AForm);
            // A record window holds a record, so that what acts on one is enabled.
            if (auto* record = qobject_cast<TBaseDataForm*>(AForm); record && record->acLast()->isEnabled()) {
                record->acLast()->trigger();
                (void)Settle([&] { return !record->IsLocked() && record->odsMaster()->RecordCount() == 1; });
                Settled();
            }
            form->LockForm();
            FServer->ClearRequests();
            Dialogs().Clear();
            TModalWatch watch;
            const auto ranAfter = [&](const QString& AWhat) {
                Settled();
                for (const TReceivedRequest& request : FServer->Requests())
                    ran << QStringLiteral("%1: %2 sent %3 %4").arg(AName, AWhat, request.Method, request.Path);
                for (const TRecordedDialog& dialog : Dialogs().Dialogs())
                    ran << QStringLiteral("%1: %2 showed \"%3\"").arg(AName, AWhat, dialog.Content);
                for (const QString& opened : watch.Take())
                    ran << QStringLiteral("%1: %2 opened %3").arg(AName, AWhat, opened);
                FServer->ClearRequests();
                Dialogs().Clear();
            };
            const QList<QAction*> actions = form->findChildren<QAction*>();
            for (const QPointer<QAction>& action : QList<QPointer<QAction>>(actions.cbegin(), actions.cend())) {
                if (!form || !action || !action->isEnabled() || action->menu())
                    continue;
                const QString what = NameOf(action);
                action->trigger();
                ranAfter(what);
            }
            if (!form)
                return;
            const QList<QAbstractButton*> buttons = form->findChildren<QAbstractButton*>();
            for (const QPointer<QAbstractButton>& button :
                 QList<QPointer<QAbstractButton>>(buttons.cbegin(), buttons.cend())) {
                if (!form || !button || !button->isEnabled() || qobject_cast<QCheckBox*>(button)
                    || qobject_cast<QRadioButton*>(button))
                    continue;
                const QString what = NameOf(button);
                button->click();
                ranAfter(what);
            }
            if (form)
                form->UnlockForm();
        });
        for (const QString& line : ran)
            qInfo("%s", qPrintable(line));
        QVERIFY2(ran.isEmpty(), qPrintable(ran.join(QStringLiteral("\n"))));
    }
};

VW_UI_TEST_MAIN(TRegisteredWindowsTest)
#include "tst_registered_windows.moc"
