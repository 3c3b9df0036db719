#pragma once

#include <QByteArray>
#include <QLocale>
#include <QStringList>

class TWorksheet;
struct TWorkbookLimits;

// The first worksheet of an Office Open XML workbook held in memory.
bool ReadXlsxWorkbook(const QByteArray& AData, const TWorkbookLimits& ALimits, const QLocale& ALocale,
                      TWorksheet& ASheet, QStringList& AErrors);
