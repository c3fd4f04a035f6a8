/*
 * Loads the drawing of a sheet surround, moves it onto the map's sheet boundary and writes the
 * sheet's own texts around it. MXReadSheetData fills an MXSheetData from the text table;
 * MXLoadFrameFile reads the drawing, shifts it and hands that data to MXAddSheetLabels, which
 * places the labels in map coordinates. The sheet number must be set before the table is read, and
 * the table read before the frame is loaded, since loading draws only what the data already holds.
 * Sorted corner vertices and the table's corner fields follow different orders.
 */
#include "Utility/MXSheetFrame.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXLayerExtents.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Both the cap in SplitFields and the minimum in Next, so a row that Next returns has exactly this
// many fields and f[15] exists.
constexpr std::size_t kFieldCount = 16;
// A line longer than this is no sheet row: it ends the reading like a short row.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
// The neighbour keys' places in the index, in key order NW, N, NE, W, E, SW, S, SE.
constexpr MXSheetPlace kKeyPlaces[8] = {MX_SHEET_NW, MX_SHEET_N,  MX_SHEET_NE, MX_SHEET_W,
                                        MX_SHEET_E,  MX_SHEET_SW, MX_SHEET_S,  MX_SHEET_SE};

// Runs of blanks count as one separator, so a field is never empty and a missing value needs a
// placeholder such as "-". The carriage return is a blank too, because the file is opened in
// binary mode and may end its lines with CR LF.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    auto blank = [&line](std::size_t k) {
        const char c = line[k];
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    while (i < line.size() && fields.size() < kFieldCount) {
        while (i < line.size() && blank(i))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(i))
            ++i;
        // Blanks at the end of the line leave start at the line's end; without this test they
        // would add an empty field.
        if (i > start)
            fields.emplace_back(line, start, i - start);
    }
    return fields;
}

// Reads the rows of the sheet data file one at a time, each as its 16 fields.
class CSheetRows
{
public:
    explicit CSheetRows(const std::string& path) : m_file(std::filesystem::path(path), std::ios::binary) {}
    bool IsOpen() const { return m_file.is_open(); }
    void Rewind()
    {
        // Reading up to the end sets the stream's fail state, and seekg does nothing until that is
        // cleared.
        m_file.clear();
        m_file.seekg(0);
        // The first line comes round again, so its byte order mark has to be stripped again.
        m_bFirstLine = true;
    }
    // The next row; nothing at the end of the file or at a row of fewer than 16 fields.
    std::optional<std::vector<std::string>> Next()
    {
        std::string line;
        while (std::getline(m_file, line)) {
            if (m_bFirstLine) {
                m_bFirstLine = false;
                // The first line decides the encoding for the whole file. The mark is cut off, as
                // it would otherwise stick to the first field and spoil the comparison with the
                // sheet number.
                m_bUtf8 = line.rfind("\xEF\xBB\xBF", 0) == 0;
                if (m_bUtf8)
                    line.erase(0, 3);
            }
            if (line.size() > kMaxLineBytes)
                return std::nullopt;
            std::vector<std::string> fields = SplitFields(m_bUtf8 ? line : CMXEncoding::FromCp949(line));
            if (fields.empty())
                continue;
            if (fields.size() < kFieldCount)
                return std::nullopt;
            return fields;
        }
        return std::nullopt;
    }

private:
    std::ifstream m_file;
    bool m_bFirstLine = true;
    bool m_bUtf8 = false;
};

struct Dms
{
    int d = 0;
    int m = 0;
    int s = 0;
};

// Empty parts are kept: "1--2" gives "1", "" and "2", and an empty text gives one empty part.
// Callers therefore check both the count and the parts.
std::vector<std::string> SplitAtDashes(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = text.find('-', start);
        parts.push_back(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            return parts;
        start = dash + 1;
    }
}

// Takes three whole decimal numbers and nothing else: "127-01-30" gives 127, 1 and 30. Minutes and
// seconds are not held below 60 here.
std::optional<Dms> ParseDms(const std::string& text)
{
    const std::vector<std::string> parts = SplitAtDashes(text);
    if (parts.size() != 3)
        return std::nullopt;
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string& part = parts[std::size_t(i)];
        const char* end = part.data() + part.size();
        const auto [ptr, error] = std::from_chars(part.data(), end, values[i]);
        // Stopping before the end of the part means stray characters, as in "30.5"; a number too
        // large for an int comes back as an error.
        if (part.empty() || error != std::errc() || ptr != end || values[i] < 0)
            return std::nullopt;
    }
    return Dms{values[0], values[1], values[2]};
}

