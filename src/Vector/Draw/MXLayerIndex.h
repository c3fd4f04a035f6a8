#pragma once
// A grid over one system layer's entities that answers "which entities meet this
// window", in the layer's list order, without visiting the entities far away. It is
// a cache: it keeps entity pointers, so it answers only for the layer's entity list as it
// was built from (the same list, with no item linked or unlinked since; CMXDraw builds it
// again otherwise, and on InvalidateSpatialIndex).
// An edit that only takes entities out of the layer and appends others at its end (every
// edit and every undo and redo step does just that) is followed instead: Remove and Append
// as it happens, then CatchUp, which checks the result against the layer (those and no
// other items linked and unlinked) before the index answers again. Once current, it may be
// queried from several threads at once.
#include "Vector/Data/MXMBR.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <string>

class CMXEntity;
class CMXSystemLayer;

// The characters of a UTF-8 text; bRare tells whether any is neither ASCII nor a Hangul
// syllable (such characters may be drawn wider).
int MXTextCharacters(const std::string& text, bool& bRare);

class CMXLayerIndex
{
public:
    void Build(const CMXSystemLayer& layer);
    // Takes the memory a build from the layer will need, on the calling thread: builds
    // run on other threads, and memory taken there comes from heaps of their own,
    // page by page, which on a fresh program costs more than the build itself.
    void Reserve(const CMXSystemLayer& layer);
    // Whether the grid was built from this layer as it stands.
    bool IsBuiltFrom(const CMXSystemLayer& layer) const;
    // The entity left the layer; box is the rectangle it had in the layer. False when the
    // grid does not hold it, or when so much left that a build answers faster (the owner
    // then drops the index and builds it anew when it is next needed).
    bool Remove(const CMXEntity* entity, const CMXMBR& box);
    // The entity was appended at the end of the layer's list. False when so many were
    // appended that a build answers faster (dropped as after Remove).
    bool Append(CMXEntity* entity);
    // After Remove and Append: true when the grid answers for the layer as it stands
    // now (no other item linked or unlinked, and the appended entities are the last of
    // its list, whose order they take), and it then counts as built from it. False when
    // the layer changed otherwise, or when so much changed that a build answers faster.
    bool CatchUp(const CMXSystemLayer& layer);
    // Appends to out every entity whose rectangle meets the window (touching counts),
    // in list order.
    void Query(const CMXMBR& window, std::vector<CMXEntity*>& out) const;

    // The layer's entities whose drawing may reach far past their rectangles, in short:
    // each text style with the most characters a text of it holds, each symbol with the
    // largest scale it is placed at, each user line style with the widest pen a line of
    // it is drawn with. Gathered by Build and Append, never lowered by Remove. How far
    // they reach follows from the data set's definitions at the zoom drawn.
    struct FarReaching
    {
        std::unordered_map<int, int> textChars;
        // The text styles of texts holding characters other than ASCII and Hangul syllables.
        std::unordered_map<int, bool> textRare;
        std::unordered_map<int, double> symbolScales;
        std::unordered_map<int, int> lineStylePens;
    };
    const FarReaching& GetFarReaching() const { return m_far; }

private:
    struct Item
    {
        CMXEntity* pEntity;
        double minX, minY, maxX, maxY;
        // The first grid column and row the entity reaches into.
        int nCellX, nCellY;
    };
    bool Meets(const Item& item, const CMXMBR& w) const
    {
        return !(item.maxX < w.m_vtMin.x || w.m_vtMax.x < item.minX || item.maxY < w.m_vtMin.y ||
                 w.m_vtMax.y < item.minY);
    }
    // The grid column and row of a coordinate, those outside the grid taken to its edge.
    // Inline: a build asks them four times an entity.
    int CellX(double x) const
    {
        const double c = std::floor((x - m_dOriginX) / m_dCellW);
        return int(std::clamp(c, 0.0, double(m_nCells - 1)));
    }
    int CellY(double y) const
    {
        const double c = std::floor((y - m_dOriginY) / m_dCellH);
        return int(std::clamp(c, 0.0, double(m_nCells - 1)));
    }

    std::vector<Item> m_items;
    // The list followed, its changes when the grid was last built from it or caught up
    // with it, and the changes followed since.
    std::uint64_t m_nListId = 0;
    std::uint64_t m_nBaseChanges = 0;
    std::uint64_t m_nFollowed = 0;
    bool m_bGridBuilt = false;
    CMXMBR m_mbrBuiltLayer;
    // Grid cells over the entities' extent; each lists the item indices (ascending)
    // of the entities that reach into it. Entities spanning many cells are kept apart.
    int m_nCells = 0;
    double m_dOriginX = 0, m_dOriginY = 0, m_dCellW = 1, m_dCellH = 1;
    // The lists lie one after another in one array: a cell's list starts at its entry in
    // m_cellStart and ends at the next cell's.
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_cellItems;
    std::vector<std::uint32_t> m_large;
    // Items appended since the build (in no cell: tested one by one), and how many items
    // stand for an entity of the layer (a removed one stands for none and meets nothing).
    std::vector<std::uint32_t> m_appended;
    std::size_t m_nAlive = 0;
    std::size_t m_nRemoved = 0;
    FarReaching m_far;
    void NoteFarReaching(const CMXEntity& entity);

    // The item of the entity; -1 when the index holds none.
    long long FindItem(const CMXEntity* entity, const CMXMBR& box) const;
    static Item MakeItem(CMXEntity* entity);
    // The list the index follows now, with no change since.
    void TakeBase(const CMXSystemLayer& layer);
};
