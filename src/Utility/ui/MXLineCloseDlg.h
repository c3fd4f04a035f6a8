#pragma once
// The line-closing dialog ("선분 폐합"): picked lines or the lines of chosen layers, the
// layer chooser, and "실행", which has the map view run its line-closing tool. The main
// frame makes it once, hidden, and keeps it; its layer list follows the layers of the
// active data set, while the chosen layers stay between runs.
#include "Control/MXFrameClient.h"
#include "Control/MXToolDialogWindow.h"
#include "Dialog/MXInputDialogSupport.h"
#include "Utility/MXLineCloseTool.h"

#include <QDialog>

#include <vector>

class CMXLayerChooserBox;
class CMXSystemLayer;
class CMXUserLayerList;
class QCheckBox;

class CMXLineCloseDlg : public QDialog, public IMXLineCloseOptions, public IMXFrameClient, public IMXToolDialogWindow
{
public:
    enum
    {
        IDD = 9154,
        IDC_SELECTION_MODE = 1326,
        IDC_LAYERS = 1327,
        IDC_CHOSEN = 1328,
        IDC_ADD = 1329,
        IDC_REMOVE = 1330,
        IDC_RUN = 1331,
    };

    explicit CMXLineCloseDlg(QWidget* pParent = nullptr);
    ~CMXLineCloseDlg() override;

    // Lists every system layer of the user layers (null: none) and keeps the list for the
    // name lookups of the next run. The chosen layers stay. Returns 0.
    int SetUserLayerList(const CMXUserLayerList* pUserLayers);
    void OnSelectionMode();
    // "실행": looks the chosen layers up by name and has the view run the tool.
    void OnExecute();

    // IMXLineCloseOptions.
    bool IsSelectionMode() override;
    std::vector<CMXSystemLayer*> GetChosenLayers() override { return m_arrChosenLayers; }
    // IMXFrameClient: the frame's layer changes.
    void RefillLayerLists(const CMXUserLayerList* pUserLayers) override { SetUserLayerList(pUserLayers); }
    void OnDocumentCleared() override { SetUserLayerList(nullptr); }
    // The data set whose layers are listed leaves the map: its layers are forgotten.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;
    void OnToolEnded(MXDialogAction) override {}
    // The close box and Esc end the line-closing tool.
    void reject() override;

    MXViewMessageSender m_fnSend;
    int m_bSelectionMode = 1;

private:
    std::vector<CMXSystemLayer*> m_arrChosenLayers;
    const CMXUserLayerList* m_pUserLayers = nullptr;
    CMXLayerChooserBox* m_wndLayerBox = nullptr;
    QCheckBox* m_wndSelectionMode = nullptr;
};

// Registers the dialog with the frame's modeless dialogs.
void MXInstallLineCloseDialog();
