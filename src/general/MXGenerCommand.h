#pragma once
// What every generalisation command object shares. The view makes the object its active
// tool, puts the selection manager into picking and, once the selection is complete,
// hands it to Run through the tool protocol's left click; Run asks for its parameters,
// changes the active data set of the map file set and records at most one undo step.
// A command never draws and never repaints: the view answers its result code.
//
// The result codes are those of the tool protocol, read by value: MX_TOOL_CHANGED
// (0x0F02) "done, restart picking and redraw", MX_TOOL_NONE (0x0F01) "nothing, restart
// picking", MX_TOOL_DONE (0x0F00) "wait for a further click".
//
// Every pointer is borrowed from the document or the view.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Edit/MXTool.h"

#include <memory>
#include <vector>

class CMXVectorEngine;
class IMXGenerDialogs;

class CMXGenerCommand : public CMXTool
{
public:
    // Binds the command to the document; pDraw may be null (no command draws with it).
    void Init(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager);
    void Init(CMXMapFileSet* pMapFileSet, CMXUndoManager* pUndoManager) { Init(pMapFileSet, nullptr, pUndoManager); }

    // The command's work on the selection; a result code of the tool protocol.
    virtual short Run(CMXSelect* pSelect) = 0;
    // The view's left click reaches Run.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;

    // The dialogs to ask; null: the installed ones (MXGenerDialogs).
    IMXGenerDialogs* m_pDialogs = nullptr;

protected:
    IMXGenerDialogs& Dialogs() const;
    // The file set's active data set, looked up anew on every run.
    CMXVectorEngine* ActiveDataSet() const;
};

// The changes of one run, recorded as one undo step at the end. Entities that go are
// unlinked, never freed; their records in the attribute engine are deleted when the
// command has an engine and skipped when it has none. The unlinking itself waits until
// Record (or the end of the object), so that a run removing many entities walks each
// layer's list once: the entities that go must therefore still be in their layers and
// carry ids no other entity of the data set has, which the data set guarantees.
class CMXGenerChange
{
public:
    explicit CMXGenerChange(CMXVectorEngine& dataSet, CMXDBEngine* pDBEngine = nullptr)
        : m_dataSet(dataSet), m_pDBEngine(pDBEngine)
    {}
    ~CMXGenerChange() { Unlink(); }
    CMXGenerChange(const CMXGenerChange&) = delete;
    CMXGenerChange& operator=(const CMXGenerChange&) = delete;
    // Unlinks the old entity and links its replacement under the same id. False, with
    // nothing changed and the replacement freed, when the data set refuses it.
    bool Replace(CMXEntity* pOld, std::unique_ptr<CMXEntity> replacement);
    // Unlinks the entity (and deletes its attribute record).
    void Remove(CMXEntity* pOld);
    // Unlinks the entity without recording it (the caller records what took its place).
    void Forget(CMXEntity* pOld) { m_leaving.push_back(pOld); }
    // Adds a new entity under a new id; false (the entity freed) when refused.
    bool Add(std::unique_ptr<CMXEntity> entity);
    bool IsEmpty() const { return m_listBefore.GetCount() == 0 && m_listAfter.GetCount() == 0; }
    // Carries out the unlinking, then records one undo step with the operation code:
    // added, deleted or modified by what the run did; nothing when it did nothing.
    void Record(CMXUndoManager* pUndoManager, short nOperation);

    CMXCursorList m_listBefore;
    CMXCursorList m_listAfter;

private:
    // Unlinks what is waiting to leave, each layer's list walked once.
    void Unlink();

    CMXVectorEngine& m_dataSet;
    CMXDBEngine* m_pDBEngine;
    std::vector<CMXEntity*> m_leaving;
};

// The outline of a building: a line whose first and last vertices agree within 1e-6 in
// x, y and z and which has at least three vertices, or a polygon's outer ring; null for
// anything else.
const CMXVertexList* MXGenerBuildingOutline(const CMXEntity& entity);

// A copy of the source with the given vertices: a line stays a line, a polygon becomes a
// polygon with the vertices as its only ring. The copy keeps the source's id, UFID,
// layer, flags, colour, line type and width.
std::unique_ptr<CMXEntity> MXGenerReplacement(const CMXEntity& source, const CMXVertexList& vertices);
