#pragma once
// The change-text tool: changes the text style, the alignment, the angle or the string of
// the selected texts of the active data set as the dialog's check boxes say. A left click
// on a selection enables the dialog's apply button; the button (through the view) calls
// Apply, which replaces each selected text by a changed copy under its id and records one
// undo step (90); other entity types are left alone.
#include "Vector/Edit/MXTool.h"

class CMXCursorList;
class CMXText;
class CMXVectorEngine;
class IMXChangeTextOptions;

class CMXChangeText : public CMXTool
{
public:
    int Init(CMXVectorEngine* pVectorEngine, CMXUndoManager* pUndoManager);

    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnLButtonDown(double x, double y, CMXCursorList* pSelected);
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown();
    // The dialog's apply. 0xF02 when texts changed, else 0xF01.
    short Apply();
    // The copy as the flags say; false when the chosen style is not in the data set.
    bool ChangeCopy(CMXText& copy, int nFlags) const;

    CMXCursorList* m_pSelected = nullptr;
    IMXChangeTextOptions* m_pTextInfoDlg = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // 1 while the tool has the apply button enabled for the current selection.
    short m_bApplyEnabled = 0;

private:
    void DisableApply();
};
