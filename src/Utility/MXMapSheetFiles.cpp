/*
 * Turns plain text files into map entities and map entities into text files, and labels heritage
 * symbols. The importers read a whole file, parse it into entities held in a local list and hand
 * them to the data set at the end through AddAll, so an error return comes before the data set is
 * touched. The exporters build their output in memory and pass it to WriteWholeFile, which
 * replaces the target in one step. Text is UTF-8 inside and CP949 on disk. Rows with bad
 * coordinates are skipped and reported by line, while a missing layer or an unreadable file ends
 * an import with -1 and a message.
 */
#include "Utility/MXMapSheetFiles.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/Encoding.h"
#include "Vector/Data/MXCoordinateRule.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// The same string serves as the lookup name of the symbol layer, the stem of the label layer's
// name and the text of its labels, so a change here affects all three.
const char* const kHeritageLayers[] = {"국보", "보물", "사적", "사적및명승", "명승", "천연기념물", "중요민속자료"};

// Maps a district name, as the height CSV spells it, to the two digits that open the code text.
// The comparison is exact, and a name not listed gives a code without this prefix.
const struct
{
    const char* name;
    const char* code;
} kDistricts[] = {{"서울특별시", "00"}, {"종로구", "01"},   {"중구", "02"},   {"용산구", "03"},   {"성동구", "04"},
                  {"광진구", "05"},     {"동대문구", "06"}, {"중랑구", "07"}, {"성북구", "08"},   {"강북구", "09"},
                  {"도봉구", "10"},     {"노원구", "11"},   {"은평구", "12"}, {"서대문구", "13"}, {"마포구", "14"},
                  {"양천구", "15"},     {"강서구", "16"},   {"구로구", "17"}, {"금천구", "18"},   {"영등포구", "19"},
                  {"동작구", "20"},     {"관악구", "21"},   {"서초구", "22"}, {"강남구", "23"},   {"송파구", "24"},
                  {"강동구", "25"}};

bool ReadWholeFile(const std::string& path, std::string& utf8)
{
    // Binary mode hands the bytes over with their CR LF ends intact, so the parsers have to cope
    // with the CR themselves.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    // Assigned only after the read succeeded, so on false the caller's string is unchanged.
    utf8 = CMXEncoding::FromCp949(bytes);
    return true;
}

