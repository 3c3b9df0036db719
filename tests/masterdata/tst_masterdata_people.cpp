#include "Business.Email.Functions.h"
#include "Business.Partner.Functions.h"

#include <QTest>

class TestMasterDataPeople : public QObject
{
    Q_OBJECT

private slots:
    void documentNumbers_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "11222333000181" << true;
        QTest::newRow("wrong second check digit") << "11222333000182" << false;
        QTest::newRow("wrong first check digit") << "11222333000191" << false;
        QTest::newRow("first remainder 0 gives 0") << "11222333000505" << true;
        QTest::newRow("first remainder 1 gives 0") << "11222333001404" << true;
        QTest::newRow("second remainder 1 gives 0") << "11222333001820" << true;
        QTest::newRow("both remainders 0") << "11222333001900" << true;
        QTest::newRow("remainder 0 taken as 11 mod 10") << "11222333001911" << false;
        QTest::newRow("punctuated") << "11.222.333/0001-81" << false;
        QTest::newRow("leading blank") << " 11222333000181" << false;
        QTest::newRow("trailing blank") << "1122233300018 " << false;
        QTest::newRow("fourteen zeros") << "00000000000000" << true;
        QTest::newRow("fourteen ones") << "11111111111111" << false;
        QTest::newRow("fourteen nines") << "99999999999999" << false;
        QTest::newRow("thirteen digits") << "1122233300018" << false;
        QTest::newRow("fifteen digits") << "112223330001810" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter") << "1122233300018a" << false;
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("١١٢٢٢٣٣٣٠٠٠١٨١") << false;
    }
    void documentNumbers()
    {
        QFETCH(QString, cnpj);
        QFETCH(bool, valid);
        QCOMPARE(TPartnerFunctions::IsValidCNPJ(cnpj), valid);
    }

    void personalNumbers_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "52998224725" << true;
        QTest::newRow("wrong second check digit") << "52998224726" << false;
        QTest::newRow("wrong first check digit") << "52998224715" << false;
        QTest::newRow("first remainder 0 gives 0") << "52998224806" << true;
        QTest::newRow("first remainder 1 gives 0") << "52998225705" << true;
        QTest::newRow("second remainder 0 gives 0") << "52998226000" << true;
        QTest::newRow("second remainder 10 gives 0") << "52998225101" << true;
        QTest::newRow("eleven zeros") << "00000000000" << false;
        QTest::newRow("eleven nines") << "99999999999" << false;
        QTest::newRow("ten digits") << "5299822472" << false;
        QTest::newRow("punctuated") << "529.982.247-25" << false;
        QTest::newRow("leading blank") << " 52998224725" << false;
        QTest::newRow("letter") << "5299822472x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void personalNumbers()
    {
        QFETCH(QString, cpf);
        QFETCH(bool, valid);
        QCOMPARE(TPartnerFunctions::IsValidCPF(cpf), valid);
    }

    void emailAddresses_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ana.silva@vorlan.com.br" << true;
        QTest::newRow("plus and underscore") << "ana_s+mes@fab-1.io" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("no at sign") << "ana.vorlan.com" << false;
        QTest::newRow("no dot after the at sign") << "ana@vorlan" << false;
        QTest::newRow("domain ends in a dot") << "ana@vorlan.com." << false;
        QTest::newRow("domain ends in a hyphen") << "ana@vorlan.com-" << false;
        QTest::newRow("leading blank") << " ana@vorlan.com" << false;
        QTest::newRow("trailing blank") << "ana@vorlan.com " << false;
        QTest::newRow("trailing line break") << "ana@vorlan.com\n" << false;
        QTest::newRow("two at signs") << "ana@b@vorlan.com" << false;
        QTest::newRow("accented local part") << QString::fromUtf8("joão@vorlan.com") << false;
        QTest::newRow("upper case") << "ANA@VORLAN.COM" << true;
    }
    void emailAddresses()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(TEmailFunctions::IsValidEmail(email), valid);
    }
};

QTEST_GUILESS_MAIN(TestMasterDataPeople)
#include "tst_masterdata_people.moc"
