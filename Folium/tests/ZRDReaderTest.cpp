/*
 * Exercises the ZRD reader on files the tests build themselves, through the ZRD writers or from
 * literal hex bytes. A test fills a TempFile, opens it, reads the records in the order they were
 * stored, since no tag in the data names their kind, and then checks both the returned record and
 * the reader's status. That status is the shared state: it is OK while reads succeed and is
 * expected to keep an error once one is set. The later tests cover readers that are not open,
 * records that outlive their reader, and copying a whole file record by record.
 */
#include "ZRDTestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <iterator>
#include <unistd.h>

using namespace zrdtest;

namespace {

// Opens the file, hands the reader to the test and closes it afterwards.
void WithReader(const TempFile& file, const std::function<void(ZRDReader*)>& use)
{
    // The struct starts out uninitialised, so ZRDOpen has to be the first call on it. If the open
    // fails, the ASSERT returns before use runs; a failed ASSERT inside use leaves only the
    // lambda, so the close below still happens.
    ZRDReader reader;
    ASSERT_EQ(1, ZRDOpen(&reader, file.CPath()));
    EXPECT_EQ(ZRD_STATUS_OK, ZRDGetStatus(&reader));
    use(&reader);
    EXPECT_EQ(1, ZRDClose(&reader));
}

} // namespace

TEST(ZRDReader, MixedFileRoundTripsRecordForRecordAndStopsAtTheEnd)
{
    TempFile file("mixed.zrd");
    WriteMixedFile(file, 12);
    WithReader(file, [](ZRDReader* reader) {
        EXPECT_TRUE(ReadMixedFile(reader, 12));
        EXPECT_EQ(ZRD_STATUS_OK, ZRDGetStatus(reader));

        // Nothing is left after the twelfth group, so this read must fail and return a zeroed
        // point. The line read after it checks that a failed reader stays failed and hands out no
        // points.
        ZRDPoint beyond = ZRDReadPoint(reader);
        EXPECT_EQ(ZRD_STATUS_END_OF_FILE, ZRDGetStatus(reader));
        EXPECT_EQ(0.0, beyond.x);
        ZRDLine line = ZRDReadLine(reader);
        EXPECT_EQ(nullptr, line.points);
        EXPECT_EQ(ZRD_STATUS_END_OF_FILE, ZRDGetStatus(reader));
    });
}

// Groups of every record kind shifted by 0..40 bytes, over several buffer refills, put
// every kind of field (and each byte offset inside a point) across a refill boundary.
TEST(ZRDReader, ReadsFieldsThatStraddleBufferRefills)
{
    TempFile file("straddle.zrd");
    const int groups = 400; // about 220 KB: three refills
    for (uint16_t shift = 0; shift <= 40; ++shift) {
        SCOPED_TRACE(shift);
        std::string pad(shift, 'p');
        int fd = file.OpenForWriting();
        ASSERT_GE(fd, 0);
        // The pad record takes 9 + shift bytes: layer number 2, name length 2, the name, its NUL
        // and value 4. One more shift moves all later records by one byte, and the 41 shifts
        // exceed the 24 byte offsets inside a point.
        ASSERT_EQ(1, ZRDWriteLayerList(fd, ZRDCreateLayerList(1, shift, pad.data(), 0)));
        for (int seed = 0; seed < groups; ++seed)
            ASSERT_TRUE(SampleGroup(seed).Write(fd));
        close(fd);
        // Guards the premise of the test: with a larger buffer the file could fit into it, and the
        // reads would pass without crossing a refill.
        ASSERT_GT(file.Contents().size(), 3u * ZRD_READER_BUFFER_SIZE);

        WithReader(file, [&](ZRDReader* reader) {
            ZRDFreeLayerList(ZRDReadLayerList(reader));
            for (int seed = 0; seed < groups; ++seed)
                ASSERT_TRUE(SampleGroup(seed).ReadAndCheck(reader)) << "group " << seed;
            EXPECT_EQ(ZRD_STATUS_OK, ZRDGetStatus(reader));
        });
    }
}