// Written beside the target and renamed over it once complete, so that a failed write
// never destroys the previous file.
bool WriteWholeFile(const std::string& path, const std::string& utf8)
{
    // The working file lies in the target's own folder, so the rename does not have to cross
    // volumes.
    const std::string working = path + ".part";
    {
        std::ofstream out(working, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        const std::string bytes = CMXEncoding::ToCp949(utf8);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a full disk may show up only here. The stream is
        // therefore tested after the close and not after the write.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(working, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(working, path, error);
    if (error) {
        std::filesystem::remove(working, error);
        return false;
    }
    return true;
}

// The format must take exactly two doubles. It is built at run time, so the compiler cannot check
// it against the arguments.
std::string Format(const char* format, double a, double b)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Keeps the order of the names, which becomes the search order of LabelIndex. A name given twice
// yields its layer twice.
std::vector<CMXSystemLayer*> FindLayers(const CMXVectorEngine& dataSet, const std::vector<std::string>& names)
{
    std::vector<CMXSystemLayer*> layers;
    for (const std::string& name : names)
        if (CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name.c_str()))
            layers.push_back(layer);
    return layers;
}

// The texts of the label layers sorted by x, each with its place in the search order (text
// layers in order, their entities in order), so that the first text inside a polygon is
// found among those within its rectangle only.
class LabelIndex
{
public:
    // The index keeps pointers to the layers' own texts, so it is valid only while those entities
    // live and keep their x.
    explicit LabelIndex(const std::vector<CMXSystemLayer*>& layers)
    {
        int nOrder = 0;
        for (CMXSystemLayer* layer : layers)
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (entity && entity->GetType() == MX_ENTITY_TEXT)
                    m_labels.push_back({static_cast<CMXText*>(entity), nOrder});
                // Counts nulls and other entity types too. Only the relative order matters, so
                // gaps in the numbers do no harm.
                ++nOrder;
            }
        std::stable_sort(m_labels.begin(), m_labels.end(), [](const Label& a, const Label& b) {
            return a.pText->m_vtInsertion.x < b.pText->m_vtInsertion.x;
        });
    }

    // Narrows the texts by x with a binary search, then by y, and runs the ring test last. For a
    // ring spanning x 10 to 20 the scan starts at the first text with x of at least 9.999999 and
    // ends at the first one beyond 20.000001. The result is the inside text that comes first in
    // the search order, not the leftmost one. It is null for a missing or empty ring and when no
    // text lies inside.
    const CMXText* FirstInside(const CMXVertexList* ring) const
    {
        if (!ring || ring->GetCount() == 0)
            return nullptr;
        double x0 = ring->m_arrVertex[0].x, x1 = x0, y0 = ring->m_arrVertex[0].y, y1 = y0;
        for (int i = 1; i < ring->GetCount(); ++i) {
            x0 = std::min(x0, ring->m_arrVertex[i].x);
            x1 = std::max(x1, ring->m_arrVertex[i].x);
            y0 = std::min(y0, ring->m_arrVertex[i].y);
            y1 = std::max(y1, ring->m_arrVertex[i].y);
        }
        // The edge test allows a little beyond the ring.
        const double e = 1e-6;
        auto from = std::lower_bound(m_labels.begin(), m_labels.end(), x0 - e,
                                     [](const Label& l, double x) { return l.pText->m_vtInsertion.x < x; });
        const Label* best = nullptr;
        for (auto it = from; it != m_labels.end() && it->pText->m_vtInsertion.x <= x1 + e; ++it) {
            const CMXVertex& p = it->pText->m_vtInsertion;
            // Once a text has been found, those later in the search order cannot win and skip the
            // costlier ring test. The scan itself must go on after a hit, since it runs by x and a
            // text further right may have a lower order.
            if (p.y < y0 - e || p.y > y1 + e || (best && best->nOrder < it->nOrder))
                continue;
            if (MXPointInRingV(ring, p) != -1)
                best = &*it;
        }
        return best ? best->pText : nullptr;
    }

private:
    struct Label
    {
        CMXText* pText;
        int nOrder;
    };
    std::vector<Label> m_labels;
};

// Text of blanks alone gives an empty string. Past that check a non-blank character exists, so
// find_last_not_of cannot fail and the length is at least 1.
std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The tokens between the separators; with pLines, the line (from 1) each begins on.
std::vector<std::string> Tokens(const std::string& text, const char* separators, std::vector<int>* pLines = nullptr)
{
    // Runs of separators count as one, so no token is ever empty: "a,,b" gives two tokens.
    std::vector<std::string> tokens;
    std::size_t start = 0;
    std::size_t counted = 0;
    int nLine = 1;
    while ((start = text.find_first_not_of(separators, start)) != std::string::npos) {
        const std::size_t end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (pLines) {
            // Adds just the newlines between the previous token's start and this one, so the text
            // is counted through once and not from the top for each token. For "a,b\nc" the lines
            // are 1, 1 and 2.
            nLine += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                 text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
            counted = start;
            pLines->push_back(nLine);
        }
        // After the last token this may be npos; the search from there finds nothing and ends the
        // loop.
        start = end;
    }
    return tokens;
}

