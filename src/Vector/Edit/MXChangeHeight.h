#pragma once
// The change-height tool: gives every selected entity of the active data set one height.
// The click that completes the pick arms the tool; the next click reads the height from
// the dialog and replaces each entity by a copy under its id whose every point (vertices
// of lines and rings, the point of a point, the insertion point of a symbol or text, the
// centre of a circle, ellipse or arc) has that z; x and y stay. One undo step (89)
// covers them all. The selected list and its entities are borrowed.
#include "Vector/Edit/MXTool.h"

#include <memory>

class CMXCursorList;
class CMXVectorEngine;
class IMXChangeHeightOptions;

class CMXChangeHeight : public CMXTool
{
public:
    // Binds the tool to the active data set; disarmed. Returns 1.
    int Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager);

    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnLButtonDown(double x, double y, CMXCursorList* pSelected);
    // Does nothing; 0xF00.
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    int GetStep() const override { return m_nStep; }

    // The copy of the entity by its type (everything but the id).
    static std::unique_ptr<CMXEntity> CloneEntity(const CMXEntity& entity);
    // Sets the height of every point of the entity.
    static void SetHeight(CMXEntity& entity, double z);

    IMXChangeHeightOptions* m_pHeightDlg = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // 0 idle, 1 armed.
    short m_nStep = 0;
};
