// Prints, in one run: the time per million iterations of a loop that sums integers into a script-level
// variable, in our dialect and in Lua 5.4 (globals), with the ratio; and rows per second of a per-row
// script that reads 10 cells of one registered object and sets 10 fields of another.
//
// Usage: bench_script [iterations] [rows]

#include "Zo.Script.Engine.h"

#include <lua.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

// Times two script workloads and checks their results before printing figures. The first compiles
// a summing loop for the script engine and for Lua, times only the execution, and compares both
// sums with the closed formula. The second binds two native structs to a separate engine as script
// objects, compiles one script that copies cells into fields, and executes it once per row. A
// failed compilation, a wrong sum or a wrong last field ends the program with exit code 1.
double SecondsOf(const std::function<void()>& AWork)
{
    QElapsedTimer timer;
    timer.start();
    AWork();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Native side of the script's XLS object. The position in Values is the column: 0 for A, 9 for J.
struct TCells
{
    std::vector<TScriptVariant> Values;
};

// Native side of odsMaster. Names and Values run in parallel, so Values must be as long as Names
// before a script sets a field.
struct TRecord
{
    QStringList Names;
    std::vector<TScriptVariant> Values;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 iterations = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10'000'000;
    const int rows = argc > 2 ? QByteArray(argv[2]).toInt() : 100'000;
    std::printf("script engine benchmark (%s build)\n", VW_BUILD_TYPE);

    // 1. The summing loop.
    TScriptEngine engine;
    engine.Limits().MaxSteps = 0;
    const QString loop = QStringLiteral("var i, s: Integer;\n"
                                        "begin\n"
                                        "  s := 0;\n"
                                        "  for i := 1 to %1 do\n"
                                        "    s := s + i;\n"
                                        "  Check(s);\n"
                                        "end.")
                             .arg(iterations);
    qint64 scriptSum = 0;
    // The script hands its total back through this call, made once after the loop, so its cost
    // hardly touches the timing. The lambda holds scriptSum by reference, so that variable must
    // outlive Execute.
    engine.AddFunction(QStringLiteral("procedure Check(const S: Integer)"), [&](TScriptCall& C) {
        scriptSum = C[0].RawInteger();
        return TScriptVariant(0);
    });
    if (!engine.Compile(loop)) {
        std::fprintf(stderr, "compile failed: %s\n", engine.LastError()->what());
        return 1;
    }
    const double ours = SecondsOf([&] { engine.Execute(); });

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Without "local", s is a Lua global, the counterpart of the script-level variable; the loop
    // counter i is local to the loop in Lua.
    const QByteArray luaLoop = QStringLiteral("s = 0\nfor i = 1, %1 do\n  s = s + i\nend\n").arg(iterations).toUtf8();
    // Only compiles the chunk and leaves it on the stack for lua_pcall, so compilation stays
    // outside the timing, as it does for the script engine.
    if (luaL_loadstring(L, luaLoop.constData()) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        return 1;
    }
    const double lua = SecondsOf([&] {
        if (lua_pcall(L, 0, 0, 0) != LUA_OK)
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    });
    // The sum is copied out before lua_close, which destroys the state and its globals.
    lua_getglobal(L, "s");
    const qint64 luaSum = lua_tointeger(L, -1);
    lua_close(L);
    // For 10,000,000 iterations this is 50,000,005,000,000, beyond 32 bits, so the check also
    // shows that both loops summed in a wider type.
    const qint64 expected = iterations * (iterations + 1) / 2;
    if (scriptSum != expected || luaSum != expected) {
        std::fprintf(stderr, "wrong sums: script %lld, lua %lld, expected %lld\n", static_cast<long long>(scriptSum),
                     static_cast<long long>(luaSum), static_cast<long long>(expected));
        return 1;
    }
    const double millions = static_cast<double>(iterations) / 1e6;
    std::printf("loop of %lld iterations\n", static_cast<long long>(iterations));
    std::printf("  script  %8.1f ms per million iterations\n", ours * 1000.0 / millions);
    std::printf("  lua 5.4 %8.1f ms per million iterations\n", lua * 1000.0 / millions);
    std::printf("  ratio to lua: %.2fx (target <= 3x)\n", ours / lua);

    // 2. The per-row script: compiled once, run for every row.
    TScriptEngine rowEngine;
    TCells cells;
    // Even positions hold numbers and odd ones text, so both kinds pass through the calls:
    // position 2 holds 3.0, position 3 "text 3".
    for (int i = 0; i < 10; ++i)
        cells.Values.push_back(i % 2 ? TScriptVariant(QStringLiteral("text %1").arg(i)) : TScriptVariant(i * 1.5));
    TRecord record;
    for (int i = 1; i <= 10; ++i)
        record.Names << QStringLiteral("F%1").arg(i);
    record.Values.resize(10);
    rowEngine.AddClass(QStringLiteral("TSpreadsheet"), QStringLiteral("TInterfacedObject"));
    rowEngine.AddMethod(QStringLiteral("TSpreadsheet"),
                        QStringLiteral("function GetValue(const AColumn: string; const ARow: integer = -1): Variant"),
                        [](TScriptCall& C) {
                            const QString& column = C[0].RawString();
                            // Only the first character counts: "C" gives 2, and an empty name
                            // gives 0. "K" gives 10, past the ten cells, and so returns Null. The
                            // row argument is not used.
                            const int index = column.isEmpty() ? 0 : column[0].unicode() - 'A';
                            const auto& values = C.InstanceAs<TCells>()->Values;
                            return index >= 0 && index < static_cast<int>(values.size())
                                       ? values[static_cast<size_t>(index)]
                                       : TScriptVariant::Null();
                        });
    rowEngine.AddClass(QStringLiteral("TClientDataSet"), QStringLiteral("TCustomClientDataSet"));
    rowEngine.AddMethod(QStringLiteral("TClientDataSet"),
                        QStringLiteral("procedure SetFieldValue(AFieldName: string; AValue: Variant)"),
                        [](TScriptCall& C) {
                            TRecord& r = *C.InstanceAs<TRecord>();
                            // A linear search by name on every call, so its cost is part of the
                            // measured row time; F10 is compared with all ten names before it
                            // matches.
                            const qsizetype i = r.Names.indexOf(C[0].RawString(), 0);
                            if (i < 0)
                                throw std::runtime_error("unknown field");
                            r.Values[static_cast<size_t>(i)] = C[1];
                            return TScriptVariant(0);
                        });
    // The engine gets the addresses of cells and record, so both must stay alive and in place
    // while the script runs. Each must also have the type its class's methods request through
    // InstanceAs.
    rowEngine.AddObject(QStringLiteral("XLS"), QStringLiteral("TSpreadsheet"), &cells);
    rowEngine.AddObject(QStringLiteral("odsMaster"), QStringLiteral("TClientDataSet"), &record);
    QString rowScript = QStringLiteral("begin\n");
    // The first pass writes odsMaster.SetFieldValue('F1', XLS.GetValue('A')), the last pairs F10
    // with J. The row is left out, so the declared default of -1 applies.
    for (int i = 0; i < 10; ++i)
        rowScript +=
            QStringLiteral("  odsMaster.SetFieldValue('F%1', XLS.GetValue('%2'));\n").arg(i + 1).arg(QChar('A' + i));
    rowScript += QStringLiteral("end.");
    if (!rowEngine.Compile(rowScript)) {
        std::fprintf(stderr, "compile failed: %s\n", rowEngine.LastError()->what());
        return 1;
    }
    const double rowTime = SecondsOf([&] {
        for (int r = 0; r < rows; ++r)
            rowEngine.Execute();
    });
    // Values[9] is F10, filled by the script's last statement from column J, whose cell holds
    // "text 9".
    if (record.Values[9].AsString() != QStringLiteral("text 9")) {
        std::fprintf(stderr, "row script did not set the fields\n");
        return 1;
    }
    std::printf("per-row script (10 cells read, 10 fields set), %d runs\n", rows);
    // With 100,000 rows in 0.5 s this prints 200000 rows per second and 5.00 us per row.
    std::printf("  %.0f rows per second (%.2f us per row)\n", rows / rowTime, rowTime * 1e6 / rows);
    return 0;
}
