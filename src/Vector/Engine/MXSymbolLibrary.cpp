/*
 * Does the data set work behind the symbol, text style and line style dialogs. One part copies
 * picked entities into a new symbol that stands apart from the data set, and another scans the
 * layers for entities that use a symbol or style number. The stroke functions turn field texts
 * into numbers and numbers into dashes. The preview function computes a window from a box and a
 * control size, changing neither.
 */
#include "Vector/Engine/MXSymbolLibrary.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace {

// Shared walk of both searches: appends pointers to the data set's own entities, in group, layer
// and entity order. The list is not cleared first, so earlier contents stay. Null groups, layers
// and entities are skipped.
template <class Matches> void CollectEntities(const CMXVectorEngine& dataSet, CMXCursorList& out, Matches matches)
{
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        if (!group)
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer)
                continue;
            for (CMXEntity* entity : layer->m_mxEntityList)
                if (entity && matches(*entity))
                    out.AddTail(entity);
        }
    }
}

} // namespace

std::unique_ptr<CMXSymbol> MXBuildSymbol(const CMXCursorList& entities, double x, double y, const std::string& name)
{
    auto symbol = std::make_unique<CMXSymbol>();
    for (CMXEntity* entity : entities) {
        // The type test is a range over the entity type numbers, so a type numbered between these
        // two is taken in as well.
        if (!entity || entity->GetType() < MX_ENTITY_LINE || entity->GetType() > MX_ENTITY_USER_STYLE_LINE)
            continue;
        std::unique_ptr<CMXEntity> copy = entity->Clone();
        // The clone is no member of the source's layer, so the link is cut before the copy is
        // moved and handed over.
        copy->m_pSystemLayer = nullptr;
        copy->OffsetByVertex(CMXVertex(-x, -y, 0.0));
        symbol->AddEntity(copy.release());
    }
    symbol->SetName(name.c_str());
    symbol->SetDescription(name.c_str());
    symbol->m_vtOrigin = CMXVertex(0.0, 0.0, 0.0);
    return symbol;
}

void MXCollectSymbolUsers(const CMXVectorEngine& dataSet, std::int16_t nSymbolId, CMXCursorList& out)
{
    CollectEntities(dataSet, out, [nSymbolId](const CMXEntity& entity) {
        // The type is tested before the cast, since the symbol number exists only in a
        // CMXSymbolEntity.
        return entity.GetType() == MX_ENTITY_SYMBOL &&
               static_cast<const CMXSymbolEntity&>(entity).m_nSymbolId == nSymbolId;
    });
}

void MXCollectTextStyleUsers(const CMXVectorEngine& dataSet, std::int16_t nStyleId, CMXCursorList& out)
{
    CollectEntities(dataSet, out, [nStyleId](const CMXEntity& entity) {
        return entity.GetType() == MX_ENTITY_TEXT && static_cast<const CMXText&>(entity).m_nTextStyleId == nStyleId;
    });
}

void MXSetStrokePattern(CMXLineStyleDash& dash, const MXStrokePattern& values)
{
    dash.m_pdDashes.clear();
    dash.m_dLength = 0.0;
    for (const int value : values) {
        // The first 0 ends the pattern even if values follow: 5, -3, 2, 0, 7 gives the dashes 5,
        // -3, 2 and the length 10.
        if (value == 0)
            break;
        dash.m_pdDashes.push_back(static_cast<double>(value));
        dash.m_dLength += std::abs(static_cast<double>(value));
    }
}

int MXReadPatternField(const std::string& text)
{
    std::size_t i = 0;
    // The cast keeps bytes above 127, as in Korean text, from reaching isspace as negative values,
    // for which it is undefined.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        bNegative = text[i++] == '-';
    long value = 0;
    // Stops at the first character that is not a digit, so "12a" reads as 12 and "-" as 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return static_cast<int>(bNegative ? -value : value);
}

CMXMBR MXSymbolPreviewWindow(const CMXMBR& box, int cx, int cy)
{
    CMXMBR b = box;
    if (cx <= 0 || cy <= 0)
        return b;
    // A symbol without entities has no box at all.
    if (b.GetWidth() < 0.0 || b.GetHeight() < 0.0)
        b.SetRect(0.0, 0.0, 0.0, 0.0);
    if (b.GetWidth() <= 0.0) {
        b.m_vtMin.x -= 1.0;
        b.m_vtMax.x += 1.0;
    }
    if (b.GetHeight() <= 0.0) {
        b.m_vtMin.y -= 1.0;
        b.m_vtMax.y += 1.0;
    }
    // Both pads are taken from the unpadded box. A box of 100 by 50 in a control of 200 by 200
    // gets 5 and 2.5 on each side and becomes 110 by 55.
    const double padX = 10.0 * b.GetWidth() / cx;
    const double padY = 10.0 * b.GetHeight() / cy;
    b.m_vtMin.x -= padX;
    b.m_vtMax.x += padX;
    b.m_vtMin.y -= padY;
    b.m_vtMax.y += padY;
    const double r = static_cast<double>(cy) / cx;
    const double s = b.GetHeight() / b.GetWidth();
    // Only the side that is too short for the control grows, so nothing of the padded box is cut
    // off. For 110 by 55 in a square control, r is 1 and s is 0.5; the height grows by 27.5 at
    // both ends to 110.
    if (r > s) {
        const double grow = (r * b.GetWidth() - b.GetHeight()) / 2.0;
        b.m_vtMin.y -= grow;
        b.m_vtMax.y += grow;
    } else if (r < s) {
        const double grow = (b.GetHeight() / r - b.GetWidth()) / 2.0;
        b.m_vtMin.x -= grow;
        b.m_vtMax.x += grow;
    }
    return b;
}
