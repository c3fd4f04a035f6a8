/*
 * Checks the byte layout and return codes of the ZRD record writers, unbuffered and buffered.
 * GoldenCases() ties a write call to the bytes it must leave in the file. One test compares those
 * bytes directly, another runs the same calls on descriptors that cannot be written, and a third
 * replays the table through the buffered writer and compares the two files. Refusals have their
 * own table, because there the file has to stay empty. Throughout, 1 means that the record was
 * accepted and 0 that it was refused or failed.
 */
#include "ZRDTestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zrdtest;

namespace {

// (1, 2, -0.5) as three little-endian doubles.
const std::string kPoint = "000000000000F03F 0000000000000040 000000000000E0BF";

ZRDPoint Point()
{
    return ZRDCreatePoint(1.0, 2.0, -0.5);
}

// A write call that takes the descriptor and returns the writer's result, with the exact contents
// the file must have after it.
struct GoldenCase
{
    // Names the case in failure traces and is also the key by which the buffered test finds its
    // matching call, so a case added or renamed here needs the same text there.
    const char* record;
    std::function<int(int)> write;
    std::string hex;
    // Stated apart from the hex text so that a dropped digit is noticed: the layer list has 2 + 2
    // + 5 + 4 = 13 bytes.
    size_t size;
};

// The case lambdas capture nothing and use these arrays by name, so the data has to outlive the
// call to GoldenCases().
char g_road[] = "ROAD";
char g_ab[] = "AB";
char g_empty[] = "";
char g_tree[] = "TRE";
char g_dash[] = "DASH";
ZRDPoint g_points[3] = {{1.0, 2.0, -0.5}, {1.0, 2.0, -0.5}, {1.0, 2.0, -0.5}};
// Both rings start at the same array, one with one point and one with two, which gives the polygon
// case its 4 + (4 + 24) + (4 + 48) = 84 bytes.
ZRDLine g_rings[2] = {{1, g_points}, {2, g_points}};
// 0x0203 has two different bytes, so a swapped byte order shows: it must be stored as 03 02.
uint16_t g_priorities[3] = {1, 0x0203, 0xFFFF};

// The hex groups follow the fields in stored order, low byte first, so -2 in 32 bits reads
// FEFFFFFF. A name is a 16-bit length that includes the NUL, the characters, then the NUL: "ROAD"
// passed with 4 becomes 0500 524F414400. An entity head with flag 0 leaves out its last two values
// (11 bytes), with flag 2 it stores them (19 bytes). A count of zero or below is stored as it is,
// with no elements after it.
std::vector<GoldenCase> GoldenCases()
{
    return {
        {"file identifier", [](int f) { return ZRDWriteFileIdentifier(f, kIdentifier); },
         "4B 56 5A 52 44 20 31 2E 30 00 01 7F 80 FF 78 79 7A 00 00 21", 20},
        {"header", [](int f) { return ZRDWriteHeader(f, ZRDCreateHeader(0x01020304)); }, "04030201", 4},
        {"layer list", [](int f) { return ZRDWriteLayerList(f, ZRDCreateLayerList(7, 4, g_road, -2)); },
         "0700 0500 524F414400 FEFFFFFF", 13},
        {"system layer list",
         [](int f) {
             // The 3 takes 16 bits while 1 to -6 take 32 bits each, so the size is 2 + 2 + 6 * 4 +
             // (2 + 3) + 4 = 37.
             return ZRDWriteSystemLayerList(f, ZRDCreateSystemLayerList(0x0102, 3, 1, 2, 3, 4, 5, -6, 2, g_ab, 9));
         },
         "0201 0300 01000000 02000000 03000000 04000000 05000000 FAFFFFFF 0300 414200 09000000", 37},
        {"entity head, flag 0",
         [](int f) { return ZRDWriteEntityHead(f, ZRDCreateEntityHead(0x10, 0x20, 5, 0, 77, 88)); },
         "10000000 20000000 0500 00", 11},
        {"entity head, flag 2",
         [](int f) { return ZRDWriteEntityHead(f, ZRDCreateEntityHead(0x10, 0x20, 5, 2, 77, 88)); },
         "10000000 20000000 0500 02 4D000000 58000000", 19},
        {"point", [](int f) { return ZRDWritePoint(f, Point()); }, kPoint, 24},
        {"line", [](int f) { return ZRDWriteLine(f, ZRDCreateLine(2, g_points)); }, "02000000" + kPoint + kPoint, 52},
        {"line, no points", [](int f) { return ZRDWriteLine(f, ZRDCreateLine(0, nullptr)); }, "00000000", 4},
        {"line, negative count", [](int f) { return ZRDWriteLine(f, ZRDCreateLine(-3, nullptr)); }, "FDFFFFFF", 4},
        {"polygon", [](int f) { return ZRDWritePolygon(f, ZRDCreatePolygon(2, g_rings)); },
         "02000000 01000000" + kPoint + "02000000" + kPoint + kPoint, 84},
        {"polygon, no rings", [](int f) { return ZRDWritePolygon(f, ZRDCreatePolygon(0, nullptr)); }, "00000000", 4},
        {"circle", [](int f) { return ZRDWriteCircle(f, ZRDCreateCircle(2.0, Point())); }, "0000000000000040" + kPoint,
         32},
        {"ellipse", [](int f) { return ZRDWriteEllipse(f, ZRDCreateEllipse(1.0, 2.0, -90, Point())); },
         "000000000000F03F 0000000000000040 A6FFFFFF" + kPoint, 44},
        {"arc", [](int f) { return ZRDWriteArc(f, ZRDCreateArc(1.0, 2.0, 10, 20, 30, Point())); },
         "000000000000F03F 0000000000000040 0A000000 14000000 1E000000" + kPoint, 52},
        {"symbol", [](int f) { return ZRDWriteSymbol(f, ZRDCreateSymbol(3, g_tree, 1.0, 2.0, 45, Point())); },
         "0400 54524500 000000000000F03F 0000000000000040 2D000000" + kPoint, 50},
        {"text", [](int f) { return ZRDWriteText(f, ZRDCreateText(30, 0x21, 2, g_ab, 0, g_empty, Point())); },
         "1E000000 21 0300 414200 0100 00" + kPoint, 37},
        {"user-defined line",
         [](int f) { return ZRDWriteUserDefinedLine(f, ZRDCreateUserDefinedLine(4, g_dash, 1, g_points)); },
         "0500 4441534800 01000000" + kPoint, 35},
        {"system-layer priority",
         [](int f) { return ZRDWriteSystemLayerPriority(f, ZRDCreateSystemLayerPriority(3, g_priorities)); },
         "0300 0100 0302 FFFF", 8},
        {"system-layer priority, count -1",
         [](int f) { return ZRDWriteSystemLayerPriority(f, ZRDCreateSystemLayerPriority(-1, nullptr)); }, "FFFF", 2},
    };
}

} // namespace

