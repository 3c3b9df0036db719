// Fuzz target over compile and run: scripts come from the server, so no input may crash the engine,
// hang it or make it leak. Built as a libFuzzer target with clang (VW_FUZZ), and as a replay program
// that runs the case scripts through the same entry in the normal build.

#include "ScriptFixtures.h"
#include "Zo.Script.Engine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize > 16384)
        return 0;
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    TScriptEngine engine;
    engine.Limits().MaxSteps = 20000;
    engine.Limits().MaxCallDepth = 64;
    engine.Limits().MaxStringLength = 20000;
    engine.Limits().MaxArrayItems = 20000;
    QStringList log;
    TFakeSheet sheet;
    sheet.Rows = {{TScriptVariant("a"), TScriptVariant(1)}, {TScriptVariant::Null(), TScriptVariant(2.5)}};
    TFakeDataSet data;
    data.Name = QStringLiteral("odsMaster");
    data.Fields = {QStringLiteral("Code"), QStringLiteral("Qty")};
    RegisterImportClasses(engine);
    RegisterLog(engine, &log);
    engine.AddObject(QStringLiteral("XLS"), QStringLiteral("TSpreadsheet"), &sheet);
    engine.AddObject(QStringLiteral("odsMaster"), QStringLiteral("TClientDataSet"), &data);
    if (!engine.Compile(source))
        return 0;
    for (int run = 0; run < 2; ++run) {
        try {
            engine.Execute();
        } catch (const std::exception&) {
        }
        if (log.size() > 1000)
            log.clear();
    }
    return 0;
}

#ifdef VW_FUZZ_REPLAY
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

// Runs every file of the given folders through the fuzz entry.
int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()),
                                   static_cast<size_t>(data.size()));
            // Every prefix as well: cut-off scripts are what a broken download gives.
            const qsizetype step = std::max<qsizetype>(5, data.size() / 60);
            for (qsizetype cut = 1; cut < data.size(); cut += step)
                LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(cut));
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
#endif