// Keys are compared as text with the fields of the table, so the padding matters: 127, 1, 30
// becomes "127-01-30", which does not equal a field written "127-1-30".
std::string FormatKey(const Dms& dms)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", dms.d, dms.m, dms.s);
    return text;
}

// 1'30" less: 30" become 0" and a minute is borrowed, 0" become 30" and two are.
Dms MinusStep(Dms v)
{
    // 127-00-30 borrows one minute and becomes 126-59-00; 127-00-00 borrows two and becomes
    // 126-58-30.
    const int borrow = v.s == 30 ? 1 : 2;
    v.s = v.s == 30 ? 0 : 30;
    v.m -= borrow;
    if (v.m < 0) {
        v.m += 60;
        v.d -= 1;
    }
    return v;
}

// The counterpart of MinusStep: 30" become 0" and carry two minutes, otherwise the seconds become
// 30" and carry one. So 36-15-00 gives 36-16-30, and 36-59-30 reaches 61 minutes and gives
// 37-01-00.
Dms PlusStep(Dms v)
{
    const int carry = v.s == 30 ? 2 : 1;
    v.s = v.s == 30 ? 0 : 30;
    v.m += carry;
    if (v.m >= 60) {
        v.m -= 60;
        v.d += 1;
    }
    return v;
}

// The UTF-8 characters of a text, each as its bytes.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = CMXEncoding::Utf8SequenceLength(std::string_view(text).substr(i));
        characters.emplace_back(text, i, n);
        i += n;
    }
    return characters;
}

// Cuts toward zero, so -2.7 becomes -2 and not -3. The value must fit an int.
int Trunc(double d)
{
    return static_cast<int>(d);
}

// One label of the frame: a text with a style of its own, on the frame's active layer.
void AddLabel(CMXVectorEngine& frame, const char* pszStyle, const char* pszFont, double dHeight,
              const std::string& text, std::uint8_t byAlignment, double x, double y)
{
    auto style = std::make_unique<CMXTextStyle>();
    style->SetStyleName(pszStyle);
    style->SetFontName(pszFont);
    style->m_dHeight = dHeight;
    // The renderer takes the width in map units: a width of 1 would squeeze every label
    // into a hairline, so the characters are as wide as they are high.
    style->m_dWidth = dHeight;
    // Kept because the label needs the style's id after the unique_ptr has given the style up.
    CMXTextStyle* pStyle = style.get();
    // On failure the unique_ptr still owns the style and frees it, and no label is made.
    if (frame.AddTextStyle(style.get()) != MX_RESULT_SUCCESS)
        return;
    style.release();
    auto label = std::make_unique<CMXText>();
    label->SetText(text.c_str());
    label->SetAlignment(byAlignment);
    label->m_vtInsertion = CMXVertex(x, y, 0.0);
    label->m_nAngle = 0;
    label->SetByLayer(true);
    label->m_crLineColor = 0xFFFFFF;
    label->m_nLineType = frame.m_nLineType;
    label->m_nLineWidth = 10;
    label->m_nLayerId = frame.m_nActiveLayerId;
    label->m_nTextStyleId = pStyle->m_nTextStyleId;
    // The frame takes the label over only on success; otherwise it is freed here, while its style
    // stays in the frame.
    if (frame.AddEntity(label.get()) == MX_RESULT_SUCCESS)
        label.release();
}

void AddTitleAndNumber(CMXVectorEngine& frame, const CMXMBR& extent, const MXSheetData& data)
{
    // The gap above the map grows with the sheet, the further steps are fixed. With a height of
    // 2000 and an upper edge at 2000, top is 2050, the title stands at 2130 and the number at
    // 2070.
    const int top = Trunc(extent.GetHeight() / 40 + extent.m_vtMax.y);
    const int minX = Trunc(extent.m_vtMin.x);
    const int maxX = Trunc(extent.m_vtMax.x);
    const MXSheetName& own = data.names[MX_SHEET_OWN];
    AddLabel(frame, "도엽제목", "돋움", 60, MXSpaceSheetName(own.strName) + " (" + own.strCode + ")", 0x44,
             minX + (maxX - minX) / 2 - 10, top + 80);
    AddLabel(frame, "도엽번호", "굴림", 25, "도엽번호  " + data.strSheetNumberText, 0x44, maxX - 250, top + 20);
}

