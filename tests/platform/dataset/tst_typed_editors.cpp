#include "Zo.DataSet.Links.h"
#include "Zo.Editors.DateTime.h"
#include "Zo.Editors.Number.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with a date, a time and a number editor bound to a one-row dataset, and a plain editor after
// them, shown and active so that focus moves as it does for a user.
struct TEditorsWindow
{
    TDataSet Data;
    QWidget Window;
    TDateEdit* Date = nullptr;
    TTimeEdit* Time = nullptr;
    QLineEdit* After = nullptr;
    TFieldLink* DateLink = nullptr;
    TFieldLink* TimeLink = nullptr;

    explicit TEditorsWindow(bool ANullable = true)
    {
        Data.AddFieldDef(QStringLiteral("Day"), ftDate);
        Data.AddFieldDef(QStringLiteral("At"), ftTime);
        Data.CreateDataSet();
        Data.Append();
        Data.FieldByName(QStringLiteral("Day")).SetAsDateTime(TDateTime::Encode(2026, 12, 30));
        Data.FieldByName(QStringLiteral("At")).SetAsDateTime(TDateTime(TTime::FromQTime(QTime(7, 0)).Value()));
        Data.Post();
        auto* layout = new QVBoxLayout(&Window);
        Date = new TDateEdit(&Window);
        Date->SetNullable(ANullable);
        Time = new TTimeEdit(&Window);
        Time->SetNullable(ANullable);
        After = new QLineEdit(&Window);
        layout->addWidget(Date);
        layout->addWidget(Time);
        layout->addWidget(After);
        DateLink = CreateFieldLink(Date, &Data, QStringLiteral("Day"));
        TimeLink = CreateFieldLink(Time, &Data, QStringLiteral("At"));
        Window.show();
        QApplication::setActiveWindow(&Window);
    }

    QVariant Day() const { return Data.FieldByName(QStringLiteral("Day")).Value(); }
    QTime At() const { return Data.FieldByName(QStringLiteral("At")).AsDateTime().TimePart(); }
    bool HasMark(const QLineEdit* AEdit) const
    {
        return AEdit->property("validationError").toBool()
               && AEdit->findChild<QAction*>(QStringLiteral("InputErrorAction")) != nullptr;
    }
};

// Clicks into an editor, selects all it shows and types over it.
void TypeOver(QLineEdit* AEdit, const QString& AText)
{
    QTest::mouseClick(AEdit, Qt::LeftButton, {}, QPoint(5, AEdit->height() / 2));
    QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
    if (AText.isEmpty())
        QTest::keyClick(AEdit, Qt::Key_Delete);
    else
        QTest::keyClicks(AEdit, AText);
}

} // namespace

