/*
 * Exchanges the vector engine's map with DGN v7 design files through GDAL's dgnlib, in both
 * directions. Import checks the raw element chain and the element values first, then converts in
 * file order, with member state tying a complex or cell header to the components that follow it.
 * Export walks user layers, system layers and entities, settles level, colour, weight and style
 * per entity, and writes a working file that replaces the target only at the end. Both directions
 * use the open handle in m_hDGN, give the reason for a failure in m_strError and collect partial
 * losses in m_arrNotice.
 */
#include "FileIO/DGN/MXImportExportDGN.h"
#include "FileIO/Common/MXExportLosses.h"

#include "FileIO/DGN/MXDgnLibrary.h"
#include "FileIO/DGN/MXDgnPlacement.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCancel.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXGdalLibrary.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

CMXImportExportDGN::CMXImportExportDGN() = default;

CMXImportExportDGN::~CMXImportExportDGN() = default;

// Tells only how the program was built. GDAL is not loaded here, so Import and Export can still
// fail when MXDgn() finds no library at run time.
bool CMXImportExportDGN::IsAvailable()
{
#ifdef KARTOVIA_HAVE_DGNLIB
    return true;
#else
    return false;
#endif
}

#ifdef KARTOVIA_HAVE_DGNLIB

namespace {

// Imported texts use this font. It is also part of the key by which ConvertText finds a style it
// can share.
constexpr const char* kTextFont = "굴림";
constexpr int kExportFontId = 85;
// A longer line is cut into pieces of at most 101 vertices, which is 100 segments. Neighbouring
// pieces both hold their joint vertex, so ExportLine advances by 100 and not by 101.
constexpr int kMaxPieceVertices = 101;
constexpr int kFirstLevel = 1;
// Written files: metres of 1,000 millimetres, one position per millimetre.
constexpr int kSubUnitsPerMetre = 1000;
constexpr int kPositionsPerSubUnit = 1;
// With kFirstLevel this gives the range of levels written, 1 to 63. The array m_arrLevelUsed is
// indexed by the level number itself, so its slot 0 stays unused.
constexpr int kLastLevel = 63;

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which the bytes of Korean text can have where char is signed.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// GDAL's own error lines would go to the terminal; the exchange reports in its words.
class CQuietGdalErrors
{
public:
    // Calls through MXGdal() without a null check, so create the guard only after MXDgn() has
    // returned a table, as Import and Export do.
    CQuietGdalErrors() { MXGdal()->CPLPushErrorHandler(MXGdal()->CPLQuietErrorHandler); }
    ~CQuietGdalErrors() { MXGdal()->CPLPopErrorHandler(); }
    // A copy would pop the error handler a second time for a single push.
    CQuietGdalErrors(const CQuietGdalErrors&) = delete;
    CQuietGdalErrors& operator=(const CQuietGdalErrors&) = delete;
};

// Reverse of JustificationOfAlignment. The upper half of the result goes with the group of the
// code (0 and 1, 6 to 8, 12 to 14) and the lower half with the place in the group: 0, 6 and 12 all
// end in 2. Code 2 has no case of its own; it gets 0x88 from the default, as do unknown codes.
std::uint8_t AlignmentOfJustification(int nJustification)
{
    switch (nJustification) {
    case 0:
        return 0x82;
    case 1:
        return 0x84;
    case 6:
        return 0x42;
    case 7:
        return 0x44;
    case 8:
        return 0x48;
    case 12:
        return 0x22;
    case 13:
        return 0x24;
    case 14:
        return 0x28;
    default:
        return 0x88;
    }
}

// The code is a column base of 0, 6 or 12 plus a row of 0 for top, 1 for middle and 2 otherwise,
// so centred both ways is 6 + 1 = 7. Left is tested before centre, and an alignment with none of
// the tested flags ends as 12 + 2 = 14.
int JustificationOfAlignment(std::uint8_t byAlignment)
{
    const int nRow = (byAlignment & MX_TEXT_ALIGN_TOP) ? 0 : (byAlignment & MX_TEXT_ALIGN_V_CENTER) ? 1 : 2;
    if (byAlignment & MX_TEXT_ALIGN_LEFT)
        return nRow;
    if (byAlignment & MX_TEXT_ALIGN_H_CENTER)
        return 6 + nRow;
    return 12 + nRow;
}

// How many elements are converted between two looks at the operator's Cancel.
constexpr std::size_t kElementsPerCancelCheck = 1024;

// The status bar's progress in percent, moved only when the percentage changes.
class CPercentProgress
{
public:
    explicit CPercentProgress(long long nTotal) : m_nTotal(nTotal)
    {
        MXFrameServices().SetProgressRange(0, 100);
        MXFrameServices().SetProgressPos(0);
    }
    // Puts the bar back to 0 on every way out of Import and Export, early returns and Cancel
    // included.
    ~CPercentProgress() { MXFrameServices().SetProgressPos(0); }
    CPercentProgress(const CPercentProgress&) = delete;
    CPercentProgress& operator=(const CPercentProgress&) = delete;

    void Reach(long long nDone)
    {
        // An empty map or file has a total of 0, which would divide by zero below.
        if (m_nTotal <= 0)
            return;
        // Multiplied before dividing, since whole-number division the other way round would give 0
        // until the end: 500 of 2000 is 50000 / 2000 = 25.
        const int nPercent = static_cast<int>(std::clamp(nDone * 100 / m_nTotal, 0LL, 100LL));
        if (nPercent != m_nPercent) {
            m_nPercent = nPercent;
            MXFrameServices().SetProgressPos(nPercent);
        }
    }

private:
    long long m_nTotal;
    int m_nPercent = 0;
};

// Offsets of a text element's stored length and height multipliers (2D and 3D alike).
constexpr int kTextLengthOffset = 38;
constexpr int kTextHeightOffset = 42;

// Whether the element's stored 32-bit value at the offset is 0.
bool StoredZero(const DGNElemCore* element, int nOffset)
{
    // Missing or short raw data counts as not zero, so that CreateText accepts the element instead
    // of enlarging the text for nothing. The height at offset 42 needs at least 46 raw bytes.
    if (element->raw_data == nullptr || element->raw_bytes < nOffset + 4)
        return false;
    const unsigned char* value = element->raw_data + nOffset;
    return value[0] == 0 && value[1] == 0 && value[2] == 0 && value[3] == 0;
}

// Whole degrees into 0..359.
int NormalDegrees(double dDegrees)
{
    // The fraction is cut off towards zero before the wrap: -30.7 becomes -30 and then 330, and
    // 725.9 becomes 725 and then 5. The value must be finite, which ConvertArc tests before it
    // calls.
    int n = static_cast<int>(dDegrees) % 360;
    return n < 0 ? n + 360 : n;
}

// Beside the target, in its folder, so that the rename cannot cross file systems.
std::string WorkingPathBeside(const std::string& path)
{
    // For process 42, "/maps/a.dgn" gives "/maps/.a.dgn.42.part"; a path without a slash stays in
    // the current folder. The process number keeps two programs that export to the same target
    // from sharing a working file.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + ".part";
}

} // namespace

