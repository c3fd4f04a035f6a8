#pragma once
// The options dialog of polygon making ("Polygon 제작"): the layers whose lines are used,
// the target layer, the error layer, the selection and symbol modes. "제작" asks the
// active view to run the tool; "선 삭제" removes the lines of the layers a line-deletion
// table names. Modeless, made hidden with the main frame and shown by the command; its
// layer lists follow the frame's layer changes, so that it never hands on a layer that
// is gone.
#include "Control/MXFrameClient.h"
#include "Dialog/MXInputDialogSupport.h"
#include "Utility/MXMakePolygonTool.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class CMXOperationProgressDlg;
class CMXUserLayerList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

class CMXMakePolygonDlg : public QDialog, public IMXMakePolygonOptions, public IMXFrameClient
{
public:
    enum
    {
        IDD = 250,
        IDC_FROM_SELECTION = 1075,
        IDC_DELETE_SOURCE = 1076,
        IDC_IN_SYMBOL = 1035,
        IDC_SYMBOL_LAYER = 1389,
        IDC_ERROR_LAYER = 1239,
        IDC_USER_LAYERS = 1096,
        IDC_SYSTEM_LAYERS = 1376,
        IDC_AVAILABLE = 1145,
        IDC_CHOSEN = 1143,
        IDC_ADD = 1142,
        IDC_REMOVE = 1144,
        IDC_TARGET = 1137,
        IDC_MAKE = 1140,
        IDC_DELETE_LINES = 1029,
    };

    explicit CMXMakePolygonDlg(QWidget* parent = nullptr);
    ~CMXMakePolygonDlg() override;

    // The active data set's layers (null: none): the target combo and the lists refill.
    // The chosen layers and the target stay while their layers are still listed.
    void SetUserLayerList(const CMXUserLayerList* pList);
    void FillLayerLists();
    void OnAdd();
    void OnRemove();
    void OnMake();
    void OnDeleteLines();
    void UpdateControls();
    // A click on a list's column header sorts that list by the column's text.
    void SortLayerList(QTreeWidget* list, int nColumn);
    void accept() override {}
    void reject() override;

    // IMXMakePolygonOptions
    bool IsFromSelection() override;
    bool IsInSymbol() override;
    bool IsDeleteSource() override;
    std::string GetSymbolLayerName() override;
    std::string GetErrorLayerName() override;
    std::vector<CMXSystemLayer*> GetChosenLayers() override { return m_arrChosen; }
    CMXSystemLayer* GetTargetLayer() override;
    bool ContinueWithFreeEnds(int nCount) override;
    IMXOperationProgress* GetProgress() override;

    // IMXFrameClient: layers added, deleted or brought back; the map closed.
    void RefillLayerLists(const CMXUserLayerList* pList) override;
    void OnDocumentCleared() override;
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override;
    // The data set whose lines are used leaves the map: its layers are forgotten, and "제작"
    // says that the map was closed until the command starts again on an open map.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;

    // Sends to the active view; tests replace it.
    MXViewMessageSender m_fnSend;
    // The free-ends question ("계속 진행" true, "오류 표시" false); tests replace it.
    std::function<bool(const std::string& text)> m_fnAskFreeEnds;
    // The data set whose lines "선 삭제" removes, with the history of its document.
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;

private:
    // Whether the layer (or, for a user layer's entry, the group) is still listed.
    bool IsListed(const void* pLayer, bool bGroup) const;
    // The target as typed: the first entry the text begins; otherwise the operator is
    // told, the first entry is selected and false comes back.
    bool CheckTypedTarget();

    const CMXUserLayerList* m_pUserLayers = nullptr;
    std::vector<CMXSystemLayer*> m_arrChosen;
    // The map the dialog served was closed (its data set left) since it was last given one.
    bool m_bMapClosed = false;
    // Per list and column: the last sort was descending. The first click sorts descending.
    std::map<std::pair<QTreeWidget*, int>, bool> m_sortDescending;
    std::unique_ptr<CMXOperationProgressDlg> m_pProgress;
    QTreeWidget* m_wndAvailable = nullptr;
    QTreeWidget* m_wndChosen = nullptr;
    QComboBox* m_wndTarget = nullptr;
    QLineEdit* m_wndErrorLayer = nullptr;
    QLineEdit* m_wndSymbolLayer = nullptr;
    QCheckBox* m_wndFromSelection = nullptr;
    QCheckBox* m_wndInSymbol = nullptr;
    QCheckBox* m_wndDeleteSource = nullptr;
    QRadioButton* m_wndUserLayers = nullptr;
    QRadioButton* m_wndSystemLayers = nullptr;
    QWidget* m_wndAdd = nullptr;
    QWidget* m_wndRemove = nullptr;
};

// The free-ends question as the dialog "Make Polygon Error" asks it.
bool MXAskMakePolygonFreeEnds(QWidget* parent, const std::string& text);

// Registers the dialog with the frame.
void MXInstallMakePolygonDialog();
