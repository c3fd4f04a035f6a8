/*
 * Round-trips the binary record format: bytes go out through CMXRecordWriter, into memory or a
 * file descriptor, and come back through CMXRecordReader, attached to a buffer or opened on a
 * file. Reads have to be made in the order of the writes, because the data checked here carries no
 * field tags. Most reader tests turn on one rule: a read that cannot be met returns false and
 * leaves the offset where it stood, even when a length field was already looked at. The last test
 * covers CMXFileLock, which shares only the file helper and the reader with the others.
 */
#include "RecordTestUtil.h"

#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXFileLock.h"

#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The stream is a temporary, so it is flushed and closed at the end of its statement, and the
// bytes are on file before the caller gets the path. Nothing here reports a failed write; it would
// show up only in the caller's own checks.
std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

// The expected bytes show the low byte first: -2 as 16 bits is FFFE and comes out as FE FF, and
// 0x1234 as 34 12. The single byte in front leaves every later field at an odd offset, so any
// alignment padding would change the result.
TEST(RecordWriter, FieldsAreLittleEndianWithoutPadding)
{
    CMXRecordWriter writer;
    writer.WriteByte(0xAB);
    writer.WriteInt16(-2);
    writer.WriteUInt16(0x1234);
    writer.WriteInt32(-2);
    writer.WriteUInt32(0x00FF8040);
    writer.WriteDouble(1.0);
    writer.WriteVertex(CMXVertex(2.0, -1.0, 0.5));
    writer.WriteMBR(CMXMBR(1.0, 2.0, 3.0, 4.0));
    // A vertex is three doubles. The box built from four numbers comes out as six, 1 2 0 and then
    // 3 4 0, so its two corners each carry a zero z.
    EXPECT_EQ(Hex(writer.Bytes()), Packed("AB FEFF 3412 FEFFFFFF 4080FF00 000000000000F03F"
                                          "0000000000000040 000000000000F0BF 000000000000E03F"
                                          "000000000000F03F 0000000000000040 0000000000000000"
                                          "0000000000000840 0000000000001040 0000000000000000"));
    EXPECT_EQ(writer.GetWrittenCount(), 1u + 2 + 2 + 4 + 4 + 8 + 24 + 48);
}

