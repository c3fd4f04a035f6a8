#pragma once
// The modeless attribute search dialog "속성 검색": a data set (File), one of its
// attribute tables (Table), optionally one field (Field), a search word and Exact or
// Partial matching; the matches are listed with every field of the table as a column
// (MXAttributeSearch does the search). View selects a listed entity and zooms the
// active view to it.
#include "Database/MXAttributeSearch.h"
#include "Vector/Engine/MXDataSetObserver.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXMapFileSet;
class CMXSelect;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

class CMXAttributeSearchDlg : public QDialog, public IMXDataSetObserver
{
    Q_OBJECT
public:
    enum
    {
        IDD = 141,
        IDC_FILE = 1256,
        IDC_LIST = 1032,
        IDC_TABLE = 1016,
        IDC_FIELD = 1015,
        IDC_FIELD_CHECK = 1038,
        IDC_WORD = 1001,
        IDC_SEARCH = 1117,
        IDC_EXACT = 1039,
        IDC_PARTIAL = 1040,
        IDC_CATEGORY = 1118,
        IDC_VIEW = 1119,
        IDC_OK = 1,
        IDC_CANCEL = 2,
    };

    explicit CMXAttributeSearchDlg(QWidget* parent = nullptr);
    ~CMXAttributeSearchDlg() override;

    // Lists the loaded data sets again and empties the result list.
    void Refresh();
    void OnFileChange();
    void OnTableChange();
    void OnFieldCheck();
    void OnExact() { m_nMatching = MX_SEARCH_EXACT; }
    void OnPartial() { m_nMatching = MX_SEARCH_PARTIAL; }
    // "검색": columns for the table's fields, then the matching rows.
    void OnSearch();
    void RunSearch();
    void OnView();
    void OnOK();
    // Entities are leaving their data sets: the listed rows would name them, so the
    // list is emptied.
    void OnObjectsLeaving() override;

    QTableWidget* List() const { return m_pList; }
    // The entity of a result row (null for the rows of a query).
    CMXEntity* RowEntity(int nRow) const;

    std::string m_strCategory;
    std::string m_strFieldName;
    std::string m_strTableName;
    int m_bFieldCheck = 0;
    std::string m_strSearchWord;
    int m_nMatching = MX_SEARCH_EXACT;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    CMXDBEngineArray* m_pDBEngines = nullptr;
    short m_nDataSetId = 0;

    // The active document's selection (null without one), a message to the active view
    // and one to every view of the active document; the main frame sets them.
    std::function<CMXSelect*()> m_fnGetSelect;
    std::function<std::intptr_t(int, std::uintptr_t, std::intptr_t)> m_fnSendToActiveView;
    std::function<void(int, std::uintptr_t, std::intptr_t)> m_fnSendToViews;

protected:
    void accept() override { OnOK(); }

private:
    void ReadControls();
    void ShowControls();
    void FillFields();
    CMXDBEngine* Engine() const;
    CMXVectorEngine* DataSet() const;
    void SetCell(int nRow, int nColumn, const std::string& text, CMXEntity* pEntity);

    QComboBox* m_pFile = nullptr;
    QComboBox* m_pTable = nullptr;
    QComboBox* m_pField = nullptr;
    QCheckBox* m_pFieldCheck = nullptr;
    QLineEdit* m_pWord = nullptr;
    QLineEdit* m_pCategory = nullptr;
    QRadioButton* m_pExact = nullptr;
    QRadioButton* m_pPartial = nullptr;
    QTableWidget* m_pList = nullptr;
    std::vector<CMXEntity*> m_rowEntities;
};
