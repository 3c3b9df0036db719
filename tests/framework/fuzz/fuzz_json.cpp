// libFuzzer target: the JSON reader filling records. Server answers and files reach it, so no input may
// crash it, hang it or leak. The first byte picks the record class among every registered one; the rest
// is the JSON text. A record that loads is written back, so the writer sees what the reader accepted.
#include "Documents.Model.Registration.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Exception.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, size_t ASize)
{
    static const QList<const TClassRegistry::TEntry*> classes = [] {
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        // Last, so that the committed seeds keep picking the classes they were written for.
        RegisterDocumentsModelClasses();
        return TClassRegistry::Entries();
    }();
    if (ASize < 1 || classes.isEmpty())
        return 0;
    const TClassRegistry::TEntry* entry = classes.at(AData[0] % classes.size());
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char*>(AData + 1), qsizetype(ASize - 1));
    const std::unique_ptr<TJsonObject> record = entry->Factory();
    try {
        TJsonUtils::LoadObjectFromUtf8(*record, json);
    } catch (const Exception&) {
        return 0;
    }
    (void)TJsonUtils::SaveObjectToUtf8(record.get());
    return 0;
}