// Records larger than the buffer and the longest name, each starting near a refill.
TEST(ZRDReader, ReadsRecordsLargerThanTheBufferAndTheLongestName)
{
    TempFile file("large.zrd");
    std::vector<ZRDPoint> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back(ZRDCreatePoint(i, -i, i * 0.5));
    // 65534 characters plus the NUL make 65535, the most a 16-bit length can hold. The distinct
    // first and last characters expose a name that came back shifted or cut.
    std::string longest(65534, 'x');
    longest[0] = 'A';
    longest.back() = 'Z';
    int fd = file.OpenForWriting();
    ASSERT_EQ(1, ZRDWriteLine(fd, ZRDCreateLine(10000, points.data())));
    ASSERT_EQ(1, ZRDWriteSymbol(fd, ZRDCreateSymbol(65534, longest.data(), 1, 2, 3, points[7])));
    ASSERT_EQ(1, ZRDWriteText(fd, ZRDCreateText(1, 2, 65534, longest.data(), 65534, longest.data(), points[9])));
    close(fd);

    WithReader(file, [&](ZRDReader* reader) {
        ZRDLine line = ZRDReadLine(reader);
        ASSERT_EQ(10000, line.pointCount);
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ(i * 0.5, line.points[i].z) << i;
        ZRDFreeLine(line);

        ZRDSymbol symbol = ZRDReadSymbol(reader);
        ASSERT_EQ(65535, symbol.nameLength);
        // Building the string without a length stops at the first NUL, so an early terminator
        // shows up as well. The 7.0 below comes from points[7], stored behind the name, and is
        // right only if exactly the stored name bytes were consumed.
        EXPECT_EQ(longest, std::string(symbol.name));
        EXPECT_EQ(7.0, symbol.insertionPoint.x);
        ZRDFreeSymbol(symbol);

        ZRDText text = ZRDReadText(reader);
        ASSERT_EQ(65535, text.firstLength);
        ASSERT_EQ(65535, text.secondLength);
        EXPECT_EQ(longest, std::string(text.second));
        EXPECT_EQ(9.0, text.insertionPoint.x);
        ZRDFreeText(text);
        EXPECT_EQ(ZRD_STATUS_OK, ZRDGetStatus(reader));
    });
}

// Every prefix of a mixed file: the records wholly before the cut read correctly and
// the cut ends in an error status, never in a read outside the data or a leak.
TEST(ZRDReader, TruncatedFileGivesAnErrorStatusAfterTheIntactRecords)
{
    TempFile whole("whole.zrd");
    WriteMixedFile(whole, 6);
    const Bytes bytes = whole.Contents();
    TempFile cut("cut.zrd");
    // Begins with the empty file, which opens but fails on its first read, and ends one byte short
    // of the whole, because the uncut file would read without an error.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        cut.SetContents(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        WithReader(cut, [](ZRDReader* reader) {
            // The status depends on where the cut falls: inside a fixed-size field the data runs
            // out, while behind a count too few bytes remain for its elements. ReadMixedFile does
            // not free the record that failed, so the reader must not leave a partly built one
            // behind.
            EXPECT_FALSE(ReadMixedFile(reader, 6));
            int32_t status = ZRDGetStatus(reader);
            EXPECT_TRUE(status == ZRD_STATUS_END_OF_FILE || status == ZRD_STATUS_BAD_COUNT) << status;
        });
    }
}

// One table row: the name shown in failure traces, the bytes of the file, and the read that suits
// them. Bytes and read must be chosen together, as the data does not tell its kind.
struct CorruptCase
{
    const char* what;
    std::string hex;
    std::function<bool(ZRDReader*)> readIsEmpty; // reads one record, frees it, says whether it came back empty
};