// Eight neighbours and the own sheet in a grid of three by three below the sheet's
// lower-right corner: the name on one line and the code in parentheses on the next.
void AddNeighbourIndex(CMXVectorEngine& frame, int east, int south, const MXSheetData& data)
{
    // All offsets are map units from the corner. The columns are 50 apart, and each code stands 28
    // below its name.
    const int columns[3] = {east - 480, east - 430, east - 380};
    const int firstLines[3] = {south - 210, south - 266, south - 324};
    const int secondLines[3] = {south - 238, south - 294, south - 352};
    for (int place = 0; place < MX_SHEET_PLACES; ++place) {
        const MXSheetName& slot = data.names[std::size_t(place)];
        // A place without both name and code stays blank; the other places do not move up.
        if (slot.strName.empty() || slot.strCode.empty())
            continue;
        // Relies on the row-by-row order of MXSheetPlace: MX_SHEET_E is 5, which gives row 1 and
        // column 2, so its name goes to east - 380, south - 266.
        const int row = place / 3;
        const int x = columns[place % 3];
        AddLabel(frame, "레퍼런스", "굴림", 15, slot.strName, 0x82, x, firstLines[row]);
        AddLabel(frame, "레퍼런스", "굴림", 15, "(" + slot.strCode + ")", 0x82, x, secondLines[row]);
    }
}

// Two lines below the map: edition and revision on the upper one, aerial photography and survey on
// the lower. The places are fixed, so a date left out leaves a gap. Only the exact text "-" leaves
// one out.
void AddDates(CMXVectorEngine& frame, const CMXMBR& extent, const MXSheetData& data)
{
    const double minX = extent.m_vtMin.x;
    const double minY = extent.m_vtMin.y;
    if (data.strEditionYear != "-")
        AddLabel(frame, "도엽날짜1", "굴림", 25, data.strEditionYear + " 年  編集", 0x84, minX - 40, minY - 70);
    if (data.strRevisionYear != "-")
        AddLabel(frame, "도엽날짜2", "굴림", 25, data.strRevisionYear + " 年  修正", 0x84, minX + 210, minY - 70);
    if (data.strAerialYear != "-")
        AddLabel(frame, "도엽날짜3", "굴림", 20, "航空寫眞 : " + data.strAerialYear + "年 撮影", 0x84, minX - 20,
                 minY - 110);
    if (data.strSurveyYear != "-")
        AddLabel(frame, "도엽날짜4", "굴림", 20, "現地調査 : " + data.strSurveyYear + "年", 0x84, minX + 280,
                 minY - 110);
}

// Each longitude centred above or below its corner, each latitude beside it, outside
// the sheet.
void AddCornerCoordinates(CMXVectorEngine& frame, const CMXVectorEngine& active, const MXSheetData& data)
{
    const CMXLine* boundary = MXFindSheetBoundary(active);
    if (!boundary)
        return;
    const std::array<CMXVertex, 4> c = MXSortSheetCorners(boundary->m_mxVertices.m_arrVertex);
    const CMXVertex& ul = c[0];
    const CMXVertex& ll = c[1];
    const CMXVertex& ur = c[2];
    const CMXVertex& lr = c[3];
    // Follows the order of data.corners, a longitude and then a latitude for upper-left,
    // upper-right, lower-left and lower-right. The sorted vertices have lower-left second, hence
    // the named references instead of an index into c.
    const struct
    {
        const CMXVertex& corner;
        std::uint8_t byAlignment;
    } places[8] = {{ul, 0x48}, {ul, 0x22}, {ur, 0x48}, {ur, 0x82}, {ll, 0x42}, {ll, 0x28}, {lr, 0x42}, {lr, 0x88}};
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string text = MXFormatDms(data.corners[i]);
        // A field that is not in three parts drops only its own label.
        if (!text.empty())
            AddLabel(frame, "도엽좌표", "굴림", 8, text, places[i].byAlignment, places[i].corner.x, places[i].corner.y);
    }
}

} // namespace

std::string MXSheetDataFilePath(const std::string& mapPath)
{
    // For a map path without a folder the result is the bare file name, which is looked up in the
    // current directory.
    return (std::filesystem::path(mapPath).parent_path() / "도엽번호.txt").string();
}