CMXText* MakeText(const CMXSystemLayer& layer, const CMXTextStyle& style, const std::string& text,
                  std::uint8_t byAlignment, const CMXVertex& at)
{
    // The caller owns the returned text. The look is copied from the layer at this moment,
    // although the text is also set to by-layer.
    auto* label = new CMXText;
    label->m_nLayerId = layer.m_nLayerId;
    label->m_crLineColor = layer.m_crLineColor;
    label->m_nLineType = layer.m_nLineType;
    label->m_nLineWidth = layer.m_nLineWidth;
    label->m_nTextStyleId = style.m_nTextStyleId;
    label->SetText(text.c_str());
    label->SetAlignment(byAlignment);
    label->m_vtInsertion = at;
    label->SetByLayer(true);
    // Comes after the text, alignment and insertion point are set, so that the rectangle is taken
    // from their final values.
    label->UpdateMBR();
    return label;
}

// Adds the entities in order; the data set keeps those it took. False when one was refused.
bool AddAll(CMXVectorEngine& dataSet, std::vector<std::unique_ptr<CMXEntity>>& entities)
{
    // An accepted entity is released and leaves a null slot, a refused one stays in its pointer
    // and is freed with the vector. The vector keeps its length, and one refusal does not stop the
    // rest.
    bool bAll = true;
    for (auto& entity : entities) {
        if (dataSet.AddEntity(entity.get()) == MX_RESULT_SUCCESS)
            entity.release();
        else
            bAll = false;
    }
    return bAll;
}

} // namespace

// Each atoi call stops at the next dash and so reads one part; a missing part counts as 0.
// "127-30-36" gives 127 + 0.5 + 0.01 = 127.51. Nothing is rejected here, and text without digits
// gives 0, so input that needs checking belongs in MXParseDmsCoordinate.
double MXParseDmsText(const std::string& text)
{
    const std::size_t first = text.find('-');
    const std::size_t second = first == std::string::npos ? std::string::npos : text.find('-', first + 1);
    const int d = std::atoi(text.c_str());
    const int m = first == std::string::npos ? 0 : std::atoi(text.c_str() + first + 1);
    const int s = second == std::string::npos ? 0 : std::atoi(text.c_str() + second + 1);
    return d + m / 60.0 + s / 3600.0;
}

// Cuts at the dashes and checks each part by itself before combining them. "37-30" gives 37 on the
// first pass and 30 on the second, which is the last, so value becomes 37 + 30 / 60 = 37.5. A dash
// always separates, so a text that starts with one has an empty first part.
MXCoordinateFault MXParseDmsCoordinate(const std::string& text, double& value)
{
    value = 0;
    double parts[3] = {};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dash = text.find('-', start);
        const bool bLast = dash == std::string::npos;
        const std::string part = text.substr(start, bLast ? std::string::npos : dash - start);
        const MXCoordinateFault fault = MXParseCoordinate(part, parts[i]);
        // An empty part ("127--30") makes the whole text no number.
        if (fault == MXCoordinateFault::Empty && i > 0)
            return MXCoordinateFault::NotANumber;
        if (fault != MXCoordinateFault::None)
            return fault;
        if (bLast) {
            // Parts not given are still 0 from the initialiser, so one formula serves all three
            // forms. The sum is checked again as a coordinate of its own. When that check fails
            // value already holds the sum, so callers must go by the result.
            value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
            return MXCheckCoordinate(value);
        }
        start = dash + 1;
    }
    // A fourth part: the text is no degrees-minutes-seconds.
    return MXCoordinateFault::NotANumber;
}

std::vector<std::string> MXSplitLayerNames(const std::string& text)
{
    const std::string trimmed = Trim(text);
    std::vector<std::string> names;
    std::size_t start = 0;
    // When the text ends in a comma, start ends up equal to the size and the test below adds
    // nothing: "a,,b," gives "a", an empty piece and "b", but no fourth piece.
    for (std::size_t comma; (comma = trimmed.find(',', start)) != std::string::npos; start = comma + 1)
        names.push_back(trimmed.substr(start, comma - start));
    if (start < trimmed.size())
        names.push_back(trimmed.substr(start));
    return names;
}