// Counts and lengths far beyond the file are refused before any block is allocated for them.
TEST(ZRDReader, CountsThatDoNotFitInTheRestOfTheFileSetBadCount)
{
    const std::string point = "000000000000F03F 0000000000000040 000000000000E0BF";
    // Counts are stored low byte first. 02000000 asks for 2 points, 48 bytes, while one point of
    // 24 follows; E8030000 gives the second ring 1000 points with 24 bytes left. The first ring of
    // that row is intact, yet the whole polygon must come back empty.
    const std::vector<CorruptCase> cases = {
        {"line count", "FFFFFF7F" + point,
         [](ZRDReader* r) {
             ZRDLine l = ZRDReadLine(r);
             return l.points == nullptr && l.pointCount == 0;
         }},
        {"line count one too many", "02000000" + point, [](ZRDReader* r) { return ZRDReadLine(r).points == nullptr; }},
        {"ring count", "FFFFFF7F 01000000" + point,
         [](ZRDReader* r) {
             // The ring count is 2147483647, but 28 bytes follow: room for seven rings at most,
             // even if each were just its 4-byte point count.
             ZRDPolygon p = ZRDReadPolygon(r);
             return p.rings == nullptr && p.ringCount == 0;
         }},
        {"point count of the second ring", "02000000 01000000" + point + "E8030000" + point,
         [](ZRDReader* r) { return ZRDReadPolygon(r).rings == nullptr; }},
        {"priority count", "FF7F 0100", [](ZRDReader* r) { return ZRDReadSystemLayerPriority(r).values == nullptr; }},
        {"layer name length", "0100 FFFF 414243", [](ZRDReader* r) { return ZRDReadLayerList(r).name == nullptr; }},
        {"system layer name length", "0100 0200 01000000 02000000 03000000 04000000 05000000 06000000 FFFF 41",
         [](ZRDReader* r) { return ZRDReadSystemLayerList(r).name == nullptr; }},
        {"symbol name length", "1000 41", [](ZRDReader* r) { return ZRDReadSymbol(r).name == nullptr; }},
        {"second text length after a good first", "00000000 00 0300 414200 FFFF 41",
         [](ZRDReader* r) {
             // The first text reads well, then the second claims 65535 bytes with one left. Both
             // pointers must be null: a record comes back whole or not at all, so the caller has
             // nothing to free.
             ZRDText t = ZRDReadText(r);
             return t.first == nullptr && t.second == nullptr;
         }},
        {"style point count after a good name", "0300 414200 FFFFFF7F" + point,
         [](ZRDReader* r) {
             ZRDUserDefinedLine u = ZRDReadUserDefinedLine(r);
             return u.name == nullptr && u.points == nullptr;
         }},
    };
    TempFile file("corrupt.zrd");
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.what);
        file.SetContents(Hex(c.hex));
        WithReader(file, [&](ZRDReader* reader) {
            EXPECT_TRUE(c.readIsEmpty(reader));
            EXPECT_EQ(ZRD_STATUS_BAD_COUNT, ZRDGetStatus(reader));
            // the status stays: what follows a bad count is not trusted
            ZRDReadHead(reader);
            EXPECT_EQ(ZRD_STATUS_BAD_COUNT, ZRDGetStatus(reader));
        });
    }
}

TEST(ZRDReader, FixedRecordsCutShortGiveEndOfFileAndEmptyRecords)
{
    TempFile file("short.zrd");
    file.SetContents(Hex("10000000 20000000 0500 01 4D000000 58")); // a flagged head missing 3 bytes
    WithReader(file, [](ZRDReader* reader) {
        // The 16 bytes present include the type code (16) and the first extra value (77), yet both
        // are expected as 0: a record cut short comes back zeroed, not half filled.
        ZRDEntityHead head = ZRDReadEntityHead(reader);
        EXPECT_EQ(ZRD_STATUS_END_OF_FILE, ZRDGetStatus(reader));
        EXPECT_EQ(0, head.typeCode);
        EXPECT_EQ(0, head.extra[0]);
    });
    // 19 bytes, one fewer than an identifier takes.
    file.SetContents(Hex("0102030405060708090A0B0C0D0E0F10111213"));
    WithReader(file, [](ZRDReader* reader) {
        EXPECT_EQ(nullptr, ZRDReadFileIdentifier(reader));
        EXPECT_EQ(ZRD_STATUS_END_OF_FILE, ZRDGetStatus(reader));
    });
}

