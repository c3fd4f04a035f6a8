#include "Vector/Draw/MXLayerIndex.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Entities reaching into more cells than this are tested one by one on every query.
constexpr long long kMaxCellsPerEntity = 16;
// Windows covering more cells than this fraction of the grid are answered by a scan.
constexpr double kScanFraction = 0.25;
// Appended items beyond this many (each tested on every query), or removed items beyond
// this share of all, make a build answer faster than following the edits.
constexpr std::size_t kMaxAppended = 4096;
constexpr std::size_t kMaxRemovedShare = 4;
// Room kept for the entities edits append: the first of them would otherwise copy the
// whole array (milliseconds, on a large layer, for an undo that brings one entity back).
constexpr std::size_t kAppendRoom = 64;

bool SameRect(const CMXMBR& a, const CMXMBR& b)
{
    return a.m_vtMin.x == b.m_vtMin.x && a.m_vtMin.y == b.m_vtMin.y && a.m_vtMax.x == b.m_vtMax.x &&
           a.m_vtMax.y == b.m_vtMax.y;
}
} // namespace

int MXTextCharacters(const std::string& text, bool& bRare)
{
    int nChars = 0;
    bRare = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        ++nChars;
        if (c < 0x80)
            continue;
        // Hangul syllables, U+AC00 to U+D7A3, begin with EA B0 to ED 9E.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        const bool bHangul = (c == 0xEA && next >= 0xB0) || c == 0xEB || c == 0xEC || (c == 0xED && next <= 0x9E);
        bRare = bRare || !bHangul;
    }
    return nChars;
}

void CMXLayerIndex::NoteFarReaching(const CMXEntity& entity)
{
    switch (entity.GetType()) {
    case MX_ENTITY_TEXT: {
        const auto& text = static_cast<const CMXText&>(entity);
        bool bRare = false;
        int& nMost = m_far.textChars[text.m_nTextStyleId];
        nMost = std::max(nMost, MXTextCharacters(text.m_pszText, bRare));
        if (bRare)
            m_far.textRare[text.m_nTextStyleId] = true;
        break;
    }
    case MX_ENTITY_SYMBOL: {
        const auto& placed = static_cast<const CMXSymbolEntity&>(entity);
        double& dMost = m_far.symbolScales[placed.m_nSymbolId];
        dMost = std::max({dMost, std::fabs(placed.m_dScaleX), std::fabs(placed.m_dScaleY)});
        break;
    }
    case MX_ENTITY_USER_STYLE_LINE: {
        int& nMost = m_far.lineStylePens[static_cast<const CMXUserStyleLine&>(entity).m_nLineStyleId];
        nMost = std::max(nMost, entity.GetEffectiveLineWidth());
        break;
    }
    default:
        break;
    }
}

void CMXLayerIndex::TakeBase(const CMXSystemLayer& layer)
{
    m_nListId = layer.m_mxEntityList.GetListId();
    m_nBaseChanges = layer.m_mxEntityList.GetChangeCount();
    m_nFollowed = 0;
}

bool CMXLayerIndex::IsBuiltFrom(const CMXSystemLayer& layer) const
{
    const CMXCursorList& list = layer.m_mxEntityList;
    return m_bGridBuilt && m_nFollowed == 0 && m_nListId == list.GetListId() &&
           m_nBaseChanges == list.GetChangeCount() && SameRect(m_mbrBuiltLayer, layer.m_mxMBR);
}

void CMXLayerIndex::Reserve(const CMXSystemLayer& layer)
{
    const std::size_t n = static_cast<std::size_t>(std::max(layer.m_mxEntityList.GetCount(), 0));
    m_items.reserve(n + kAppendRoom);
    // Most entities of a map lie in one cell, some in two or four.
    m_cellItems.reserve(n + n / 4);
}

CMXLayerIndex::Item CMXLayerIndex::MakeItem(CMXEntity* entity)
{
    const CMXMBR& r = entity->m_mxMBR;
    return {entity, r.m_vtMin.x, r.m_vtMin.y, r.m_vtMax.x, r.m_vtMax.y, 0, 0};
}