// Import colours its layers with this, and export searches it for the index of a colour. The
// colour table read from a design file comes first, then the library's answer, then 0 when no file
// is open. Red sits in the lowest byte: red 255, green 128, blue 0 gives 0x80FF. An index outside
// 0..255 is held to the nearer end.
std::uint32_t CMXImportExportDGN::LookupColour(int nIndex) const
{
    nIndex = std::clamp(nIndex, 0, 255);
    if (m_pColorTable)
        return (*m_pColorTable)[static_cast<std::size_t>(nIndex)];
    int r = 0, g = 0, b = 0;
    // Without a colour table read from the file the library answers from its default one.
    if (m_hDGN == nullptr || !MXDgn()->DGNLookupColor(m_hDGN, nIndex, &r, &g, &b))
        return 0;
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// ---- Import ----

namespace {

// The design file's element chain, walked by the element headers before anything is
// read: every element must lie whole in the file, the elements the import reads must
// hold what their type needs, and the chain must end on the end-of-design word.
class CDgnStructure
{
public:
    // A stored point takes 4 bytes per coordinate, hence 12 in 3D and 8 in 2D; CheckElement also
    // tells the dimension by this size. The bytes are kept by reference, so the string must
    // outlive the checker.
    CDgnStructure(const std::string& bytes, int nDimension) : m_bytes(bytes), m_nPoint(nDimension == 3 ? 12 : 8) {}

    // False with the reason and the element's number and offset.
    bool Check(std::string& why, int& nElement, std::size_t& offset)
    {
        nElement = 0;
        offset = 0;
        while (true) {
            if (offset + 2 > m_bytes.size()) {
                why = "파일 끝 표시가 없습니다. 파일이 잘렸습니다.";
                return false;
            }
            const unsigned header = Word(offset);
            // On success the offset is left on the end word. Import compares it with the place
            // where the library stopped reading.
            if (header == 0xFFFF)
                return true;
            // Numbers start at 1 and deleted elements count too.
            ++nElement;
            if (offset + 4 > m_bytes.size()) {
                why = "요소의 머리가 잘렸습니다. 파일이 잘렸습니다.";
                return false;
            }
            // The second word counts the 16-bit words that follow the first two, so a value of 16
            // means 4 + 32 = 36 bytes. A size is at least 4, which guarantees that the walk moves
            // forward and ends.
            const std::size_t size = 4 + 2 * static_cast<std::size_t>(Word(offset + 2));
            if (offset + size > m_bytes.size()) {
                why = "요소가 파일 끝을 넘습니다. 파일이 잘렸습니다.";
                return false;
            }
            // A deleted element only has to lie in the file, because its contents are not
            // converted. In the header word 0x8605 the top bit says deleted, and the 7 bits below
            // it in the high byte give type 6.
            const bool bDeleted = (header & 0x8000U) != 0;
            if (!bDeleted && !CheckElement(offset, size, static_cast<int>((header >> 8) & 0x7F), why))
                return false;
            offset += size;
        }
    }

private:
    // Low byte first: 0x10 followed by 0x27 is 0x2710. Without the casts to unsigned char a byte
    // above 0x7F could be sign-extended and spoil the upper bits. There is no range check here;
    // the callers test the offset first.
    unsigned Word(std::size_t at) const
    {
        return static_cast<unsigned char>(m_bytes[at]) |
               (static_cast<unsigned>(static_cast<unsigned char>(m_bytes[at + 1])) << 8);
    }

    // The element's data (up to its attributes) must hold what its type stores.
    bool CheckElement(std::size_t offset, std::size_t size, int nType, std::string& why) const
    {
        const bool b3D = m_nPoint == 12;
        std::size_t nNeed = 0;
        switch (nType) {
        case DGNT_CELL_HEADER:
            nNeed = b3D ? 124 : 92;
            break;
        case DGNT_LINE:
            // A line stores its two points right after the header and has no vertex count: 36 + 16
            // = 52 bytes in 2D, 36 + 24 = 60 in 3D.
            nNeed = 36 + 2 * m_nPoint;
            break;
        case DGNT_LINE_STRING:
        case DGNT_SHAPE:
        // Curves are not converted, but the library still reads their vertices, so their count has
        // to fit as well.
        case 11: // curve
            nNeed = 38;
            break;
        case DGNT_COMPLEX_CHAIN_HEADER:
        case DGNT_COMPLEX_SHAPE_HEADER:
            nNeed = 40;
            break;
        case DGNT_ELLIPSE:
            nNeed = b3D ? 92 : 72;
            break;
        case DGNT_ARC:
            nNeed = b3D ? 100 : 80;
            break;
        case DGNT_TEXT:
            nNeed = b3D ? 76 : 60;
            break;
        default:
            // Elements the import does not read need no more than to lie in the file.
            return true;
        }
        // Must come before the attribute word is read, since that word at offset 30 could
        // otherwise belong to the next element or lie past the end of the bytes.
        if (size < 36) {
            why = "요소가 머리보다 짧습니다.";
            return false;
        }
        // Words from the attribute index to the attribute data: the element's own data
        // ends there.
        const std::size_t dataEnd = 32 + 2 * static_cast<std::size_t>(Word(offset + 30));
        // A word of 10 ends the data at 32 + 20 = 52, exactly enough for a 2D line. An end beyond
        // the element would let the size tests below accept data that belongs to its neighbour.
        if (dataEnd > size) {
            why = "요소의 속성 위치가 요소 밖을 가리킵니다.";
            return false;
        }
        // The count of vertices or characters lies inside the fixed part, so it may be read only
        // once that part is known to fit. A 3D shape of 5 vertices then needs 38 + 5 * 12 = 98
        // bytes, and a 2D text of 10 characters 60 + 10 = 70.
        if (nNeed <= dataEnd) {
            if (nType == DGNT_LINE_STRING || nType == DGNT_SHAPE || nType == 11)
                nNeed += m_nPoint * Word(offset + 36);
            else if (nType == DGNT_TEXT)
                nNeed += static_cast<unsigned char>(m_bytes[offset + (b3D ? 74 : 58)]);
        }
        if (nNeed > dataEnd) {
            why = "요소의 내용이 요소의 크기와 맞지 않습니다.";
            return false;
        }
        return true;
    }

    const std::string& m_bytes;
    std::size_t m_nPoint;
};

bool Usable(double value)
{
    return MXIsUsableCoordinate(value);
}

bool Usable(const DGNPoint& point)
{
    return Usable(point.x) && Usable(point.y) && Usable(point.z);
}

// Why the element's values cannot be taken: null when they can.
const char* ElementDamage(const DGNElemCore* element)
{
    // The structure type decides which cast is valid, so the switch goes by stype and not by the
    // element type. The first bad value settles the answer, and Import puts the returned words
    // into its notice.
    switch (element->stype) {
    case DGNST_MULTIPOINT: {
        const auto* multi = reinterpret_cast<const DGNElemMultiPoint*>(element);
        const DGNPoint* vertices = multi->vertices;
        for (int i = 0; i < multi->num_vertices; ++i)
            if (!Usable(vertices[i]))
                return "좌표가 유한하지 않거나 허용 범위(±1e12)를 벗어났습니다";
        return nullptr;
    }
    case DGNST_ARC: {
        const auto* arc = reinterpret_cast<const DGNElemArc*>(element);
        if (!Usable(arc->origin) || !Usable(arc->primary_axis) || !Usable(arc->secondary_axis))
            return "중심이나 반지름이 유한하지 않거나 허용 범위(±1e12)를 벗어났습니다";
        if (!std::isfinite(arc->startang) || !std::isfinite(arc->sweepang) || !std::isfinite(arc->rotation))
            return "각도가 유한하지 않습니다";
        return nullptr;
    }
    case DGNST_TEXT: {
        const auto* text = reinterpret_cast<const DGNElemText*>(element);
        if (!Usable(text->origin) || !Usable(text->height_mult) || !Usable(text->length_mult) ||
            !std::isfinite(text->rotation))
            return "위치나 크기가 유한하지 않거나 허용 범위(±1e12)를 벗어났습니다";
        return nullptr;
    }
    case DGNST_CELL_HEADER: {
        const auto* cell = reinterpret_cast<const DGNElemCellHeader*>(element);
        // Scales only have to be finite here. A zero scale is let through, and ConvertCellHeader
        // then replaces it with 1.
        if (!Usable(cell->origin) || !std::isfinite(cell->xscale) || !std::isfinite(cell->yscale) ||
            !std::isfinite(cell->rotation))
            return "원점이나 축척이 유한하지 않거나 허용 범위(±1e12)를 벗어났습니다";
        return nullptr;
    }
    // For elements of other kinds there is no position or size to check here.
    default:
        return nullptr;
    }
}

// A file that cannot be opened leaves the stream failed without reaching its end, so bRead is
// false. An empty file that opens counts as read, and the chain check then turns it down for want
// of an end word.
std::string ReadWholeFile(const std::string& path, bool& bRead)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    bRead = static_cast<bool>(file) || file.eof();
    return std::move(content).str();
}

// Whether the point lies inside the ring (crossings of a ray to the right).
bool RingHolds(const std::vector<CMXVertex>& ring, const CMXVertex& point)
{
    bool bInside = false;
    // The index j trails i by one and starts at the last vertex, so the closing edge is tested
    // too. For an empty ring the start value wraps round, but the loop body does not run.
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const CMXVertex& a = ring[i];
        const CMXVertex& b = ring[j];
        // An edge counts only when exactly one of its ends lies above the point. A vertex shared
        // by two edges is therefore not counted twice, and b.y - a.y cannot be 0 in the division.
        // In a square from 0 to 10 the point (5,5) crosses the side at x = 10 but not the one at x
        // = 0, so it is inside.
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            bInside = !bInside;
    }
    return bInside;
}

} // namespace

