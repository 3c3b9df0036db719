// libFuzzer target: an import scheme file (".src") as the scheme editor's "Importar" reads it, a file a
// user was sent. No input may crash, hang or leak: the bytes are read as a scheme record; each script is
// decoded into its lines, which encoded again in the encoding they came in decode to the same lines; then
// each script is compiled as "Validar" compiles it, over a record window's master and nested datasets.
#include "Business.DataImport.Dto.h"
#include "Business.DataImport.Scheme.h"
#include "Business.DataImport.ScriptText.h"
#include "Documents.Model.Registration.h"
#include "Zo.DataSet.h"
#include "Zo.Framework.Registration.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The datasets of a record window with one nested list, as the import scripts see them.
struct TSchemeTarget
{
    TDataSet Master;
    TDataSet Lines;

    TSchemeTarget()
    {
        Master.setObjectName(QStringLiteral("odsMaster"));
        Lines.setObjectName(QStringLiteral("odsLines"));
        Master.AddFieldDef(QStringLiteral("Id"), ftInteger);
        Master.AddFieldDef(QStringLiteral("Name"), ftString, 60);
        Master.AddFieldDef(QStringLiteral("Lines"), ftDataSet);
        Master.CreateDataSet();
        Lines.AddFieldDef(QStringLiteral("Code"), ftString, 20);
        Lines.AddFieldDef(QStringLiteral("Quantity"), ftFloat);
        Lines.SetDataSetField(&Master.FieldByName(QStringLiteral("Lines")));
        Lines.CreateDataSet();
    }
};

void Fail(const char* AWhat)
{
    std::fprintf(stderr, "fuzz_scheme: %s\n", AWhat);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, size_t ASize)
{
    static TSchemeTarget* target = [] {
        RegisterFrameworkClasses();
        RegisterDocumentsModelClasses();
        return new TSchemeTarget();
    }();
    const QByteArray content(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TDataImportDto scheme;
    QString details;
    if (!TDataImportScheme::ReadFile(content, scheme, &details))
        return 0;
    for (const QByteArray* bytes :
         std::array{&scheme.FPreparationScript, &scheme.FExecutionScript, &scheme.FCompletionScript})
    {
        TScriptTextEncoding encoding = TScriptTextEncoding::Utf8;
        const QStringList lines = TDataImportScriptText::Decode(*bytes, &encoding);
        TScriptTextEncoding used = encoding;
        const QByteArray again = TDataImportScriptText::Encode(lines, encoding, &used);
        // Only text that the 8-bit code page cannot hold changes encoding (to UTF-8, so nothing is lost).
        if (used != encoding && !(encoding == TScriptTextEncoding::Ansi && used == TScriptTextEncoding::Utf8))
            Fail("the script was encoded again in another encoding");
        TScriptTextEncoding reread = used;
        if (TDataImportScriptText::Decode(again, &reread) != lines)
            Fail("the script encoded again decodes to other lines");
        if (!lines.isEmpty() && reread != used)
            Fail("the script encoded again decodes in another encoding");
        if (lines.join(QLatin1Char('\n')).trimmed().isEmpty())
            continue; // a blank script is not compiled
        QString message;
        (void)TDataImportScheme::Compile(&target->Master, lines, message);
    }
    return 0;
}
