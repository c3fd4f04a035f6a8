#pragma once
// The base of the interactive tools the map view drives. A command puts a tool object
// into one of the view's tool slots and sets the view's mode word; the view then hands
// the tool its clicks, right clicks, mouse moves and paints, and reacts to the result
// code each click returns (MXToolResult). A tool never repaints the view itself.
//
// Every pointer member is borrowed from the document or the view. The view deletes the
// tool through the virtual destructor when the tool ends.
#include "Vector/Data/MXVertex.h"
#include "Vector/Draw/MXViewCodes.h"

#include <cstdint>

class CMXDBEngine;
class CMXDraw;
class CMXEntity;
class CMXMapFileSet;
class CMXSelect;
class CMXUndoManager;

class CMXTool
{
public:
    CMXTool() = default;
    virtual ~CMXTool() = default;
    CMXTool(const CMXTool&) = delete;
    CMXTool& operator=(const CMXTool&) = delete;

    // A left click at the map point (the snapped point when one was held). The selection
    // carries its state and its selected list. byFlag is the active layer's by-layer flag
    // for the creation and cut/fill tools, and for the vertex tool whether the point was
    // typed rather than clicked.
    virtual short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag);
    virtual short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag);
    // Draws the rubber band to the point in XOR mode through m_pDraw.
    virtual void OnMouseMove(const CMXVertex& vtPoint);
    // Redraws the tool's feedback after the view repainted.
    virtual void DrawFeedback();
    // Backspace while drawing: drops the last vertex; 1 when one was dropped.
    virtual int RemoveLastVertex();
    // The tool's own step through pick, base point and target (the cursor follows it).
    virtual int GetStep() const { return 0; }
    // Set after a mouse move when the tool's preview needs a repaint of the view.
    virtual bool NeedsFullRedraw() const { return false; }
    // The trim tool's edge: the picked entity and the pick point.
    virtual void AddPickPoint(const CMXVertex& vtPoint, CMXEntity* pEntity);
    // The entity the tool holds for display, which the view highlights on every paint
    // (the mirror axis of the edit tool, the attribute tools' entity); null for none.
    virtual CMXEntity* GetHeldEntity() const { return nullptr; }
    // Clean-up before the view deletes the tool (the hole-polygon tool undoes its marks).
    virtual void End();

    short m_nMode = MX_MODE_NONE;
    CMXDraw* m_pDraw = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    CMXDBEngine* m_pDBEngine = nullptr;
    // 1: none of the tool's XOR feedback is on the screen (the view sets it whenever it
    // repaints everything); 0: feedback is drawn and must be erased before new feedback.
    short m_nState = 1;
};