// Works in stages: check the chain, read all elements, mark damaged groups, convert, then settle
// the extents of placed symbols. Success can still mean that some elements were left out, and
// m_arrNotice tells which. The second parameter is not used.
int CMXImportExportDGN::Import(const std::string& path, const std::string&)
{
    m_strError.clear();
    m_arrNotice.clear();
    m_mapSkippedTypes.clear();
    if (m_pVectorEngine == nullptr)
        return MX_RESULT_FAILURE;
    if (MXDgn() == nullptr) {
        m_strError = path + ": DGN 파일을 읽을 수 없습니다 (" + MXDgnError() + ").";
        return MX_RESULT_FAILURE;
    }
    CQuietGdalErrors quiet;
    DGNHandle hDGN = MXDgn()->DGNOpen(path.c_str(), 0);
    if (hDGN == nullptr) {
        m_strError = path + ": DGN(v7) 파일이 아니거나 읽을 수 없는 파일입니다.";
        return MX_RESULT_FAILURE;
    }
    // The conversion methods reach the file through this member, for example LookupColour and the
    // control block case of ConvertElement. It has to be set before the first element is
    // converted.
    m_hDGN = hDGN;
    // Four zeros switch the library's spatial filter off, so that elements come through wherever
    // they lie.
    MXDgn()->DGNSetSpatialFilter(hDGN, 0.0, 0.0, 0.0, 0.0);
    // The chain check needs the dimension beforehand, because it decides how many bytes each
    // vertex takes.
    m_nDimension = MXDgn()->DGNGetDimension(hDGN) == 3 ? 3 : 2;
    // Everything is read and checked before anything is added: a damaged file leaves
    // the map as it was. The element chain is checked first, so that the library never
    // reads an element that does not fit its file.
    std::vector<DGNElemCore*> elements;
    // Elements are freed before the handle is closed, because freeing needs the handle. Clearing
    // m_hDGN keeps LookupColour from asking a closed file. From here on, each return that comes
    // before the normal release must call this once.
    const auto release = [&]() {
        for (DGNElemCore* element : elements)
            MXDgn()->DGNFreeElement(hDGN, element);
        MXDgn()->DGNClose(hDGN);
        m_hDGN = nullptr;
    };
    bool bRead = false;
    const std::string bytes = ReadWholeFile(path, bRead);
    std::string why;
    int nBroken = 0;
    std::size_t endAt = 0;
    if (!bRead) {
        m_strError = path + ": 파일을 읽을 수 없습니다.";
    } else if (!CDgnStructure(bytes, m_nDimension).Check(why, nBroken, endAt)) {
        m_strError = path + ": DGN 파일이 손상되었습니다 (요소 " + std::to_string(nBroken) + ", 바이트 " +
                     std::to_string(endAt) + "): " + why + " 아무것도 가져오지 않았습니다.";
    } else {
        while (DGNElemCore* element = MXDgn()->DGNReadElement(hDGN))
            elements.push_back(element);
        // The end of the last element read. If the chain's end word is at byte 5000 and the last
        // element starts at 4000 with 600 bytes, reading stopped at 4600 and the import is
        // refused.
        const int nReadTo = elements.empty() ? 0 : elements.back()->offset + elements.back()->size;
        if (elements.empty()) {
            // Every design file begins with its control block.
            m_strError = path + ": DGN 파일이 손상되어 읽을 수 있는 요소가 없습니다.";
        } else if (nReadTo < static_cast<int>(endAt)) {
            // The library stopped before the end of an intact chain: it could not read on.
            m_strError = path + ": DGN 파일의 바이트 " + std::to_string(nReadTo) +
                         "부터 요소를 읽을 수 없습니다. 아무것도 가져오지 않았습니다.";
        }
    }
    if (!m_strError.empty()) {
        release();
        return MX_RESULT_FAILURE;
    }

    // A complex element or cell is taken whole or not at all: its components follow
    // its header with the complex flag set.
    std::vector<bool> skip(elements.size(), false);
    // Each round takes one group, from first up to but not including end: an element and the
    // components that follow it. If a header is element 4 with components 5 to 7, damage in 6
    // marks all of 4 to 7. A simple element is a group of one.
    for (std::size_t first = 0; first < elements.size();) {
        std::size_t end = first + 1;
        while (end < elements.size() && elements[end]->complex)
            ++end;
        for (std::size_t i = first; i < end; ++i) {
            if (elements[i]->deleted)
                continue;
            if (const char* pszWhy = ElementDamage(elements[i])) {
                m_arrNotice.push_back("요소 " + std::to_string(i + 1) + " (바이트 " +
                                      std::to_string(elements[i]->offset) + "): " + pszWhy +
                                      ". 이 요소를 가져오지 않았습니다.");
                std::fill(skip.begin() + static_cast<std::ptrdiff_t>(first),
                          skip.begin() + static_cast<std::ptrdiff_t>(end), true);
                // One damaged member already drops the whole group, so the rest is not searched
                // and the group gives a single notice.
                break;
            }
        }
        first = end;
    }

    // Compared with the count after conversion, to tell whether anything came in at all. The map
    // may already hold entities from before.
    const int nEntitiesBefore = m_pVectorEngine->GetEntityCount();
    std::vector<CMXSymbolEntity*> placed;
    CPercentProgress progress(static_cast<long long>(elements.size()));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        progress.Reach(static_cast<long long>(i));
        // Cancel stops here; the caller gives back what was converted so far.
        if (i % kElementsPerCancelCheck == 0 && MXCancelRequested()) {
            // Hands the line or polygon collected so far to the engine, so that no pending state
            // is left in m_pComplex for a later import.
            FinishComplex();
            release();
            return MX_RESULT_FAILURE;
        }
        if (skip[i])
            continue;
        DGNElemCore* element = elements[i];
        // An element without the complex flag ends the group before it. The collected line or
        // polygon must be added now, before a new header can start another one.
        if (!element->complex)
            FinishComplex();
        if (element->stype == DGNST_CELL_HEADER && !element->deleted) {
            std::size_t end = i + 1;
            while (end < elements.size() && elements[end]->complex)
                ++end;
            // The components are gathered ahead because a hole polygon can be recognised only from
            // the cell as a whole.
            const std::vector<DGNElemCore*> components(elements.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                       elements.begin() + static_cast<std::ptrdiff_t>(end));
            if (ConvertHolePolygon(element, components)) {
                // Continues after the last component. For a cell at 10 with components 11 to 13,
                // end is 14, i becomes 13 and the loop goes on with 14. Otherwise the shapes would
                // be converted again one by one.
                i = end - 1;
                continue;
            }
        }
        // ConvertElement reports a new placement only by changing m_pPlacedSymbol, so the pointer
        // is compared before and after the call.
        CMXSymbolEntity* before = m_pPlacedSymbol;
        ConvertElement(element);
        if (m_pPlacedSymbol != before && m_pPlacedSymbol != nullptr)
            placed.push_back(m_pPlacedSymbol);
    }
    FinishComplex();
    release();
    // One notice per element type with its count, instead of one for each element.
    for (const auto& [nType, nCount] : m_mapSkippedTypes)
        m_arrNotice.push_back("변환하지 않는 DGN 요소 유형 " + std::to_string(nType) + "의 요소 " +
                              std::to_string(nCount) + "개를 가져오지 않았습니다.");
    m_mapSkippedTypes.clear();
    // A file of which nothing came in is no success, whatever the reason.
    if (m_pVectorEngine->GetEntityCount() == nEntitiesBefore) {
        m_strError = path + ": DGN 파일에서 가져올 수 있는 요소가 없습니다." +
                     (m_arrNotice.empty() ? std::string() : " " + m_arrNotice.front());
        return MX_RESULT_FAILURE;
    }
    // A cell's drawing is complete only after its components: its extent is known now.
    for (CMXSymbolEntity* symbol : placed) {
        const CMXSymbol* definition = m_pVectorEngine->FindSymbolById(static_cast<std::uint16_t>(symbol->m_nSymbolId));
        if (definition == nullptr || definition->m_mxEntityList.GetCount() == 0)
            continue;
        symbol->UpdateMBR(*definition);
        // The layers' rectangles were formed before the symbol's drawing was complete, so they are
        // widened by its final extent, first the system layer and then its user layer.
        if (CMXSystemLayer* layer = symbol->m_pSystemLayer) {
            layer->m_mxMBR.Union(symbol->m_mxMBR);
            if (layer->m_pUserLayer)
                layer->m_pUserLayer->m_mxMBR.Union(symbol->m_mxMBR);
        }
    }
    return MX_RESULT_SUCCESS;
}

// False means that the cell is no hole polygon. Nothing has been added by then, and the caller
// converts the cell as a symbol instead. True means that the cell and its components are dealt
// with. For this reason all shape tests come before the first change to the engine.
bool CMXImportExportDGN::ConvertHolePolygon(DGNElemCore* header, const std::vector<DGNElemCore*>& components)
{
    // A cell without a name whose components are closed shapes (simple, or complex
    // shapes of line pieces) is one polygon with holes, as GIS writers store it: the
    // shapes flagged as holes lie in the others.
    const auto* cell = reinterpret_cast<const DGNElemCellHeader*>(header);
    // The name field can be filled to its last byte without a terminator, so its length is bounded
    // by the field's size.
    const std::string name(cell->name, strnlen(cell->name, sizeof cell->name));
    if (name.find_first_not_of(' ') != std::string::npos || components.empty())
        return false;
    struct Ring
    {
        std::vector<CMXVertex> vertices;
        bool bHole = false;
    };
    std::vector<Ring> rings;
    auto z = [this](const DGNPoint& point) { return m_nDimension == 3 ? point.z : 0.0; };
    bool bInComplexShape = false;
    for (const DGNElemCore* component : components) {
        if (component->deleted)
            continue;
        // The top bit of the properties marks a hole. For a complex shape it is read from the
        // header, not from the line pieces.
        const bool bHole = (component->properties & 0x8000) != 0;
        if (component->type == DGNT_COMPLEX_SHAPE_HEADER) {
            rings.push_back({{}, bHole});
            bInComplexShape = true;
            continue;
        }
        // Line pieces belong to a ring only after a complex shape header has opened one. A lone
        // line in the cell makes this return false, and the cell stays a symbol.
        const bool bPiece = bInComplexShape && (component->type == DGNT_LINE || component->type == DGNT_LINE_STRING);
        if (component->type != DGNT_SHAPE && !bPiece)
            return false;
        if (!bPiece) {
            rings.push_back({{}, bHole});
            bInComplexShape = false;
        }
        const auto* multi = reinterpret_cast<const DGNElemMultiPoint*>(component);
        const DGNPoint* vertices = multi->vertices;
        std::vector<CMXVertex>& ring = rings.back().vertices;
        for (int k = 0; k < multi->num_vertices; ++k) {
            const CMXVertex vertex(vertices[k].x, vertices[k].y, z(vertices[k]));
            // The joint between two pieces is kept once: A B C followed by C D A gives the ring A
            // B C D A.
            if (k == 0 && !ring.empty() && ring.back() == vertex)
                continue;
            ring.push_back(vertex);
        }
    }
    for (Ring& ring : rings) {
        // Tested before the ring is closed, so three stored vertices are enough. An open triangle
        // then gets its first vertex again as the fourth.
        if (ring.vertices.size() < 3)
            return false;
        if (!(ring.vertices.front() == ring.vertices.back()))
            ring.vertices.push_back(ring.vertices.front());
    }
    // Each outer ring with the holes inside it; a shape not flagged as a hole is an
    // outer ring of its own.
    std::vector<std::unique_ptr<CMXPolygon>> polygons;
    // Runs parallel to polygons: outers[k] is the outer ring of polygons[k]. The pointers stay
    // valid because no ring is added to rings after this.
    std::vector<const Ring*> outers;
    for (const Ring& ring : rings) {
        if (ring.bHole)
            continue;
        auto polygon = std::make_unique<CMXPolygon>();
        auto list = std::make_unique<CMXVertexList>();
        for (const CMXVertex& vertex : ring.vertices)
            list->AddVertex(vertex);
        polygon->m_ringList.push_back(std::move(list));
        polygons.push_back(std::move(polygon));
        outers.push_back(&ring);
    }
    if (polygons.empty())
        return false;
    for (const Ring& ring : rings) {
        if (!ring.bHole)
            continue;
        // A hole is assigned by its first vertex alone. When no outer ring holds that vertex, the
        // hole stays with the first polygon.
        std::size_t owner = 0;
        for (std::size_t k = 0; k < outers.size(); ++k)
            if (RingHolds(outers[k]->vertices, ring.vertices.front()))
                owner = k;
        auto list = std::make_unique<CMXVertexList>();
        for (const CMXVertex& vertex : ring.vertices)
            list->AddVertex(vertex);
        polygons[owner]->m_ringList.push_back(std::move(list));
    }
    char layerName[32];
    std::snprintf(layerName, sizeof layerName, "LEVEL_%d", header->level);
    CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(layerName);
    if (layer == nullptr)
        layer = GetLevelLayer(std::to_string(header->level), header);
    if (layer == nullptr)
        return true;
    for (std::unique_ptr<CMXPolygon>& polygon : polygons) {
        polygon->UpdateMBR();
        polygon->UpdateArea();
        polygon->m_nLayerId = layer->m_nLayerId;
        // The engine owns an entity once AddEntity succeeds, so the pointer is released only then.
        // If the call fails, the unique_ptr still frees the polygon. The other converters follow
        // the same pattern.
        if (m_pVectorEngine->AddEntity(polygon.get()) == MX_RESULT_SUCCESS)
            polygon.release();
    }
    return true;
}

