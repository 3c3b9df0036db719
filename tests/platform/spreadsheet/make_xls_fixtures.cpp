// Writes the committed .xls fixtures: minimal BIFF8 workbooks in a compound file of 512-byte sectors.
// Run it by hand when the fixtures must change: make_xls_fixtures <folder>.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void U8(Bytes& AOut, unsigned AValue) { AOut.push_back(std::uint8_t(AValue)); }
// Low byte first, as BIFF and compound files store their integers; U32 and F64 build on this
// order.
void U16(Bytes& AOut, unsigned AValue)
{
    U8(AOut, AValue & 0xFF);
    U8(AOut, (AValue >> 8) & 0xFF);
}
void U32(Bytes& AOut, std::uint32_t AValue)
{
    U16(AOut, AValue & 0xFFFF);
    U16(AOut, AValue >> 16);
}
// Copies the bits of the IEEE 754 double with memcpy, which avoids aliasing trouble, then writes
// the low half first.
void F64(Bytes& AOut, double AValue)
{
    std::uint64_t bits;
    std::memcpy(&bits, &AValue, 8);
    U32(AOut, std::uint32_t(bits));
    U32(AOut, std::uint32_t(bits >> 32));
}

// The four-byte header holds the type and the data size without the header. The size has 16 bits
// and nothing is split into CONTINUE records, so the data must stay small.
void Record(Bytes& AOut, unsigned AType, const Bytes& AData)
{
    U16(AOut, AType);
    U16(AOut, unsigned(AData.size()));
    AOut.insert(AOut.end(), AData.begin(), AData.end());
}