// Goes through the file twice: the neighbours' keys come from the sheet's own row, and a neighbour
// may stand above that row.
bool MXReadSheetData(const std::string& path, MXSheetData& data)
{
    CSheetRows rows(path);
    if (!rows.IsOpen())
        return false;
    bool bFound = false;
    while (std::optional<std::vector<std::string>> row = rows.Next()) {
        const std::vector<std::string>& f = *row;
        // An exact comparison of texts; the first matching row wins and ends this pass.
        if (f[0] != data.strSheetNumber)
            continue;
        data.names[MX_SHEET_OWN] = {f[1], f[2]};
        data.strEditionYear = f[12];
        data.strAerialYear = f[13];
        data.strSurveyYear = f[14];
        data.strRevisionYear = f[15];
        data.strSheetNumberText = f[11];
        for (std::size_t i = 0; i < 8; ++i)
            data.corners[i] = f[3 + i];
        // Fields 3 and 4 are the upper-left corner, the one by which neighbours are recognised.
        data.neighbourKeys = MXCalcNeighbourKeys(f[3], f[4]);
        bFound = true;
        break;
    }
    // Without the own row there are no new keys to search for. The result is still true, as it
    // tells only whether the file could be opened.
    if (!bFound)
        return true;
    rows.Rewind();
    while (std::optional<std::vector<std::string>> row = rows.Next()) {
        const MXNeighbourKey corner{(*row)[3], (*row)[4]};
        for (std::size_t k = 0; k < 8; ++k) {
            // If the own corner could not be parsed the keys are empty and match no row, since
            // fields are never empty. When two rows carry the same corner, the later one replaces
            // the earlier.
            if (data.neighbourKeys[k] == corner) {
                data.names[kKeyPlaces[k]] = {(*row)[1], (*row)[2]};
                break;
            }
        }
    }
    return true;
}

// For 127-00-00, 36-15-00 the north-west key is 126-58-30, 36-16-30 and the south-east key
// 127-01-30, 36-13-30. The order of the result has to stay in step with kKeyPlaces, which maps
// each key to its place in the index.
std::array<MXNeighbourKey, 8> MXCalcNeighbourKeys(const std::string& strLongitude, const std::string& strLatitude)
{
    std::array<MXNeighbourKey, 8> keys;
    const std::optional<Dms> lon = ParseDms(strLongitude);
    const std::optional<Dms> lat = ParseDms(strLatitude);
    if (!lon || !lat)
        return keys;
    const std::string west = FormatKey(MinusStep(*lon));
    // The unchanged values are formatted anew as well, so that all keys have the same padding.
    const std::string middle = FormatKey(*lon);
    const std::string east = FormatKey(PlusStep(*lon));
    const std::string north = FormatKey(PlusStep(*lat));
    const std::string level = FormatKey(*lat);
    const std::string south = FormatKey(MinusStep(*lat));
    keys = {{{west, north},
             {middle, north},
             {east, north},
             {west, level},
             {east, level},
             {west, south},
             {middle, south},
             {east, south}}};
    return keys;
}

// The parts are not checked for digits and are kept as written, leading zeros included. A lone "-"
// splits into two empty parts and gives an empty text.
std::string MXFormatDms(const std::string& field)
{
    const std::vector<std::string> parts = SplitAtDashes(field);
    if (parts.size() != 3 || parts[0].empty() || parts[1].empty() || parts[2].empty())
        return std::string();
    // U+02DA, the character the code page's degree sign (0xA2AA) stands for.
    return parts[0] + "\xCB\x9A" + parts[1] + "'" + parts[2] + "\"";
}

std::string MXSpaceSheetName(const std::string& name)
{
    // Counted in characters, not bytes, as a Korean syllable takes three bytes in UTF-8. "ABCD"
    // becomes "A B CD"; a name of one character or none is returned as it is.
    const std::vector<std::string> characters = Characters(name);
    if (characters.size() == 2)
        return characters[0] + "  " + characters[1];
    if (characters.size() < 3)
        return name;
    std::string spaced = characters[0] + " " + characters[1] + " ";
    for (std::size_t i = 2; i < characters.size(); ++i)
        spaced += characters[i];
    return spaced;
}

// Sorts by x, then splits the result into a western and an eastern pair and orders each by y. The
// corners (0,0), (0,10), (8,10), (8,0) come out as (0,10), (0,0), (8,10), (8,0). The caller must
// supply at least four vertices.
std::array<CMXVertex, 4> MXSortSheetCorners(const CMXVertex* pVertices)
{
    std::vector<CMXVertex> sorted;
    for (int i = 0; i < 4; ++i) {
        // Inserting before the first larger x keeps vertices of equal x in the order they came.
        auto larger =
            std::find_if(sorted.begin(), sorted.end(), [&](const CMXVertex& v) { return v.x > pVertices[i].x; });
        sorted.insert(larger, pVertices[i]);
    }
    // Of each pair the upper one first; on equal heights the second of the pair.
    auto upperFirst = [](const CMXVertex& a, const CMXVertex& b) {
        return a.y > b.y ? std::array<CMXVertex, 2>{a, b} : std::array<CMXVertex, 2>{b, a};
    };
    const std::array<CMXVertex, 2> west = upperFirst(sorted[0], sorted[1]);
    const std::array<CMXVertex, 2> east = upperFirst(sorted[2], sorted[3]);
    return {west[0], west[1], east[0], east[1]};
}