// Text is UTF-8 in memory and CP949 in the record, and the length counts the CP949 bytes without
// the closing NUL. "가a" is four bytes in memory but three in the record (B0 A1 61), hence the
// length 0300. The plain forms write the NUL even for empty text, while the optional forms stop
// after a zero length, so a writer and a reader of different forms would fall out of step by one
// byte.
TEST(RecordWriter, StringFormsCountCp949Bytes)
{
    struct Case
    {
        void (CMXRecordWriter::*write)(std::string_view);
        bool (CMXRecordReader::*read)(std::string&);
        std::string text;
        std::string hex;
    };
    const Case cases[] = {
        {&CMXRecordWriter::WriteCountedString, &CMXRecordReader::ReadCountedString, "가a", "0300 B0A161 00"},
        {&CMXRecordWriter::WriteCountedString, &CMXRecordReader::ReadCountedString, "", "0000 00"},
        {&CMXRecordWriter::WriteOptionalCountedString, &CMXRecordReader::ReadOptionalCountedString, "도로",
         "0400 B5B5B7CE 00"},
        {&CMXRecordWriter::WriteOptionalCountedString, &CMXRecordReader::ReadOptionalCountedString, "", "0000"},
        {&CMXRecordWriter::WriteLongCountedString, &CMXRecordReader::ReadLongCountedString, "ab", "02000000 6162 00"},
        {&CMXRecordWriter::WriteLongCountedString, &CMXRecordReader::ReadLongCountedString, "", "00000000 00"},
        {&CMXRecordWriter::WriteOptionalLongCountedString, &CMXRecordReader::ReadOptionalLongCountedString, "굴림",
         "04000000 B1BCB8B2 00"},
        {&CMXRecordWriter::WriteOptionalLongCountedString, &CMXRecordReader::ReadOptionalLongCountedString, "",
         "00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        CMXRecordWriter writer;
        (writer.*c.write)(c.text);
        EXPECT_EQ(Hex(writer.Bytes()), Packed(c.hex));

        CMXRecordReader reader;
        reader.AttachBuffer(writer.Bytes().data(), writer.Bytes().size());
        // Starts out filled, so that the empty cases prove the reader clears the old text and
        // doesn't merely leave the string alone.
        std::string read = "old";
        ASSERT_TRUE((reader.*c.read)(read));
        EXPECT_EQ(read, c.text);
        // Nothing left over means the reader also consumed the NUL, where the form has one.
        EXPECT_EQ(reader.GetRemains(), 0u);
    }
}

TEST(RecordWriter, OverlongTextIsCutAtAWholeCharacter)
{
    // 40000 two-byte characters are 80000 CP949 bytes: more than a 16-bit length holds.
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "가";
    CMXRecordWriter writer;
    writer.WriteCountedString(text);
    CMXRecordReader reader;
    reader.AttachBuffer(writer.Bytes().data(), writer.Bytes().size());
    std::string read;
    ASSERT_TRUE(reader.ReadCountedString(read));
    // The largest 16-bit length, 65535, is odd, so a cut there would split a two-byte character;
    // the writer stops at 65534. Read back as UTF-8, each of the 32767 characters takes three
    // bytes.
    EXPECT_EQ(read.size(), 32767u * 3); // 65534 bytes: 32767 whole characters
    EXPECT_EQ(reader.GetRemains(), 0u);
}

TEST(RecordReader, ReadsPastTheEndFailWithoutMoving)
{
    // An int32 of 1 followed by an int16 of 2. After the first read two bytes remain: too few for
    // another int32, a double or a vertex, yet enough for the int16, which reads correctly only if
    // none of the failed attempts moved the offset.
    const unsigned char bytes[] = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00};
    CMXRecordReader reader;
    reader.AttachBuffer(bytes, sizeof bytes);
    std::int32_t value = 0;
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(reader.ReadInt32(value));
    EXPECT_EQ(reader.GetOffset(), 4u);
    double d = 0;
    EXPECT_FALSE(reader.ReadDouble(d));
    CMXVertex v;
    EXPECT_FALSE(reader.ReadVertex(v));
    std::int16_t s = 0;
    ASSERT_TRUE(reader.ReadInt16(s));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(reader.GetRemains(), 0u);
    std::uint8_t b = 0;
    EXPECT_FALSE(reader.ReadByte(b));
    // At the end of the data there is no type to look at, and the peek answers 0.
    EXPECT_EQ(MXPeekEntityType(reader), 0);
}

