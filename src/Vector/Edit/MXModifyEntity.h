#pragma once
// The modify tool: one object serves the view's extend (80), trim (81), break (82) and
// explode (83) commands on the active data set.
//
// Extend lengthens the picked lines at one end up to a base line; trim cuts away the
// part of each picked line that lies between the base line's nearest crossings around
// the pick (a point pick, or every crossing of a line-string fence); break cuts a line
// between two points picked on it; explode turns placed symbols, polygons, ellipses and
// lines into simpler entities. Extend and trim show their result first and change the
// data only at a confirming click; a right click steps back without changing anything.
//
// Entities are never changed in place: the results are new entities that go into the
// data set before the old ones leave it, and each operation records one undo step whose
// operation code is the mode, with a null entry closing each replaced entity's group.
// The tool owns its results only until they are in the data set (unconfirmed results
// are freed with the tool); the selection's lists and entities are borrowed.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXPieceMap.h"
#include "Vector/Edit/MXTool.h"

#include <functional>
#include <memory>
#include <vector>

class CMXLine;
class CMXVectorEngine;
class CMXVertexList;

// The command-window prompts of the modify tool (shown through m_fnShowPrompt).
enum MXModifyPrompt : int
{
    MX_PROMPT_MODIFY_PICK_SOURCE = 1,  // "원본개체를 선택하여 주십시요."
    MX_PROMPT_MODIFY_WRONG_ENTITY = 3, // "실행할 수 없는 개체를 선택하셨습니다!"
    MX_PROMPT_MODIFY_PICK_BASE = 4,    // "기준개체를 선택하여 주십시요."
    MX_PROMPT_MODIFY_CONFIRM = 5,      // "맞으면 L-Button을 Click 합니다."
    MX_PROMPT_MODIFY_BREAK_START = 7,  // "Break 할 시작점을 선택해 주십시오."
    MX_PROMPT_MODIFY_BREAK_END = 8,    // "Break 할 끝점을 선택해 주십시오."
};

// The modes of PickCrossing: a crossing ahead of the reference point along the
// segment's direction, behind it, or anywhere.
enum MXCrossingSide : int
{
    MX_CROSSING_AHEAD = 1,
    MX_CROSSING_BEHIND = 2,
    MX_CROSSING_ANY = 3,
};

// A trim pick point: where a line to trim was picked, and the id of that line.
struct MXTrimPick
{
    CMXVertex m_vtPoint;
    int m_nEntityId = 0;
};

// What one cut of a line at a pick leaves: the piece after the crossing ahead of the
// pick (starting on segment m_nForwardSegment of the cut line) and the piece before the
// crossing behind it (ending on segment m_nBackwardSegment); either may be missing.
struct MXTrimCut
{
    std::unique_ptr<CMXLine> m_pForward;
    std::unique_ptr<CMXLine> m_pBackward;
    int m_nForwardSegment = -1;
    int m_nBackwardSegment = -1;
    int GetCount() const { return (m_pForward ? 1 : 0) + (m_pBackward ? 1 : 0); }
};

// An entity an operation replaced and the pieces that took its place.
struct MXReplacedGroup
{
    CMXEntity* m_pReplaced = nullptr;
    std::vector<const CMXEntity*> m_arrPieces;
};

class CMXModifyEntity : public CMXTool, public IMXHeldEntities
{
public:
    CMXModifyEntity();
    ~CMXModifyEntity() override;

