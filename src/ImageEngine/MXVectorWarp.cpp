/*
 * Moves the stored positions of a data set through a point mapping and keeps the old ones for
 * undo. One walk over the entities copies each position into a snapshot, maps it in place and
 * refreshes the entity's rectangle; the snapshot then goes to the undo manager, if there is one.
 * Undo and redo both swap the snapshot's values with those in the entities. This rests on
 * ForEachPosition giving the same positions in the same order each time, since the snapshot tells
 * them apart by sequence alone.
 */
#include "ImageEngine/MXVectorWarp.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXLayerExtents.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cfloat>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// -DBL_MAX in either coordinate marks a vertex that was never set. The exact comparison works
// because the marker is stored, not computed.
bool IsPlaced(const CMXVertex& vertex)
{
    return vertex.x != -DBL_MAX && vertex.y != -DBL_MAX;
}

// Every stored position of the entity, in a fixed order.
template <typename Visit> void ForEachPosition(CMXEntity& entity, Visit visit)
{
    auto list = [&](CMXVertexList& vertices) {
        for (int i = 0; i < vertices.m_nCount; ++i)
            visit(vertices.m_arrVertex[i]);
    };
    // A kind without a case here has no positions, so a warp neither moves nor records it. A new
    // kind needs a case, and one in AnchorOf too if its rectangle depends on more than its
    // positions.
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        visit(static_cast<CMXPoint&>(entity).m_vtPoint);
        break;
    case MX_ENTITY_LINE:
        list(static_cast<CMXLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON:
        // Null rings are skipped on each pass alike, which keeps the sequence stable.
        for (const auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            if (ring)
                list(*ring);
        break;
    case MX_ENTITY_SYMBOL:
        visit(static_cast<CMXSymbolEntity&>(entity).m_vtInsertion);
        break;
    case MX_ENTITY_TEXT:
        visit(static_cast<CMXText&>(entity).m_vtInsertion);
        break;
    case MX_ENTITY_CIRCLE:
        visit(static_cast<CMXCircle&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_ELLIPSE:
        visit(static_cast<CMXEllipse&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_ARC:
        visit(static_cast<CMXArc&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        list(static_cast<CMXUserStyleLine&>(entity).m_mxVertices);
        break;
    default:
        break;
    }
}

// The entity's insertion point, for the kinds whose rectangle is not a function of
// their positions alone (texts and placed symbols).
const CMXVertex* AnchorOf(CMXEntity& entity)
{
    // The pointer leads into the entity and shows the new place once the positions move, so
    // callers copy the vertex beforehand.
    if (entity.GetType() == MX_ENTITY_TEXT)
        return &static_cast<CMXText&>(entity).m_vtInsertion;
    if (entity.GetType() == MX_ENTITY_SYMBOL)
        return &static_cast<CMXSymbolEntity&>(entity).m_vtInsertion;
    return nullptr;
}

// The rectangle after the positions moved. A text takes its box from its style and a
// symbol from its definition; without them the old box moves with the insertion point.
void RefreshRectangle(CMXVectorEngine& dataSet, CMXEntity& entity, const CMXVertex& oldAnchor)
{
    // Expects the positions to have moved already; oldAnchor is the copy taken before that.
    if (const CMXVertex* anchor = AnchorOf(entity)) {
        if (entity.GetType() == MX_ENTITY_TEXT) {
            auto& text = static_cast<CMXText&>(entity);
            if (const CMXTextStyle* style = dataSet.FindTextStyleById(text.m_nTextStyleId)) {
                text.UpdateMBR(style);
                return;
            }
        } else if (const CMXSymbol* symbol = dataSet.FindSymbolById(
                       static_cast<std::uint16_t>(static_cast<CMXSymbolEntity&>(entity).m_nSymbolId))) {
            static_cast<CMXSymbolEntity&>(entity).UpdateMBR(*symbol);
            return;
        }
        // Shifting needs a real starting point and a box that is not empty; a difference from
        // -DBL_MAX would throw the box far off. An anchor going from (10, 20) to (13, 18) moves
        // the box by 3 and -2, its size unchanged.
        if (IsPlaced(oldAnchor) && entity.m_mxMBR.GetWidth() >= 0) {
            const double dx = anchor->x - oldAnchor.x;
            const double dy = anchor->y - oldAnchor.y;
            entity.m_mxMBR.m_vtMin.x += dx;
            entity.m_mxMBR.m_vtMax.x += dx;
            entity.m_mxMBR.m_vtMin.y += dy;
            entity.m_mxMBR.m_vtMax.y += dy;
        } else {
            // With no usable box to shift, it starts again as the single point of the anchor.
            entity.m_mxMBR.SetEmpty();
            entity.m_mxMBR.ExtendXY(anchor->x, anchor->y);
        }
        return;
    }
    entity.UpdateMBR();
}

// No z, because a warp leaves it alone.
struct Position
{
    double x;
    double y;
};

// The positions of a data set before (or, once exchanged, after) a warp.
class CoordinateSnapshot : public CMXUndoSnapshot
{
public:
    // One entity's share of m_positions: nCount values from nFirst on. The entity is not owned and
    // may be gone by the time of an undo.
    struct Entry
    {
        CMXEntity* pEntity;
        std::size_t nFirst;
        std::size_t nCount;
    };

    void Add(CMXEntity& entity, std::size_t nFirst)
    {
        // Called after the entity's positions were appended: with nFirst 10 and 14 positions now
        // stored, the count is 4.
        m_entries.push_back({&entity, nFirst, m_positions.size() - nFirst});
    }
    std::vector<Position>& Positions() { return m_positions; }
    bool IsEmpty() const { return m_entries.empty(); }

    void Exchange(CMXVectorEngine* pDataSet) override
    {
        if (!pDataSet)
            return;
        // Only entities that are still in the data set and still hold as many positions
        // are touched: anything else would write through a stale pointer.
        std::unordered_set<const CMXEntity*> present;
        // This walk only collects addresses, so the entries below can be checked without following
        // a pointer that may be stale.
        MXRecalcExtentsFromEntities(*pDataSet, [&](CMXEntity& entity) { present.insert(&entity); });
        for (const Entry& entry : m_entries) {
            if (!present.count(entry.pEntity))
                continue;
            std::size_t n = 0;
            ForEachPosition(*entry.pEntity, [&](CMXVertex&) { ++n; });
            // A skipped entry does not upset the others, as each starts from its own nFirst.
            if (n != entry.nCount)
                continue;
            const CMXVertex* anchor = AnchorOf(*entry.pEntity);
            const CMXVertex oldAnchor = anchor ? *anchor : CMXVertex();
            std::size_t i = entry.nFirst;
            ForEachPosition(*entry.pEntity, [&](CMXVertex& vertex) {
                // Swapping makes the exchange its own inverse: after an undo the snapshot holds
                // the warped positions, ready for the redo. Values come back bit for bit, with no
                // inverse mapping and no rounding.
                Position& kept = m_positions[i++];
                std::swap(vertex.x, kept.x);
                std::swap(vertex.y, kept.y);
            });
            RefreshRectangle(*pDataSet, *entry.pEntity, oldAnchor);
        }
        // A second walk, since the first one ran before the entities' rectangles changed.
        MXRecalcExtentsFromEntities(*pDataSet, [](CMXEntity&) {});
        pDataSet->SetModified();
    }

private:
    std::vector<Entry> m_entries;
    std::vector<Position> m_positions;
};

} // namespace

int MXWarpVectorData(CMXVectorEngine& dataSet, const MXPointMapping& mapping, CMXUndoManager* pUndoManager,
                     short nOperation)
{
    auto snapshot = std::make_unique<CoordinateSnapshot>();
    std::vector<Position>& kept = snapshot->Positions();
    // The entities that moved, named in the history for the tables that follow the edits.
    CMXCursorList moved;
    int nMapped = 0;
    // The rectangle of each entity is refreshed inside this callback, because no further walk
    // follows here.
    MXRecalcExtentsFromEntities(dataSet, [&](CMXEntity& entity) {
        const std::size_t nFirst = kept.size();
        const CMXVertex* anchor = AnchorOf(entity);
        const CMXVertex oldAnchor = anchor ? *anchor : CMXVertex();
        ForEachPosition(entity, [&](CMXVertex& vertex) {
            // Stored before the test for unplaced vertices, so that the count of the entry matches
            // what ForEachPosition visits during Exchange.
            kept.push_back({vertex.x, vertex.y});
            // The marker must not go through the mapping: it would turn into an ordinary
            // coordinate and the vertex would pass for placed.
            if (!IsPlaced(vertex))
                return;
            const CMXPoint2D mapped = mapping(CMXPoint2D(vertex.x, vertex.y));
            vertex.Set(mapped.x, mapped.y, vertex.z);
            ++nMapped;
        });
        if (kept.size() == nFirst)
            return;
        snapshot->Add(entity, nFirst);
        moved.AddTail(&entity);
        RefreshRectangle(dataSet, entity, oldAnchor);
    });
    // Nothing held a position, so the data set is not marked modified and the history gets no
    // empty step.
    if (snapshot->IsEmpty())
        return 0;
    dataSet.SetModified();
    // Without an undo manager the snapshot is dropped on return and the warp cannot be taken back.
    if (pUndoManager)
        MXAddSnapshotRecord(*pUndoManager, std::move(snapshot), dataSet.m_nDataSetId, nOperation, MX_UNDO_COORDINATES,
                            &moved);
    return nMapped;
}
