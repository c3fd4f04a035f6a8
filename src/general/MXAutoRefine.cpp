/*
 * Turns the text of a rule table into rows and applies them to the layers of a data set. Parsing
 * is one pass over the tokens: the first token of a row creates it in the row list, and StoreField
 * places the others by their position. An apply takes the rows in order, keeps a layer's state in
 * a snapshot before touching it, changes the layer, and lets RestyleEntities swap lines and
 * polygons for user-style lines. Old entities, new entities and the snapshot end up in one undo
 * record; without an undo manager the old entities are destroyed instead.
 */
#include "general/MXAutoRefine.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_set>

namespace {

constexpr int kFieldsPerRow = 11;

// A layer name holding a space would count as two tokens and push the fields after it one place
// on.
bool IsTokenSeparator(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool IsOn(const std::string& text)
{
    // Only the word ON, in any case, switches on; other texts such as "1" or "YES" mean off.
    return text.size() == 2 && std::toupper(static_cast<unsigned char>(text[0])) == 'O' &&
           std::toupper(static_cast<unsigned char>(text[1])) == 'N';
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    // Both texts must end together: "DASH" against "DASH_DOT" runs out after four equal letters
    // and is no match.
    return i == a.size() && !b[i];
}

std::uint32_t ColourComponent(const std::string& token)
{
    // Only the low eight bits are kept, so 256 becomes 0 and -1 becomes 255.
    return static_cast<std::uint8_t>(MXAutoRefineInteger(token));
}

// The components read so far of the colour being assembled.
struct PendingColour
{
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    // Red goes into the lowest byte: 255, 128, 0 gives 0x000080FF.
    std::uint32_t Complete(const std::string& blue) const { return red | green << 8 | ColourComponent(blue) << 16; }
};

// Stores the token as field nField (0-based) of the row.
void StoreField(CMXAutoRefineRow& row, int nField, const std::string& token, PendingColour& colour)
{
    // The fill and line colours share one pending colour, which works because their components
    // arrive one after the other. A colour is written only with its blue part, so a row that
    // breaks off after red or green leaves it at 0, which counts as not given.
    switch (nField) {
    case 1:
        row.m_strView = token;
        break;
    case 2:
        row.m_strFill = token;
        break;
    case 3:
    case 6:
        colour.red = ColourComponent(token);
        break;
    case 4:
    case 7:
        colour.green = ColourComponent(token);
        break;
    case 5:
        row.m_crFill = colour.Complete(token);
        break;
    case 8:
        row.m_crLine = colour.Complete(token);
        break;
    case 9:
        row.m_strLineType = token;
        break;
    case 10:
        row.m_strLineWidth = token;
        break;
    default:
        break;
    }
}

// One user-style line along the vertices, drawn with the layer's user line style.
std::unique_ptr<CMXUserStyleLine> MakeStyleLine(const CMXVertexList& vertices, bool bFlat)
{
    auto line = std::make_unique<CMXUserStyleLine>();
    for (int i = 0; i < vertices.GetCount(); ++i) {
        const CMXVertex& v = vertices.m_arrVertex[i];
        line->AddVertex(v.x, v.y, bFlat ? 0.0 : v.z);
    }
    line->UpdateLength();
    return line;
}

// The user-style lines that replace a line (one) or a polygon (one per ring, outer
// first), without their drawing attributes.
std::vector<std::unique_ptr<CMXUserStyleLine>> ReplacementsOf(const CMXEntity& entity)
{
    std::vector<std::unique_ptr<CMXUserStyleLine>> lines;
    // Whatever is not a line is cast to a polygon without a check, so the caller must pass only
    // these two types.
    if (entity.GetType() == MX_ENTITY_LINE) {
        lines.push_back(MakeStyleLine(static_cast<const CMXLine&>(entity).m_mxVertices, false));
    } else {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        for (int i = 0; i < polygon.GetRingCount(); ++i)
            if (const CMXVertexList* ring = polygon.GetRing(i))
                lines.push_back(MakeStyleLine(*ring, true));
    }
    return lines;
}

// The by-layer switch of every entity of the layer, and with a user line style the
// replacement of its lines and polygons. The replaced entities are left as they were, so
// that undo brings them back unchanged.
void RestyleEntities(CMXVectorEngine& dataSet, CMXSystemLayer& layer, int nLineWidth, CMXCursorList& oldList,
                     CMXCursorList& newList)
{
    // The layer's entities as they stand: every one of them is visited once, although
    // replacing one changes the positions of the others.
    std::vector<CMXEntity*> entities(layer.m_mxEntityList.begin(), layer.m_mxEntityList.end());
    // Reads the line type from the layer, so the caller must have set the new one before.
    const bool bUserStyle = layer.m_nLineType >= MX_FIRST_USER_LINE_STYLE;
    for (CMXEntity* entity : entities) {
        if (!entity)
            continue;
        const int nType = entity->GetType();
        if (!bUserStyle || (nType != MX_ENTITY_LINE && nType != MX_ENTITY_POLYGON)) {
            entity->SetByLayer(true);
            continue;
        }
        std::vector<CMXEntity*> made;
        for (std::unique_ptr<CMXUserStyleLine>& line : ReplacementsOf(*entity)) {
            // Undoes the widening in MXAutoRefineLineTypeNumber: number 40000 is stored in 16 bits
            // as -25536.
            line->m_nLineStyleId = static_cast<std::int16_t>(layer.m_nLineType);
            line->m_crLineColor = layer.m_crFillColor;
            line->m_nLineType = nType == MX_ENTITY_LINE ? MX_FIRST_USER_LINE_STYLE : layer.m_nLineType;
            // The width comes as a parameter because the layer still holds its old one at this
            // point.
            line->m_nLineWidth = nLineWidth;
            line->m_nLayerId = layer.m_nLayerId;
            line->SetByLayer(true);
            // Ownership is given up only once the data set has accepted the line; a refused one
            // stays in its unique_ptr and is destroyed after the loop.
            if (dataSet.AddEntity(line.get()) == MX_RESULT_SUCCESS)
                made.push_back(line.release());
        }
        // Nothing to take its place (no rings, or every new line refused): it stays.
        if (made.empty()) {
            entity->SetByLayer(true);
            continue;
        }
        // Removal waits until at least one replacement is in the data set. The entity stays alive
        // in oldList, since undo needs it.
        dataSet.RemoveEntity(entity);
        oldList.AddTail(entity);
        for (CMXEntity* line : made)
            newList.AddTail(line);
    }
}

// The settings an apply changes on its layers and on their entities. Undo and redo both
// exchange what is kept with what the layers hold now.
class CLayerSettingsSnapshot : public CMXUndoSnapshot
{
public:
    // Keeps the layer's settings and the by-layer flags of its entities, once per layer.
    void Keep(const CMXSystemLayer& layer)
    {
        // The first call for a layer wins, so when two rows name the same layer, undo returns to
        // the state before the first of them.
        for (const Settings& kept : m_layers)
            if (kept.nLayerId == layer.m_nLayerId)
                return;
        // The values are matched to the members of Settings by position; both orders must change
        // together.
        m_layers.push_back({layer.m_nLayerId, layer.m_bOn, layer.m_byFlags, layer.m_crFillColor, layer.m_crLineColor,
                            layer.m_nLineType, layer.m_nLineWidth});
        for (CMXEntity* entity : layer.m_mxEntityList)
            if (entity)
                m_flags.emplace_back(entity, entity->m_byFlags);
    }

    // Swapping makes one method serve both directions: the first call puts the old settings back
    // and keeps the new ones, the next call does the reverse.
    void Exchange(CMXVectorEngine* pDataSet) override
    {
        if (!pDataSet)
            return;
        // Only entities still in the kept layers are touched: a pointer to one that left
        // is never followed.
        std::unordered_set<const CMXEntity*> present;
        for (Settings& kept : m_layers) {
            // Layers are found again by id, so one that no longer exists is skipped and its kept
            // settings stay as they are.
            CMXSystemLayer* layer = pDataSet->FindSystemLayerById(kept.nLayerId);
            if (!layer)
                continue;
            std::swap(layer->m_bOn, kept.bOn);
            std::swap(layer->m_byFlags, kept.byFlags);
            std::swap(layer->m_crFillColor, kept.crFill);
            std::swap(layer->m_crLineColor, kept.crLine);
            std::swap(layer->m_nLineType, kept.nLineType);
            std::swap(layer->m_nLineWidth, kept.nLineWidth);
            for (const CMXEntity* entity : layer->m_mxEntityList)
                present.insert(entity);
        }
        // The set must be complete for all kept layers before this loop, and the lookup compares
        // the address only, before the entity is touched.
        for (auto& [entity, byFlags] : m_flags)
            if (present.count(entity))
                std::swap(entity->m_byFlags, byFlags);
        pDataSet->SetModified();
    }

private:
    struct Settings
    {
        // The key of the layer; it is the one member that Exchange does not swap.
        short nLayerId;
        int bOn;
        std::uint8_t byFlags;
        std::uint32_t crFill;
        std::uint32_t crLine;
        int nLineType;
        int nLineWidth;
    };
    std::vector<Settings> m_layers;
    // The entities are not owned here.
    std::vector<std::pair<CMXEntity*, std::uint8_t>> m_flags;
};

} // namespace

CMXAutoRefineRow* CMXAutoRefineRowList::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_rows[static_cast<std::size_t>(nIndex)].get() : nullptr;
}

int MXAutoRefineInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    long long value = 0;
    // Capping at INT_MAX + 1 in each step keeps long digit strings from overflowing, yet lets
    // -2147483648 through exactly. "99999999999" stops at 2147483648 and is clamped to 2147483647
    // below.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = bNegative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool MXParseAutoRefineTable(const std::string& text, CMXAutoRefineRowList& rows)
{
    // Only empty lines are skipped; a space before the header makes the table the wrong kind.
    std::size_t pos = text.find_first_not_of("\r\n");
    if (pos == std::string::npos)
        return false;
    const std::size_t headerEnd = std::min(text.find_first_of("\r\n", pos), text.size());
    // The whole line must equal the header, so trailing text or a trailing space is refused too.
    if (text.compare(pos, headerEnd - pos, MX_AUTO_REFINE_HEADER) != 0 ||
        headerEnd - pos != sizeof(MX_AUTO_REFINE_HEADER) - 1)
        return false;
    pos = headerEnd;
    CMXAutoRefineRow* row = nullptr;
    PendingColour colour;
    int nField = 0;
    while (true) {
        while (pos < text.size() && IsTokenSeparator(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        std::size_t end = pos;
        while (end < text.size() && !IsTokenSeparator(text[end]))
            ++end;
        // Splitting before decoding works because the second byte of a CP949 character is never a
        // space, CR or LF.
        const std::string token = CMXEncoding::FromCp949(std::string_view(text).substr(pos, end - pos));
        pos = end;
        if (nField == 0) {
            auto made = std::make_unique<CMXAutoRefineRow>();
            made->m_strLayerName = token;
            // The pointer stays valid while the list grows, because the list holds pointers and
            // the rows themselves do not move.
            row = made.get();
            rows.Add(std::move(made));
            colour = {};
        } else {
            StoreField(*row, nField, token, colour);
        }
        // Rows are told apart by counting alone. If a row has only ten tokens, the next row's
        // layer name becomes its line width and the rows after it are shifted as well.
        nField = (nField + 1) % kFieldsPerRow;
    }
    return true;
}

MXRuleTableLoad MXLoadAutoRefineTable(const std::string& path, CMXAutoRefineRowList& rows)
{
    // Binary mode hands the bytes to the parser unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return MXRuleTableLoad::CannotOpen;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return MXParseAutoRefineTable(bytes, rows) ? MXRuleTableLoad::Loaded : MXRuleTableLoad::WrongKind;
}

int MXAutoRefineLineTypeNumber(const CMXVectorEngine& dataSet, const std::string& text)
{
    static const char* const kBuiltIn[] = {"SOLID", "DASH", "DOT", "DASH_DOT", "DASH_DOT_DOT"};
    // The built-in names are tried first, so a user style called "Dash" cannot be reached by its
    // name.
    for (int i = 0; i < 5; ++i)
        if (EqualsNoCase(text, kBuiltIn[i]))
            return i;
    const CMXUserLineStyle* style = dataSet.m_mxUserLineStyleList.FindByName(text.c_str());
    // Widening as unsigned keeps style numbers above 32767 positive for the comparison with
    // MX_FIRST_USER_LINE_STYLE.
    return style ? static_cast<std::uint16_t>(style->m_nLineStyleId) : 0;
}

int MXApplyAutoRefine(CMXVectorEngine& dataSet, const CMXAutoRefineRowList& rows, CMXUndoManager* pUndo)
{
    CMXCursorList oldList;
    CMXCursorList newList;
    auto settings = std::make_unique<CLayerSettingsSnapshot>();
    int nApplied = 0;
    for (int i = 0; i < rows.GetCount(); ++i) {
        const CMXAutoRefineRow& row = *rows.GetAt(i);
        CMXSystemLayer* layer = dataSet.FindSystemLayerByName(row.m_strLayerName.c_str());
        if (!layer)
            continue;
        ++nApplied;
        // Must come before the first change to the layer, or undo would bring back settings
        // already altered.
        settings->Keep(*layer);
        if (row.m_strView)
            layer->m_bOn = IsOn(*row.m_strView) ? 1 : 0;
        if (row.m_strFill)
            layer->SetFillPolygon(IsOn(*row.m_strFill));
        // The colours are set before the restyling below, because the replacement lines copy the
        // layer's fill colour.
        if (row.m_crFill != 0)
            layer->m_crFillColor = row.m_crFill;
        if (row.m_crLine != 0)
            layer->m_crLineColor = row.m_crLine;
        // A row without a width gives its replacement lines width 0, while the layer keeps the
        // width it had.
        const int nLineWidth = row.m_strLineWidth ? MXAutoRefineInteger(*row.m_strLineWidth) : 0;
        if (row.m_strLineType) {
            // RestyleEntities decides by this value whether lines and polygons are replaced, so it
            // is set first. A row without a line type leaves the entities alone.
            layer->m_nLineType = MXAutoRefineLineTypeNumber(dataSet, *row.m_strLineType);
            RestyleEntities(dataSet, *layer, nLineWidth, oldList, newList);
        }
        if (row.m_strLineWidth)
            layer->m_nLineWidth = nLineWidth;
        layer->SetByLayer(false);
    }
    // With no layer found nothing was changed: the data set is not marked as modified and no undo
    // step is made.
    if (nApplied == 0)
        return 0;
    dataSet.SetModified();
    if (pUndo) {
        // One step: the replaced entities and the layers' settings come back together.
        pUndo->AddModifyRecord(&oldList, &newList, MX_AUTO_REFINE_OPERATION);
        // The last record is taken to be the one just added, so no other record may be added
        // between these two calls.
        pUndo->GetUndoList().back()->m_mxExtraList.AddTail(settings.release());
    } else {
        // Without a history nothing could bring them back.
        for (CMXEntity* entity : oldList)
            MXDestroyEntity(entity);
    }
    return nApplied;
}
