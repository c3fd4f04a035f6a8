#pragma once
// The change-entity-information dialog ("객체 정보 변경"): which drawing attributes the
// change-entity-information tool changes and to what. Its layer list holds the system
// layers of the active data set by number and follows the frame's layer controls.
// Modeless, made hidden with the main frame and shown by the command; 변경 applies
// through the active view, Enter and Esc end the tool.
#include "Control/MXFrameClient.h"
#include "Control/MXToolDialogWindow.h"
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXChangeOptions.h"

#include <QDialog>

class CMXUserLayerList;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CMXChangeEntityInfoDlg : public QDialog,
                               public IMXChangeEntityInfoOptions,
                               public IMXFrameClient,
                               public IMXToolDialogWindow
{
public:
    enum
    {
        IDD = 240,
        IDC_BYLAYER_CHANGE = 1139,
        IDC_BY_LAYER = 1096,
        IDC_BY_ENTITY = 1073,
        IDC_LAYER = 1077,
        IDC_LAYER_LIST = 1137,
        IDC_COLOR = 1078,
        IDC_COLOR_BUTTON = 1015,
        IDC_COLOR_SWATCH = 1138,
        IDC_LINE_TYPE = 1079,
        IDC_LINE_TYPE_LIST = 1016,
        IDC_WIDTH = 1081,
        IDC_WIDTH_LIST = 1017,
        IDC_APPLY = 1207
    };
    explicit CMXChangeEntityInfoDlg(QWidget* parent = nullptr);
    ~CMXChangeEntityInfoDlg() override;

    // The system layers of every user layer of the list, by name with their numbers; the
    // first one's colour, line type and width become the dialog's. Without a list the
    // combo shows "<None>".
    void FillLayerCombo(const CMXUserLayerList* pUserLayers);

    void OnByLayerChange();
    void OnByLayer();
    void OnByEntity();
    void OnLayer();
    void OnChooseColor();
    void OnApply();

    // IMXChangeEntityInfoOptions.
    int GetChangeFlags() override;
    int GetByLayerChoice() override { return m_nByLayer; }
    short GetLayerNumber() override { return m_nLayer; }
    std::uint32_t GetColor() override { return m_crColor; }
    int GetLineType() override { return m_nLineType; }
    int GetWidth() override { return m_nWidth; }
    void EnableApply(bool bEnable) override;

    // IMXFrameClient: the layer list follows the data set the frame shows.
    void RefillLayerLists(const CMXUserLayerList* pUserLayers) override { FillLayerCombo(pUserLayers); }
    // The layer list holds names and numbers only, and the tool the dialog serves ends
    // with the view when its data set leaves: nothing to forget here.
    void OnDataSetLeaving(CMXVectorEngine*) override {}
    // IMXToolDialogWindow: the apply button goes off with the tool.
    void OnToolEnded(MXDialogAction action) override;

    // Enter and Esc end the tool, then hide the dialog.
    void accept() override;
    void reject() override;

    MXViewMessageSender m_fnSend;
    int m_bByLayerChange = 0;
    int m_nByLayer = MX_BYLAYER_SET;
    int m_bLayer = 0;
    short m_nLayer = 0;
    int m_bColor = 0;
    std::uint32_t m_crColor = 0xC0C0C0;
    int m_bLineType = 0;
    int m_nLineType = 0;
    int m_bWidth = 0;
    int m_nWidth = 1;

private:
    void ReadControls();
    void ShowValues();
    void EnableEntityControls(bool bEnable);

    QCheckBox* m_wndByLayerChange = nullptr;
    QRadioButton* m_wndByLayer = nullptr;
    QRadioButton* m_wndByEntity = nullptr;
    QCheckBox* m_wndLayer = nullptr;
    QComboBox* m_wndLayerList = nullptr;
    QCheckBox* m_wndColor = nullptr;
    QPushButton* m_wndColorButton = nullptr;
    QLabel* m_wndSwatch = nullptr;
    QCheckBox* m_wndLineType = nullptr;
    QComboBox* m_wndLineTypeList = nullptr;
    QCheckBox* m_wndWidth = nullptr;
    QComboBox* m_wndWidthList = nullptr;
    QPushButton* m_wndApply = nullptr;
};