TEST(RecordReader, RejectsCountsAndLengthsTheBytesCannotHold)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*read)(CMXRecordReader&);
    };
    auto counted = [](CMXRecordReader& r) {
        std::string s;
        return r.ReadCountedString(s);
    };
    auto optional = [](CMXRecordReader& r) {
        std::string s;
        return r.ReadOptionalCountedString(s);
    };
    auto longForm = [](CMXRecordReader& r) {
        std::string s;
        return r.ReadLongCountedString(s);
    };
    auto optionalLong = [](CMXRecordReader& r) {
        std::string s;
        return r.ReadOptionalLongCountedString(s);
    };
    auto vertices = [](CMXRecordReader& r) {
        CMXVertexList list;
        list.AddXYZ(1, 2, 3);
        const bool ok = r.ReadVertexList(list);
        EXPECT_EQ(list.m_nCount, 1); // a failed read leaves the list as it was
        return ok;
    };
    // Explicit sizes keep the embedded NULs, and the literals are split because a hex escape runs
    // on through any hex digits: "\x00ab" would be one escape, not a zero byte and two letters.
    // The vertex count of 2 needs 48 bytes and gets 24. The huge values are 0x7FFFFFFF, where
    // adding one for the NUL or multiplying by the vertex size would overflow a signed 32-bit int.
    const Case cases[] = {
        {"counted string without its NUL",
         std::string("\x02\x00"
                     "ab",
                     4),
         counted},
        {"counted string length beyond the end",
         std::string("\xFF\xFF"
                     "abc\0",
                     6),
         counted},
        {"empty counted string without its NUL", std::string("\x00\x00", 2), counted},
        {"optional string length beyond the end",
         std::string("\x05\x00"
                     "ab\0",
                     5),
         optional},
        {"long string of negative length",
         std::string("\xFF\xFF\xFF\xFF"
                     "a\0",
                     6),
         longForm},
        {"long string of huge length",
         std::string("\xFF\xFF\xFF\x7F"
                     "a\0",
                     6),
         longForm},
        {"optional long string of negative length", std::string("\xFE\xFF\xFF\xFF", 4), optionalLong},
        {"vertex count beyond the end", std::string("\x02\x00\x00\x00", 4) + std::string(24, '\0'), vertices},
        {"negative vertex count", std::string("\xFF\xFF\xFF\xFF", 4), vertices},
        {"huge vertex count", std::string("\xFF\xFF\xFF\x7F", 4) + std::string(48, '\0'), vertices},
        {"length field cut short", std::string("\x01", 1), counted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXRecordReader reader;
        reader.AttachBuffer(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(c.read(reader));
        // The length field itself was readable in most cases, so an offset of 0 shows that the
        // whole read is undone and not just its last step.
        EXPECT_EQ(reader.GetOffset(), 0u);
    }
}

TEST(RecordReader, StoredTextEndsAtItsFirstNul)
{
    // The stored length 3 covers 'a', NUL and 'b', with the closing NUL after them. The text ends
    // at the first NUL, but the offset must still pass all six bytes, or the next field would
    // start inside this string.
    const std::string bytes("\x03\x00"
                            "a\0b\0",
                            6);
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    std::string text;
    ASSERT_TRUE(reader.ReadCountedString(text));
    EXPECT_EQ(text, "a");
    EXPECT_EQ(reader.GetRemains(), 0u);
}

TEST(RecordReader, OpensFilesAndRefusesMissingOrEmptyOnes)
{
    QTemporaryDir dir;
    const std::string first = WriteFile(dir, "first.bin", std::string("\x07\x00\x00\x00", 4));
    const std::string second = WriteFile(dir, "second.bin", std::string("\x09\x00", 2));
    const std::string empty = WriteFile(dir, "empty.bin", "");

    CMXRecordReader reader;
    EXPECT_EQ(reader.Close(), MX_RESULT_SUCCESS); // nothing open: harmless
    ASSERT_EQ(reader.Open(first), MX_RESULT_SUCCESS);
    // Peeking gives the type without consuming it; the offset and the remaining count below
    // confirm that.
    EXPECT_EQ(MXPeekEntityType(reader), 7);
    EXPECT_EQ(reader.GetOffset(), 0u);
    EXPECT_EQ(reader.GetRemains(), 4u);

    // A second open replaces the first file's view.
    ASSERT_EQ(reader.Open(second), MX_RESULT_SUCCESS);
    std::int16_t value = 0;
    ASSERT_TRUE(reader.ReadInt16(value));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(reader.ReadByte(*reinterpret_cast<std::uint8_t*>(&value)));

    EXPECT_EQ(reader.Open(empty), MX_RESULT_FAILURE);
    // A failed open doesn't keep the earlier file: second.bin was open until here, and the reader
    // is now closed.
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Open(dir.path().toStdString() + "/missing.bin"), MX_RESULT_FAILURE);
    EXPECT_EQ(reader.Open(dir.path().toStdString()), MX_RESULT_FAILURE);
    EXPECT_EQ(reader.Close(), MX_RESULT_SUCCESS);
    EXPECT_EQ(reader.Close(), MX_RESULT_SUCCESS);
    EXPECT_EQ(reader.GetRemains(), 0u);
}