bool MXExportPolygonLabels(const CMXVectorEngine& dataSet, const std::vector<std::string>& polygonLayers,
                           const std::vector<std::string>& textLayers, const std::string& path, int nDecimals)
{
    const std::vector<CMXSystemLayer*> polygons = FindLayers(dataSet, polygonLayers);
    // Built once for the whole export, so that each polygon searches only the texts in its own x
    // range.
    const LabelIndex labels(FindLayers(dataSet, textLayers));
    // The setting allows 0 to 10 places; the format must never get a negative count.
    nDecimals = std::clamp(nDecimals, 0, 10);
    char format[64];
    const int nPlaces = std::clamp(nDecimals, 0, 10);
    // Writes a format with a format: the doubled percent sign prints one, and %d prints the count,
    // so 3 places give "%.3f, %.3f" and a CR LF.
    std::snprintf(format, sizeof format, "%%.%df, %%.%df\r\n", nPlaces, nPlaces);
    std::string out;
    for (CMXSystemLayer* layer : polygons) {
        // The heading depends on the layer having entities, not polygons: a layer of lines alone
        // still gets its LAYER row.
        if (layer->m_mxEntityList.GetCount() == 0)
            continue;
        out += "LAYER : " + layer->m_pszName + "\r\n";
        for (CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
                continue;
            // Ring 0 is the only one written. A null ring still gives a record, with the label
            // NULL and a vertex count of 0.
            const CMXVertexList* ring = static_cast<CMXPolygon*>(entity)->GetRing(0);
            const CMXText* label = labels.FirstInside(ring);
            out += "Text Value : " + (label ? label->m_pszText : std::string("NULL")) + "\r\n";
            const int nCount = ring ? ring->GetCount() : 0;
            out += "Vertex Count : " + std::to_string(nCount) + "\r\n";
            for (int i = 0; i < nCount; ++i)
                out += Format(format, ring->m_arrVertex[i].x, ring->m_arrVertex[i].y);
        }
    }
    return WriteWholeFile(path, out);
}

int MXMakeHeritageLabels(CMXVectorEngine& dataSet, std::string& error)
{
    // All the labels share this style, so it is looked up before any layer is made. A map without
    // heritage symbols is no error and returns 0.
    CMXTextStyle* style = dataSet.FindTextStyleByName("0");
    if (!style) {
        error = "글자 스타일 [0]이 없어 문화재 주기를 만들 수 없습니다.";
        return -1;
    }
    int nMade = 0;
    for (const char* name : kHeritageLayers) {
        CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name);
        if (!layer)
            continue;
        // Gathering the symbols first keeps a label layer from being made for a layer that has
        // none.
        std::vector<CMXSymbolEntity*> symbols;
        for (CMXEntity* entity : layer->m_mxEntityList)
            if (entity && entity->GetType() == MX_ENTITY_SYMBOL)
                symbols.push_back(static_cast<CMXSymbolEntity*>(entity));
        if (symbols.empty())
            continue;
        const std::string labelName = std::string(name) + "_T3";
        CMXSystemLayer* labelLayer = dataSet.FindSystemLayerByName(labelName.c_str());
        if (!labelLayer) {
            labelLayer = new CMXSystemLayer;
            labelLayer->SetByLayer(false);
            labelLayer->SetFillPolygon(false);
            labelLayer->m_crLineColor = 0xFF0000;
            labelLayer->SetName(labelName.c_str());
            // The label layer joins the user layer of its symbols, so both stay in one group.
            labelLayer->m_nUserLayerId = layer->m_nUserLayerId;
            if (dataSet.AddSystemLayer(labelLayer) != MX_RESULT_SUCCESS) {
                // The data set did not take the layer, so it still belongs to this function. Its
                // symbols stay without labels and the run goes on with the next name.
                delete labelLayer;
                continue;
            }
        }
        for (CMXSymbolEntity* symbol : symbols) {
            auto text = std::make_unique<CMXText>();
            text->m_nTextStyleId = style->m_nTextStyleId;
            text->SetText(name);
            text->SetAlignment(136);
            text->m_vtInsertion = symbol->m_vtInsertion;
            text->m_nAngle = 0;
            text->SetByLayer(true);
            text->m_crLineColor = dataSet.m_crLineColor;
            text->m_nLineWidth = dataSet.m_nLineWidth;
            // Read from the layer once it belongs to the data set, whether it was found or just
            // added.
            text->m_nLayerId = labelLayer->m_nLayerId;
            text->UpdateMBR();
            if (dataSet.AddEntity(text.get()) == MX_RESULT_SUCCESS) {
                // Ownership passes on success alone. A refused text is freed at the end of the
                // pass and is not counted.
                text.release();
                ++nMade;
            }
        }
    }
    return nMade;
}

