#pragma once

#include <QLocale>
#include <QString>

// The file kinds of data import: scheme files (".src") and workbooks (".xls", ".xlsx"), with the filters
// of their dialogs, and the name under which scripts see the sheet.
class TDataImportConsts
{
public:
    static QString SourceFileExt() { return QStringLiteral("src"); }
    static QString SourceFileFilterExt() { return QStringLiteral("*.%1").arg(SourceFileExt()); }
    static QString SourceFileFilterName() { return QStringLiteral("Esquema de importação"); }
    static QString SourceFileFilter()
    {
        return QStringLiteral("%1|%2").arg(SourceFileFilterName(), SourceFileFilterExt());
    }
    static QString XLSExt() { return QStringLiteral("xls"); }
    static QString XLSFilterExt() { return QStringLiteral("*.%1").arg(XLSExt()); }
    static QString XLSXExt() { return QStringLiteral("xlsx"); }
    static QString XLSXFilterExt() { return QStringLiteral("*.%1").arg(XLSXExt()); }
    static QString SpreadsheetFilterName() { return QStringLiteral("Planilha eletrônica"); }
    static QString SpreadsheetFilter()
    {
        return QStringLiteral("%1|%2;%3").arg(SpreadsheetFilterName(), XLSFilterExt(), XLSXFilterExt());
    }
    static QString SpredsheetObjectName() { return QStringLiteral("XLS"); }

    // The most rows the scripts of one import may insert (into all of its datasets together).
    static constexpr qint64 MaxInsertedRows = 1'000'000;
    static QString InsertedRowsLimitMessage(qint64 ALimit)
    {
        return QString::fromUtf8("A importação foi interrompida: os scripts inseriram mais de %1 registros, o limite "
                                 "de uma importação.")
            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(ALimit));
    }

    // A "name|pattern;pattern" filter in the form file dialogs take ("name (pattern pattern)").
    static QString DialogFilter(const QString& AFilter)
    {
        const qsizetype bar = AFilter.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return AFilter;
        QString patterns = AFilter.mid(bar + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        return QStringLiteral("%1 (%2)").arg(AFilter.left(bar), patterns);
    }
};