// UTF-8 to UTF-16 code units (the fixtures hold BMP characters only).
std::vector<std::uint16_t> Utf16(const std::string& AText)
{
    std::vector<std::uint16_t> result;
    for (size_t i = 0; i < AText.size();) {
        const unsigned char c = AText[i];
        if (c < 0x80) {
            result.push_back(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0) {
            // Two bytes give five and six bits: "ó" is C3 B3, so 0x03 << 6 | 0x33 makes 0xF3. The
            // text must be well-formed UTF-8, as the following bytes are taken without a look.
            result.push_back(((c & 0x1F) << 6) | (AText[i + 1] & 0x3F));
            i += 2;
        } else {
            result.push_back(((c & 0x0F) << 12) | ((AText[i + 1] & 0x3F) << 6) | (AText[i + 2] & 0x3F));
            i += 3;
        }
    }
    return result;
}

// Kind decides which of String and Value is written. Xf is an index into the XF records of the
// globals, where cell formats start at 15.
struct TCell
{
    int Row;    // from 0
    int Column; // from 0
    enum { Text, Number } Kind;
    std::string String;
    double Value;
    int Xf;
};

// AKind tells the substream: 0x0005 for the workbook globals, 0x0010 for a worksheet.
Bytes Bof(unsigned AKind)
{
    Bytes data;
    U16(data, 0x0600);
    U16(data, AKind);
    U16(data, 0x0DBB);
    U16(data, 0x07CC);
    U32(data, 0);
    U32(data, 0x06);
    return data;
}

Bytes Workbook(const std::string& ASheetName, const std::vector<TCell>& ACells, bool ADate1904)
{
    // Texts are gathered in cell order and duplicates are kept, so the n-th text cell owns string
    // n. The stringIndex counter in the cell loop below relies on exactly that.
    std::vector<std::string> strings;
    for (const TCell& cell : ACells)
        if (cell.Kind == TCell::Text)
            strings.push_back(cell.String);

    Bytes globals;
    Record(globals, 0x0809, Bof(0x0005));
    Record(globals, 0x0042, {0xB0, 0x04});                         // CODEPAGE 1200 (UTF-16)
    Record(globals, 0x0022, {std::uint8_t(ADate1904 ? 1 : 0), 0}); // DATEMODE
    for (int i = 0; i < 5; ++i) {                                  // FONT
        Bytes font;
        U16(font, 200);
        U16(font, 0);
        U16(font, 0x7FFF);
        U16(font, 400);
        U16(font, 0);
        U8(font, 0);
        U8(font, 0);
        U8(font, 0);
        U8(font, 0);
        U8(font, 5);
        U8(font, 1);
        U16(font, 'A');
        U16(font, 'r');
        U16(font, 'i');
        U16(font, 'a');
        U16(font, 'l');
        Record(globals, 0x0031, font);
    }
    // XF: 15 style records, then the cell formats 15 (General), 16 (date), 17 (date-time), 18 (time).
    const unsigned formats[] = {0, 14, 22, 21};
    for (int i = 0; i < 19; ++i) {
        Bytes xf;
        U16(xf, 0);
        // Record 16, for instance, takes formats[1], which is 14, the built-in date format.
        U16(xf, i < 15 ? 0 : formats[i - 15]);
        U16(xf, i < 15 ? 0xFFF5 : 0x0001);
        xf.resize(20, 0);
        Record(globals, 0x00E0, xf);
    }
    // The sheet's position is not known until the globals are complete, so remember where this
    // record starts and fill the position in later.
    const size_t boundSheetAt = globals.size();
    Bytes boundSheet;
    U32(boundSheet, 0); // patched below
    U8(boundSheet, 0);
    U8(boundSheet, 0);
    const auto name = Utf16(ASheetName);
    U8(boundSheet, unsigned(name.size()));
    U8(boundSheet, 1);
    for (std::uint16_t unit : name)
        U16(boundSheet, unit);
    Record(globals, 0x0085, boundSheet);
    Bytes sst;
    // Total and unique counts are equal because repeated texts are stored again, not merged.
    U32(sst, std::uint32_t(strings.size()));
    U32(sst, std::uint32_t(strings.size()));
    for (const std::string& text : strings) {
        const auto units = Utf16(text);
        U16(sst, unsigned(units.size()));
        U8(sst, 1);
        for (std::uint16_t unit : units)
            U16(sst, unit);
    }
    Record(globals, 0x00FC, sst);
    Record(globals, 0x000A, {});

    const std::uint32_t sheetOffset = std::uint32_t(globals.size());
    // The 4 skips the record header, leaving the first four data bytes, written low byte first.
    // The patch keeps the length of the globals, so the offset stays right.
    for (int i = 0; i < 4; ++i)
        globals[boundSheetAt + 4 + i] = std::uint8_t(sheetOffset >> (8 * i));

    // The bounds start inside out so that the first cell sets them all; ACells must not be empty.
    // The record stores ends one past the last: rows 1 to 4 are written as 1 and 5.
    int firstRow = 65535, lastRow = 0, firstColumn = 255, lastColumn = 0;
    for (const TCell& cell : ACells) {
        firstRow = std::min(firstRow, cell.Row);
        lastRow = std::max(lastRow, cell.Row);
        firstColumn = std::min(firstColumn, cell.Column);
        lastColumn = std::max(lastColumn, cell.Column);
    }
    Bytes sheet;
    Record(sheet, 0x0809, Bof(0x0010));
    Bytes dimensions;
    U32(dimensions, std::uint32_t(firstRow));
    U32(dimensions, std::uint32_t(lastRow + 1));
    U16(dimensions, unsigned(firstColumn));
    U16(dimensions, unsigned(lastColumn + 1));
    U16(dimensions, 0);
    Record(sheet, 0x0200, dimensions);
    unsigned stringIndex = 0;
    for (const TCell& cell : ACells) {
        Bytes data;
        U16(data, unsigned(cell.Row));
        U16(data, unsigned(cell.Column));
        U16(data, unsigned(cell.Xf));
        if (cell.Kind == TCell::Text) {
            U32(data, stringIndex++);
            Record(sheet, 0x00FD, data); // LABELSST
        } else {
            F64(data, cell.Value);
            Record(sheet, 0x0203, data); // NUMBER
        }
    }
    Record(sheet, 0x000A, {});
    Bytes stream = globals;
    stream.insert(stream.end(), sheet.begin(), sheet.end());
    return stream;
}

// A compound file with the one stream "Workbook", kept out of the mini stream (4096 bytes at least).
Bytes CompoundFile(Bytes AStream)
{
    // A shorter stream is padded to 4096 bytes, the cutoff below which a reader would look for it
    // in the mini stream. The length is then rounded up to whole sectors: 5000 bytes become 5120.
    const std::uint32_t size = std::uint32_t(std::max<size_t>(AStream.size(), 4096));
    AStream.resize((size + 511) / 512 * 512, 0);
    const std::uint32_t streamSectors = std::uint32_t(AStream.size() / 512);
    // Sectors are numbered after the header: a stream of 4096 bytes takes 0 to 7, the directory 8
    // and the allocation table 9. The writes below must follow this order.
    const std::uint32_t directorySector = streamSectors;
    const std::uint32_t fatSector = streamSectors + 1;
    const std::uint32_t endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF, fatMark = 0xFFFFFFFD;

    Bytes file{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    file.resize(24, 0);
    U16(file, 0x003E);
    U16(file, 0x0003);
    U16(file, 0xFFFE);
    // Sector sizes are stored as powers of two: 2^9 is 512 bytes, 2^6 is 64 for the mini stream.
    U16(file, 9);
    U16(file, 6);
    file.resize(40, 0);
    U32(file, 0); // directory sectors (version 3)
    U32(file, 1); // FAT sectors
    U32(file, directorySector);
    U32(file, 0);
    U32(file, 4096);
    U32(file, endOfChain);
    U32(file, 0); // mini FAT
    U32(file, endOfChain);
    U32(file, 0); // DIFAT
    U32(file, fatSector);
    // The rest of the header lists allocation-table sectors; one is in use, the other slots are
    // marked free.
    while (file.size() < 512)
        U32(file, free);

    file.insert(file.end(), AStream.begin(), AStream.end());

    // Appends a directory entry of 128 bytes; the four entries made below fill one sector.
    const auto entry = [&](const std::string& AName, unsigned AType, std::uint32_t AChild, std::uint32_t AStart,
                           std::uint32_t ASize) {
        Bytes data;
        for (char c : AName)
            U16(data, unsigned(c));
        data.resize(64, 0);
        // The name length is in bytes and counts the terminating zero: "Workbook" gives (8 + 1) *
        // 2 = 18.
        U16(data, AName.empty() ? 0 : unsigned(AName.size() + 1) * 2);
        U8(data, AType);
        U8(data, 1);
        U32(data, free);
        U32(data, free);
        U32(data, AChild);
        data.resize(116, 0);
        U32(data, AStart);
        U32(data, ASize);
        U32(data, 0);
        file.insert(file.end(), data.begin(), data.end());
    };
    entry("Root Entry", 5, 1, endOfChain, 0);
    entry("Workbook", 2, free, 0, size);
    entry("", 0, free, 0, 0);
    entry("", 0, free, 0, 0);

    // One sector holds 128 links of four bytes, so stream, directory and table together must fit
    // in 128 sectors. With eight stream sectors, links 0 to 6 hold 1 to 7, link 7 ends the chain,
    // 8 ends the directory's and 9 marks the table itself.
    for (std::uint32_t i = 0; i < 128; ++i) {
        if (i + 1 < streamSectors)
            U32(file, i + 1);
        else if (i + 1 == streamSectors)
            U32(file, endOfChain);
        else if (i == directorySector)
            U32(file, endOfChain);
        else if (i == fatSector)
            U32(file, fatMark);
        else
            U32(file, free);
    }
    return file;
}

bool Write(const std::string& APath, const Bytes& AData)
{
    FILE* file = std::fopen(APath.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(AData.data(), 1, AData.size(), file) == AData.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports data that failed to reach the disk on flushing.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The same table as the .xlsx written by the tests: B2:D5 with a blank row 4.
    const std::vector<TCell> table = {
        {1, 1, TCell::Text, "Código", 0, 15},     {1, 2, TCell::Text, "Valor", 0, 15},
        {1, 3, TCell::Text, "Data", 0, 15},       {2, 1, TCell::Text, "Peça α", 0, 15},
        {2, 2, TCell::Number, "", 12.5, 15},      {2, 3, TCell::Number, "", 45285, 16},
        {4, 1, TCell::Text, "  Última  ", 0, 15}, {4, 2, TCell::Number, "", -3, 15},
        {4, 3, TCell::Number, "", 45285.5, 17},
    };
    // The 1904 date system: serial 0 is 1904-01-01, 366 is 1905-01-01.
    const std::vector<TCell> dates1904 = {
        {0, 0, TCell::Number, "", 366, 16},
        {0, 1, TCell::Number, "", 43823, 16},
        {0, 2, TCell::Number, "", 0.75, 18},
    };
    if (!Write(folder + "/table.xls", CompoundFile(Workbook("Dados", table, false)))
        || !Write(folder + "/dates1904.xls", CompoundFile(Workbook("Datas", dates1904, true))))
    {
        std::perror("write");
        return 1;
    }
    return 0;
}
