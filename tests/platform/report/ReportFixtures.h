#pragma once

#include "Zo.DataSet.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Datasets of a test case, from JSON: a list of datasets, each with its alias, its fields
// ({"name", "type", "size"}), its rows, and its detail datasets ({"alias", "field", ...}) whose rows
// sit in the master rows under the detail's field name.
class TReportFixture
{
public:
    void Load(const QByteArray& AJson);
    void LoadFile(const QString& AFileName);

    struct TEntry
    {
        QString Alias;
        TDataSet* DataSet;
    };
    // Every dataset, masters before their details.
    const std::vector<TEntry>& DataSets() const { return FEntries; }
    TDataSet* Find(const QString& AAlias) const;

private:
    std::vector<std::unique_ptr<TDataSet>> FOwned;
    std::vector<TEntry> FEntries;
};

QByteArray ReadFixtureFile(const QString& AFileName);