class TestTypedEditors : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TClock::SetNowFunction([] { return TDateTime::Encode(2027, 3, 10, 9, 30); });
    }
    void cleanup() { TClock::SetNowFunction({}); }

    // A date typed in the forms users type, then left with Tab or Enter: the field gets the date (or,
    // for a date that does not exist, keeps its value and the editor shows the error mark).
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QDate>("stored"); // null: the field is emptied
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        const QDate old(2026, 12, 30);
        QTest::newRow("slashes, Tab") << "15/01/2027" << false << QDate(2027, 1, 15) << "15/01/2027" << false;
        QTest::newRow("slashes, Enter") << "15/01/2027" << true << QDate(2027, 1, 15) << "15/01/2027" << false;
        QTest::newRow("digits only") << "15012027" << false << QDate(2027, 1, 15) << "15/01/2027" << false;
        QTest::newRow("short day, month and year") << "5/1/27" << true << QDate(2027, 1, 5) << "05/01/2027" << false;
        QTest::newRow("six digits") << "050127" << false << QDate(2027, 1, 5) << "05/01/2027" << false;
        QTest::newRow("dots") << "5.1.2027" << false << QDate(2027, 1, 5) << "05/01/2027" << false;
        QTest::newRow("emptied") << "" << false << QDate() << "" << false;
        QTest::newRow("31 February") << "31/02/2027" << false << old << "31/02/2027" << true;
        QTest::newRow("day 32") << "32/01/2027" << true << old << "32/01/2027" << true;
        QTest::newRow("month 13") << "15/13/2027" << false << old << "15/13/2027" << true;
        QTest::newRow("year of three digits") << "15/01/202" << false << old << "15/01/202" << true;
        QTest::newRow("day and month only") << "15/01" << false << old << "15/01" << true;
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QDate, stored);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        TEditorsWindow w;
        QCOMPARE(w.Date->text(), QStringLiteral("30/12/2026"));
        TypeOver(w.Date, typed);
        QCOMPARE(w.Date->text(), typed); // nothing typed is lost, the separators included
        if (enter) {
            QTest::keyClick(w.Date, Qt::Key_Return);
        } else {
            QTest::keyClick(w.Date, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w.Time); // Tab leaves, whatever was typed
        }
        QCOMPARE(w.Date->text(), shown);
        QCOMPARE(w.HasMark(w.Date), refused);
        QCOMPARE(w.Day().isValid(), stored.isValid());
        if (stored.isValid())
            QCOMPARE(w.Data.FieldByName(QStringLiteral("Day")).AsDateTime().DatePart(), stored);
        // A refused text is no value: a save's commit and the validation both fail on it.
        QCOMPARE(w.DateLink->Validate(false), !refused);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(EConvertError, w.DateLink->Commit());
            // Typing a date that exists clears the mark.
            TypeOver(w.Date, QStringLiteral("01/02/2027"));
            QTest::keyClick(w.Date, Qt::Key_Tab);
            QVERIFY(!w.HasMark(w.Date));
            QCOMPARE(w.Data.FieldByName(QStringLiteral("Day")).AsDateTime().DatePart(), QDate(2027, 2, 1));
        }
    }

    // Typing over the day of a filled date changes the day only; a pasted date reads as a typed one.
    void typingOverPartsAndPasting()
    {
        TEditorsWindow w;
        QTest::mouseClick(w.Date, Qt::LeftButton, {}, QPoint(5, w.Date->height() / 2));
        QTest::keyClick(w.Date, Qt::Key_Home);
        QTest::keyClick(w.Date, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w.Date, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(w.Date, QStringLiteral("15"));
        QTest::keyClick(w.Date, Qt::Key_Tab);
        QCOMPARE(w.Date->text(), QStringLiteral("15/12/2026"));
        QCOMPARE(w.Data.FieldByName(QStringLiteral("Day")).AsDateTime().DatePart(), QDate(2026, 12, 15));

        QApplication::clipboard()->setText(QStringLiteral(" 20/01/2027 "));
        QTest::mouseClick(w.Date, Qt::LeftButton, {}, QPoint(5, w.Date->height() / 2));
        QTest::keyClick(w.Date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.Date, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(w.Date, Qt::Key_Tab);
        QCOMPARE(w.Date->text(), QStringLiteral("20/01/2027"));
        QCOMPARE(w.Data.FieldByName(QStringLiteral("Day")).AsDateTime().DatePart(), QDate(2027, 1, 20));
    }

    // Where the field needs a value, emptying the editor is refused and the field keeps its date.
    void requiredDateRefusesEmpty()
    {
        TEditorsWindow w(false);
        TypeOver(w.Date, QString());
        QTest::keyClick(w.Date, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.Time);
        QVERIFY(w.HasMark(w.Date));
        QCOMPARE(w.Data.FieldByName(QStringLiteral("Day")).AsDateTime().DatePart(), QDate(2026, 12, 30));
        QVERIFY(!w.DateLink->Validate(false));
    }

    // The calendar button is drawn in the editor's text colour, again after the palette changes (a skin):
    // light text on a dark skin leaves no dark button on a dark field.
    void calendarButtonFollowsThePalette()
    {
        TEditorsWindow w;
        const auto inkOf = [&w] {
            auto* action = w.Date->findChild<QAction*>(QStringLiteral("CalendarAction"));
            const QImage image = action ? action->icon().pixmap(16, 16).toImage() : QImage();
            return image.isNull() ? QColor() : image.pixelColor(2, 4);
        };
        for (const QColor& text : {QColor(Qt::white), QColor(0x20, 0x20, 0x20)}) {
            QPalette palette = w.Date->palette();
            palette.setColor(QPalette::Text, text);
            w.Date->setPalette(palette);
            QCOMPARE(inkOf().rgb(), text.rgb());
        }
    }

    // The calendar of an empty date opens at the current month; arrows move, Enter picks, Esc closes.
    void calendarByKeyboard()
    {
        TEditorsWindow w;
        TypeOver(w.Date, QString());
        QTest::keyClick(w.Date, Qt::Key_Return);
        QVERIFY(w.Day().isNull());
        QTest::keyClick(w.Date, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.Date->IsCalendarShown());
        QCalendarWidget* calendar = w.Date->CalendarWidget();
        QCOMPARE(calendar->yearShown(), 2027);
        QCOMPARE(calendar->monthShown(), 3);
        QCOMPARE(calendar->selectedDate(), QDate(2027, 3, 10));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.Date->IsCalendarShown());
        QVERIFY(w.Day().isNull());

        QTest::keyClick(w.Date, Qt::Key_F4);
        QVERIFY(w.Date->IsCalendarShown());
        QWidget* days = QApplication::focusWidget();
        QVERIFY(days && calendar->isAncestorOf(days));
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Down);
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(!w.Date->IsCalendarShown());
        QCOMPARE(w.Date->text(), QStringLiteral("18/03/2027"));
        QCOMPARE(w.Data.FieldByName(QStringLiteral("Day")).AsDateTime().DatePart(), QDate(2027, 3, 18));
        QCOMPARE(w.Data.State(), dsEdit);

        // A filled date opens its calendar at its own month.
        QTest::keyClick(w.Date, Qt::Key_F4);
        QCOMPARE(calendar->monthShown(), 3);
        QCOMPARE(calendar->selectedDate(), QDate(2027, 3, 18));
    }

    // A time typed over the selection replaces it; a time that does not exist is refused with the mark,
    // and what the editor shows is what the field holds.
    void typedTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        const QTime old(7, 0);
        QTest::newRow("full") << "06:00:00" << QTime(6, 0) << "06:00:00" << false;
        QTest::newRow("noon") << "12:00:00" << QTime(12, 0) << "12:00:00" << false;
        QTest::newRow("hours and minutes") << "6:30" << QTime(6, 30) << "06:30:00" << false;
        QTest::newRow("hours only") << "18" << QTime(18, 0) << "18:00:00" << false;
        QTest::newRow("digits") << "063015" << QTime(6, 30, 15) << "06:30:15" << false;
        QTest::newRow("three digits") << "630" << QTime(6, 30) << "06:30:00" << false;
        QTest::newRow("hour 25") << "25:00:00" << old << "25:00:00" << true;
        QTest::newRow("minute 61") << "07:61:00" << old << "07:61:00" << true;
        QTest::newRow("second 60") << "07:00:60" << old << "07:00:60" << true;
        QTest::newRow("four parts") << "07:00:00:00" << old << "07:00:00:00" << true;
    }
    void typedTimes()
    {
        QFETCH(QString, typed);
        QFETCH(QTime, stored);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        TEditorsWindow w;
        QCOMPARE(w.Time->text(), QStringLiteral("07:00:00"));
        TypeOver(w.Time, typed);
        QTest::keyClick(w.Time, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.After);
        QCOMPARE(w.Time->text(), shown);
        QCOMPARE(w.HasMark(w.Time), refused);
        QCOMPARE(w.At(), stored);
        QCOMPARE(w.TimeLink->Validate(false), !refused);
        if (refused)
            QVERIFY_THROWS_EXCEPTION(EConvertError, w.TimeLink->Commit());
    }

    // The minutes selected and typed over: only they change, and the seconds stay whole.
    void typingOverTheMinutes()
    {
        TEditorsWindow w;
        w.Data.Edit();
        w.Data.FieldByName(QStringLiteral("At")).SetAsDateTime(TDateTime(TTime::FromQTime(QTime(7, 15)).Value()));
        w.Data.Post();
        QCOMPARE(w.Time->text(), QStringLiteral("07:15:00"));
        QTest::mouseClick(w.Time, Qt::LeftButton, {}, QPoint(5, w.Time->height() / 2));
        QTest::keyClick(w.Time, Qt::Key_Home);
        QTest::keyClick(w.Time, Qt::Key_Right);
        QTest::keyClick(w.Time, Qt::Key_Right);
        QTest::keyClick(w.Time, Qt::Key_Right);
        QTest::keyClick(w.Time, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w.Time, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(w.Time, QStringLiteral("30"));
        QCOMPARE(w.Time->text(), QStringLiteral("07:30:00"));
        QTest::keyClick(w.Time, Qt::Key_Return);
        QCOMPARE(w.At(), QTime(7, 30));
        QCOMPARE(w.Time->text(), QStringLiteral("07:30:00"));
    }

    // Hours and minutes only: seconds are neither shown nor kept.
    void timeWithoutSeconds()
    {
        TEditorsWindow w;
        w.Time->SetShowSeconds(false);
        QCOMPARE(w.Time->text(), QStringLiteral("07:00"));
        TypeOver(w.Time, QStringLiteral("1745"));
        QTest::keyClick(w.Time, Qt::Key_Return);
        QCOMPARE(w.Time->text(), QStringLiteral("17:45"));
        QCOMPARE(w.At(), QTime(17, 45));
        TypeOver(w.Time, QStringLiteral("17:45:30"));
        QTest::keyClick(w.Time, Qt::Key_Return);
        QVERIFY(w.HasMark(w.Time));
        QCOMPARE(w.At(), QTime(17, 45));
    }

    // A number filter emptied and left stays empty and stands for its minimum (no filter).
    void numberEditEmptied_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("emptied") << "" << 0 << "";
        QTest::newRow("spaces") << "  " << 0 << "";
        QTest::newRow("a number") << "42" << 42 << "42";
    }
    void numberEditEmptied()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(QString, shown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* number = new TNumberEdit(&window);
        number->setRange(0, 1000000);
        number->setValue(7);
        auto* after = new QLineEdit(&window);
        layout->addWidget(number);
        layout->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        number->setFocus();
        QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(number, Qt::Key_Delete);
        if (!typed.isEmpty())
            QTest::keyClicks(number, typed);
        QTest::keyClick(number, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(number->value(), value);
        QCOMPARE(number->text(), shown);
        QCOMPARE(number->IsEmpty(), value == 0);
    }
};

QTEST_MAIN(TestTypedEditors)
#include "tst_typed_editors.moc"
