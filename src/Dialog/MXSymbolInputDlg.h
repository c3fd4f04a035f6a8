#pragma once
// The symbol input dialog ("기호 입력"): the symbol to place, its X and Y scale and its
// angle, with a preview of the symbol. Modeless, made hidden with the main frame, filled
// and shown by the symbol command; OK and Cancel end the input tool. The list keeps
// symbol numbers and looks them up in the data set it was filled from.
#include "Control/MXFrameClient.h"
#include "Dialog/MXInputDialogSupport.h"
#include "Vector/Edit/MXInputOptions.h"

#include <QDialog>

class CMXSymbol;
class CMXSymbolPreview;
class CMXVectorEngine;
class QLineEdit;
class QListWidget;
class QSpinBox;

class CMXSymbolInputDlg : public QDialog, public IMXSymbolInputOptions, public IMXFrameClient
{
public:
    enum
    {
        IDD = 137,
        IDC_SCALE_X = 1108,
        IDC_SCALE_Y = 1109,
        IDC_ANGLE = 1110,
        IDC_SPIN = 1111,
        IDC_PREVIEW = 1113,
        IDC_LIST = 1114
    };
    explicit CMXSymbolInputDlg(QWidget* parent = nullptr);
    ~CMXSymbolInputDlg() override;

    // Lists the data set's symbols by name and selects the first; null empties the list.
    void FillSymbolList(CMXVectorEngine* pDataSet);
    void OnSymbolSelChange();
    void OnAngleSpin(int nStep);

    // IMXSymbolInputOptions: the number of the selected symbol (-1 for none); the number
    // fields are read from the controls first.
    int GetSelectedSymbol() override;
    double GetAngle() override;
    double GetScaleX() override;
    double GetScaleY() override;

    // Enter and Esc both end the input tool.
    void accept() override;
    void reject() override;

protected:
    // The dialog has no buttons: Enter stands for OK.
    void keyPressEvent(QKeyEvent* event) override;

public:
    // IMXFrameClient: the list follows the open map's symbols.
    void OnSymbolsChanged(CMXVectorEngine* pDataSet) override { FillSymbolList(pDataSet); }
    void OnDocumentCleared() override { FillSymbolList(nullptr); }
    // The data set listed leaves the map: the list and the preview empty.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override
    {
        if (pDataSet && pDataSet == m_pDataSet)
            FillSymbolList(nullptr);
    }

    CMXSymbolPreview* Preview() const { return m_wndPreview; }

    MXViewMessageSender m_fnSend;
    double m_dAngle = 0.0;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;

private:
    void ReadControls();
    const CMXSymbol* SelectedSymbol() const;

    CMXSymbolPreview* m_wndPreview = nullptr;
    QListWidget* m_wndList = nullptr;
    QLineEdit* m_wndAngle = nullptr;
    QSpinBox* m_wndSpin = nullptr;
    QLineEdit* m_wndScaleX = nullptr;
    QLineEdit* m_wndScaleY = nullptr;
    CMXNumberField m_angleField;
    CMXNumberField m_scaleXField;
    CMXNumberField m_scaleYField;
    CMXVectorEngine* m_pDataSet = nullptr;
};

void MXInstallSymbolInputDialog();