// Turns the vertices collected under a complex header into one entity on the header's layer.
// Import calls it at each element without the complex flag, at the end and on Cancel. It does
// nothing when no header is pending, so extra calls do no harm.
void CMXImportExportDGN::FinishComplex()
{
    if (!m_pComplex)
        return;
    // Taking the pending element out first leaves m_pComplex empty on every return below.
    std::unique_ptr<PendingComplex> pending = std::move(m_pComplex);
    std::vector<CMXVertex>& vertices = pending->vertices;
    const bool bShape = pending->nType == DGNT_COMPLEX_SHAPE_HEADER;
    if (bShape && vertices.size() >= 3 && !(vertices.front() == vertices.back()))
        vertices.push_back(vertices.front());
    // A closed ring needs at least three corners and the repeated first one, so 4 vertices; a
    // chain needs 2. Anything smaller is dropped.
    if (vertices.size() < (bShape ? 4u : 2u))
        return;
    std::unique_ptr<CMXEntity> entity;
    if (bShape) {
        auto polygon = std::make_unique<CMXPolygon>();
        auto ring = std::make_unique<CMXVertexList>();
        for (const CMXVertex& vertex : vertices)
            ring->AddVertex(vertex);
        polygon->m_ringList.push_back(std::move(ring));
        polygon->UpdateMBR();
        polygon->UpdateArea();
        entity = std::move(polygon);
    } else {
        auto line = std::make_unique<CMXLine>();
        for (const CMXVertex& vertex : vertices)
            line->m_mxVertices.AddVertex(vertex);
        line->UpdateMBR();
        line->ComputeLength();
        entity = std::move(line);
    }
    entity->m_nLayerId = pending->nLayerId;
    if (m_pVectorEngine->AddEntity(entity.get()) == MX_RESULT_SUCCESS)
        entity.release();
}

// Sends one element to the converter for its structure type. Components rely on the state that
// their header left behind, so the elements must come in file order.
void CMXImportExportDGN::ConvertElement(DGNElemCore* element)
{
    // The bytes of a cell header's span that are still to come: the elements read in it
    // are the cell's components.
    m_bInCell = m_nCellBytesLeft > 0;
    // Deleted elements are counted as well, since the header's span includes them; this is why the
    // subtraction comes before the deleted test. For a header of 92 bytes with totlength 60,
    // ConvertCellHeader leaves 2 * (60 + 19) - 92 = 66 bytes, which two components of 33 bytes or
    // more use up.
    if (m_bInCell)
        m_nCellBytesLeft -= std::max(element->size, 1);
    if (element->deleted)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "LEVEL_%d", element->level);
    // May be null when no element of the level has come in yet. The converters then create the
    // layer, but only once they have something to put on it.
    CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(name);
    switch (element->stype) {
    case DGNST_MULTIPOINT:
        ConvertMultiPoint(element, layer);
        break;
    case DGNST_COLORTABLE:
        ReadColourTable(element);
        break;
    case DGNST_TCB:
        // The element counts from here on are read with the dimension of the control block; the
        // converters use it to decide whether a height is kept.
        m_nDimension = MXDgn()->DGNGetDimension(m_hDGN) == 3 ? 3 : 2;
        break;
    case DGNST_ARC:
        ConvertArc(element, layer);
        break;
    case DGNST_TEXT:
        ConvertText(element, layer);
        break;
    case DGNST_COMPLEX_HEADER:
        ConvertComplexHeader(element, layer);
        break;
    case DGNST_CELL_HEADER:
        ConvertCellHeader(element);
        break;
    default:
        NoteSkippedElement(element);
        break;
    }
}

void CMXImportExportDGN::ReadColourTable(DGNElemCore* element)
{
    // The first colour table wins; later ones are ignored.
    if (m_pColorTable)
        return;
    const auto* table = reinterpret_cast<const DGNElemColorTable*>(element);
    m_pColorTable = std::make_unique<std::array<std::uint32_t, 256>>();
    for (std::size_t i = 0; i < 256; ++i) {
        const unsigned char* rgb = table->color_info[i];
        (*m_pColorTable)[i] = static_cast<std::uint32_t>(rgb[0]) | (static_cast<std::uint32_t>(rgb[1]) << 8) |
                              (static_cast<std::uint32_t>(rgb[2]) << 16);
    }
}

void CMXImportExportDGN::NoteSkippedElement(const DGNElemCore* element)
{
    // Elements that draw nothing (the design file's settings, level symbology, the
    // digitiser set-up, group data, application data) are no loss.
    switch (element->type) {
    case 5:
    case 8:
    case 9:
    case 10:
    case 66:
        return;
    default:
        // A component is told with its header.
        if (!element->complex)
            ++m_mapSkippedTypes[element->type];
    }
}

// A component of a chain or complex shape only adds its vertices to the pending element. Otherwise
// a shape of at least three vertices becomes a polygon, a line of one position a point, and the
// rest lines. The pending case must come first, or each piece would turn into an entity of its
// own.
void CMXImportExportDGN::ConvertMultiPoint(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->type != DGNT_LINE && element->type != DGNT_LINE_STRING && element->type != DGNT_SHAPE) {
        // Curves and point strings.
        NoteSkippedElement(element);
        return;
    }
    const auto* multi = reinterpret_cast<const DGNElemMultiPoint*>(element);
    const DGNPoint* vertices = multi->vertices;
    const int nCount = multi->num_vertices;
    if (nCount < 1)
        return;
    auto z = [this](const DGNPoint& point) { return m_nDimension == 3 ? point.z : 0.0; };
    if (element->complex &&
        (m_nComplexType == DGNT_COMPLEX_CHAIN_HEADER || m_nComplexType == DGNT_COMPLEX_SHAPE_HEADER)) {
        // A component whose header opened no pending element has nothing to join and is passed
        // over.
        if (!m_pComplex)
            return;
        std::vector<CMXVertex>& list = m_pComplex->vertices;
        for (int i = 0; i < nCount; ++i) {
            const CMXVertex vertex(vertices[i].x, vertices[i].y, z(vertices[i]));
            // Consecutive components share their joint; it is kept once.
            if (i == 0 && !list.empty() && list.back() == vertex)
                continue;
            list.push_back(vertex);
        }
        return;
    }
    // When the cell's symbol already exists its drawing is known, so the components of a further
    // placement are not needed.
    if (element->complex && !m_bBuildingSymbol)
        return;
    // A shape is a closed area: a polygon, its ring closed.
    if (element->type == DGNT_SHAPE && nCount >= 3) {
        auto ring = std::make_unique<CMXVertexList>();
        for (int i = 0; i < nCount; ++i)
            ring->AddXYZ(vertices[i].x, vertices[i].y, z(vertices[i]));
        // Only x and y decide whether the ring is already closed. A triangle stored with three
        // vertices gets its first one again as the fourth.
        if (vertices[nCount - 1].x != vertices[0].x || vertices[nCount - 1].y != vertices[0].y)
            ring->AddXYZ(vertices[0].x, vertices[0].y, z(vertices[0]));
        auto polygon = std::make_unique<CMXPolygon>();
        polygon->m_ringList.push_back(std::move(ring));
        polygon->UpdateMBR();
        polygon->UpdateArea();
        AddConverted(std::move(polygon), element, layer);
        return;
    }
    // A line of one position (both ends the same, or a lone vertex) is how a design
    // file holds a point.
    if (element->type == DGNT_LINE && !m_bBuildingSymbol &&
        (nCount == 1 || (nCount == 2 && vertices[0].x == vertices[1].x && vertices[0].y == vertices[1].y &&
                         z(vertices[0]) == z(vertices[1])))) {
        auto point = std::make_unique<CMXPoint>();
        point->m_vtPoint = CMXVertex(vertices[0].x, vertices[0].y, z(vertices[0]));
        point->UpdateMBR();
        AddConverted(std::move(point), element, layer);
        return;
    }
    auto line = std::make_unique<CMXLine>();
    for (int i = 0; i < nCount; ++i)
        line->m_mxVertices.AddXYZ(vertices[i].x, vertices[i].y, z(vertices[i]));
    line->UpdateMBR();
    AddConverted(std::move(line), element, layer);
}