int MXImportHeightCsv(CMXVectorEngine& dataSet, const std::string& path, std::string& error,
                      std::vector<std::string>* pRefused)
{
    // Everything is looked up by the file's title. For "heights.csv" the layers are "heights",
    // "heights_관리코드" and "heights_고도", and the symbol and the text style are both named "heights".
    const std::string title = std::filesystem::path(path).stem().string();
    const std::string names[] = {title, title + "_관리코드", title + "_고도"};
    CMXSystemLayer* layers[3] = {};
    for (int i = 0; i < 3; ++i) {
        layers[i] = dataSet.FindSystemLayerByName(names[i].c_str());
        if (!layers[i]) {
            error = "[" + names[i] + "] 레이어가 없어 " + path + " 파일을 읽을 수 없습니다.";
            return -1;
        }
    }
    std::string symbolName = title;
    const CMXSymbol* symbol = dataSet.FindSymbolByName(symbolName);
    const CMXTextStyle* style = dataSet.FindTextStyleByName(title.c_str());
    if (!symbol || !style) {
        // When both are missing, the message names the symbol.
        error = std::string(symbol ? "글자 스타일" : "기호") + " [" + title + "]이(가) 없어 " + path +
                " 파일을 읽을 수 없습니다.";
        return -1;
    }
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = path + " 파일을 읽을 수 없습니다.";
        return -1;
    }
    std::vector<int> lines;
    // Line ends separate tokens just as commas do, so the tokens run on across lines; lines keeps
    // where each one began, for the messages.
    const std::vector<std::string> tokens = Tokens(text, " ,\r\n\t", &lines);
    std::vector<std::unique_ptr<CMXEntity>> entities;
    int nRecords = 0;
    // A record is five tokens: district, number, x, y and z. They are grouped by count and not by
    // line. With 12 tokens, records start at 0 and 5 and the last two tokens are ignored.
    for (std::size_t i = 0; i + 5 <= tokens.size(); i += 5) {
        double xyz[3] = {};
        std::string why;
        // A filled reason ends the loop, so a record is reported once, with its first bad value
        // and the line on which its first token stands.
        for (std::size_t k = 0; k < 3 && why.empty(); ++k) {
            const MXCoordinateFault fault = MXParseCoordinate(tokens[i + 2 + k], xyz[k]);
            if (fault != MXCoordinateFault::None)
                why = MXDescribeCoordinateFault(fault, tokens[i + 2 + k]);
        }
        if (!why.empty()) {
            if (pRefused)
                pRefused->push_back("줄 " + std::to_string(lines[i]) + ": " + why);
            continue;
        }
        ++nRecords;
        // The district's digits are followed by the number padded to four places: 종로구 and 7 give
        // "01" + "0007" = "010007". A number of more than four digits is kept whole.
        std::string code;
        for (const auto& district : kDistricts)
            if (tokens[i] == district.name)
                code = district.code;
        char number[32];
        std::snprintf(number, sizeof number, "%04d", std::atoi(tokens[i + 1].c_str()));
        code += number;
        const double x = xyz[0];
        const double y = xyz[1];
        const double z = xyz[2];

        auto placed = std::make_unique<CMXSymbolEntity>();
        placed->m_nLayerId = layers[0]->m_nLayerId;
        placed->m_crLineColor = layers[0]->m_crLineColor;
        placed->m_nLineType = layers[0]->m_nLineType;
        placed->m_nSymbolId = symbol->m_nSymbolId;
        placed->m_dScaleX = placed->m_dScaleY = 1.0;
        placed->m_nRotation = 0;
        placed->m_vtInsertion = CMXVertex(x, y, z);
        placed->SetByLayer(true);
        placed->UpdateMBR();
        entities.push_back(std::move(placed));
        // The code goes 10 units up in y and the height 10 units down, one on each side of the
        // symbol's point.
        entities.emplace_back(MakeText(*layers[1], *style, code, 72, CMXVertex(x, y + 10, z)));
        char height[64];
        std::snprintf(height, sizeof height, "%.2f", z);
        entities.emplace_back(MakeText(*layers[2], *style, height, 66, CMXVertex(x, y - 10, z)));
    }
    AddAll(dataSet, entities);
    return nRecords;
}

