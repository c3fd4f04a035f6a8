#pragma once
// The modal dialog "속성 자동 입력" of the attribute auto insertion: where the settings
// come from (a workbook, an Attribute Define Table, or the fields of one layer set up
// here), the blank removal and the line threshold; "입력" runs it. The value dialog
// "속성 자동입력 - 입력 값 선택" chooses one field's insert type and value.
#include "Database/MXAttributeAutoInsertion.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CMXAttributeAutoInputValueDlg : public QDialog
{
public:
    enum
    {
        IDD = 259,
        IDC_NONE = 1182,
        IDC_LAYER_KIND = 1123,
        IDC_SELF_KIND = 1211,
        IDC_FIXED_KIND = 1184,
        IDC_LAYER = 1137,
        IDC_TEXT_ENTITY = 1212,
        IDC_SYMBOL_ENTITY = 1074,
        IDC_KEYWORDS = 1214,
        IDC_ROAD_LAYER = 1343,
        IDC_FIXED_VALUE = 1192,
    };

    explicit CMXAttributeAutoInputValueDlg(CMXVectorEngine* dataSet, QWidget* parent = nullptr);
    void OnInitDialog();
    int DoModal();
    void OnOK();
    // Radio clicks and keyword changes: what can be entered follows the value kind.
    void EnableControls();

    std::string m_strInsertType;
    std::string m_strInsertValue;
    std::string m_strRoadUserLayer;

protected:
    void accept() override { OnOK(); }

private:
    CMXVectorEngine* m_pVectorEngine = nullptr;
    QButtonGroup* m_pValueKind = nullptr;
    QComboBox* m_pLayerCombo = nullptr;
    QRadioButton* m_pTextEntity = nullptr;
    QRadioButton* m_pSymbolEntity = nullptr;
    QListWidget* m_pKeywords = nullptr;
    QLineEdit* m_pRoadLayer = nullptr;
    QLineEdit* m_pFixedValue = nullptr;
};

class CMXDBAttributeAutoInsertionDlg : public QDialog
{
public:
    enum
    {
        IDD = 194,
        IDC_EXCEL = 1096,
        IDC_DEFINE_TABLE = 1482,
        IDC_USER_DEFINED = 1483,
        IDC_WORKBOOK_PATH = 1387,
        IDC_BROWSE_EXCEL = 1143,
        IDC_TABLE_LIST = 1034,
        IDC_LOAD_TABLE = 1144,
        IDC_USER_LAYER = 1063,
        IDC_LAYER = 1137,
        IDC_FIELDS = 1191,
        IDC_REMOVE_BLANKS = 1035,
        IDC_THRESHOLD = 1404,
        IDC_INSERT = 1142,
        IDC_RIVER_LIST = 1036,
        IDC_COPY_FLOW = 1543,
        IDC_COPY_RIVER_NAMES = 1557,
    };
    enum
    {
        SOURCE_EXCEL = 0,
        SOURCE_DEFINE_TABLE = 1,
        SOURCE_USER_DEFINED = 2
    };

    CMXDBAttributeAutoInsertionDlg(CMXDBEngine* engine, CMXVectorEngine* dataSet, QWidget* parent = nullptr);
    ~CMXDBAttributeAutoInsertionDlg() override;

    void OnInitDialog();
    int DoModal();
    void OnSourceKind();
    void EnableControls();
    void OnBrowseExcel();
    void OnLoadTable();
    // Loads the define table into list 1034: 1 loaded, 0 not.
    int LoadDefineTable(const std::string& path);
    void OnLayerChanged();
    void OnFieldDblClk(int nRow);
    void OnInsert();

    CMXDBAttributeAutoInsertion& Insertion() { return m_insertion; }
    // The document's engines and edit history: each run becomes a step Undo takes back.
    void SetHistory(const CMXDBEngineArray* engines, CMXUndoManager* history)
    {
        m_insertion.m_pDBEngines = engines;
        m_insertion.m_pUndoManager = history;
    }
    std::string m_strTablePath;

private:
    void FillFieldList();
    int SourceKind() const;

    CMXDBAttributeAutoInsertion m_insertion;
    QButtonGroup* m_pSourceKind = nullptr;
    QLabel* m_pWorkbookPath = nullptr;
    QPushButton* m_pBrowseExcel = nullptr;
    QTreeWidget* m_pTableList = nullptr;
    QPushButton* m_pLoadTable = nullptr;
    QLineEdit* m_pUserLayer = nullptr;
    QComboBox* m_pLayerCombo = nullptr;
    QTreeWidget* m_pFieldList = nullptr;
    QCheckBox* m_pRemoveBlanks = nullptr;
    QLineEdit* m_pThreshold = nullptr;
};