// A file several times the size of the reader's window: records that cross the window's
// edges, a vertex list larger than the window, a step back to the start, and a file cut
// short after it was opened. A file of a whole sheet's size has the bytes after the
// window read ahead by a thread of its own: there, records longer than what a read-ahead
// block carries of a record the window cut go between as well.
TEST(RecordReader, ReadsLargeFilesWholeAcrossItsWindowsAndFailsOnACutFile)
{
    for (const int RECORDS : {6000, 36000}) {
        SCOPED_TRACE(RECORDS);
        const auto vertexAt = [](int record, int v) { return CMXVertex(record + v * 0.25, -record - v * 0.5, v); };
        // Record 900 holds 70000 vertices, 1680000 bytes at 24 each. Every 1500th record is long
        // too: record 1499 gets 4000 + 1499 = 5499 vertices. The rest have 0 to 36, so empty lists
        // occur as well, as in record 37.
        const auto countOf = [](int record) {
            return record == 900 ? 70000 : record % 1500 == 1499 ? 4000 + record % 3000 : record % 37;
        };
        CMXRecordWriter writer;
        for (int i = 0; i < RECORDS; ++i) {
            writer.WriteInt32(i);
            writer.WriteCountedString("레코드 " + std::to_string(i));
            const int count = countOf(i);
            writer.WriteInt32(count);
            for (int v = 0; v < count; ++v)
                writer.WriteVertex(vertexAt(i, v));
            writer.WriteDouble(i * 1.5);
        }
        // Guards the test itself: if the records shrank, the file might no longer reach the sizes
        // at which the reader changes windows or reads ahead.
        ASSERT_GT(writer.Bytes().size(), (RECORDS > 6000 ? 16u : 3u) * 1024 * 1024);
        QTemporaryDir dir;
        const std::string path = WriteFile(dir, "large.bin", writer.Bytes());

        CMXRecordReader reader;
        ASSERT_EQ(reader.Open(path), MX_RESULT_SUCCESS);
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < RECORDS; ++i) {
                SCOPED_TRACE(i);
                std::int32_t id = -1;
                std::string text;
                CMXVertexList list;
                double value = 0.0;
                ASSERT_TRUE(reader.ReadInt32(id) && reader.ReadCountedString(text) && reader.ReadVertexList(list) &&
                            reader.ReadDouble(value));
                EXPECT_EQ(id, i);
                EXPECT_EQ(text, "레코드 " + std::to_string(i));
                ASSERT_EQ(list.m_nCount, countOf(i));
                // Samples the list instead of checking every vertex. With 70000 vertices the step
                // is 10001, which gives seven checks; lists shorter than seven are checked in
                // full.
                for (int v = 0; v < list.m_nCount; v += 1 + list.m_nCount / 7)
                    EXPECT_EQ(list.m_arrVertex[v], vertexAt(i, v));
                EXPECT_EQ(value, i * 1.5);
            }
            EXPECT_EQ(reader.GetRemains(), 0u);
            ASSERT_TRUE(reader.Seek(0)); // the second pass reads it all again from the start
        }
        // A read larger than the window gives the file's bytes as well.
        std::string block(std::size_t(1) << 20, '\0');
        ASSERT_TRUE(reader.Seek(12345));
        ASSERT_TRUE(reader.Read(block.data(), block.size()));
        // Compared as a bool, so a mismatch doesn't print a megabyte of bytes.
        EXPECT_TRUE(block == writer.Bytes().substr(12345, block.size()));
        EXPECT_EQ(reader.GetOffset(), 12345 + block.size());
        ASSERT_TRUE(reader.Seek(0));

        // Cut to half after the open: the bytes beyond the cut cannot be read, and each read
        // that needs them fails without moving.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(writer.Bytes().size() / 2)), 0);
        int read = 0;
        std::int32_t id = 0;
        std::string text;
        CMXVertexList list;
        double value = 0.0;
        // The loop may stop in the middle of a record: fields read before the failing one have
        // already moved the offset, and only the failing read is undone.
        while (reader.ReadInt32(id) && reader.ReadCountedString(text) && reader.ReadVertexList(list) &&
               reader.ReadDouble(value))
            ++read;
        EXPECT_LT(read, RECORDS);
        // The remaining count still goes by the size the file had when it was opened, so it stays
        // above zero although the bytes are gone. It can't be used to tell whether a read will
        // succeed.
        EXPECT_GT(reader.GetRemains(), 0u);
        // So does a large read across the cut.
        const std::size_t stopped = reader.GetOffset();
        // Half the original size, started at or before the cut and past the beginning of the file,
        // has to reach beyond the cut.
        block.assign(std::min(reader.GetRemains(), writer.Bytes().size() / 2), '\0');
        EXPECT_FALSE(reader.Read(block.data(), block.size()));
        EXPECT_EQ(reader.GetOffset(), stopped);
        // What is left before the cut still reads; nothing beyond it does, and the failed
        // read leaves the position where it was.
        const std::size_t cut = writer.Bytes().size() / 2;
        std::uint8_t byte = 0;
        while (reader.ReadByte(byte))
            ASSERT_LE(reader.GetOffset(), cut);
        EXPECT_EQ(reader.GetOffset(), cut);
        EXPECT_GT(reader.GetRemains(), 0u);
        EXPECT_FALSE(reader.ReadDouble(value));
        EXPECT_EQ(reader.GetOffset(), cut);
    }
}

