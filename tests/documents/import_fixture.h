/*
 * Provides what an import test needs: a batch record with lines, two datasets shaped like them,
 * and a writer for workbooks to import. The datasets refer to the records by class name, and
 * RegisterImportFixture puts those classes into the registry.
 */
#pragma once

#include "Zo.Components.ObjectDataSet.h"
#include "Zo.Model.Classes.h"
#include "Zo.Model.Main.Dto.h"
#include "Zo.ObjectList.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <xlsxwriter.h>

// A batch with its lines: the shape of a record window whose master dataset has one nested dataset.
class TImportLineFixtureDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TImportLineFixtureDto)
    Q_PROPERTY(int BatchId MEMBER FBatchId)
    Q_PROPERTY(QString Code MEMBER FCode)
    Q_PROPERTY(double Quantity MEMBER FQuantity)

public:
    // Names the batch a line belongs to; the Lines dataset uses it as its master field.
    int FBatchId = 0;
    QString FCode;
    double FQuantity = 0.0;
};

class TImportBatchFixtureDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TImportBatchFixtureDto)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(int Priority MEMBER FPriority)
    Q_PROPERTY(TObjectListBase* Lines READ Lines)

public:
    TObjectList<TImportLineFixtureDto>* Lines() const { return FLines.get(); }

    QString FTitle;
    int FPriority = 0;
    // Created with the record, so Lines() gives an empty list rather than null on a new batch.
    std::unique_ptr<TObjectList<TImportLineFixtureDto>> FLines = std::make_unique<TObjectList<TImportLineFixtureDto>>();
};

inline void RegisterImportFixture()
{
    TModel::RegisterDto<TImportBatchFixtureDto>();
    TModel::RegisterDto<TImportLineFixtureDto>();
}

// The object datasets of such a window, declared as the window definitions declare them.
struct TImportDataSets
{
    TObjectDataSet Master;
    TObjectDataSet Lines;

    // Master is completed first, because Lines needs its nested field. The field names repeat the
    // property names of the two records.
    TImportDataSets()
    {
        Master.setObjectName(QStringLiteral("odsMaster"));
        Lines.setObjectName(QStringLiteral("odsLines"));
        Master.SetObjectClass(QStringLiteral("TImportBatchFixtureDto"));
        Lines.SetObjectClass(QStringLiteral("TImportLineFixtureDto"));
        Lines.SetMasterField(QStringLiteral("BatchId"));
        AddMainFields(Master);
        Master.AddFieldDef(QStringLiteral("Title"), ftString, 60);
        Master.AddFieldDef(QStringLiteral("Priority"), ftInteger);
        Master.AddFieldDef(QStringLiteral("Lines"), ftDataSet);
        Master.CreateDataSet();
        AddMainFields(Lines);
        Lines.AddFieldDef(QStringLiteral("BatchId"), ftInteger);
        Lines.AddFieldDef(QStringLiteral("Code"), ftString, 20);
        Lines.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        // Nests this dataset in the master's Lines field, which FieldByName can find because the
        // master was set up above.
        Lines.SetDataSetField(&Master.FieldByName(QStringLiteral("Lines")));
        Lines.CreateDataSet();
    }

    // Gives both datasets the same four leading fields; their own fields follow from the fifth
    // place on.
    static void AddMainFields(TDataSet& ADataSet)
    {
        ADataSet.AddFieldDef(QStringLiteral("Id"), ftInteger);
        ADataSet.AddFieldDef(QStringLiteral("Slug"), ftString, 33);
        ADataSet.AddFieldDef(QStringLiteral("Version"), ftInteger);
        ADataSet.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    }
};

// A workbook whose first sheet holds the rows from A1 (texts; a text that is a number is written as one).
inline bool WriteWorkbook(const QString& APath, const QList<QStringList>& ARows)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(APath).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (int r = 0; r < ARows.size(); ++r) {
        for (int c = 0; c < ARows[r].size(); ++c) {
            bool number = false;
            const double value = ARows[r][c].toDouble(&number);
            if (number)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), ARows[r][c].toUtf8().constData(), nullptr);
        }
    }
    // Closing writes the file and frees the workbook with its sheet, so neither pointer may be
    // used afterwards.
    return workbook_close(workbook) == LXW_NO_ERROR;
}
