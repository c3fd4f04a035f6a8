#pragma once
// The change-entity-information tool: changes the layer, the by-layer setting, the colour,
// line type and width of the selected entities of the active data set as the dialog's
// check boxes say. A click on a selection arms the tool and enables the dialog's apply
// button; the button (through the view) calls Apply, which replaces each entity by a
// changed copy under its id and records one undo step (88).
//
// With "By Layer Setting Change": "객체별 설정" clears the by-layer flag, "레이어별 설정"
// sets it and, with "레이어", moves the entity to the chosen layer. The explicit colour,
// line type and width apply without "By Layer Setting Change" or with "객체별 설정".
// A copy whose layer is gone is refused and its entity kept (MXEditedCopy.h).
#include "Vector/Edit/MXTool.h"

class CMXCursorList;
class CMXVectorEngine;
class IMXChangeEntityInfoOptions;

class CMXChangeEntityInfo : public CMXTool
{
public:
    int Init(CMXVectorEngine* pVectorEngine, CMXUndoManager* pUndoManager);

    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnLButtonDown(double x, double y, CMXCursorList* pSelected);
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown();
    // The dialog's apply: changes the selected entities. 0xF02 when the data changed,
    // else 0xF01.
    short Apply();
    int GetStep() const override { return m_nStep; }
    // The copy's drawing attributes as the dialog says.
    void ChangeCopy(CMXEntity& copy) const;

    CMXCursorList* m_pSelected = nullptr;
    IMXChangeEntityInfoOptions* m_pInfoDlg = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // 0 idle, 1 armed.
    short m_nStep = 0;

private:
    void Disarm();
};
