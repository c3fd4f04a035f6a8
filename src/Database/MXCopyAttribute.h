#pragma once
// The attribute copy tool: the first pick takes a source entity, every later pick
// copies the source's attribute record onto the picked entities of the same user
// layer, all fields but the id and "UFID" (a dBase file's first field is no id: it is
// copied). A right click forgets the source. Each target's row takes every value whole
// or none of them, and what a pick wrote is one step Undo takes back.
//
// Each target is written through the attribute engine of its own data set (a target
// whose data set has none is refused), so no entity's record is written into a store
// that is not its own. A record made for a target gets no "UFID": that names one
// feature only.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Edit/MXTool.h"
#include "Vector/Engine/MXDataSetObserver.h"

#include <string>

class CMXAttributeWriter;
class CMXDBEngine;
class CMXDBEngineArray;
class CMXVectorEngine;

class CMXCopyAttribute : public CMXTool, public IMXDataSetObserver
{
public:
    CMXCopyAttribute();
    ~CMXCopyAttribute() override;

    void Init(CMXMapFileSet* pMapFileSet, CMXUndoManager* pUndoManager, short nMode);
    // The document's engines, through which each target's own engine is found.
    void SetEngines(CMXDBEngineArray* pEngines) { m_pDBEngines = pEngines; }

    // Takes the source (step 0) or copies to the selected targets (step 1). m_pDBEngine
    // is the engine of the first selected entity's data set, set by the view.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    int GetStep() const override { return m_nStep; }
    CMXEntity* GetHeldEntity() const override { return m_pSource; }
    // Entities are leaving their data set: the held source and target are forgotten and
    // the next pick takes a new source.
    void OnObjectsLeaving() override;

    CMXEntity* m_pSource = nullptr;
    CMXEntity* m_pTarget = nullptr;
    CMXDBEngine* m_pSourceEngine = nullptr;
    std::string m_strTableName;
    short m_nStep = 0;
    CMXCursorList m_listPicked;
    CMXDBEngineArray* m_pDBEngines = nullptr;

private:
    short TakeSource(CMXSelect& select);
    short CopyToTargets(CMXSelect& select);
    // Copies the source's record onto the target through the writer of the target's
    // engine; false when the source's record cannot be read (the pick stops). A row the
    // target's store refuses is left as it was, and refusal says why.
    bool CopyTo(CMXEntity& target, CMXAttributeWriter& writer, CMXDBEngine& engine, std::string& refusal);
};

// The data set that holds the entity; null for an entity outside any layer.
CMXVectorEngine* MXDataSetOfEntity(const CMXEntity* pEntity);