// A full turn becomes an ellipse and any other sweep an arc. Whole degrees are kept in both cases,
// with the fraction of an angle cut off.
void CMXImportExportDGN::ConvertArc(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->complex && !m_bBuildingSymbol)
        return;
    const auto* arc = reinterpret_cast<const DGNElemArc*>(element);
    if (!std::isfinite(arc->startang) || !std::isfinite(arc->sweepang) || !std::isfinite(arc->rotation))
        return;
    // The ellipse and circle elements written by the export have just these values, so both come
    // back as ellipses; a circle has two equal radii.
    if (arc->startang == 0.0 && arc->sweepang == 360.0) {
        auto ellipse = std::make_unique<CMXEllipse>();
        ellipse->m_dRadiusX = arc->primary_axis;
        ellipse->m_dRadiusY = arc->secondary_axis;
        ellipse->m_nRotation = static_cast<int>(arc->rotation);
        ellipse->m_vtCentre.Set(arc->origin.x, arc->origin.y, 0.0);
        ellipse->UpdateMBR();
        AddConverted(std::move(ellipse), element, layer);
        return;
    }
    auto entity = std::make_unique<CMXArc>();
    entity->m_dRadiusX = arc->primary_axis;
    entity->m_dRadiusY = arc->secondary_axis;
    entity->m_nRotation = m_nDimension == 2 ? static_cast<int>(arc->rotation) : 0;
    // An arc runs counter-clockwise from its start to its end angle; a negative sweep
    // runs clockwise, which is the same arc from the sweep's end back to its start.
    if (arc->sweepang >= 0.0) {
        // The end angle may pass 360: start 300 with sweep 90 gives 300 to 390. The export takes
        // the difference modulo 360 and gets the sweep of 90 back.
        entity->m_nStartAngle = static_cast<int>(arc->startang);
        entity->m_nEndAngle = static_cast<int>(arc->startang + arc->sweepang);
    } else {
        // Start 90 with sweep -120 ends at -30, so the arc is stored as 330 to 90,
        // counter-clockwise.
        entity->m_nStartAngle = NormalDegrees(arc->startang + arc->sweepang);
        entity->m_nEndAngle = NormalDegrees(arc->startang);
    }
    entity->m_vtCentre.Set(arc->origin.x, arc->origin.y, 0.0);
    entity->UpdateMBR();
    AddConverted(std::move(entity), element, layer);
}

void CMXImportExportDGN::ConvertText(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->complex && !m_bBuildingSymbol)
        return;
    const auto* source = reinterpret_cast<const DGNElemText*>(element);
    // The sizes as the file stores them, to the program's decimal places; a text of no
    // size would not show and is 1.
    const int nPlaces = std::clamp(MXAppSettings().Setting_DecimalPlace, 0, 10);
    // Rounding comes before the test for zero. With two decimal places 0.004 becomes 0 and
    // therefore 1, while 0.006 becomes 0.01.
    auto stored = [nPlaces](double dValue) {
        double d = std::isfinite(dValue) ? dValue : 0.0;
        CMXCommonUtil::RoundToDecimalPlace(d, nPlaces);
        return d > 0.0 ? d : 1.0;
    };
    const double dWidth = stored(source->length_mult);
    const double dHeight = stored(source->height_mult);
    // Texts of the same font, height and width share one style. The sizes must already be rounded
    // here, or tiny differences would create a new style for nearly every text.
    CMXTextStyle* style = m_pVectorEngine->FindTextStyleByFont(kTextFont, dHeight, dWidth);
    if (style == nullptr) {
        auto made = std::make_unique<CMXTextStyle>();
        made->SetFontName(kTextFont);
        made->m_dWidth = dWidth;
        made->m_dHeight = dHeight;
        made->SetStyleName(("DGN_TEXT" + std::to_string(source->font_id)).c_str());
        if (m_pVectorEngine->AddTextStyle(made.get()) != MX_RESULT_SUCCESS)
            return;
        style = made.release();
    }
    auto text = std::make_unique<CMXText>();
    const char* string = source->string;
    // The file's text is taken as CP949 bytes. ExportShape converts to the same encoding on the
    // way out.
    text->SetText(CMXEncoding::FromCp949(string).c_str());
    text->m_nTextStyleId = style->m_nTextStyleId;
    text->m_vtInsertion.Set(source->origin.x, source->origin.y, 0.0);
    text->m_nAngle = std::isfinite(source->rotation) ? static_cast<int>(source->rotation) : 0;
    text->SetAlignment(AlignmentOfJustification(source->justification));
    AddConverted(std::move(text), element, layer);
}

// Opens the pending element that ConvertMultiPoint fills and FinishComplex closes. The layer is
// settled here, because the pending element keeps only a layer number and the header's level and
// colour are at hand now.
void CMXImportExportDGN::ConvertComplexHeader(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->type != DGNT_COMPLEX_CHAIN_HEADER && element->type != DGNT_COMPLEX_SHAPE_HEADER)
        return;
    // A chain inside a cell: its components join the symbol's drawing one by one.
    if (m_bInCell)
        return;
    if (layer == nullptr)
        layer = GetLevelLayer(std::to_string(element->level), element);
    if (layer == nullptr)
        return;
    // The components that follow make one line (a chain) or one polygon (a shape).
    m_pComplex = std::make_unique<PendingComplex>();
    m_pComplex->nType = element->type;
    m_pComplex->nLayerId = layer->m_nLayerId;
    m_nComplexType = element->type;
}

// Places a symbol for the cell and, when the name is new, starts a definition that AddConverted
// fills from the components that follow. A later cell of the same name adds only a placement. The
// state is cleared first, so that after an early return the components are not added to the
// previous cell's symbol.
void CMXImportExportDGN::ConvertCellHeader(DGNElemCore* element)
{
    m_bBuildingSymbol = false;
    m_nComplexType = DGNT_CELL_HEADER;
    m_pPlacedSymbol = nullptr;
    m_pSymbol = nullptr;
    const auto* cell = reinterpret_cast<const DGNElemCellHeader*>(element);
    // The cell spans its header's words and totlength words after the first 19.
    m_nCellBytesLeft = std::max(0, 2 * (cell->totlength + 19) - element->size);
    auto placed = std::make_unique<CMXSymbolEntity>();
    placed->m_vtInsertion.Set(cell->origin.x, cell->origin.y, m_nDimension == 3 ? cell->origin.z : 0.0);
    // A scale of 0 cannot be undone when the components are moved back into the symbol's
    // coordinates, so it is taken as 1.
    auto scale = [](double d) { return std::isfinite(d) && d != 0.0 ? d : 1.0; };
    placed->m_dScaleX = scale(cell->xscale);
    placed->m_dScaleY = scale(cell->yscale);
    // The file keeps a cell's turn in a matrix, which gives 29.99998 for 30 degrees: the
    // nearest whole degree is meant, not the one below.
    placed->m_nRotation = std::isfinite(cell->rotation) ? static_cast<int>(std::lround(cell->rotation)) : 0;

    std::string name(cell->name, strnlen(cell->name, sizeof cell->name));
    // Names shorter than the field are filled up with blanks, which must go before the lookup or
    // the same symbol would not be found by its plain name.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::string key = name;
    CMXSymbol* symbol = m_pVectorEngine->FindSymbolByName(key);
    if (symbol == nullptr) {
        auto made = std::make_unique<CMXSymbol>();
        made->SetName(key.c_str());
        made->m_vtOrigin.Set(0.0, 0.0, 0.0);
        if (m_pVectorEngine->AddSymbol(made.get()) != MX_RESULT_SUCCESS)
            return;
        symbol = made.release();
        // Set only for a definition made just now; this flag lets the components into the drawing.
        m_bBuildingSymbol = true;
    }
    CMXSystemLayer* layer = key.empty() ? nullptr : m_pVectorEngine->FindSystemLayerByName(key.c_str());
    // A cell named TREE goes on a layer TREE if there is one, otherwise on LEVEL_TREE. A cell
    // without a name on level 12 goes on LEVEL_12.
    if (layer == nullptr)
        layer = GetLevelLayer(key.empty() ? std::to_string(element->level) : key, element);
    if (layer == nullptr)
        return;
    placed->m_nSymbolId = symbol->m_nSymbolId;
    placed->m_nLayerId = layer->m_nLayerId;
    m_pSymbol = symbol;
    if (m_pVectorEngine->AddEntity(placed.get()) == MX_RESULT_SUCCESS)
        m_pPlacedSymbol = placed.release();
    else
        m_bBuildingSymbol = false;
}

