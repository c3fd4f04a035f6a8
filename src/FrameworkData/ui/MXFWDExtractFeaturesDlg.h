#pragma once
// Bringing framework features into the active data set: every category, chosen
// categories, a map number, a rectangle, a query of four combo boxes ("Easy SQL") or an
// SQL query typed by the operator. The images of the image category are offered for
// export to files instead (CMXFWDExtractImageDlg).
#include "Control/MXProgressDlg.h"
#include "FrameworkData/MXSpatialDB.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CMXVectorEngine;
class CMXVertex;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// The category classes offered, in this order; the last holds the images.
const std::vector<std::string>& MXFrameworkCategories();

class CMXFWDExtractImageDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXFWDExtractImageDlg(QWidget* parent = nullptr);
    void OnInitDialog();
    int DoModal();
    void OnSaveToFile();
    void OnOK();

    std::string m_strCategory;
    const std::vector<std::string>* m_pUFIDs = nullptr;
    int m_nChoice = 1;
    int m_bSave = 0;
    std::string m_strPath;

private:
    QTreeWidget* m_pList = nullptr;
    QCheckBox* m_pSave = nullptr;
    QLineEdit* m_pPath = nullptr;
};

class CMXFWDExtractFeaturesDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXFWDExtractFeaturesDlg(QWidget* parent = nullptr);

    void SetDataSet(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    void OnInitDialog();
    int DoModal();
    // Radio buttons: the mode and which controls may be used.
    void OnMode(int nMode);
    void OnItemChanged();
    void OnFeaturesChanged();
    void OnAttributeChanged();
    void OnOK();

    void ExtractClasses(const std::vector<std::string>& categories);
    // Reads one geometry table a step under the progress window, with Cancel.
    void ExtractTables(std::initializer_list<std::function<void()>> reads);
    void ExtractByMapNumber();
    void ExtractByLocation(const CMXVertex& first, const CMXVertex& second);
    bool ExtractBySQL();
    // A random colour whose channels lie in 100-127 or 150-249.
    static std::uint32_t MakeLayerColour();
    void StartProgress(int nCount);
    // Tells the operator what the extraction read, skipped (by reason) and why a query
    // failed (the server's text).
    void ReportExtraction();

    int m_nMode = 0;
    std::string m_strLeftBottomX, m_strLeftBottomY, m_strRightTopX, m_strRightTopY;
    std::string m_strMapNumber;
    std::string m_strSQL;
    std::string m_strValue;
    std::string m_strAttribute, m_strFeatures, m_strItem, m_strRelation;

private:
    void UpdateData(bool bSaveAndValidate);
    // The user layer of that name, found or made with two random colours.
    short CategoryLayer(const std::string& name);
    // The system layer of that name, found anywhere or made in the user layer; made active.
    void ActivateClassLayer(const std::string& name, short nUserLayerId);

    CMXSpatialDB m_db;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXProgressDlg m_progress;
    QTreeWidget* m_pClassList = nullptr;
    QComboBox* m_pItem = nullptr;
    QComboBox* m_pFeatures = nullptr;
    QComboBox* m_pRelation = nullptr;
    QComboBox* m_pAttribute = nullptr;
};
