#include "Business.Shift.SearchForm.h"

#include <QLocale>

TShiftSearchForm::TShiftSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setWindowTitle(QString::fromUtf8("Pesquisa de turnos de produção"));
    odsRecords()->SetObjectClass(QStringLiteral("TShiftDto"));
    AddGridField(QStringLiteral("Title"), ftString, 50, QString::fromUtf8("Título"));
    AddGridField(QStringLiteral("Efficiency"), ftFloat, 0, QString::fromUtf8("Eficiência"));
}

void TShiftSearchForm::FormCreate()
{
    TMainDtoSearchRecordBaseForm::FormCreate();
    // The efficiency as it is stored, as the shift window shows it: whole percents without decimals ("92 %"),
    // others with theirs ("88,5 %"), with the group separator, negative ones too.
    odsRecords()->FieldByName(QStringLiteral("Efficiency")).OnGetText = [](const TField& AField, bool) {
        if (AField.IsNull())
            return QString();
        return QLocale(QLocale::Portuguese, QLocale::Brazil)
                   .toString(AField.AsFloat(), 'f', QLocale::FloatingPointShortest)
               + QStringLiteral(" %");
    };
}