long long CMXLayerIndex::FindItem(const CMXEntity* entity, const CMXMBR& box) const
{
    for (std::uint32_t i : m_appended)
        if (m_items[i].pEntity == entity)
            return i;
    // An entity listed in the grid is in the cell of its rectangle's low corner, or among
    // the large ones.
    if (m_nCells > 0 && box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y) {
        const std::size_t cell = std::size_t(CellY(box.m_vtMin.y)) * m_nCells + CellX(box.m_vtMin.x);
        for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
            if (m_items[m_cellItems[k]].pEntity == entity)
                return m_cellItems[k];
        for (std::uint32_t i : m_large)
            if (m_items[i].pEntity == entity)
                return i;
    }
    // A rectangle that changed since the entity was indexed: it is looked for everywhere.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].pEntity == entity)
            return static_cast<long long>(i);
    return -1;
}

bool CMXLayerIndex::Remove(const CMXEntity* entity, const CMXMBR& box)
{
    ++m_nFollowed;
    if (!m_bGridBuilt)
        return false;
    const long long i = entity ? FindItem(entity, box) : -1;
    if (i < 0)
        return false;
    // It stays in its cells, standing for nothing and meeting no window.
    Item& item = m_items[std::size_t(i)];
    item.pEntity = nullptr;
    item.minX = item.minY = std::numeric_limits<double>::infinity();
    item.maxX = item.maxY = -std::numeric_limits<double>::infinity();
    --m_nAlive;
    ++m_nRemoved;
    // Past this, following further edits (each looked up here) costs more than the build
    // CatchUp would ask for anyway.
    return m_nRemoved * kMaxRemovedShare <= m_items.size();
}

bool CMXLayerIndex::Append(CMXEntity* entity)
{
    ++m_nFollowed;
    if (!m_bGridBuilt)
        return false;
    if (!entity)
        return true;
    m_appended.push_back(static_cast<std::uint32_t>(m_items.size()));
    m_items.push_back(MakeItem(entity));
    NoteFarReaching(*entity);
    ++m_nAlive;
    return m_appended.size() <= kMaxAppended;
}

bool CMXLayerIndex::CatchUp(const CMXSystemLayer& layer)
{
    if (!m_bGridBuilt)
        return false;
    if (m_nFollowed == 0)
        return IsBuiltFrom(layer);
    // Items linked or unlinked that no Remove or Append told of: the grid may hold
    // entities that have left (and may be freed by now).
    const CMXCursorList& list = layer.m_mxEntityList;
    if (m_nListId != list.GetListId() || m_nBaseChanges + m_nFollowed != list.GetChangeCount() ||
        m_nAlive != static_cast<std::size_t>(std::max(list.GetCount(), 0)))
        return false;
    std::vector<std::uint32_t> alive;
    for (std::uint32_t i : m_appended)
        if (m_items[i].pEntity)
            alive.push_back(i);
    if (alive.size() > kMaxAppended || m_nRemoved * kMaxRemovedShare > m_items.size())
        return false;
    // The appended entities are the last of the list (edits and undo steps append at the
    // end), in the list's order, which is the drawing order.
    std::vector<CMXEntity*> tail(alive.size());
    auto it = list.end();
    for (std::size_t k = tail.size(); k-- > 0;)
        tail[k] = *--it;
    std::vector<CMXEntity*> held(alive.size());
    for (std::size_t k = 0; k < alive.size(); ++k)
        held[k] = m_items[alive[k]].pEntity;
    std::vector<CMXEntity*> wanted(tail);
    std::sort(held.begin(), held.end());
    std::sort(wanted.begin(), wanted.end());
    if (held != wanted)
        return false;
    for (std::size_t k = 0; k < alive.size(); ++k)
        m_items[alive[k]] = MakeItem(tail[k]);
    m_appended = std::move(alive);
    m_mbrBuiltLayer = layer.m_mxMBR;
    TakeBase(layer);
    return true;
}

