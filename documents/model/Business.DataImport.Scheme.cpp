/*
 * Turns the bytes of a scheme file into a record, and checks a script by compiling it without
 * running it. Import and check get their script service from the same function, so a name the
 * check accepts is also known to the import.
 */
#include "Business.DataImport.Scheme.h"

#include "Business.DataImport.Consts.h"
#include "Business.DataImport.Mappers.h"
#include "Zo.Json.Exceptions.h"
#include "Zo.Json.Utils.h"
#include "Zo.Scripter.h"
#include "Zo.Spreadsheet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>

bool TDataImportScheme::ReadFile(const QByteArray& AContent, TDataImportDto& AScheme, QString* ADetails)
{
    if (ADetails)
        ADetails->clear();
    // The byte-order mark that some editors write in front of UTF-8 text is no part of the record.
    const QByteArray json = AContent.startsWith("\xEF\xBB\xBF") ? AContent.mid(3) : AContent;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Broken JSON or a top-level array gives an empty object here, so the loop finds no key and
    // the test after it refuses the content.
    const QJsonObject object = document.object();
    bool hasScript = false;
    for (const QLatin1String key :
         {QLatin1String("PreparationScript"), QLatin1String("ExecutionScript"), QLatin1String("CompletionScript")})
    {
        if (!object.contains(key))
            continue;
        if (!object.value(key).isString() && !object.value(key).isNull())
            return false;
        // A null counts as present: a record whose only script is null passes, one with just an
        // Identifier does not.
        hasScript = true;
    }
    if (!document.isObject() || !hasScript)
        return false;
    // Only this step can supply a message; the refusals above leave ADetails empty. A failure here
    // may leave AScheme partly filled.
    try {
        TJsonUtils::LoadObjectFromUtf8(AScheme, json);
    } catch (const EJsonException& e) {
        if (ADetails)
            *ADetails = e.Message();
        return false;
    }
    return true;
}

std::shared_ptr<TScripter> TDataImportScheme::NewScripter(TDataSet* ATarget)
{
    auto scripter = std::make_shared<TScripter>();
    scripter->AddMapper(TScripterMapperOf<TCommonsMethodMapper>())
        .AddMapper(TScripterMapperOf<TDataSetScripterMapper>())
        .AddMapper(TScripterMapperOf<TClientDataSetScripterMapper>())
        .AddMapper(TScripterMapperOf<TObjectDataSetScripterMapper>())
        .AddMapper(TScripterMapperOf<TSpreadsheetScriptMapper>())
        .AddDataSet(ATarget);
    return scripter;
}

bool TDataImportScheme::Compile(TDataSet* ATarget, const QStringList& AScript, QString& AMessage)
{
    // Declared before the scripter, so it is destroyed after it and the sheet object stays valid
    // throughout the compile.
    const std::shared_ptr<ISpreadsheet> noSheet = TSpreadsheet::New(QString());
    const std::shared_ptr<TScripter> scripter = NewScripter(ATarget);
    scripter->AddObject(TDataImportConsts::SpredsheetObjectName(), QStringLiteral("TSpreadsheet"),
                        noSheet->GetInstance());
    scripter->AddSource(AScript);
    return scripter->Compile(AMessage);
}
