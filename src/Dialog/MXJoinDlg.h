#pragma once
// The join dialog ("객체 합치기"): the join base, the target layer and whether the
// sources are replaced; the operator picks the lines or polygons in the map and 병합
// joins them. The join command makes the dialog and ending the join tool destroys it;
// while it lives it is the tool that receives the map's clicks in the join mode.
#include "Control/MXFrameClient.h"
#include "Control/MXToolDialogWindow.h"
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXJoin.h"
#include "Vector/Edit/MXTool.h"

#include <QDialog>

class CMXUserLayerList;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class CMXJoinDlg : public QDialog,
                   public CMXTool,
                   public IMXToolDialogWindow,
                   public IMXHeldEntities,
                   public IMXFrameClient
{
public:
    enum
    {
        IDD = 239,
        IDC_TERRAIN_BASE = 1072,
        IDC_LAYER_BASE = 1123,
        IDC_ATTRIBUTE_BASE = 1074,
        IDC_TARGET_LABEL = 1124,
        IDC_TARGET_LAYER = 1137,
        IDC_DELETE_SOURCES = 1122,
        IDC_MERGE = 1198,
        IDC_ACRE_JOIN = 1075,
    };
    explicit CMXJoinDlg(QWidget* parent = nullptr);
    ~CMXJoinDlg() override;

    // The data set the join works in, its attribute engine (may be null) and the undo
    // manager; the target layers are those of the data set.
    void SetTarget(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager);
    void SetJoinBase(int nBase);
    void OnTerrainBase();
    void OnLayerBase();
    void OnAttributeBase();
    // Every system layer of every user layer, sorted by name; the first is chosen.
    void FillTargetLayers(CMXUserLayerList& userLayers);
    // The chosen target layer; null when there is none or it was deleted meanwhile.
    CMXSystemLayer* GetTargetLayer();
    void OnAcreJoin();

    // The picked lines (of two vertices or more and at least the join tolerance long)
    // and polygons are collected once each; 병합 is enabled from two of a kind on, and
    // further picks are then ignored. MX_TOOL_DONE.
    short OnMapClick(CMXCursorList& selected);
    // Drops what was collected unless the pick is still stepping through candidates.
    short OnMapRButtonDown(int nSelectState);
    void OnMerge();

    // CMXTool: the view's clicks in the join mode.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    void OnToolEnded(MXDialogAction action) override;
    // Picked lines and polygons that left the map are not joined.
    bool DropUnlinked(const CMXLinkedEntities& linked) override;
    // The map the join works in was closed or replaced: nothing of it is kept.
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override;
    // The data set the join works in leaves the map: nothing of it is kept.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;
    // The close box and Esc end the join tool.
    void reject() override;

    MXViewMessageSender m_fnSend;
    // The main frame's framework handle, taken when the dialog is made: the framework
    // client's reader while a framework database is connected, else null.
    IMXFrameworkAttributeReader* m_pFramework = nullptr;
    CMXJoin m_join;
    short m_bCollected = 0;
    int m_nJoinBase = MX_JOIN_BY_LAYER;
    int m_bDeleteSources = 1;
    int m_bAcreJoin = 0;

private:
    void ForgetDataSet();
    void ReadControls();
    void ShowControls();

    QRadioButton* m_wndTerrain = nullptr;
    QRadioButton* m_wndLayer = nullptr;
    QRadioButton* m_wndAttribute = nullptr;
    QComboBox* m_wndTarget = nullptr;
    QCheckBox* m_wndDeleteSources = nullptr;
    QPushButton* m_wndMerge = nullptr;
    QCheckBox* m_wndAcreJoin = nullptr;
};
