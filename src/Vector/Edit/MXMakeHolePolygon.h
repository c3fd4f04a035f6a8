#pragma once
// The hole-polygon tool: of the picked polygons, each pair where one lies strictly inside
// the other (every vertex of its outer ring inside the other's outer ring, none on it)
// becomes one new polygon: the outer one's style and rings with the inner one's outline
// as a further ring. Later picked polygons that lie inside a polygon built this way join
// it as further holes. The dialog's Make (through the view) puts the new polygons into the
// active data set with new ids, unlinks the polygons they were made of, records one undo
// step (98, a null entry closing each new polygon's group) and, with an attribute engine,
// lets each new polygon take over its outer polygon's attribute values.
//
// A ring is taken as a hole only where it does not lie inside a hole the polygon already
// has, so no hole ever sits inside another. A pick without a nested pair changes nothing
// and records nothing.
//
// While the tool runs the view draws polygons unfilled (the renderer's view mode), so
// that inner polygons stay visible; the layers' own fill flags are never touched.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXTool.h"

#include <memory>
#include <vector>

class CMXPolygon;
class CMXVectorEngine;

class CMXMakeHolePolygon : public CMXTool, public IMXHeldEntities
{
public:
    CMXMakeHolePolygon();
    ~CMXMakeHolePolygon() override;

    int Init(CMXMapFileSet* pMapFileSet, CMXUndoManager* pUndoManager);

    // Takes the polygons of the selected list (each id once); 0xF01 when it is empty,
    // else 0xF00 (the selection stays).
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // Picked polygons that left the map are no longer made into holes.
    bool DropUnlinked(const CMXLinkedEntities& linked) override;
    short OnLButtonDown(double x, double y, CMXCursorList* pSelected);
    // Builds the new polygons of the picked ones (m_vecGroup); 0 below two picks.
    int BuildHolePolygons();
    // The dialog's Make; 1 when polygons were made.
    int Make();
    // Forgets the picks and any polygons built but not made.
    void Reset();

    // A new polygon with the polygons it is made of.
    struct Group
    {
        CMXPolygon* pOuter = nullptr;
        std::vector<CMXPolygon*> inner;
        std::unique_ptr<CMXPolygon> made;
    };

    std::vector<Group> m_vecGroup;
    // The picked polygons, in selection order, each id once.
    CMXCursorList m_listPolygon;
    CMXVectorEngine* m_pVectorEngine = nullptr;

private:
    // Adds the group's polygon to the data set and unlinks its sources; the new polygon
    // or null when a source is no longer linked there or the polygon was refused.
    CMXEntity* MakeGroup(CMXVectorEngine& dataSet, Group& group, CMXCursorList& before, CMXCursorList& after);
};

// The attribute values a new hole polygon takes over from its outer polygon. The
// attribute engine belongs to the database side, which installs the recorder; until it
// does, no attribute records are written. Returns 1 when records were added.
using MXHolePolygonAttributeRecorder = int (*)(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& outer,
                                               const CMXEntity& made);
void MXSetHolePolygonAttributeRecorder(MXHolePolygonAttributeRecorder recorder);