// Takes over a converted entity and gives it either to the symbol being built or to the engine on
// the level's layer. Whatever cannot be added is freed with the unique_ptr.
void CMXImportExportDGN::AddConverted(std::unique_ptr<CMXEntity> entity, DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->complex) {
        if (!m_bBuildingSymbol || m_pSymbol == nullptr || m_pPlacedSymbol == nullptr)
            return;
        // Components are stored as drawn in the map, so the placement that defines the symbol is
        // undone. With insertion (100,200), scale 2 and no turn, the vertex (104,200) is kept as
        // (2,0), and later placements can scale and turn it afresh.
        MXDgnPlacement placement;
        placement.insertion = m_pPlacedSymbol->m_vtInsertion;
        placement.insertion.z = 0.0;
        placement.dScaleX = m_pPlacedSymbol->m_dScaleX;
        placement.dScaleY = m_pPlacedSymbol->m_dScaleY;
        placement.nRotation = m_pPlacedSymbol->m_nRotation;
        MXDgnTransformEntity(*entity, placement, true);
        m_pSymbol->AddEntity(entity.release());
        return;
    }
    if (layer == nullptr)
        layer = GetLevelLayer(std::to_string(element->level), element);
    if (layer == nullptr)
        return;
    entity->m_nLayerId = layer->m_nLayerId;
    if (m_pVectorEngine->AddEntity(entity.get()) == MX_RESULT_SUCCESS)
        entity.release();
}

// Finds the system layer LEVEL_<text> or makes it, together with a user layer of the same name.
// Colour, line type and width come from the element that first needs the layer; later elements do
// not change them. Null means that the engine refused a layer.
CMXSystemLayer* CMXImportExportDGN::GetLevelLayer(const std::string& text, DGNElemCore* element)
{
    const std::string name = Upper("LEVEL_" + text);
    if (CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(name.c_str()))
        return layer;
    const std::uint32_t colour = LookupColour(element->color);
    CMXUserLayer* user = m_pVectorEngine->FindUserLayerByName(name.c_str());
    if (user == nullptr) {
        auto made = std::make_unique<CMXUserLayer>();
        made->m_crLineColor = colour;
        made->m_crFillColor = colour;
        made->m_nLineType = element->style;
        made->m_nLineWidth = element->weight;
        made->SetName(name.c_str());
        made->SetDescription(name.c_str());
        if (m_pVectorEngine->AddUserLayer(made.get()) != MX_RESULT_SUCCESS)
            return nullptr;
        user = made.release();
    }
    // The user layer has to be in the engine before this, because the system layer refers to it by
    // number.
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->m_crLineColor = colour;
    layer->m_crFillColor = colour;
    layer->m_nLineType = element->style;
    layer->m_nLineWidth = element->weight;
    layer->m_nUserLayerId = user->m_nLayerId;
    layer->SetFillPolygon(false);
    layer->SetByLayer(true);
    layer->SetName(name.c_str());
    layer->SetDescription(name.c_str());
    if (m_pVectorEngine->AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    return layer.release();
}

// ---- Export ----

int CMXImportExportDGN::Export(const std::string& path, const std::string& seedFilePath,
                               const std::string& levelTablePath)
{
    m_strError.clear();
    m_arrNotice.clear();
    m_bWriteFailed = false;
    if (m_pVectorEngine == nullptr)
        return MX_RESULT_FAILURE;
    if (MXDgn() == nullptr) {
        m_strError = path + ": DGN 파일을 쓸 수 없습니다 (" + MXDgnError() + ").";
        return MX_RESULT_FAILURE;
    }
    // A level table that is not given or does not load is no error; the layers' own levels and
    // line settings are used instead.
    m_bUseLevelTable = !levelTablePath.empty() && m_levelTable.Load(levelTablePath) == 1;
    const std::string working = WorkingPathBeside(path);
    CQuietGdalErrors quiet;
    // The map's unit is the metre: the file says so, with millimetres as its sub-unit and
    // one position per millimetre, whatever units the seed was made in. Positions are
    // 32-bit, so the design plane is centred on the map: over 2,000 km every way.
    const CMXMBR& extent = m_pVectorEngine->m_mxMBR;
    // An extent whose minimum exceeds its maximum, or one that is not finite, gives no centre, and
    // the design plane then stays at 0,0.
    const bool bExtent = extent.m_vtMin.x <= extent.m_vtMax.x && extent.m_vtMin.y <= extent.m_vtMax.y &&
                         std::isfinite(extent.m_vtMin.x) && std::isfinite(extent.m_vtMax.x) &&
                         std::isfinite(extent.m_vtMin.y) && std::isfinite(extent.m_vtMax.y);
    // Rounded to whole metres, so the origin itself falls on a millimetre position: an extent from
    // 1000.2 to 2001.0 has its middle at 1500.6 and gets the origin 1501.
    const double dCentreX = bExtent ? std::round((extent.m_vtMin.x + extent.m_vtMax.x) / 2.0) : 0.0;
    const double dCentreY = bExtent ? std::round((extent.m_vtMin.y + extent.m_vtMax.y) / 2.0) : 0.0;
    m_vtDesignOrigin.Set(dCentreX, dCentreY, 0.0);
    // The library takes the origin with its sign reversed, while m_vtDesignOrigin keeps it as it
    // is for StoredPosition. Both must describe the same centre. Flags of 0 ask for neither the
    // seed's units nor its origin.
    DGNHandle hDGN = MXDgn()->DGNCreate(working.c_str(), seedFilePath.c_str(), 0, -dCentreX, -dCentreY, 0.0,
                                        kSubUnitsPerMetre, kPositionsPerSubUnit, "m", "mm");
    if (hDGN == nullptr) {
        std::remove(working.c_str());
        m_strError = path + ": 시드 파일(" + seedFilePath + ")로 DGN 파일을 만들 수 없습니다.";
        return MX_RESULT_FAILURE;
    }
    m_hDGN = hDGN;
    // Must run before the first entity is written, because ClampLevel can find a free level only
    // when the levels of all layers are known.
    CollectUsedLevels();
    CPercentProgress progress(m_pVectorEngine->GetEntityCount());
    long long nDone = 0;
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList) {
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
            // Leaves only the inner loop. The outer one goes on, but each further user layer stops
            // here at its first system layer.
            if (MXCancelRequested())
                break;
            ExportSystemLayer(*layer);
            nDone += layer->m_mxEntityList.GetCount();
            progress.Reach(nDone);
        }
    }
    // Closed before the rename, so that the finished file is complete when it takes the target's
    // name.
    MXDgn()->DGNClose(hDGN);
    m_hDGN = nullptr;
    // A file that Cancel stopped is dropped; the one that was there stays.
    if (MXCancelRequested()) {
        std::remove(working.c_str());
        return MX_RESULT_FAILURE;
    }
    // A failed write skips the rename, so the file that was at the target stays. The working file
    // is removed on either failure.
    if (m_bWriteFailed || std::rename(working.c_str(), path.c_str()) != 0) {
        std::remove(working.c_str());
        m_strError = path + ": DGN 파일을 쓰지 못했습니다.";
        return MX_RESULT_FAILURE;
    }
    return MX_RESULT_SUCCESS;
}

// Looks up the table row once per layer. It stays in m_pLevelRow for the entities below, where
// SetElementSymbology reads it.
void CMXImportExportDGN::ExportSystemLayer(CMXSystemLayer& layer)
{
    m_pLevelRow = m_bUseLevelTable ? m_levelTable.FindByName(layer.m_pszName) : nullptr;
    for (CMXEntity* entity : layer.m_mxEntityList)
        if (entity != nullptr)
            ExportEntity(*entity);
}

void CMXImportExportDGN::ExportEntity(CMXEntity& entity)
{
    // Comes first because the elements created below take level, colour, weight and style from the
    // members set here.
    SetElementSymbology(entity);
    switch (entity.GetType()) {
    case MX_ENTITY_SYMBOL:
        ExportPlacedSymbol(static_cast<CMXSymbolEntity&>(entity));
        break;
    case MX_ENTITY_POINT: {
        // A point is a line whose two ends are the same position.
        const CMXVertex& at = static_cast<CMXPoint&>(entity).m_vtPoint;
        CMXVertexList both;
        both.AddVertex(at);
        both.AddVertex(at);
        ExportLine(both, false, nullptr);
        break;
    }
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
    case MX_ENTITY_TEXT:
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC:
        ExportShape(entity, nullptr);
        break;
    default:
        break;
    }
}

namespace {

// The level a layer is written on: a layer the import named after its level
// ("LEVEL_<n>") goes back on that level, so a round trip keeps the levels; any other
// layer on its number.
int LevelOfLayer(const CMXSystemLayer& layer)
{
    const std::string& name = layer.m_pszName;
    constexpr char kPrefix[] = "LEVEL_";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    // One or two digits are allowed after the prefix, in any letter case. "LEVEL_7" gives 7, while
    // "LEVEL_0", "LEVEL_64" and "LEVEL_100" fall back to the layer's number. With so few digits,
    // all of them checked, stoi cannot throw.
    if (name.size() > kPrefixLength && name.size() <= kPrefixLength + 2) {
        bool bPrefix = true;
        for (std::size_t i = 0; i < kPrefixLength; ++i)
            bPrefix = bPrefix && std::toupper(static_cast<unsigned char>(name[i])) == kPrefix[i];
        bool bDigits = true;
        for (std::size_t i = kPrefixLength; i < name.size(); ++i)
            bDigits = bDigits && std::isdigit(static_cast<unsigned char>(name[i]));
        if (bPrefix && bDigits) {
            const int nLevel = std::stoi(name.substr(kPrefixLength));
            if (nLevel >= kFirstLevel && nLevel <= kLastLevel)
                return nLevel;
        }
    }
    return layer.m_nLayerId;
}

} // namespace