void CMXLayerIndex::Build(const CMXSystemLayer& layer)
{
    m_items.clear();
    m_cellStart.clear();
    m_cellItems.clear();
    m_large.clear();
    m_appended.clear();
    m_nRemoved = 0;
    m_far = FarReaching();
    m_bGridBuilt = true;
    m_mbrBuiltLayer = layer.m_mxMBR;
    TakeBase(layer);
    // Made to its size at once: growing by doubling touches twice the memory, which on a
    // fresh program costs more than filling the items.
    m_items.reserve(static_cast<std::size_t>(std::max(layer.m_mxEntityList.GetCount(), 0)) + kAppendRoom);
    CMXMBR extent;
    for (CMXEntity* e : layer.m_mxEntityList) {
        if (!e)
            continue;
        const CMXMBR& r = e->m_mxMBR;
        m_items.push_back({e, r.m_vtMin.x, r.m_vtMin.y, r.m_vtMax.x, r.m_vtMax.y, 0, 0});
        NoteFarReaching(*e);
        if (r.m_vtMin.x <= r.m_vtMax.x && r.m_vtMin.y <= r.m_vtMax.y) {
            extent.ExtendXY(r.m_vtMin.x, r.m_vtMin.y);
            extent.ExtendXY(r.m_vtMax.x, r.m_vtMax.y);
        }
    }
    m_nAlive = m_items.size();
    const bool bUsable =
        extent.m_vtMin.x <= extent.m_vtMax.x && std::isfinite(extent.GetWidth()) && std::isfinite(extent.GetHeight());
    m_nCells = bUsable ? std::clamp(int(std::sqrt(double(m_items.size()) / 4.0)), 1, 512) : 0;
    if (m_nCells <= 1) {
        m_nCells = 0;
        return;
    }
    m_dOriginX = extent.m_vtMin.x;
    m_dOriginY = extent.m_vtMin.y;
    m_dCellW = std::max(extent.GetWidth() / m_nCells, 1e-9);
    m_dCellH = std::max(extent.GetHeight() / m_nCells, 1e-9);
    // The cells' lists lie one after another in one array: counted first, then filled in
    // item order, so each list is ascending. Two allocations a layer, not one or more a
    // cell, and no list grows while it is filled.
    const std::size_t nCells = std::size_t(m_nCells) * m_nCells;
    m_cellStart.assign(nCells + 1, 0);
    // The cells an item is listed in; false for an empty rectangle (it meets no window)
    // and for one reaching into too many cells (tested on every query).
    const auto cells = [this](Item& it, int& x1, int& y1) {
        if (!(it.minX <= it.maxX && it.minY <= it.maxY))
            return false;
        it.nCellX = CellX(it.minX);
        it.nCellY = CellY(it.minY);
        x1 = CellX(it.maxX);
        y1 = CellY(it.maxY);
        return static_cast<long long>(x1 - it.nCellX + 1) * (y1 - it.nCellY + 1) <= kMaxCellsPerEntity;
    };
    int x1 = 0, y1 = 0;
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        Item& it = m_items[i];
        if (!cells(it, x1, y1)) {
            if (it.minX <= it.maxX && it.minY <= it.maxY)
                m_large.push_back(i);
            continue;
        }
        for (int y = it.nCellY; y <= y1; ++y)
            for (int x = it.nCellX; x <= x1; ++x)
                ++m_cellStart[std::size_t(y) * m_nCells + x + 1];
    }
    for (std::size_t c = 0; c < nCells; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_cellItems.resize(m_cellStart[nCells]);
    std::vector<std::uint32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        Item& it = m_items[i];
        if (!cells(it, x1, y1))
            continue;
        for (int y = it.nCellY; y <= y1; ++y)
            for (int x = it.nCellX; x <= x1; ++x)
                m_cellItems[next[std::size_t(y) * m_nCells + x]++] = i;
    }
}

void CMXLayerIndex::Query(const CMXMBR& window, std::vector<CMXEntity*>& out) const
{
    bool bScan = m_nCells == 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!bScan) {
        x0 = CellX(window.m_vtMin.x);
        x1 = CellX(window.m_vtMax.x);
        y0 = CellY(window.m_vtMin.y);
        y1 = CellY(window.m_vtMax.y);
        bScan = double(x1 - x0 + 1) * (y1 - y0 + 1) > kScanFraction * m_nCells * m_nCells;
    }
    if (bScan) {
        for (const Item& it : m_items)
            if (Meets(it, window))
                out.push_back(it.pEntity);
        return;
    }
    // An entity listed in several cells of the window is taken in the first of them only:
    // the cell where its own first row and column meet the window's.
    thread_local std::vector<std::uint32_t> found;
    found.clear();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (std::uint32_t k = m_cellStart[std::size_t(y) * m_nCells + x],
                               end = m_cellStart[std::size_t(y) * m_nCells + x + 1];
                 k < end; ++k) {
                const std::uint32_t i = m_cellItems[k];
                const Item& it = m_items[i];
                if ((x == x0 || it.nCellX == x) && (y == y0 || it.nCellY == y) && Meets(it, window))
                    found.push_back(i);
            }
    for (std::uint32_t i : m_large)
        if (Meets(m_items[i], window))
            found.push_back(i);
    for (std::uint32_t i : m_appended)
        if (Meets(m_items[i], window))
            found.push_back(i);
    // The layer's list order is the drawing order.
    std::sort(found.begin(), found.end());
    for (std::uint32_t i : found)
        out.push_back(m_items[i].pEntity);
}
