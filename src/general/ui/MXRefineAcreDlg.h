#pragma once
// "Refine Acre": the operator names the land-category (지류계) and farmland (경지계)
// layer groups and executes refine acre on them as one undo step. The dialog stays
// open after each execution until "Close".
#include <QDialog>

#include <string>

class CMXUndoManager;
class CMXVectorEngine;
class QLineEdit;

class CMXRefineAcreDlg : public QDialog
{
public:
    enum
    {
        IDD = 9159,
        IDC_LAND_CATEGORY = 1470,
        IDC_FARMLAND = 1006,
        IDC_EXECUTE = 1481,
    };

    explicit CMXRefineAcreDlg(QWidget* parent = nullptr);

    int DoModal();
    void OnExecute();

    // Set by the view before DoModal.
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    std::string m_strLandCategoryLayer = "D002";
    std::string m_strFarmlandLayer = "D001";

private:
    QLineEdit* m_pLandCategory = nullptr;
    QLineEdit* m_pFarmland = nullptr;
};
