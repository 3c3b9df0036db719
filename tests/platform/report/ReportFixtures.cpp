/*
 * Turns a JSON description into linked in-memory datasets for the report tests. Load first builds
 * a dataset and, by recursion, its details, and only then fills the rows, since a detail hangs on
 * a field of its created master. The fixture owns the datasets; the entries and the local
 * definitions hold plain pointers to them.
 */
#include "ReportFixtures.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

// Names are matched exactly, case included. An unknown one throws, so a typing error in a fixture
// cannot pass as some other type.
TFieldType TypeOf(const QString& AName)
{
    static const QHash<QString, TFieldType> types{{"String", ftString},   {"Integer", ftInteger},   {"Float", ftFloat},
                                                  {"Boolean", ftBoolean}, {"DateTime", ftDateTime}, {"Blob", ftBlob},
                                                  {"Memo", ftMemo}};
    if (!types.contains(AName))
        throw std::runtime_error("unknown field type in fixture");
    return types.value(AName);
}

// One built dataset with the JSON it came from, kept so that Fill can find each detail's field
// name.
struct TDef
{
    TDataSet* DataSet;
    QJsonObject Json;
    std::vector<TDef> Details;
};

// Each master row is posted before its details are filled, so the nested rows go under the row
// just added. A missing detail list gives an empty array and adds nothing.
void Fill(TDef& ADef, const QJsonArray& ARows)
{
    for (const QJsonValue& rowValue : ARows) {
        const QJsonObject row = rowValue.toObject();
        ADef.DataSet->Append();
        for (auto it = row.begin(); it != row.end(); ++it) {
            TField* f = ADef.DataSet->FindField(it.key());
            // Keys without a field are ignored, and nested rows are left for the recursive call
            // below.
            if (!f || f->DataType() == ftDataSet)
                continue;
            if (f->DataType() == ftBlob)
                f->SetValue(QByteArray::fromBase64(it.value().toString().toLatin1()));
            else if (f->DataType() == ftDateTime)
                f->SetAsDateTime(TDateTime::FromQDateTime(QDateTime::fromString(it.value().toString(), Qt::ISODate)));
            else
                f->SetValue(it.value().toVariant());
        }
        ADef.DataSet->Post();
        for (TDef& d : ADef.Details)
            Fill(d, row.value(d.Json.value("field").toString()).toArray());
    }
}

} // namespace

void TReportFixture::Load(const QByteArray& AJson)
{
    const QJsonArray list = QJsonDocument::fromJson(AJson).array();
    std::function<TDef(const QJsonObject&, TField*)> build = [&](const QJsonObject& AJsonDef, TField* AMasterField) {
        auto ds = std::make_unique<TDataSet>();
        TDef def{ds.get(), AJsonDef, {}};
        ds->setObjectName(AJsonDef.value("alias").toString());
        // Registered before the recursion into the details, which is what puts masters ahead of
        // them.
        FEntries.push_back({AJsonDef.value("alias").toString(), ds.get()});
        for (const QJsonValue& f : AJsonDef.value("fields").toArray()) {
            const QJsonObject field = f.toObject();
            ds->AddFieldDef(field.value("name").toString(), TypeOf(field.value("type").toString()),
                            field.value("size").toInt());
        }
        // The nested field must be defined before the dataset is created, because the detail is
        // attached to it afterwards.
        for (const QJsonValue& d : AJsonDef.value("details").toArray())
            ds->AddFieldDef(d.toObject().value("field").toString(), ftDataSet);
        if (AMasterField)
            ds->SetDataSetField(AMasterField);
        ds->CreateDataSet();
        ds->SetLogChanges(false);
        // Ownership moves to FOwned on the next line; the object stays where it is, so this
        // pointer remains good.
        TDataSet* raw = ds.get();
        FOwned.push_back(std::move(ds));
        for (const QJsonValue& d : AJsonDef.value("details").toArray())
            def.Details.push_back(build(d.toObject(), &raw->FieldByName(d.toObject().value("field").toString())));
        return def;
    };
    for (const QJsonValue& v : list) {
        TDef def = build(v.toObject(), nullptr);
        Fill(def, v.toObject().value("rows").toArray());
        // Filling leaves the cursor on the last row added, so the top dataset is put back on its
        // first.
        def.DataSet->First();
    }
}

void TReportFixture::LoadFile(const QString& AFileName) { Load(ReadFixtureFile(AFileName)); }

// Exact match on the alias; the first one wins, and an unknown alias gives null.
TDataSet* TReportFixture::Find(const QString& AAlias) const
{
    for (const TEntry& e : FEntries)
        if (e.Alias == AAlias)
            return e.DataSet;
    return nullptr;
}

QByteArray ReadFixtureFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture file missing");
    return file.readAll();
}