TEST(ZRDWriter, WritesTheGoldenBytesOfEveryRecordKind)
{
    // The one file serves every case, and its whole contents are compared with a single record, so
    // each OpenForWriting() has to start from an empty file.
    TempFile file("golden.zrd");
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.record);
        Bytes expected = Hex(c.hex);
        // Checks the table before the writer, so that a typing error in the hex text is not taken
        // for a wrong layout.
        ASSERT_EQ(c.size, expected.size()) << "fixture does not match the record size";
        int fd = file.OpenForWriting();
        ASSERT_GE(fd, 0);
        // EXPECT and not ASSERT, so that a failing case still reaches the close and the loop goes
        // on to the next one.
        EXPECT_EQ(1, c.write(fd));
        close(fd);
        EXPECT_EQ(expected, file.Contents());
    }
}

TEST(ZRDWriter, ReportsFailureAndWritesNothingToAReadOnlyOrInvalidDescriptor)
{
    TempFile file("readonly.zrd");
    // Puts an empty file in place before the read-only open, which also gives the final check its
    // starting state.
    file.SetContents({});
    int readOnly = file.OpenReadOnly();
    ASSERT_GE(readOnly, 0);
    // Even the shortest case has two bytes to write, so no call can succeed merely by having
    // nothing to do.
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(0, c.write(readOnly));
        EXPECT_EQ(0, c.write(ZRD_INVALID_HANDLE));
    }
    close(readOnly);
    EXPECT_TRUE(file.Contents().empty());
}

