#pragma once
// "Insert Features": the operator chooses an Insert Table, moves layer groups of the
// active map (and image and elevation files) into the list of what is inserted, and
// inserts them from the active map or from every map file of a list.
#include "FrameworkData/MXFWDInsertFeatures.h"

#include <QDialog>
#include <string>

class CMXImgEngine;
class CSDM;
class QLineEdit;
class QTreeWidget;

class CMXFWDInsertFeaturesDlg : public QDialog, public CMXFWDInsertFeatures
{
    Q_OBJECT
public:
    enum
    {
        IDD = 9151
    };

    explicit CMXFWDInsertFeaturesDlg(QWidget* parent = nullptr);

    void SetDataSet(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    void SetAttributeEngine(CMXDBEngine* pEngine) { m_pAttributeEngine = pEngine; }
    void SetImageEngine(CMXImgEngine* pImages) { m_pImageEngine = pImages; }
    void SetElevationModel(CSDM* pModel) { m_pElevationModel = pModel; }

    void OnInitDialog();
    int DoModal();
    void FillLayerList();

    void OnBrowseTable();
    void OnAddLayers();
    void OnRemoveLayers();
    void OnLoadRasterFiles();
    void OnFileAdd();
    void OnFileDelete();
    void OnInsert();
    void InsertDataSet();
    void InsertFiles();

    std::string m_strTablePath;

private:
    void RefreshClassList();
    void ShowReport(const MXFWDInsertReport& report, const std::string& done);

    CMXImgEngine* m_pImageEngine = nullptr;
    CSDM* m_pElevationModel = nullptr;
    QLineEdit* m_pTablePath = nullptr;
    QTreeWidget* m_pLayerList = nullptr;
    QTreeWidget* m_pClassList = nullptr;
    QTreeWidget* m_pFileList = nullptr;
};
