#pragma once
// The entity edit tool: one object serves the view's edit commands on entities that are
// already selected: copy and move (normal, parallel, mirror), rotate (in place and about
// a point), resize and delete. Previews follow the mouse in XOR through the view's
// renderer (texts included: the view's XOR drawing erases them exactly, so a text in the
// selection never costs a repaint of the whole view).
//
// Entities are never changed in place. A changed version is a clone of the entity; it
// keeps the entity's id (moves, rotations, resizes) or gets a new one (copies). The new
// version goes into the active data set first; only when the data set took it is the
// old version unlinked, so an entity whose layer is missing is never lost. Each
// operation records one undo step whose operation code is the mode (0x3A for a delete
// under a clip fence) and, with an attribute engine, attribute history records for
// copies (0x1030) and deletions (0x36).
//
// The selection's lists and the entities in them are borrowed; the tool owns only the
// clones it adds to a data set until the data set takes them.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Edit/MXEditOptions.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXTool.h"

#include <functional>
#include <memory>
#include <vector>

class CMXVectorEngine;

// The command-window prompts of the edit tool (shown through m_fnShowPrompt).
enum MXEditPrompt : int
{
    MX_PROMPT_PICK_SOURCE = 1,    // "원본개체를 선택하여 주십시요."
    MX_PROMPT_PICK_TARGET = 2,    // "대상위치를 정하세요."
    MX_PROMPT_WRONG_ENTITY = 3,   // "실행할 수 없는 개체를 선택하셨습니다!"
    MX_PROMPT_PICK_REFERENCE = 4, // "기준개체를 선택하여 주십시요."
    MX_PROMPT_CONFIRM = 5,        // "맞으면 L-Button을 Click 합니다."
    MX_PROMPT_WRONG_FENCE = 6,    // "선택하신 Select Mode로 명령을 실행할 수 없습니다."
};

// Operation code of the undo record of a delete under a clip fence.
constexpr short MX_OPERATION_CLIP_DELETE = 0x3A;

class CMXEditEntity : public CMXTool, public IMXHeldEntities
{
public:
    CMXEditEntity();
    ~CMXEditEntity() override;

    // Binds the tool in the mode and drops any half-done operation; the option dialogs
    // are cleared. Returns 1.
    int Init(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode);

    // The tool results of the view's dispatcher (MXToolResult); a right click that
    // leaves the view nothing to do answers 1.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // A picked entity that left the map starts the pick over.
    bool DropUnlinked(const CMXLinkedEntities& linked) override;
    void OnMouseMove(const CMXVertex& vtPoint) override;
    // After the view repainted: the previews of the running operation.
    void DrawFeedback() override;
    int GetStep() const override { return m_nStep; }
    // The mirror's entity while its reference line is picked.
    CMXEntity* GetHeldEntity() const override { return m_pSrcEntity; }

    // ---- Geometry (public for the tests) ----
    // A copy of the entity by its type (everything but the id); null for another type.
    static std::unique_ptr<CMXEntity> CloneEntity(const CMXEntity& entity);
    static void MoveEntity(CMXEntity& entity, double dx, double dy);
    // Sets m_bRedrawAll when the list holds a text.
    void CheckTextEntities(const CMXCursorList& entities);
    // The parallel of a line, polygon or user-style line through the point. With bCreate
    // off the parallel is drawn (XOR) and null returned; with it on, the new entity (a
    // polygon whose ring would cross itself is refused with a message: null).
    std::unique_ptr<CMXEntity> CreateParallelEntity(const CMXEntity& source, const CMXVertex& vtThrough, bool bCreate);
    // The offset of the source list through the point (see the .cpp for the rules).
    void OffsetVertexList(const CMXVertexList& source, CMXVertexList& destination, const CMXVertex& vtThrough);
    // A copy of an entity of another data set for the active one; null (with an error
    // line) when the active data set has no layer of the entity's layer's name.
    std::unique_ptr<CMXEntity> CopyFromDataSet(const CMXEntity& entity);
    // The mirror image across the line through m_vtBase and m_vtRef; z kept.
    std::unique_ptr<CMXEntity> MirrorEntity(const CMXEntity& entity) const;
    // Scales about the entity's own centre: by (sx, sy) with bFixed, else by the factor
    // that makes its mean half size the distance from m_vtBase to (sx, sy). False when
    // the entity has no size to scale from.
    bool ScaleEntity(CMXEntity& entity, double sx, double sy, bool bFixed) const;
    // Rotates about m_vtBase by the angle (bFixed) or by the turn from m_vtRef to
    // m_vtCursor. False when the turn has no angle (a point on the centre) or is a whole
    // turn (0, 360 or a multiple).
    bool RotateEntity(CMXEntity& entity, bool bFixed, double dAngle) const;
    // The interactive rotation angle in (0, 360]; false when m_vtRef or m_vtCursor lies on
    // m_vtBase.
    bool InteractiveAngle(double& dAngle) const;

    // ---- Attribute history ----
    int CopyAttributeRecord(const CMXEntity& source, const CMXEntity& newEntity);
    int DeleteAttributeRecord(const CMXEntity& entity);