// The stored length counts the NUL and is 16 bits wide: 65,534 characters is the
// longest name; a longer one is refused instead of being stored with a wrapped length.
TEST(ZRDWriter, RefusesNamesWhoseStoredLengthDoesNotFitAndInvalidPointers)
{
    TempFile file("refused.zrd");
    // With the NUL this needs a length of 65536, which would wrap to 0 in 16 bits. The same string
    // passed with 65534 serves as the accepted limit below.
    std::string longest(65535, 'N');
    ZRDPoint point = Point();
    // The lambdas hold longest and point by reference, so they may only run inside this test. A
    // null name is refused even with length 0, whereas the empty string in the golden text case is
    // stored as 0100 00.
    const std::vector<std::pair<const char*, std::function<int(int)>>> refused = {
        {"layer name of 65535",
         [&](int f) { return ZRDWriteLayerList(f, ZRDCreateLayerList(1, 65535, longest.data(), 0)); }},
        {"system layer name of 65535",
         [&](int f) {
             return ZRDWriteSystemLayerList(f,
                                            ZRDCreateSystemLayerList(1, 1, 0, 0, 0, 0, 0, 0, 65535, longest.data(), 0));
         }},
        {"symbol name of 65535",
         [&](int f) { return ZRDWriteSymbol(f, ZRDCreateSymbol(65535, longest.data(), 1, 1, 0, point)); }},
        {"second text of 65535",
         [&](int f) { return ZRDWriteText(f, ZRDCreateText(0, 0, 1, g_ab, 65535, longest.data(), point)); }},
        {"style name of 65535",
         [&](int f) {
             return ZRDWriteUserDefinedLine(f, ZRDCreateUserDefinedLine(65535, longest.data(), 0, nullptr));
         }},
        {"null name", [&](int f) { return ZRDWriteLayerList(f, ZRDCreateLayerList(1, 0, nullptr, 0)); }},
        {"null identifier", [&](int f) { return ZRDWriteFileIdentifier(f, nullptr); }},
        {"null points", [&](int f) { return ZRDWriteLine(f, ZRDCreateLine(2, nullptr)); }},
        {"null style points",
         [&](int f) { return ZRDWriteUserDefinedLine(f, ZRDCreateUserDefinedLine(4, g_dash, 1, nullptr)); }},
        {"null rings", [&](int f) { return ZRDWritePolygon(f, ZRDCreatePolygon(1, nullptr)); }},
        {"null ring points",
         [&](int f) {
             // The first ring is valid and only the second lacks its points. As the file must stay
             // empty, the writer has to check all rings before it sends out the polygon's count or
             // the first ring.
             ZRDLine rings[2] = {{1, g_points}, {3, nullptr}};
             return ZRDWritePolygon(f, ZRDCreatePolygon(2, rings));
         }},
        {"null priorities",
         [&](int f) { return ZRDWriteSystemLayerPriority(f, ZRDCreateSystemLayerPriority(2, nullptr)); }},
    };
    for (const auto& [what, write] : refused) {
        SCOPED_TRACE(what);
        int fd = file.OpenForWriting();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(0, write(fd));
        close(fd);
        EXPECT_TRUE(file.Contents().empty());
    }

    // The largest name that fits: 65534 characters and the NUL make 65535, stored as FF FF, in a
    // record of 65543 bytes.
    int fd = file.OpenForWriting();
    EXPECT_EQ(1, ZRDWriteLayerList(fd, ZRDCreateLayerList(1, 65534, longest.data(), 0)));
    close(fd);
    Bytes bytes = file.Contents();
    ASSERT_EQ(2u + 2u + 65535u + 4u, bytes.size());
    EXPECT_EQ(0xFF, bytes[2]);
    EXPECT_EQ(0xFF, bytes[3]);
    // The source string has an 'N' at index 65534, so a zero here shows that the writer put in the
    // terminator and did not copy one character too many.
    EXPECT_EQ(0, bytes[4 + 65534]);
}

