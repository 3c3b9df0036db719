// VorlanTestServer: the loopback stand-in of the server, for trying the client with demo data.
//   VorlanTestServer --port 9010 --data DIR [--seed FILE] [--upgrade-version V --upgrade-file FILE]
// Listens on 127.0.0.1 only, keeps its store in DIR, loads FILE into an empty store, and writes one line per
// request (method, path, status) to standard output.
#include "TestServer.Http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The handler does nothing but set this flag, because a signal handler may safely write little
// more than a volatile sig_atomic_t; the loop in main does the actual stopping.
volatile std::sig_atomic_t GStop = 0;

void OnSignal(int) { GStop = 1; }

// Returns 2 so that a caller can leave main with "return Usage(...)"; exit code 1 means a failed
// listen or an exception.
int Usage(const char* AMessage)
{
    std::cerr << "VorlanTestServer: " << AMessage << "\n"
              << "usage: VorlanTestServer --port PORT --data DIR [--seed FILE]"
                 " [--upgrade-version VERSION --upgrade-file FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // Comes first, before main itself has allocated any strings or the server.
    TVorlanTestServer::TuneAllocator();
    int port = 9010;
    QString dataDir;
    QString seedFile;
    QString upgradeVersion;
    QString upgradeFile;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Each option takes a value, so this test precedes the look at the name: an unknown option
        // in last place is reported as a missing value.
        if (i + 1 >= argc)
            return Usage(("missing value of " + option).c_str());
        // The increment here consumes the value, so the loop's own step lands on the next option
        // name. An option given twice keeps its last value.
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (option == "--port") {
            bool ok = false;
            port = value.toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return Usage("invalid port");
        } else if (option == "--data") {
            dataDir = value;
        } else if (option == "--seed") {
            seedFile = value;
        } else if (option == "--upgrade-version") {
            upgradeVersion = value;
        } else if (option == "--upgrade-file") {
            upgradeFile = value;
        } else {
            return Usage(("unknown option " + option).c_str());
        }
    }
    if (dataDir.isEmpty())
        return Usage("--data is required");
    // mkpath also succeeds when the folder already exists, so a restart on the same folder passes.
    if (!QDir().mkpath(dataDir))
        return Usage("cannot create the data folder");
    // The two flags differ only when exactly one option was given; both or neither pass.
    if (upgradeVersion.isEmpty() != upgradeFile.isEmpty())
        return Usage("--upgrade-version and --upgrade-file go together");

    try {
        TVorlanTestServer server(QDir(dataDir).filePath(QStringLiteral("vorlan-testserver.sqlite3")));
        if (!seedFile.isEmpty()) {
            // A restart with the same command line therefore keeps the data changed since the
            // first run.
            if (server.IsStoreEmpty()) {
                server.LoadSeedFile(seedFile);
                std::cout << "seeded the store from " << seedFile.toStdString() << std::endl;
            } else {
                std::cout << "store not empty, seed skipped" << std::endl;
            }
        }
        if (!upgradeFile.isEmpty()) {
            QFile file(upgradeFile);
            if (!file.open(QIODevice::ReadOnly))
                return Usage("cannot read the upgrade file");
            server.SetUpgrade(upgradeVersion, QFileInfo(upgradeFile).fileName(), file.readAll());
        }
#if defined(__GLIBC__)
        malloc_trim(0); // the seed file and the store's loading are done with
#endif
        server.SetRecordRequests(false);
        // Links the log sink with the loop below; being atomic, it allows the sink to run on
        // another thread.
        std::atomic<bool> answered = false;
        server.SetLogSink([&answered](const QString& ALine) {
            std::cout << ALine.toStdString() << std::endl;
            answered = true;
        });
        // Installed before Start, so a signal that arrives while the server starts is kept in
        // GStop and ends the loop at its first test.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        if (!server.Start(QStringLiteral("127.0.0.1"), port)) {
            std::cerr << "VorlanTestServer: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }
        std::cout << "listening on http://127.0.0.1:" << port << " (tenants as http://<tenant>.localhost:" << port
                  << ")" << std::endl;
        // A tick lasts about 100 ms, so ticks 10, 20 and 30 are about a second apart. The exchange
        // reads and clears the flag in one step: an idle second trims nothing, and a line logged
        // meanwhile counts for the next round.
        for (int tick = 1; !GStop && server.IsRunning(); ++tick) {
            usleep(100 * 1000);
#if defined(__GLIBC__)
            // What the answers of the last second freed goes back to the system.
            if (tick % 10 == 0 && answered.exchange(false))
                malloc_trim(0);
#endif
        }
        server.Stop();
    } catch (const std::exception& error) {
        std::cerr << "VorlanTestServer: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
