#pragma once
// "Amalgamation": the operator chooses the road-area and centre-line layer groups, the
// small-road layer and the width; OK moves the narrow road polygons (and those no centre
// line comes near) into "Amalgamation Error" as one undo step and closes the dialog.
#include "Dialog/MXInputDialogSupport.h"

#include <QDialog>

#include <string>

class CMXUndoManager;
class CMXVectorEngine;
class QComboBox;
class QLineEdit;

class CMXAmalgamationDlg : public QDialog
{
public:
    enum
    {
        IDD = 314,
        IDC_ROAD_AREA = 1398,
        IDC_CENTRE_LINE = 1399,
        IDC_SMALL_ROAD = 1396,
        IDC_WIDTH = 1395,
    };

    explicit CMXAmalgamationDlg(QWidget* parent = nullptr);

    int DoModal();
    void OnInitDialog();
    // Reads the controls and runs; the dialog stays open when a value is refused or the
    // operator declines to go on without a small-road layer.
    void OnOK();

    // Set by the view before DoModal.
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    double m_dWidth = 3.0;
    std::string m_strSmallRoadLayer = "3119";
    // Whether the last run had to make the error layer (the layer controls then change).
    bool m_bLayerMade = false;

private:
    void ShowValues();

    QComboBox* m_pRoadArea = nullptr;
    QComboBox* m_pCentreLine = nullptr;
    QLineEdit* m_pSmallRoad = nullptr;
    QLineEdit* m_pWidth = nullptr;
    CMXNumberField m_number;
};