// The NUL comes from the writer, so a caller's buffer without one is never read past its length.
TEST(ZRDWriter, EndsStoredStringsWithANulOfItsOwn)
{
    TempFile file("nul.zrd");
    // Exactly as long as the length passed, with no terminator behind it, yet the bytes must equal
    // those of the golden layer list.
    char unterminated[4] = {'R', 'O', 'A', 'D'};
    int fd = file.OpenForWriting();
    EXPECT_EQ(1, ZRDWriteLayerList(fd, ZRDCreateLayerList(7, 4, unterminated, -2)));
    close(fd);
    EXPECT_EQ(Hex("0700 0500 524F414400 FEFFFFFF"), file.Contents());
}

// The buffered writer lays out every record exactly as the unbuffered one: the golden
// records one after another, many times over so that the buffer fills and empties
// between records and inside them, come out as the same bytes as when each record is
// written with its own write().
TEST(ZRDWriter, BufferedWriterWritesTheSameBytesAcrossBufferEdges)
{
    TempFile unbuffered("unbuffered.zrd");
    TempFile buffered("buffered.zrd");
    std::string longName(20000, 'L');
    // Repeats the arguments of GoldenCases() by hand, so a changed value there has to be changed
    // here too. The return type is deduced from every branch, which therefore all have to return
    // int.
    const auto buffer = [&](ZRDBufferedWriter* w, const GoldenCase& c) {
        // The golden case's record again, through the buffered writer.
        const std::string record = c.record;
        ZRDPoint point = Point();
        if (record == "file identifier")
            return ZRDBufferFileIdentifier(w, kIdentifier);
        if (record == "header")
            return ZRDBufferHeader(w, ZRDCreateHeader(0x01020304));
        if (record == "layer list")
            return ZRDBufferLayerList(w, ZRDCreateLayerList(7, 4, g_road, -2));
        if (record == "system layer list")
            return ZRDBufferSystemLayerList(w, ZRDCreateSystemLayerList(0x0102, 3, 1, 2, 3, 4, 5, -6, 2, g_ab, 9));
        if (record == "entity head, flag 0")
            return ZRDBufferEntityHead(w, ZRDCreateEntityHead(0x10, 0x20, 5, 0, 77, 88));
        if (record == "entity head, flag 2")
            return ZRDBufferEntityHead(w, ZRDCreateEntityHead(0x10, 0x20, 5, 2, 77, 88));
        if (record == "point")
            return ZRDBufferPoint(w, point);
        if (record == "line")
            return ZRDBufferLine(w, ZRDCreateLine(2, g_points));
        if (record == "line, no points")
            return ZRDBufferLine(w, ZRDCreateLine(0, nullptr));
        if (record == "line, negative count")
            return ZRDBufferLine(w, ZRDCreateLine(-3, nullptr));
        if (record == "polygon")
            return ZRDBufferPolygon(w, ZRDCreatePolygon(2, g_rings));
        if (record == "polygon, no rings")
            return ZRDBufferPolygon(w, ZRDCreatePolygon(0, nullptr));
        if (record == "circle")
            return ZRDBufferCircle(w, ZRDCreateCircle(2.0, point));
        if (record == "ellipse")
            return ZRDBufferEllipse(w, ZRDCreateEllipse(1.0, 2.0, -90, point));
        if (record == "arc")
            return ZRDBufferArc(w, ZRDCreateArc(1.0, 2.0, 10, 20, 30, point));
        if (record == "symbol")
            return ZRDBufferSymbol(w, ZRDCreateSymbol(3, g_tree, 1.0, 2.0, 45, point));
        if (record == "text")
            return ZRDBufferText(w, ZRDCreateText(30, 0x21, 2, g_ab, 0, g_empty, point));
        if (record == "user-defined line")
            return ZRDBufferUserDefinedLine(w, ZRDCreateUserDefinedLine(4, g_dash, 1, g_points));
        if (record == "system-layer priority")
            return ZRDBufferSystemLayerPriority(w, ZRDCreateSystemLayerPriority(3, g_priorities));
        if (record == "system-layer priority, count -1")
            return ZRDBufferSystemLayerPriority(w, ZRDCreateSystemLayerPriority(-1, nullptr));
        // The 0 returned after this makes the caller's ASSERT_EQ stop the test at once, before the
        // two files drift apart.
        ADD_FAILURE() << "no buffered writer for " << record;
        return 0;
    };
    const std::vector<GoldenCase> cases = GoldenCases();
    int plain = unbuffered.OpenForWriting();
    int gathered = buffered.OpenForWriting();
    ASSERT_GE(plain, 0);
    ASSERT_GE(gathered, 0);
    auto writer = std::make_unique<ZRDBufferedWriter>();
    // Ties the writer to its descriptor before the first record. The finish has to come before the
    // close, since bytes still held would otherwise not reach the file.
    ZRDBufferStart(writer.get(), gathered);
    for (int round = 0; round < 400; ++round) {
        for (const GoldenCase& c : cases) {
            SCOPED_TRACE(c.record);
            ASSERT_EQ(1, c.write(plain));
            ASSERT_EQ(1, buffer(writer.get(), c));
        }
        // A record larger than the part of the buffer left, every few rounds.
        if (round % 50 == 0) {
            // The round number goes into the last field, so the long records differ and one stored
            // in the wrong place would show.
            ASSERT_EQ(1, ZRDWriteLayerList(plain, ZRDCreateLayerList(1, 20000, longName.data(), round)));
            ASSERT_EQ(1, ZRDBufferLayerList(writer.get(), ZRDCreateLayerList(1, 20000, longName.data(), round)));
        }
    }
    // A refused record adds nothing to either file.
    EXPECT_EQ(0, ZRDBufferLine(writer.get(), ZRDCreateLine(2, nullptr)));
    // A record refused for its arguments does not spoil the writer: the finish still succeeds,
    // unlike after a failed write.
    EXPECT_EQ(1, ZRDBufferFinish(writer.get()));
    close(plain);
    close(gathered);
    const Bytes expected = unbuffered.Contents();
    // Makes sure the buffer really was filled several times. The 400 rounds of 536 bytes and eight
    // long records of 20009 give 374472 bytes; a much larger buffer would need more rounds.
    EXPECT_GT(expected.size(), size_t(3 * ZRD_WRITER_BUFFER_SIZE));
    EXPECT_EQ(expected, buffered.Contents());
}