TEST(RecordWriter, WritesThroughToAFileAndReportsAFullDisk)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    {
        // The inner block ends the writer before its descriptor is closed below; the descriptor is
        // opened and closed by the test.
        CMXRecordWriter writer(fd);
        for (int i = 0; i < 20000; ++i) // more than one buffer's worth
            writer.WriteInt32(i);
        EXPECT_TRUE(writer.Flush());
    }
    ::close(fd);
    CMXRecordReader reader;
    ASSERT_EQ(reader.Open(path), MX_RESULT_SUCCESS);
    ASSERT_EQ(reader.GetRemains(), 80000u);
    std::int32_t value = 0;
    // Byte 79996, the last of the 20000 four-byte values. Finding 19999 there shows that no buffer
    // was lost or written twice.
    reader.Seek(4 * 19999);
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 19999);

    // On Linux this device accepts the open but fails writes with "no space left". The flush has
    // to return that failure, and the writer has to remember it in IsGood.
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full here";
    CMXRecordWriter writer(full);
    writer.WriteDouble(1.0);
    EXPECT_FALSE(writer.Flush());
    EXPECT_FALSE(writer.IsGood());
    ::close(full);
}

TEST(FileLock, SecondHolderIsRefusedUntilTheFirstReleases)
{
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, "held.kvs", "data");
    CMXFileLock first;
    // Both locks live in one process, so the refusal must hold between two objects and not only
    // between two programs. A classic fcntl record lock belongs to the process and would let the
    // second one through.
    CMXFileLock second;
    ASSERT_TRUE(first.Acquire(path));
    EXPECT_FALSE(second.Acquire(path));
    EXPECT_FALSE(second.IsHeld());
    // Reading the held file is still possible for its holder's own readers.
    CMXRecordReader reader;
    EXPECT_EQ(reader.Open(path), MX_RESULT_SUCCESS);
    first.Release();
    EXPECT_TRUE(second.Acquire(path));
    // A map not written yet (the name a Save As writes to) can be held as well.
    EXPECT_TRUE(first.Acquire(dir.path().toStdString() + "/missing.kvs"));
}
