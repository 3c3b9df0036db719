// Writes the byte-built .xls workbooks of the tests into a folder, as seeds of the fuzz target.
// Run it by hand when the workbooks change: make_xls_seeds fuzz/seeds
#include "XlsFixtures.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const TBuiltXls& book : BuiltXlsWorkbooks()) {
        QFile file(QFile::decodeName(argv[1]) + u'/' + QString::fromLatin1(book.Name) + QStringLiteral(".xls"));
        if (!file.open(QIODevice::WriteOnly) || file.write(book.Data) != book.Data.size()) {
            std::fprintf(stderr, "cannot write %s\n", book.Name);
            return 1;
        }
    }
    return 0;
}
