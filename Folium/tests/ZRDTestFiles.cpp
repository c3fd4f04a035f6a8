/*
 * Builds and checks the data the ZRD tests run on. TempFile ties a path to the lifetime of an
 * object, and Hex turns readable digits into file contents. SampleGroup derives its values from a
 * seed; Write stores them, and ReadAndCheck works out the expected values from the same seed, so
 * the two must keep the same record order and formulas. WriteMixedFile and ReadMixedFile put an
 * identifier and a header in front of a run of groups. Wrong values are reported through
 * GoogleTest, while a false result means that the reading or writing itself stopped.
 */
#include "ZRDTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace zrdtest {

// Holds NULs at positions 9, 17 and 18 with a '!' after them, and bytes above 0x7F. Code that
// treated the identifier as a C string would stop at position 9 and lose the rest.
const char kIdentifier[ZRD_FILE_IDENTIFIER_SIZE] = {'K',    'V',    'Z',    'R',    'D', ' ', '1', '.', '0', '\0',
                                                    '\x01', '\x7F', '\x80', '\xFF', 'x', 'y', 'z', 0,   0,   '!'};

Bytes Hex(const std::string& digits)
{
    Bytes bytes;
    std::string pair;
    for (char c : digits) {
        // Blanks are dropped before digits are paired, so "4 1" gives 0x41 just as "41" does. A
        // single digit left at the end adds no byte and fails the expectation below.
        if (c == ' ')
            continue;
        pair += c;
        if (pair.size() == 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
            pair.clear();
        }
    }
    EXPECT_TRUE(pair.empty()) << "odd number of hex digits in " << digits;
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// In process 123, "cut.zrd" becomes folium_123_cut.zrd in the temp folder. The file is not created
// here, only a leftover removed, so a test can rely on its absence. Two live objects with the same
// name would share one path, and the first destructor would delete the file of both.
TempFile::TempFile(const std::string& name)
    : m_path(testing::TempDir() + "folium_" + std::to_string(getpid()) + "_" + name)
{
    std::remove(m_path.c_str());
}

TempFile::~TempFile()
{
    std::remove(m_path.c_str());
}

// The caller owns the descriptor and must close it; a failure gives -1. Truncation lets one
// TempFile be written again and again from empty.
int TempFile::OpenForWriting() const
{
    return open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

int TempFile::OpenReadOnly() const
{
    return open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
}

Bytes TempFile::Contents() const
{
    // A file that cannot be opened gives an empty result, not an error.
    std::ifstream in(m_path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void TempFile::SetContents(const Bytes& bytes) const
{
    // The stream is flushed and closed when the function returns, so a reader opened next sees all
    // the bytes. Empty input still creates a file, of length 0.
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

ZRDPoint SamplePoint(int seed, int index)
{
    // Seed 2, index 3 gives x = 2000.5 + 3 = 2003.5, y = -2 - 1.5 = -3.5 and z = 1e9 / 4 =
    // 250000000. The same arguments give the same doubles, which is why ExpectPoint can compare
    // without a tolerance. Indexes start at 0; -1 would divide by zero.
    return ZRDCreatePoint(seed * 1000.25 + index, -seed - index * 0.5, 1e9 / (index + 1));
}

void ExpectPoint(const ZRDPoint& expected, const ZRDPoint& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
}

void ExpectPoints(const std::vector<ZRDPoint>& expected, int32_t count, const ZRDPoint* points)
{
    // The count is settled before the loop, so a wrong one cannot lead past the end of the block.
    // Even with no points expected, the pointer must not be null.
    ASSERT_EQ(static_cast<int32_t>(expected.size()), count);
    ASSERT_NE(nullptr, points);
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectPoint(expected[i], points[i]);
}

// A read string holds the stored length (with the NUL) and ends with a NUL.
void ExpectString(const std::string& expected, uint16_t length, const char* text)
{
    // "dash" must come back with length 5. Passing this check also means that length is at least
    // 1, so length - 1 below is a valid index.
    ASSERT_EQ(expected.size() + 1, length);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(expected, std::string(text, length - 1));
    EXPECT_EQ('\0', text[length - 1]);
}

std::vector<ZRDPoint> SamplePoints(int seed, int count)
{
    std::vector<ZRDPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back(SamplePoint(seed, i));
    return points;
}

bool StatusOk(const ZRDReader* reader)
{
    return ZRDGetStatus(reader) == ZRD_STATUS_OK;
}

} // namespace

// The different moduli let sizes vary independently. Seed 7 gives "layer" with 7 L's, "sym7", "TT
// text", "dash", 7 line points, 2 style points, one ring of 2 points and the priorities 49, 50,
// 51. Seeds must not be negative, as the remainders serve as string lengths.
SampleGroup::SampleGroup(int seed)
    : m_seed(seed), m_layerName("layer" + std::string(seed % 13, 'L')), m_symbolName("sym" + std::to_string(seed)),
      m_text(std::string(seed % 5, 'T') + " text"), m_styleName(seed % 2 ? "dash" : "dot-dash"),
      m_linePoints(SamplePoints(seed, seed % 9)), m_stylePoints(SamplePoints(seed + 1, seed % 5))
{
    for (int ring = 0; ring < seed % 3; ++ring)
        m_rings.push_back(SamplePoints(seed + ring, ring + 2));
    for (int i = 0; i < seed % 4; ++i)
        m_priorities.push_back(static_cast<uint16_t>(seed * 7 + i));
}

bool SampleGroup::Write(int file)
{
    const int s = m_seed;
    std::vector<ZRDLine> rings;
    for (auto& ring : m_rings)
        rings.push_back(ZRDCreateLine(static_cast<int32_t>(ring.size()), ring.data()));
    // The && chain writes in this order and stops at the first writer that returns 0. ReadAndCheck
    // and kGroupOrder in the reader tests repeat the order, so a change here has to be made in all
    // three.
    return ZRDWriteEntityHead(file, ZRDCreateEntityHead(s % 17, s, static_cast<uint16_t>(s % 7),
                                                        static_cast<uint8_t>(s % 2), s * 3, -s)) &&
           ZRDWriteLayerList(file,
                             ZRDCreateLayerList(static_cast<uint16_t>(s), static_cast<uint16_t>(m_layerName.size()),
                                                m_layerName.data(), -s)) &&
           ZRDWriteSystemLayerList(file, ZRDCreateSystemLayerList(static_cast<uint16_t>(s + 1), 2, s, -1, 0, 3, 4,
                                                                  INT32_MIN, static_cast<uint16_t>(m_layerName.size()),
                                                                  m_layerName.data(), INT32_MAX)) &&
           ZRDWritePoint(file, SamplePoint(s, 99)) &&
           ZRDWriteLine(file, ZRDCreateLine(static_cast<int32_t>(m_linePoints.size()), m_linePoints.data())) &&
           ZRDWritePolygon(file, ZRDCreatePolygon(static_cast<int32_t>(rings.size()), rings.data())) &&
           ZRDWriteCircle(file, ZRDCreateCircle(s + 0.5, SamplePoint(s, 1))) &&
           ZRDWriteEllipse(file, ZRDCreateEllipse(1.5, 2.5, s % 360, SamplePoint(s, 2))) &&
           ZRDWriteArc(file, ZRDCreateArc(3.5, 4.5, 10, -20, 300, SamplePoint(s, 3))) &&
           ZRDWriteSymbol(file, ZRDCreateSymbol(static_cast<uint16_t>(m_symbolName.size()), m_symbolName.data(), 0.25,
                                                4.0, -45, SamplePoint(s, 4))) &&
           ZRDWriteText(file, ZRDCreateText(s, static_cast<uint8_t>(s), static_cast<uint16_t>(m_text.size()),
                                            m_text.data(), 0, const_cast<char*>(""), SamplePoint(s, 5))) &&
           ZRDWriteUserDefinedLine(
               file, ZRDCreateUserDefinedLine(static_cast<uint16_t>(m_styleName.size()), m_styleName.data(),
                                              static_cast<int32_t>(m_stylePoints.size()), m_stylePoints.data())) &&
           ZRDWriteSystemLayerPriority(
               file, ZRDCreateSystemLayerPriority(static_cast<int16_t>(m_priorities.size()), m_priorities.data()));
}

bool SampleGroup::ReadAndCheck(ZRDReader* reader) const
{
    const int s = m_seed;

    ZRDEntityHead head = ZRDReadEntityHead(reader);
    // The status is tested before the record is used, here and after each read below: a failed
    // read has no values to compare and nothing to free. A wrong value only fails its EXPECT, and
    // reading continues.
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(s % 17, head.typeCode);
    EXPECT_EQ(s, head.id);
    EXPECT_EQ(s % 7, head.systemLayerNumber);
    EXPECT_EQ(s % 2, head.flag);
    // Odd seeds set the flag; seed 3 must give 9 and -3. For even seeds the extra values are not
    // compared.
    if (head.flag != 0) {
        EXPECT_EQ(s * 3, head.extra[0]);
        EXPECT_EQ(-s, head.extra[1]);
    }

    ZRDLayerListEntry layer = ZRDReadLayerList(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(static_cast<uint16_t>(s), layer.layerNumber);
    ExpectString(m_layerName, layer.nameLength, layer.name);
    EXPECT_EQ(-s, layer.value);
    ZRDFreeLayerList(layer);

    ZRDSystemLayerListEntry system = ZRDReadSystemLayerList(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(s + 1, system.systemLayerNumber);
    EXPECT_EQ(2, system.layerListNumber);
    const int32_t values[6] = {s, -1, 0, 3, 4, INT32_MIN};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], system.values[i]);
    ExpectString(m_layerName, system.nameLength, system.name);
    EXPECT_EQ(INT32_MAX, system.value);
    ZRDFreeSystemLayerList(system);

    ZRDPoint point = ZRDReadPoint(reader);
    if (!StatusOk(reader))
        return false;
    // Index 99 occurs nowhere else in a group, so a point taken from another record would not
    // match.
    ExpectPoint(SamplePoint(s, 99), point);

    ZRDLine line = ZRDReadLine(reader);
    if (!StatusOk(reader))
        return false;
    ExpectPoints(m_linePoints, line.pointCount, line.points);
    ZRDFreeLine(line);

    ZRDPolygon polygon = ZRDReadPolygon(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(static_cast<int32_t>(m_rings.size()), polygon.ringCount);
    EXPECT_NE(nullptr, polygon.rings);
    // ASSERT cannot be used in a function that returns bool, and EXPECT does not stop, so the loop
    // tests the pointer itself.
    for (int32_t i = 0; i < polygon.ringCount && polygon.rings; ++i)
        ExpectPoints(m_rings[i], polygon.rings[i].pointCount, polygon.rings[i].points);
    ZRDFreePolygon(polygon);

    ZRDCircle circle = ZRDReadCircle(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(s + 0.5, circle.radius);
    ExpectPoint(SamplePoint(s, 1), circle.centre);

    ZRDEllipse ellipse = ZRDReadEllipse(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(1.5, ellipse.semiAxisX);
    EXPECT_EQ(2.5, ellipse.semiAxisY);
    EXPECT_EQ(s % 360, ellipse.rotation);
    ExpectPoint(SamplePoint(s, 2), ellipse.centre);

    ZRDArc arc = ZRDReadArc(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(3.5, arc.semiAxisX);
    EXPECT_EQ(4.5, arc.semiAxisY);
    EXPECT_EQ(10, arc.rotation);
    EXPECT_EQ(-20, arc.startAngle);
    EXPECT_EQ(300, arc.endAngle);
    ExpectPoint(SamplePoint(s, 3), arc.centre);

    ZRDSymbol symbol = ZRDReadSymbol(reader);
    if (!StatusOk(reader))
        return false;
    ExpectString(m_symbolName, symbol.nameLength, symbol.name);
    EXPECT_EQ(0.25, symbol.scaleX);
    EXPECT_EQ(4.0, symbol.scaleY);
    EXPECT_EQ(-45, symbol.rotation);
    ExpectPoint(SamplePoint(s, 4), symbol.insertionPoint);
    ZRDFreeSymbol(symbol);

    ZRDText text = ZRDReadText(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(s, text.angle);
    // The cast repeats the one in Write: seed 300 is stored as 300 - 256 = 44.
    EXPECT_EQ(static_cast<uint8_t>(s), text.alignment);
    ExpectString(m_text, text.firstLength, text.first);
    ExpectString("", text.secondLength, text.second);
    ExpectPoint(SamplePoint(s, 5), text.insertionPoint);
    ZRDFreeText(text);

    ZRDUserDefinedLine style = ZRDReadUserDefinedLine(reader);
    if (!StatusOk(reader))
        return false;
    ExpectString(m_styleName, style.nameLength, style.name);
    ExpectPoints(m_stylePoints, style.pointCount, style.points);
    ZRDFreeUserDefinedLine(style);

    ZRDSystemLayerPriority priority = ZRDReadSystemLayerPriority(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(static_cast<int16_t>(m_priorities.size()), priority.count);
    EXPECT_NE(nullptr, priority.values);
    for (int16_t i = 0; i < priority.count && priority.values; ++i)
        EXPECT_EQ(m_priorities[i], priority.values[i]);
    ZRDFreeSystemLayerPriority(priority);
    return true;
}

void WriteMixedFile(const TempFile& file, int groups)
{
    int fd = file.OpenForWriting();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(1, ZRDWriteFileIdentifier(fd, kIdentifier));
    // The four bytes of this value all differ, so a swapped byte order would show.
    EXPECT_EQ(1, ZRDWriteHeader(fd, ZRDCreateHeader(0x0A0B0C0D)));
    // EXPECT lets the loop go on to the close below, where an ASSERT would return with the
    // descriptor still open.
    for (int seed = 0; seed < groups; ++seed)
        EXPECT_TRUE(SampleGroup(seed).Write(fd)) << "group " << seed;
    close(fd);
}

bool ReadMixedFile(ZRDReader* reader, int groups)
{
    char* identifier = ZRDReadFileIdentifier(reader);
    if (!StatusOk(reader))
        return false;
    // Both strings are built with explicit lengths because the identifier contains NULs. The
    // status check above must come first, as a failed read gives a null pointer.
    EXPECT_EQ(std::string(kIdentifier, sizeof kIdentifier), std::string(identifier, ZRD_FILE_IDENTIFIER_SIZE));
    ZRDFreeFileIdentifier(identifier);
    int32_t header = ZRDReadHead(reader);
    if (!StatusOk(reader))
        return false;
    EXPECT_EQ(0x0A0B0C0D, header);
    for (int seed = 0; seed < groups; ++seed)
        if (!SampleGroup(seed).ReadAndCheck(reader))
            return false;
    return true;
}

} // namespace zrdtest