// Strings in a file need not end with a NUL; the block handed back always does,
// while the length stays as stored.
TEST(ZRDReader, StringsComeBackNulTerminatedWithTheStoredLength)
{
    TempFile file("strings.zrd");
    file.SetContents(Hex("0700 0300 414243 05000000"        // "ABC" stored without a NUL
                         "0800 0000 06000000"               // stored length 0
                         "0900 0500 524F414400 07000000")); // ROAD as written
    WithReader(file, [](ZRDReader* reader) {
        // An entry is a 2-byte layer number, a 2-byte name length, the name and a 4-byte value.
        // The value 5 is read correctly only if the reader stepped over three name bytes and did
        // not count the NUL it added.
        ZRDLayerListEntry abc = ZRDReadLayerList(reader);
        EXPECT_EQ(3, abc.nameLength);
        EXPECT_STREQ("ABC", abc.name);
        EXPECT_EQ(5, abc.value);
        ZRDLayerListEntry empty = ZRDReadLayerList(reader);
        EXPECT_EQ(0, empty.nameLength);
        EXPECT_STREQ("", empty.name);
        EXPECT_EQ(6, empty.value);
        ZRDLayerListEntry road = ZRDReadLayerList(reader);
        EXPECT_EQ(5, road.nameLength);
        EXPECT_STREQ("ROAD", road.name);
        EXPECT_EQ(ZRD_STATUS_OK, ZRDGetStatus(reader));
        ZRDFreeLayerList(abc);
        ZRDFreeLayerList(empty);
        ZRDFreeLayerList(road);
    });
}

// A count of 0 or less has no elements, consumes only the count and comes back as stored,
// so writing the record again gives the same bytes.
TEST(ZRDReader, ZeroAndNegativeCountsReadNoElements)
{
    TempFile file("counts.zrd");
    file.SetContents(Hex("00000000 FEFFFFFF"          // lines of count 0 and -2
                         "FFFFFFFF 00000000"          // polygons of ring count -1 and 0
                         "0000 FFFF"                  // priorities of count 0 and -1
                         "02000000 00000000 FDFFFFFF" // polygon of two rings without points
                         "2A000000"));                // a header behind them
    WithReader(file, [](ZRDReader* reader) {
        for (int32_t expected : {0, -2}) {
            ZRDLine line = ZRDReadLine(reader);
            EXPECT_EQ(expected, line.pointCount);
            // A non-null block marks a record that was read and has no elements; a failed read
            // gives null.
            EXPECT_NE(nullptr, line.points);
            ZRDFreeLine(line);
        }
        for (int32_t expected : {-1, 0}) {
            ZRDPolygon polygon = ZRDReadPolygon(reader);
            EXPECT_EQ(expected, polygon.ringCount);
            ZRDFreePolygon(polygon);
        }
        for (int16_t expected : {0, -1}) {
            ZRDSystemLayerPriority priority = ZRDReadSystemLayerPriority(reader);
            EXPECT_EQ(expected, priority.count);
            ZRDFreeSystemLayerPriority(priority);
        }
        ZRDPolygon empty = ZRDReadPolygon(reader);
        ASSERT_EQ(2, empty.ringCount);
        EXPECT_EQ(0, empty.rings[0].pointCount);
        EXPECT_EQ(-3, empty.rings[1].pointCount);
        ZRDFreePolygon(empty);
        // The records before this one take 8 + 8 + 4 + 12 = 32 bytes, all of them counts. Getting
        // 42 shows that none of them consumed a byte too many or too few.
        EXPECT_EQ(42, ZRDReadHead(reader));
        EXPECT_EQ(ZRD_STATUS_OK, ZRDGetStatus(reader));
    });
}

TEST(ZRDReader, OpenFailsCleanlyAndCloseIsSafeOnAnyReader)
{
    TempFile missing("missing.zrd");
    ZRDReader reader;
    EXPECT_EQ(0, ZRDOpen(&reader, missing.CPath()));
    EXPECT_EQ(ZRD_STATUS_NOT_OPEN, ZRDGetStatus(&reader));
    // A failed open still leaves the fields defined, with no buffer and no handle, so the read and
    // the close below can be called on the reader.
    EXPECT_EQ(nullptr, reader.buffer);
    EXPECT_EQ(ZRD_INVALID_HANDLE, reader.file);
    EXPECT_EQ(0, ZRDReadHead(&reader));
    EXPECT_EQ(1, ZRDClose(&reader));

    EXPECT_EQ(0, ZRDOpen(&reader, testing::TempDir().c_str())); // a folder is not a map file
    EXPECT_EQ(1, ZRDClose(&reader));
    EXPECT_EQ(0, ZRDOpen(&reader, nullptr));
    EXPECT_EQ(0, ZRDOpen(nullptr, missing.CPath()));

    // Value-initialised but not opened, this reader must act like one whose open failed.
    ZRDReader never{};
    EXPECT_EQ(1, ZRDClose(&never));
    EXPECT_EQ(nullptr, ZRDReadLine(&never).points);
    EXPECT_EQ(ZRD_STATUS_NOT_OPEN, ZRDGetStatus(&never));
    EXPECT_EQ(1, ZRDClose(nullptr));
    EXPECT_EQ(ZRD_STATUS_NOT_OPEN, ZRDGetStatus(nullptr));
}