    // Binds the tool to the data set in the mode, step 0; results not yet confirmed
    // are freed. Returns true.
    bool Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode);

    // One step of the mode's click sequence (results as MXToolResult).
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // Steps back: the next base line candidate (step 1) or the unconfirmed result
    // dropped (step 2).
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // The base line and the pending results highlighted; break's start mark.
    void DrawFeedback() override;
    int GetStep() const override { return m_nStep; }
    // Records where a line to trim was picked (nothing without an entity).
    void AddPickPoint(const CMXVertex& vtPoint, CMXEntity* pEntity) override;
    // A base line or a line being cut that left the map starts the mode over; results
    // not yet confirmed are freed.
    bool DropUnlinked(const CMXLinkedEntities& linked) override;

    // ---- Geometry (public for the tests) ----
    // The source extended at the end that reaches the base line first; null when
    // neither end reaches it or the source has fewer than two vertices.
    static std::unique_ptr<CMXLine> ExtendLine(const CMXLine& source, const CMXLine& base);
    // Cuts the source at the base line's nearest crossings around the pick.
    static MXTrimCut TrimLine(const CMXLine& source, const CMXLine& base, const CMXVertex& vtPick);
    // Of the candidates, the one nearest to (x, y) on the side the mode asks for
    // (strictly nearer replaces, so the first of equals wins); false when none.
    static bool PickCrossing(const CMXVertex& a, const CMXVertex& b, double x, double y,
                             const std::vector<CMXVertex>& candidates, CMXVertex& out, int nMode);
    // The two kept pieces of the line (type 2 or 9) broken between the points found on
    // segments nSeg1 and nSeg2; pieces without length are left out.
    static std::vector<std::unique_ptr<CMXEntity>>
    BreakPieces(const CMXEntity& line, int nSeg1, const CMXVertex& vtPoint1, int nSeg2, const CMXVertex& vtPoint2);
    // The parts an entity explodes into (empty when it has none); a placed symbol needs
    // the data set for its definition.
    static std::vector<std::unique_ptr<CMXEntity>> ExplodeEntity(const CMXEntity& entity,
                                                                 const CMXVectorEngine& dataSet);
    // Adds a pick point at every proper crossing of a line-string fence with the
    // sources. False (with a message box) for a rectangle or polygon pick.
    bool CollectFencePicks(const CMXSelect& select);
    // The first source with the id; null when none.
    CMXEntity* FindSource(int nId) const;

    short m_nStep = 0;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // Extend and trim: the base line; break: the line being broken.
    CMXEntity* m_pBase = nullptr;
    // Results not yet confirmed (extend, trim), or the last break's pieces.
    CMXCursorList m_listNew;
    // Extend: the lines being replaced; trim: the lines that are cut.
    CMXCursorList m_listSource;
    // The lines among the base pick's candidates, for stepping with the right button.
    CMXCursorList m_listBaseCand;
    // The selection list the current step reads.
    CMXCursorList* m_pSelList = nullptr;
    int m_nBreakSeg1 = -1;
    int m_nBreakSeg2 = -1;
    std::vector<MXTrimPick> m_listPick;
    CMXVertex m_vtBreak1;
    CMXVertex m_vtBreak2;
    // Trim: each cut line and the pieces that will replace it.
    CMXPieceMap m_mapPieces;
    // Entities replaced but still linked, in the order replaced.
    std::vector<CMXEntity*> m_replaced;
    // Whether the view's background is white (the feedback pen contrasts with it).
    bool m_bWhiteBackground = false;
    // Shows one of the numbered prompts in the command window; the view sets it.
    std::function<void(int)> m_fnShowPrompt;

private:
    void Prompt(int nPrompt) const;
    bool CanDraw() const;
    void Draw(const CMXCursorList& entities);
    void Highlight(CMXEntity* pEntity);
    void FreeNew();
    // The type-2 lines among the candidates; the first becomes the base line.
    bool TakeBaseCandidates(const CMXSelect& select);
    short NextBaseLine();

    short ExtendClick(CMXSelect& select);
    short ExtendConfirm(CMXSelect& select);
    short TrimClick(CMXSelect& select);
    short TrimPick(CMXSelect& select);
    short TrimConfirm(CMXSelect& select);
    // Cuts the line at its picks in turn; each cut's pieces take the picks that lie on
    // them. The final pieces go to the parent's entry of the piece map.
    void TrimParent(CMXLine& parent, std::vector<MXTrimPick> picks);
    short BreakClick(const CMXVertex& p, CMXSelect& select);
    short BreakFailed();
    short Explode(CMXSelect& select);

    // Adds the pieces to the data set (new ids) and then has the replaced entity unlinked
    // (UnlinkReplaced), appending the group, each closed by a null entry, to the undo
    // lists. A piece the data set refuses is deleted; when none is placed the entity
    // stays: false.
    bool ReplaceByPieces(CMXEntity& replaced, std::vector<std::unique_ptr<CMXEntity>> pieces, CMXCursorList& before,
                         CMXCursorList& after, MXReplacedGroup& group);
    // Unlinks the entities replaced so far, all at once: one walk of each layer.
    void UnlinkReplaced();
    // Records, for each piece, the attribute row of the entity it replaces.
    void RecordPieces(const CMXEntity& replaced, const std::vector<const CMXEntity*>& pieces, bool bNameSource);
};

// The attribute records of the pieces a modify operation makes. The attribute engine
// belongs to the database side, which installs the recorder; until it does, the tool
// records nothing and edits all the same. For each piece the replaced entity's row
// (from the store, else from its first history record, else empty) is recorded under
// the piece's id with the operation code, naming the replaced entity as the source
// when bNameSource is set. Returns the number of records added.
using MXPieceAttributeRecorder = int (*)(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& replaced,
                                         const std::vector<const CMXEntity*>& pieces, short nOperation,
                                         bool bNameSource);
void MXSetPieceAttributeRecorder(MXPieceAttributeRecorder recorder);