int MXImportSheetFrames(CMXVectorEngine& dataSet, const std::string& path, std::string& error,
                        std::vector<std::string>* pRefused)
{
    CMXSystemLayer* layer = dataSet.FindSystemLayerById(dataSet.m_nActiveLayerId);
    if (!layer) {
        error = "활성화 된 시스템 레이어가 없습니다.";
        return -1;
    }
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = path + " 파일을 읽을 수 없습니다.";
        return -1;
    }
    std::vector<std::unique_ptr<CMXEntity>> frames;
    std::istringstream lines(text);
    std::string line;
    // The number advances on blank lines too, so the line in a message is the one a text editor
    // shows.
    for (int nLine = 1; std::getline(lines, line); ++nLine) {
        if (Trim(line).empty())
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            fields.push_back(line.substr(start, comma - start));
        // The rest after the last comma is kept even when empty. A line of five commas therefore
        // has six fields, and its empty corners are left to the coordinate check.
        fields.push_back(line.substr(start));
        // The two kinds of bad line are treated differently. Too few fields end the import with
        // nothing added, because the frames so far exist only in the local list, while a bad
        // coordinate drops just its own line. Fields after the sixth are ignored.
        if (fields.size() < 6) {
            error = path + " 파일의 " + std::to_string(nLine) +
                    "번째 줄이 도곽 형식(mapname,mapsecname,minx_east,miny_north,maxx_east,maxy_north)이 아닙니다.";
            return -1;
        }
        double corners[4] = {};
        std::string why;
        for (std::size_t k = 0; k < 4 && why.empty(); ++k) {
            // The corners are fields 2 to 5; the two names before them are not used. Trim also
            // takes off the CR that getline leaves at the end of the line.
            const std::string field = Trim(fields[k + 2]);
            const MXCoordinateFault fault = MXParseDmsCoordinate(field, corners[k]);
            if (fault != MXCoordinateFault::None)
                why = MXDescribeCoordinateFault(fault, field);
        }
        if (!why.empty()) {
            if (pRefused)
                pRefused->push_back("줄 " + std::to_string(nLine) + ": " + why);
            continue;
        }
        const double minX = corners[0];
        const double minY = corners[1];
        const double maxX = corners[2];
        const double maxY = corners[3];
        auto polygon = std::make_unique<CMXPolygon>();
        auto ring = std::make_unique<CMXVertexList>();
        // Five vertices for four corners: the ring starts at the left top, runs clockwise with y
        // upward and repeats its first vertex to close. For 127 to 128 by 37 to 38 it is (127,38),
        // (128,38), (128,37), (127,37), (127,38).
        for (const CMXVertex& v : {CMXVertex(minX, maxY, 0), CMXVertex(maxX, maxY, 0), CMXVertex(maxX, minY, 0),
                                   CMXVertex(minX, minY, 0), CMXVertex(minX, maxY, 0)})
            ring->AddVertex(v);
        polygon->m_ringList.push_back(std::move(ring));
        polygon->m_nLayerId = layer->m_nLayerId;
        polygon->SetByLayer(true);
        polygon->m_crLineColor = 0xFF0000;
        polygon->m_nLineType = 1;
        polygon->m_nLineWidth = 1;
        // Has to follow the filling of the ring, or the rectangle would not cover the frame.
        static_cast<CMXEntity&>(*polygon).UpdateMBR();
        frames.push_back(std::move(polygon));
    }
    AddAll(dataSet, frames);
    return static_cast<int>(frames.size());
}