// Records stay valid after the reader is closed; a closed reader reads nothing.
TEST(ZRDReader, RecordsOutliveTheReaderAndAClosedReaderReadsNothing)
{
    TempFile file("close.zrd");
    WriteMixedFile(file, 3);
    ZRDReader reader;
    ASSERT_EQ(1, ZRDOpen(&reader, file.CPath()));
    // The reads follow the order of WriteMixedFile, with group 0 behind the header. Seed 0 gives
    // the values expected below: type code 0 % 17 = 0, and the name "layer" with no L appended.
    char* identifier = ZRDReadFileIdentifier(&reader);
    ZRDReadHead(&reader);
    ZRDEntityHead head = ZRDReadEntityHead(&reader);
    ZRDLayerListEntry layer = ZRDReadLayerList(&reader);
    EXPECT_EQ(1, ZRDClose(&reader));
    EXPECT_EQ(1, ZRDClose(&reader));
    EXPECT_EQ(0, head.typeCode);
    EXPECT_EQ(std::string(kIdentifier, 20), std::string(identifier, 20));
    EXPECT_STREQ("layer", layer.name);
    EXPECT_EQ(nullptr, ZRDReadSystemLayerList(&reader).name);
    EXPECT_EQ(ZRD_STATUS_NOT_OPEN, ZRDGetStatus(&reader));
    // The identifier and the layer name belong to the caller and are freed after the close; the
    // head is a plain value.
    ZRDFreeFileIdentifier(identifier);
    ZRDFreeLayerList(layer);
}

