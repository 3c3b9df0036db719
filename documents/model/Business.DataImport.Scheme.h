#pragma once

#include "Business.DataImport.Dto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TScripter;

// A scheme as the editor reads and checks it, apart from the editor: the bytes of a scheme file into a
// scheme record, and the compile of one of its scripts in the script service of an import.
class TDataImportScheme
{
public:
    TDataImportScheme() = delete;

    // A scheme file (".src") is one scheme record as JSON (after a UTF-8 byte-order mark, when there is
    // one) that holds at least one of the three scripts, each a text or null. False for anything else,
    // with the JSON reader's message in ADetails when it gave one; AScheme is then of no use.
    static bool ReadFile(const QByteArray& AContent, TDataImportDto& AScheme, QString* ADetails = nullptr);

    // The script service of an import into ATarget (not null): the import scripts' functions and classes,
    // and the target with its nested datasets.
    static std::shared_ptr<TScripter> NewScripter(TDataSet* ATarget);
    // Compiles one script as the editor validates it: in the script service of an import into ATarget
    // (not null), a workbook without a file as the sheet object. False with the compiler's message.
    static bool Compile(TDataSet* ATarget, const QStringList& AScript, QString& AMessage);
};