// Marks the levels that layers take by right. The choice between table row and layer level must
// stay the same as in SetElementSymbology, otherwise a moved layer could land on a level in use.
// Moves remembered from an earlier export are forgotten.
void CMXImportExportDGN::CollectUsedLevels()
{
    m_arrLevelUsed.fill(false);
    m_mapMovedLevel.clear();
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList) {
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
            const MXDgnLevelRow* row = m_bUseLevelTable ? m_levelTable.FindByName(layer->m_pszName) : nullptr;
            const int nLevel = row != nullptr && row->level >= 0 ? row->level : LevelOfLayer(*layer);
            if (nLevel >= kFirstLevel && nLevel <= kLastLevel)
                m_arrLevelUsed[static_cast<std::size_t>(nLevel)] = true;
        }
    }
}

// Returns a level within 1..63. If levels 1 and 2 are in use, a layer numbered 70 moves to 3,
// which then counts as used. The move is remembered by layer name, so all entities of the layer go
// to the same level and the notice appears once.
int CMXImportExportDGN::ClampLevel(int nLevel, const std::string& layerName)
{
    if (nLevel >= kFirstLevel && nLevel <= kLastLevel)
        return nLevel;
    const auto known = m_mapMovedLevel.find(layerName);
    if (known != m_mapMovedLevel.end())
        return known->second;
    // The lowest level no other layer takes, so that layers stay apart; only when all
    // 63 are taken is the number held to the nearer end.
    int nMoved = std::clamp(nLevel, kFirstLevel, kLastLevel);
    for (int i = kFirstLevel; i <= kLastLevel; ++i) {
        if (!m_arrLevelUsed[static_cast<std::size_t>(i)]) {
            nMoved = i;
            m_arrLevelUsed[static_cast<std::size_t>(i)] = true;
            break;
        }
    }
    m_mapMovedLevel[layerName] = nMoved;
    m_arrNotice.push_back("레이어 " + layerName + "의 레벨 " + std::to_string(nLevel) +
                          "은(는) DGN 레벨 범위(1~63) 밖이므로 레벨 " + std::to_string(nMoved) +
                          "(으)로 내보냈습니다.");
    return nMoved;
}

// Settles the four values that ApplySymbology puts on each element. They start from the entity and
// its layer, the table row replaces those it states, and the limits come last so that values from
// the table are held to them too.
void CMXImportExportDGN::SetElementSymbology(CMXEntity& entity)
{
    const CMXSystemLayer* layer = entity.m_pSystemLayer;
    const int nLayerNumber = layer ? LevelOfLayer(*layer) : entity.m_nLayerId;
    const std::string layerName = layer ? layer->m_pszName : std::to_string(entity.m_nLayerId);
    // The library's default table (the created file has read no colour table of its own).
    int nColour = 0;
    const std::uint32_t lineColour = layer ? layer->GetEffectiveLineColor() : entity.m_crLineColor;
    // Takes the first index whose colour matches exactly. A colour that is not in the table is
    // written with index 0.
    for (int i = 0; i < 255; ++i) {
        if (LookupColour(i) == lineColour) {
            nColour = i;
            break;
        }
    }
    m_nLevel = nLayerNumber;
    m_nColor = nColour;
    m_nWeight = entity.m_nLineWidth;
    m_nStyle = entity.m_nLineType;
    // A '*' field of the row (-1) leaves the entity's own value.
    if (m_pLevelRow != nullptr) {
        if (m_pLevelRow->level >= 0)
            m_nLevel = m_pLevelRow->level;
        if (m_pLevelRow->colour >= 0)
            m_nColor = m_pLevelRow->colour;
        if (m_pLevelRow->weight >= 0)
            m_nWeight = m_pLevelRow->weight;
        if (m_pLevelRow->style >= 0)
            m_nStyle = m_pLevelRow->style;
    }
    m_nLevel = ClampLevel(m_nLevel, layerName);
    m_nColor = std::clamp(m_nColor, 0, 255);
    m_nWeight = std::clamp(m_nWeight, 0, 31);
    m_nStyle = std::clamp(m_nStyle, 0, 7);
}

// Returns the position moved half a stored unit away from zero, so that cutting off the fraction
// lands on the nearest unit. With origin 0, 12.34 is 12340 positions and comes back as 12.3405;
// even if the product falls slightly short of 12340, the cut still gives 12340. Negative values
// move the other way for the same reason. A value that is not finite is returned unchanged.
CMXVertex CMXImportExportDGN::StoredPosition(const CMXVertex& at) const
{
    // Without this a point on a 1 cm grid would move by 1 mm about every other time, and
    // each export of an export would move it again.
    constexpr double kPositionsPerMetre = kSubUnitsPerMetre * kPositionsPerSubUnit;
    const auto stored = [](double dValue, double dOrigin) {
        const double dPositions = (dValue - dOrigin) * kPositionsPerMetre;
        if (!std::isfinite(dPositions))
            return dValue;
        const double dNearest = std::round(dPositions);
        return dOrigin + (dNearest + (dNearest < 0.0 ? -0.5 : 0.5)) / kPositionsPerMetre;
    };
    return CMXVertex(stored(at.x, m_vtDesignOrigin.x), stored(at.y, m_vtDesignOrigin.y),
                     stored(at.z, m_vtDesignOrigin.z));
}

void CMXImportExportDGN::ApplySymbology(DGNElemCore* element)
{
    MXDgn()->DGNUpdateElemCore(m_hDGN, element, m_nLevel, 0, m_nColor, m_nWeight, m_nStyle);
}

// Frees the element whether or not it could be written, so the pointer must not be used
// afterwards. A failure is only remembered here; Export looks at m_bWriteFailed at the end and
// drops the working file.
void CMXImportExportDGN::WriteAndFree(DGNElemCore* element)
{
    if (!MXDgn()->DGNWriteElement(m_hDGN, element))
        m_bWriteFailed = true;
    MXDgn()->DGNFreeElement(m_hDGN, element);
}

// Writes a vertex list as one line, or as a complex chain when it needs several pieces. Within a
// cell nothing is written: the pieces are handed to cellElements, which must not be null then. A
// list of fewer than two vertices gives nothing.
void CMXImportExportDGN::ExportLine(const CMXVertexList& vertices, bool bInCell,
                                    std::vector<DGNElemCore*>* cellElements)
{
    const int nCount = vertices.m_nCount;
    if (nCount < 2 || vertices.m_arrVertex == nullptr)
        return;
    std::vector<DGNElemCore*> pieces;
    // Rounds up the number of segments divided by 100: 101 vertices need 1 piece and 102 need 2.
    // For 250 vertices the 3 pieces cover 0 to 100, 100 to 200 and 200 to 249.
    const int nPieces = (nCount + 98) / 100;
    for (int k = 0; k < nPieces; ++k) {
        const int nFirst = 100 * k;
        const int nLast = std::min(nFirst + kMaxPieceVertices - 1, nCount - 1);
        std::vector<DGNPoint> points;
        for (int i = nFirst; i <= nLast; ++i) {
            const CMXVertex v = StoredPosition(vertices.m_arrVertex[i]);
            points.push_back({v.x, v.y, v.z});
        }
        // Two vertices make a plain line element; a line string is used from three on.
        const int nType = points.size() < 3 ? DGNT_LINE : DGNT_LINE_STRING;
        DGNElemCore* piece =
            MXDgn()->DGNCreateMultiPointElem(m_hDGN, nType, static_cast<int>(points.size()), points.data());
        if (piece == nullptr)
            continue;
        ApplySymbology(piece);
        pieces.push_back(piece);
    }
    if (bInCell) {
        // The caller owns the pieces now. They wait until the cell header has been made from them,
        // since it must stand before them in the file.
        cellElements->insert(cellElements->end(), pieces.begin(), pieces.end());
        return;
    }
    // The header is created from the finished pieces but written ahead of them, because a reader
    // takes the elements after a header as its components.
    if (pieces.size() > 1) {
        DGNElemCore* header = MXDgn()->DGNCreateComplexHeaderFromGroup(m_hDGN, DGNT_COMPLEX_CHAIN_HEADER,
                                                                       static_cast<int>(pieces.size()), pieces.data());
        if (header != nullptr) {
            ApplySymbology(header);
            MXDgn()->DGNAddShapeFillInfo(m_hDGN, header, 7);
            WriteAndFree(header);
        } else {
            m_bWriteFailed = true;
        }
    }
    for (DGNElemCore* piece : pieces)
        WriteAndFree(piece);
}