    // 1 after a left click whose operation holds a text (kept for the record; previews
    // of texts are XOR like all others).
    unsigned char m_bRedrawAll = 0;
    short m_nStep = 0;
    CMXEntity* m_pSrcEntity = nullptr;
    IMXDistanceOptions* m_pDistanceDlg = nullptr;
    IMXRotateOptions* m_pRotateDlg = nullptr;
    IMXResizeOptions* m_pResizeDlg = nullptr;
    CMXVertex m_vtBase;
    CMXVertex m_vtCursor;
    CMXVertex m_vtRef;
    CMXVertexList m_listBase;
    CMXVertexList m_listCenter;
    CMXEntity* m_pTarEntity = nullptr;
    CMXCursorList m_listEntity;
    // Entities replaced but still linked, in the order replaced.
    std::vector<CMXEntity*> m_replaced;
    CMXCursorList* m_pSelected = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // Shows one of the numbered prompts in the command window; the view sets it.
    std::function<void(int)> m_fnShowPrompt;

private:
    void Prompt(int nPrompt) const;
    CMXVectorEngine* ActiveDataSet();
    bool CanDraw() const;
    // Draws the current step's preview at m_vtCursor in the current drawing mode; texts
    // of a preview only have their box repainted by the view.
    void DrawPreview(bool bPreview);
    void ErasePreview();
    void MovePreview(const CMXVertex& vtCursor);
    static bool IsClipFence(const CMXSelect& select);
    static CMXVertex CentreOf(const CMXEntity& entity);
    static CMXVertex RotationCentreOf(const CMXEntity& entity);

    // Puts the new version in the old one's place under its id: the new version goes in
    // first; the old one is due to be unlinked (UnlinkReplaced) only when the data set
    // took it. False (new version deleted, error line) otherwise.
    bool Replace(CMXVectorEngine& dataSet, CMXEntity* pOld, std::unique_ptr<CMXEntity> newEntity, CMXEntity** ppAdded);
    // Unlinks the entities that Replace replaced, all at once: a whole selection is
    // taken out of its layers in one walk of each, not one walk per entity.
    void UnlinkReplaced(CMXVectorEngine& dataSet);
    // Adds with a new id; null (entity deleted, error line) when refused.
    CMXEntity* Add(CMXVectorEngine& dataSet, std::unique_ptr<CMXEntity> entity, bool bKeepId = false);
    // The one new version of a parallel or mirror: a move replaces the source under its
    // id (undo: modified), a copy is added with a new id (undo: added, with the source)
    // and, with bAttributes, takes the source's attribute values. Drawn when made.
    void CommitOne(CMXVectorEngine& dataSet, CMXEntity* source, std::unique_ptr<CMXEntity> made, bool bMove,
                   bool bAttributes);
    void Draw(const CMXCursorList& entities);

    short NormalClick(const CMXVertex& p, CMXSelect& select);
    short NormalFinish(const CMXVertex& p, CMXSelect& select);
    short ClipMove(CMXVectorEngine& dataSet, const CMXVertex& offset, CMXSelect& select);
    short ParallelClick(const CMXVertex& p, CMXSelect& select);
    short MirrorClick(const CMXVertex& p, CMXSelect& select);
    short DeleteClick(CMXSelect& select);
    short DeleteSelected(CMXSelect& select);
    short ClipDelete(CMXSelect& select);
    short ResizeClick(const CMXVertex& p, CMXSelect& select);
    // Why a resize to the point is refused (a factor of 0 or below, or one that keeps
    // every entity as it is); null when it is not.
    const char* ResizeRefusal(const CMXVertex& p);
    short RotateClick(const CMXVertex& p, CMXSelect& select);
    short RotateFinish(short nOperation);
    short MirrorRightClick(CMXSelect& select);
    // The clone of the entity scaled / rotated as the dialogs say, for the point.
    std::unique_ptr<CMXEntity> ScaledClone(const CMXEntity& entity, const CMXVertex& p);
    std::unique_ptr<CMXEntity> RotatedClone(const CMXEntity& entity);
    bool HasPreview() const;
    bool IsInDataSet(const CMXEntity& entity, const CMXVectorEngine& dataSet) const;

    // A preview was drawn in the current step (DrawFeedback redraws only then).
    bool m_bPreviewShown = false;
};

// The attribute records of copies and deletions. The attribute engine belongs to the
// database side, which installs these (as it installs the new-entity recorder); until
// it does, the tool records nothing and edits all the same.
// Copy: the source's values recorded for the copy (in the table of the copy's layer)
// under 0x1030. Delete: an empty record of the entity under 0x36. Each returns 1 when a
// record was added.
using MXCopyAttributeRecorder = int (*)(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& source,
                                        const CMXEntity& copy);
using MXDeleteAttributeRecorder = int (*)(CMXDBEngine* pEngine, CMXVectorEngine& dataSet, const CMXEntity& entity);
void MXSetEditAttributeRecorders(MXCopyAttributeRecorder copy, MXDeleteAttributeRecorder remove);