int MXExportSheetFrames(const CMXVectorEngine& dataSet, const MXSheetCodeLookup& lookup, const std::string& path,
                        std::string& error)
{
    // A map without this layer is no error: the file is written with its heading row alone and the
    // result is 0.
    const CMXSystemLayer* layer = dataSet.FindSystemLayerByName("H001");
    std::string out = "mapcode,left_top_x,left_top_y,right_top_x,right_top_y,left_bottom_x,left_bottom_y,right_bottom_"
                      "x,right_bottom_y\r\n";
    int nWritten = 0;
    std::vector<CMXEntity*> polygons;
    if (layer)
        polygons.assign(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
    for (CMXEntity* entity : polygons) {
        if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
            continue;
        std::string code;
        // Testing the lookup itself first matters, since calling an empty std::function throws.
        // Without a lookup no polygon is written.
        if (!lookup || !lookup(entity->m_nId, code))
            continue;
        // Only a to z are shifted, by 32 as in ASCII, so the result does not depend on the locale
        // and other bytes stay as they are.
        std::transform(code.begin(), code.end(), code.begin(),
                       [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
        const std::size_t end = code.find_last_not_of(".TIF");
        code.erase(end == std::string::npos ? 0 : end + 1);
        const CMXVertexList* ring = static_cast<CMXPolygon*>(entity)->GetRing(0);
        if (!ring || ring->GetCount() == 0)
            continue;
        // The rectangle's centre splits the frame into quarters. For a frame from (0,0) to (4,2)
        // the centre is (2,1), so (0,2) is the left top and (4,0) the right bottom.
        const CMXVertex centre = entity->m_mxMBR.GetCentre();
        // Left top, right top, left bottom, right bottom; the last vertex in a quarter counts.
        CMXVertex corners[4];
        bool bFound[4] = {};
        for (int i = 0; i < ring->GetCount(); ++i) {
            const CMXVertex& v = ring->m_arrVertex[i];
            int nCorner = -1;
            // The comparisons are strict: a vertex level with the centre in x or y belongs to no
            // quarter and leaves nCorner at -1.
            if (v.x < centre.x && v.y > centre.y)
                nCorner = 0;
            else if (v.x > centre.x && v.y > centre.y)
                nCorner = 1;
            else if (v.x < centre.x && v.y < centre.y)
                nCorner = 2;
            else if (v.x > centre.x && v.y < centre.y)
                nCorner = 3;
            if (nCorner >= 0) {
                corners[nCorner] = v;
                bFound[nCorner] = true;
            }
        }
        // A frame without a vertex in one of its quarters has no such corner to write.
        if (!std::all_of(std::begin(bFound), std::end(bFound), [](bool b) { return b; }))
            continue;
        char line[512];
        std::snprintf(line, sizeof line, "%s,%f,%f,%f,%f,%f,%f,%f,%f\r\n", code.c_str(), corners[0].x, corners[0].y,
                      corners[1].x, corners[1].y, corners[2].x, corners[2].y, corners[3].x, corners[3].y);
        out += line;
        ++nWritten;
    }
    // The rows are written in one go after the loop, so a failure here leaves no half-filled list
    // at the path.
    if (!WriteWholeFile(path, out)) {
        error = path + " 파일을 만들 수 없습니다.";
        return -1;
    }
    return nWritten;
}