// Creates a text element that the caller must write or free, or returns null. The sizes that were
// really stored are read back from the raw bytes, and one stored as 0 is doubled and tried again:
// 0.0001, 0.0002, 0.0004 and so on. Only the dimension that came out as 0 grows, and 64 rounds set
// an end to the search.
DGNElemCore* CMXImportExportDGN::CreateText(const std::string& text, int nJustification, double dWidth, double dHeight,
                                            double dRotation, const CMXVertex& origin)
{
    const double dAskedWidth = dWidth;
    const double dAskedHeight = dHeight;
    // The file stores sizes as whole units of its resolution: a size below half a unit
    // would be stored as 0, a text of no size. It is raised to the smallest size stored.
    for (int nTry = 0; nTry < 64; ++nTry) {
        const CMXVertex at = StoredPosition(origin);
        DGNElemCore* element = MXDgn()->DGNCreateTextElem(m_hDGN, text.c_str(), kExportFontId, nJustification, dWidth,
                                                          dHeight, dRotation, nullptr, at.x, at.y, at.z);
        if (element == nullptr)
            return nullptr;
        const bool bZeroWidth = StoredZero(element, kTextLengthOffset);
        const bool bZeroHeight = StoredZero(element, kTextHeightOffset);
        if (!bZeroWidth && !bZeroHeight) {
            if (dWidth != dAskedWidth || dHeight != dAskedHeight)
                m_arrNotice.push_back("텍스트 \"" + CMXEncoding::FromCp949(text) + "\"의 크기(" +
                                      std::to_string(dAskedWidth) + " x " + std::to_string(dAskedHeight) +
                                      ")는 DGN 파일의 해상도보다 작아 " + std::to_string(dWidth) + " x " +
                                      std::to_string(dHeight) + "(으)로 내보냈습니다.");
            return element;
        }
        // The rejected element is freed before the next attempt makes a new one.
        MXDgn()->DGNFreeElement(m_hDGN, element);
        if (bZeroWidth)
            dWidth *= 2.0;
        if (bZeroHeight)
            dHeight *= 2.0;
    }
    return nullptr;
}

// Makes the element for one drawable entity. With cellElements given, the result is collected
// there for the cell header; without it the element is written at once. The symbology must have
// been set before, as it is not derived from the entity here.
void CMXImportExportDGN::ExportShape(CMXEntity& entity, std::vector<DGNElemCore*>* cellElements)
{
    const bool bInCell = cellElements != nullptr;
    const double dZ0 = 0.0;
    DGNElemCore* element = nullptr;
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
        ExportLine(static_cast<CMXLine&>(entity).m_mxVertices, bInCell, cellElements);
        return;
    case MX_ENTITY_POLYGON:
        // Each ring goes out as a line of its own, holes included.
        for (const auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            if (ring)
                ExportLine(*ring, bInCell, cellElements);
        return;
    case MX_ENTITY_TEXT: {
        auto& text = static_cast<CMXText&>(entity);
        const CMXTextStyle* style = m_pVectorEngine->FindTextStyleById(text.m_nTextStyleId);
        // A missing style, or a size that is zero, negative or not finite, gives a text size of 1,
        // the same replacement that the import uses.
        const auto size = [](double dValue) { return dValue > 0.0 && std::isfinite(dValue) ? dValue : 1.0; };
        const double dWidth = style ? size(style->m_dWidth) : 1.0;
        const double dHeight = style ? size(style->m_dHeight) : 1.0;
        const std::string string = CMXEncoding::ToCp949(text.m_pszText);
        element =
            CreateText(string, JustificationOfAlignment(text.m_byAlignment), dWidth, dHeight, text.m_nAngle,
                       CMXVertex(text.m_vtInsertion.x, text.m_vtInsertion.y, bInCell ? dZ0 : text.m_vtInsertion.z));
        break;
    }
    case MX_ENTITY_CIRCLE: {
        auto& circle = static_cast<CMXCircle&>(entity);
        const CMXVertex centre =
            StoredPosition(CMXVertex(circle.m_vtCentre.x, circle.m_vtCentre.y, bInCell ? dZ0 : circle.m_vtCentre.z));
        element = MXDgn()->DGNCreateArcElem(m_hDGN, DGNT_ELLIPSE, centre.x, centre.y, centre.z, circle.m_dRadius,
                                            circle.m_dRadius, 0.0, 360.0, 0.0, nullptr);
        break;
    }
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(entity);
        const CMXVertex centre =
            StoredPosition(CMXVertex(ellipse.m_vtCentre.x, ellipse.m_vtCentre.y, bInCell ? dZ0 : ellipse.m_vtCentre.z));
        element = MXDgn()->DGNCreateArcElem(m_hDGN, DGNT_ELLIPSE, centre.x, centre.y, centre.z, ellipse.m_dRadiusX,
                                            ellipse.m_dRadiusY, 0.0, 360.0, ellipse.m_nRotation, nullptr);
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(entity);
        // The arc runs counter-clockwise from start to end (through 360 when the end is
        // the smaller; equal angles are the whole ellipse), so the sweep is positive.
        int nSweep = (arc.m_nEndAngle - arc.m_nStartAngle) % 360;
        // From 330 to 90 the difference is -240, which becomes 120. Equal angles give 0, which
        // becomes the full 360.
        if (nSweep <= 0)
            nSweep += 360;
        const CMXVertex centre =
            StoredPosition(CMXVertex(arc.m_vtCentre.x, arc.m_vtCentre.y, bInCell ? dZ0 : arc.m_vtCentre.z));
        element = MXDgn()->DGNCreateArcElem(m_hDGN, DGNT_ARC, centre.x, centre.y, centre.z, arc.m_dRadiusX,
                                            arc.m_dRadiusY, arc.m_nStartAngle, nSweep, arc.m_nRotation, nullptr);
        break;
    }
    default:
        return;
    }
    if (element == nullptr)
        return;
    ApplySymbology(element);
    if (bInCell)
        cellElements->push_back(element);
    else
        WriteAndFree(element);
}

// Writes the placed symbol as a cell: its components are cloned, moved to their place in the map
// and put behind a cell header. ExportShape does not look at the components' own line settings, so
// the whole cell carries the level, colour, weight and style of the placed symbol.
void CMXImportExportDGN::ExportPlacedSymbol(CMXSymbolEntity& placed)
{
    const CMXSymbol* symbol = m_pVectorEngine->FindSymbolById(static_cast<std::uint16_t>(placed.m_nSymbolId));
    if (symbol == nullptr)
        return;
    // A symbol known by name only (one a ZRM map names) has no drawing to make a cell of:
    // its place goes out as a point does.
    if (symbol->m_mxEntityList.GetCount() == 0) {
        CMXVertexList both;
        both.AddVertex(placed.m_vtInsertion);
        both.AddVertex(placed.m_vtInsertion);
        ExportLine(both, false, nullptr);
        return;
    }
    MXDgnPlacement placement;
    placement.insertion = placed.m_vtInsertion;
    // An x of -DBL_MAX marks a symbol whose origin was not set; the placement then keeps its
    // origin of 0,0.
    if (symbol->m_vtOrigin.x != -DBL_MAX)
        placement.origin = symbol->m_vtOrigin;
    placement.dScaleX = placed.m_dScaleX;
    placement.dScaleY = placed.m_dScaleY;
    placement.nRotation = placed.m_nRotation;
    std::vector<DGNElemCore*> elements;
    for (const CMXEntity* component : symbol->m_mxEntityList) {
        if (component == nullptr)
            continue;
        // The transformation changes the entity itself, and the definition is shared by all
        // placements of the symbol, so only a copy may be moved.
        std::unique_ptr<CMXEntity> copy = component->Clone();
        MXDgnTransformEntity(*copy, placement, false);
        ExportShape(*copy, &elements);
    }
    if (elements.empty())
        return;
    // Cell names are six characters of the file's radix-50 alphabet (upper case).
    const std::string name = Upper(symbol->m_pszName).substr(0, 6);
    const CMXVertex at = StoredPosition(placed.m_vtInsertion);
    DGNPoint origin{at.x, at.y, at.z};
    DGNElemCore* header = MXDgn()->DGNCreateCellHeaderFromGroup(
        m_hDGN, name.c_str(), 1, nullptr, static_cast<int>(elements.size()), elements.data(), &origin, placed.m_dScaleX,
        placed.m_dScaleY, placed.m_nRotation);
    // Without a header the components cannot be written as a cell. They still belong to this
    // method, which frees them and marks the export as failed.
    if (header == nullptr) {
        m_bWriteFailed = true;
        for (DGNElemCore* element : elements)
            MXDgn()->DGNFreeElement(m_hDGN, element);
        return;
    }
    // Header first, then its components in the order in which they were grouped; the cell is read
    // back by that order.
    ApplySymbology(header);
    WriteAndFree(header);
    for (DGNElemCore* element : elements)
        WriteAndFree(element);
}

#else

namespace {

std::string NotAvailableMessage(const std::string& path)
{
    return path + ": 이 프로그램의 GDAL에는 DGN 라이브러리가 없어 DGN 파일을 다룰 수 없습니다.";
}

} // namespace

// In a build without the DGN library, the error text is all that a call leaves behind. The map is
// not touched.
int CMXImportExportDGN::Import(const std::string& path, const std::string&)
{
    m_strError = NotAvailableMessage(path);
    return MX_RESULT_FAILURE;
}

int CMXImportExportDGN::Export(const std::string& path, const std::string&, const std::string&)
{
    m_strError = NotAvailableMessage(path);
    return MX_RESULT_FAILURE;
}

// Keeps the member defined in this build as well; there is no colour table to ask.
std::uint32_t CMXImportExportDGN::LookupColour(int) const
{
    return 0;
}

#endif // KARTOVIA_HAVE_DGNLIB

// Stands outside the conditional part, so the losses can be listed in either build. It looks only
// at the data set passed in and needs no open file.
std::vector<std::string> CMXImportExportDGN::ExportLosses(const CMXVectorEngine& dataSet)
{
    return MXExportLosses(dataSet, MXExportForm::Dgn);
}