const CMXLine* MXFindSheetBoundary(const CMXVectorEngine& dataSet)
{
    const CMXSystemLayer* layer = dataSet.FindSystemLayerByName("7334");
    // The second layer is tried only when the first does not exist, not when the first holds no
    // fitting line.
    if (!layer)
        layer = dataSet.FindSystemLayerByName("H001");
    if (!layer)
        return nullptr;
    for (const CMXEntity* entity : layer->m_mxEntityList) {
        if (!entity || entity->GetType() != MX_ENTITY_LINE)
            continue;
        const CMXVertexList& v = static_cast<const CMXLine*>(entity)->m_mxVertices;
        // The count is tested first so that index 4 exists. The fifth vertex must repeat the first
        // exactly, without tolerance.
        if (v.m_nCount == 5 && v.m_arrVertex[0].x == v.m_arrVertex[4].x && v.m_arrVertex[0].y == v.m_arrVertex[4].y &&
            v.m_arrVertex[0].z == v.m_arrVertex[4].z)
            return static_cast<const CMXLine*>(entity);
    }
    return nullptr;
}

// Title and dates need only the active extent and are written in any case; the neighbour index and
// the corner coordinates need the boundary and are left out without it.
void MXAddSheetLabels(CMXVectorEngine& frame, const CMXVectorEngine& active, const MXSheetData& data)
{
    const CMXLine* boundary = MXFindSheetBoundary(active);
    AddTitleAndNumber(frame, active.m_mxMBR, data);
    if (boundary) {
        const std::array<CMXVertex, 4> corners = MXSortSheetCorners(boundary->m_mxVertices.m_arrVertex);
        AddNeighbourIndex(frame, Trunc(corners[3].x), Trunc(corners[3].y), data);
    }
    AddDates(frame, active.m_mxMBR, data);
    AddCornerCoordinates(frame, active, data);
}

MXFrameLoadResult MXLoadFrameFile(CMXMapFileSet& fileSet, const CMXVectorEngine& active, const std::string& path,
                                  const MXSheetData& data)
{
    if (fileSet.FindByPath(path))
        return MXFrameLoadResult::AlreadyLoaded;
    // Owned here until the very end, so that each early return frees the frame and leaves the file
    // set untouched.
    auto frame = std::make_unique<CMXVectorEngine>();
    {
        // The reader closes the file when it leaves this block, whatever the result.
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS || frame->ReadSeed(reader) != MX_RESULT_SUCCESS)
            return MXFrameLoadResult::NotReadable;
    }
    frame->m_pszFilePath = path;
    const CMXLine* boundary = MXFindSheetBoundary(active);
    if (!boundary)
        return MXFrameLoadResult::NoSheetBoundary;
    frame->CheckLayerPriority();
    // This pass moves nothing: the extents are needed first, because the offset is worked out from
    // their centre.
    MXRecalcExtentsFromEntities(*frame, [](CMXEntity&) {});
    const CMXVertex centreF = frame->m_mxMBR.GetCentre();
    const std::array<CMXVertex, 4> c = MXSortSheetCorners(boundary->m_mxVertices.m_arrVertex);
    // The x centre comes from the two upper corners, the y centre from the two left ones. With
    // upper-left (1000,3000), lower-left (1000,1000), upper-right (3000,3000) and a frame centre
    // of (500,500), the offset is (1500,1134).
    const double centreX = (c[0].x + c[2].x) / 2;
    const double centreY = (c[0].y + c[1].y) / 2;
    // The surround is drawn to sit 366 map units below the sheet's centre.
    const CMXVertex offset(centreX - centreF.x, centreY - centreF.y - 366, 0.0);
    MXRecalcExtentsFromEntities(*frame, [&offset](CMXEntity& entity) { entity.OffsetByVertex(offset); });
    // Must follow the move: the labels are placed in the map's coordinates already and would
    // otherwise be shifted along with the drawing.
    MXAddSheetLabels(*frame, active, data);
    frame->m_bModified = 0;
    fileSet.Add(frame.release());
    return MXFrameLoadResult::Loaded;
}

// Returns a reference to one string that lives as long as the program, so callers both read and
// set the path through it.
std::string& MXCurrentFrameFilePath()
{
    static std::string path;
    return path;
}