namespace {

// Selects the read and write pair used by CopyRecord. Identifier and Header occur once, at the
// start of a file, so kGroupOrder leaves them out.
enum class Kind
{
    Identifier,
    Header,
    EntityHead,
    LayerList,
    SystemLayerList,
    Point,
    Line,
    Polygon,
    Circle,
    Ellipse,
    Arc,
    Symbol,
    Text,
    UserDefinedLine,
    Priority
};

// The order in which a sample group writes its records.
const Kind kGroupOrder[] = {Kind::EntityHead, Kind::LayerList,       Kind::SystemLayerList, Kind::Point, Kind::Line,
                            Kind::Polygon,    Kind::Circle,          Kind::Ellipse,         Kind::Arc,   Kind::Symbol,
                            Kind::Text,       Kind::UserDefinedLine, Kind::Priority};

// Reads one record and writes it back the way a program copies records: a read string
// holds its stored length, which counts the NUL, so it is written back one shorter.
int CopyRecord(ZRDReader* reader, int out, Kind kind)
{
    switch (kind) {
    case Kind::Identifier: {
        char* identifier = ZRDReadFileIdentifier(reader);
        // A null identifier skips the writer and yields 0, so a failed read counts as a failed
        // copy.
        int written = identifier && ZRDWriteFileIdentifier(out, identifier);
        ZRDFreeFileIdentifier(identifier);
        return written;
    }
    case Kind::Header:
        return ZRDWriteHeader(out, ZRDReadHead(reader));
    case Kind::EntityHead:
        return ZRDWriteEntityHead(out, ZRDReadEntityHead(reader));
    case Kind::LayerList: {
        ZRDLayerListEntry e = ZRDReadLayerList(reader);
        // "layer" is read with length 6, passed on as 5 and stored as 6 again; passing 6 would
        // lengthen the name with each copy. The strings copied here were written with a NUL, so
        // the length is at least 1 and cannot drop below 0.
        int written = ZRDWriteLayerList(out, ZRDCreateLayerList(e.layerNumber, e.nameLength - 1, e.name, e.value));
        ZRDFreeLayerList(e);
        return written;
    }
    case Kind::SystemLayerList: {
        ZRDSystemLayerListEntry e = ZRDReadSystemLayerList(reader);
        // The struct copy shares the name block with e. Only e is freed, as freeing both would
        // release the block twice.
        ZRDSystemLayerListEntry copy = e;
        copy.nameLength--;
        int written = ZRDWriteSystemLayerList(out, copy);
        ZRDFreeSystemLayerList(e);
        return written;
    }
    case Kind::Point:
        return ZRDWritePoint(out, ZRDReadPoint(reader));
    case Kind::Line: {
        ZRDLine line = ZRDReadLine(reader);
        int written = ZRDWriteLine(out, line);
        ZRDFreeLine(line);
        return written;
    }
    case Kind::Polygon: {
        ZRDPolygon polygon = ZRDReadPolygon(reader);
        int written = ZRDWritePolygon(out, polygon);
        ZRDFreePolygon(polygon);
        return written;
    }
    case Kind::Circle:
        return ZRDWriteCircle(out, ZRDReadCircle(reader));
    case Kind::Ellipse:
        return ZRDWriteEllipse(out, ZRDReadEllipse(reader));
    case Kind::Arc:
        return ZRDWriteArc(out, ZRDReadArc(reader));
    case Kind::Symbol: {
        ZRDSymbol symbol = ZRDReadSymbol(reader);
        ZRDSymbol copy = symbol;
        copy.nameLength--;
        int written = ZRDWriteSymbol(out, copy);
        ZRDFreeSymbol(symbol);
        return written;
    }
    case Kind::Text: {
        ZRDText text = ZRDReadText(reader);
        ZRDText copy = text;
        // The sample's empty second text is stored with length 1, just its NUL, and goes back to 0
        // here.
        copy.firstLength--;
        copy.secondLength--;
        int written = ZRDWriteText(out, copy);
        ZRDFreeText(text);
        return written;
    }
    case Kind::UserDefinedLine: {
        ZRDUserDefinedLine line = ZRDReadUserDefinedLine(reader);
        ZRDUserDefinedLine copy = line;
        copy.nameLength--;
        int written = ZRDWriteUserDefinedLine(out, copy);
        ZRDFreeUserDefinedLine(line);
        return written;
    }
    case Kind::Priority: {
        ZRDSystemLayerPriority priority = ZRDReadSystemLayerPriority(reader);
        int written = ZRDWriteSystemLayerPriority(out, priority);
        ZRDFreeSystemLayerPriority(priority);
        return written;
    }
    }
    return 0;
}

} // namespace

// Reading every record and writing it back reproduces the file exactly, negative counts included.
TEST(ZRDReader, CopyingEveryRecordReproducesTheFileByteForByte)
{
    TempFile original("original.zrd");
    const int groups = 20;
    WriteMixedFile(original, groups);
    {
        // Opened for appending, because OpenForWriting would truncate the groups just written.
        int fd = open(original.CPath(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(1, ZRDWriteLine(fd, ZRDCreateLine(-2, nullptr)));
        EXPECT_EQ(1, ZRDWritePolygon(fd, ZRDCreatePolygon(-1, nullptr)));
        EXPECT_EQ(1, ZRDWriteSystemLayerPriority(fd, ZRDCreateSystemLayerPriority(-1, nullptr)));
        close(fd);
    }
    // This list must mirror the file exactly, 2 + 20 * 13 + 3 = 265 records; one wrong kind would
    // put all later reads at the wrong offset.
    std::vector<Kind> order = {Kind::Identifier, Kind::Header};
    for (int g = 0; g < groups; ++g)
        order.insert(order.end(), std::begin(kGroupOrder), std::end(kGroupOrder));
    order.insert(order.end(), {Kind::Line, Kind::Polygon, Kind::Priority});

    TempFile copy("copy.zrd");
    int out = copy.OpenForWriting();
    ASSERT_GE(out, 0);
    WithReader(original, [&](ZRDReader* reader) {
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(1, CopyRecord(reader, out, order[i])) << "record " << i;
        // A fixed-size record that fails to read comes back zeroed and can still be written, so
        // CopyRecord may return 1 for it. The status is what reveals such a failure.
        EXPECT_EQ(ZRD_STATUS_OK, ZRDGetStatus(reader));
    });
    close(out);
    EXPECT_EQ(original.Contents(), copy.Contents());
}