// A file that refuses the bytes: the record that fills the buffer, or at the latest
// the finish, reports the failure, and every later record is refused.
TEST(ZRDWriter, BufferedWriterReportsAFailedWriteAtTheFlushAndAfter)
{
    TempFile file("buffered-readonly.zrd");
    file.SetContents({});
    int readOnly = file.OpenReadOnly();
    ASSERT_GE(readOnly, 0);
    for (const int handle : {readOnly, int(ZRD_INVALID_HANDLE)}) {
        auto writer = std::make_unique<ZRDBufferedWriter>();
        ZRDBufferStart(writer.get(), handle);
        EXPECT_EQ(1, ZRDBufferPoint(writer.get(), Point())); // held, not yet written
        EXPECT_EQ(0, ZRDBufferFinish(writer.get()));
        // One point would fit easily, so this 0 comes from the failure remembered since the
        // finish.
        EXPECT_EQ(0, ZRDBufferPoint(writer.get(), Point()));
        // Starting again clears the remembered failure, otherwise the loop below would accept
        // nothing.
        ZRDBufferStart(writer.get(), handle);
        int nAccepted = 0;
        // Ends only because the flush of the full buffer fails; on a writable file it would run
        // on.
        while (ZRDBufferPoint(writer.get(), Point()) == 1)
            ++nAccepted;
        // A point takes 24 bytes and the division rounds down: the first point that no longer fits
        // whole forces the write and is the one refused.
        EXPECT_EQ(ZRD_WRITER_BUFFER_SIZE / 24, nAccepted);
        EXPECT_EQ(0, ZRDBufferFinish(writer.get()));
    }
    close(readOnly);
    EXPECT_TRUE(file.Contents().empty());
}
