/*
 * Turns a text log of positions into entities of a data set, one line at a time. Each line is
 * split and checked, its keyword is tested against the figure under construction, its layer is
 * found or made, and only then does the record act. A point is added at once, while a line or
 * polygon is gathered in a single CMXLine over several records and added at its end record. The
 * records therefore depend on their order, and the open figure, its kind and its refused mark are
 * the state carried from one record to the next.
 */
#include "GPS/MXGpsLog.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXCoordinateRule.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class GpsKeyword
{
    Point,
    LineStart,
    LineEnd,
    PolyStart,
    Vertex,
    PolyEnd,
    Unknown
};

// Folds A to Z by hand, so the result does not depend on the locale, then compares whole words:
// "LineStart" matches as "linestart", while "lines" gives Unknown.
GpsKeyword ParseGpsKeyword(std::string word)
{
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    static const std::pair<const char*, GpsKeyword> keywords[] = {
        {"point", GpsKeyword::Point},         {"linestart", GpsKeyword::LineStart}, {"lineend", GpsKeyword::LineEnd},
        {"polystart", GpsKeyword::PolyStart}, {"vertex", GpsKeyword::Vertex},       {"polyend", GpsKeyword::PolyEnd}};
    for (const auto& [name, keyword] : keywords)
        if (word == name)
            return keyword;
    return GpsKeyword::Unknown;
}

// A record of the log: layer, keyword, x, y, z as five words. Longer lines and words
// than any record needs are refused rather than read.
constexpr std::size_t kMaxGpsLine = 1024;
constexpr std::size_t kMaxGpsWord = 255;

struct GpsRecord
{
    std::string layer;
    GpsKeyword keyword = GpsKeyword::Unknown;
    CMXVertex point;
    // What is wrong with a coordinate of the record; empty when all three are sound.
    std::string badCoordinate;
};

// False when the line is no record at all; a record whose coordinates break the
// coordinate rule is still one, with the fault noted.
bool ParseGpsRecord(const std::string& line, GpsRecord& record)
{
    if (line.size() > kMaxGpsLine)
        return false;
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) {
        // Tested before the word is stored, so a sixth word ends the parse and the vector holds
        // five at most.
        if (word.size() > kMaxGpsWord || words.size() == 5)
            return false;
        words.push_back(word);
    }
    if (words.size() != 5)
        return false;
    record.layer = CMXEncoding::FromCp949(words[0]);
    record.keyword = ParseGpsKeyword(words[1]);
    double* const coordinates[] = {&record.point.x, &record.point.y, &record.point.z};
    // Stops at the first faulty coordinate, so badCoordinate describes that one and the
    // coordinates after it stay unread.
    for (int i = 0; i < 3 && record.badCoordinate.empty(); ++i) {
        const std::string& text = words[static_cast<std::size_t>(i) + 2];
        const MXCoordinateFault fault = MXParseCoordinate(text, *coordinates[i]);
        if (fault != MXCoordinateFault::None)
            record.badCoordinate = MXDescribeCoordinateFault(fault, text);
    }
    return record.keyword != GpsKeyword::Unknown;
}

// Returns null when the data set has no user layer to put a new layer in, or does not accept the
// new one. An accepted layer belongs to the data set; a rejected one is deleted here.
CMXSystemLayer* GpsLayer(CMXVectorEngine& dataSet, const std::string& name)
{
    if (CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name.c_str()))
        return layer;
    CMXUserLayer* group = nullptr;
    for (CMXUserLayer* candidate : dataSet.m_mxUserLayerList)
        if (candidate) {
            group = candidate;
            break;
        }
    if (!group)
        return nullptr;
    auto* layer = new CMXSystemLayer();
    layer->m_pszName = name;
    layer->m_nUserLayerId = group->m_nLayerId;
    if (dataSet.AddSystemLayer(layer) != MX_RESULT_SUCCESS) {
        delete layer;
        return nullptr;
    }
    return layer;
}

} // namespace

int MXReadGpsLog(std::istream& in, CMXVectorEngine& dataSet, std::vector<std::string>* pRefused, CMXCursorList* pAdded)
{
    // Owned here until the data set accepts it. A figure still open when reading ends or stops is
    // freed with this pointer and not added.
    std::unique_ptr<CMXLine> open; // the line or polygon under construction
    bool bPolygon = false;
    // The figure under construction holds a refused coordinate: it is not added.
    bool bOpenRefused = false;
    std::string line;
    int nLine = 0;
    while (std::getline(in, line)) {
        ++nLine;
        // getline leaves the '\r' of a CR LF ending. Kept, it would make an empty line fail the
        // blank test below and stop the reading as a bad record.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        GpsRecord record;
        if (!ParseGpsRecord(line, record))
            return nLine;
        const GpsKeyword keyword = record.keyword;
        // With nothing open a record may be a point or a start; an open line takes only its end,
        // an open polygon a vertex or its end. The cases below use open without a null test on the
        // strength of this.
        const bool bAllowed =
            open ? (bPolygon ? keyword == GpsKeyword::Vertex || keyword == GpsKeyword::PolyEnd
                             : keyword == GpsKeyword::LineEnd)
                 : keyword == GpsKeyword::Point || keyword == GpsKeyword::LineStart || keyword == GpsKeyword::PolyStart;
        // Looked up only for a record in turn, so one out of turn makes no layer. A refused point
        // still gets its layer made.
        CMXSystemLayer* layer = bAllowed ? GpsLayer(dataSet, record.layer) : nullptr;
        if (!layer)
            return nLine;
        const bool bRefused = !record.badCoordinate.empty();
        if (bRefused && pRefused)
            pRefused->push_back("줄 " + std::to_string(nLine) + ": " + record.badCoordinate);
        const CMXVertex& p = record.point;
        switch (keyword) {
        case GpsKeyword::Point: {
            if (bRefused)
                break;
            auto point = std::make_unique<CMXPoint>();
            point->m_vtPoint = p;
            point->m_nLayerId = layer->m_nLayerId;
            point->UpdateMBR();
            // Ownership passes only on success; otherwise the unique_ptr frees the point at the
            // end of the case.
            if (dataSet.AddEntity(point.get()) == MX_RESULT_SUCCESS) {
                if (pAdded)
                    pAdded->AddTail(point.get());
                point.release();
            }
            break;
        }
        case GpsKeyword::LineStart:
        case GpsKeyword::PolyStart:
            open = std::make_unique<CMXLine>();
            open->m_nLayerId = layer->m_nLayerId;
            open->AddVertex(p.x, p.y, p.z);
            bPolygon = keyword == GpsKeyword::PolyStart;
            bOpenRefused = bRefused;
            break;
        case GpsKeyword::Vertex:
            open->AddVertex(p.x, p.y, p.z);
            // The mark sticks: one refused vertex keeps the whole polygon out, however many sound
            // ones follow.
            bOpenRefused = bOpenRefused || bRefused;
            break;
        default: // the end of a line or polygon
            // The end record brings the last vertex itself, and no closing vertex is added:
            // polystart, two vertex records and polyend pass four vertices.
            open->AddVertex(p.x, p.y, p.z);
            open->ComputeLength();
            if (!bOpenRefused && !bRefused && dataSet.AddEntity(open.get()) == MX_RESULT_SUCCESS) {
                if (pAdded)
                    pAdded->AddTail(open.get());
                open.release();
            }
            // Frees a figure that was refused or not accepted; after release it holds nothing.
            // Either way the next record finds no figure open.
            open.reset();
            bOpenRefused = false;
            break;
        }
    }
    return 0;
}
