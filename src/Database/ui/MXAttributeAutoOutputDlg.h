#pragma once
// The modeless dialog "속성 자동출력" of the attribute auto output: the source layer and
// its fields (each written or not, as text or as symbol), the value-to-symbol table, an
// optional fixed symbol, the output layer and the text style. "출력" writes the outputs
// of every entity; while the dialog is open the view passes map clicks to OnMapClick.
// The modal "Attribute Symbol Mapping" dialog edits one entry of the table.
#include "Database/MXAttributeAutoOutput.h"

#include <QDialog>
#include <QTreeWidget>

#include <functional>

class CMXSymbolPreview;
class CMXSymbolList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The field list: column 0 checked when the field is written, column 1 checked when it
// is written as a symbol ("Symbol") rather than as text ("Non-Symbol").
class CMXSymbolCheckListCtrl : public QTreeWidget
{
public:
    explicit CMXSymbolCheckListCtrl(QWidget* parent = nullptr);
    void AddField(const std::string& name);
    bool IsChecked(int nRow) const;
    bool IsSymbol(int nRow) const;
    void SetChecked(int nRow, bool bChecked);
    void SetSymbol(int nRow, bool bSymbol);
};

class CMXAttributeSymbolMappingDlg : public QDialog
{
public:
    enum
    {
        IDD = 304,
        IDC_SYMBOL = 1426,
        IDC_PREVIEW = 1202,
        IDC_VALUE = 1003,
    };
    enum
    {
        MODE_ADD = 1,
        MODE_CHANGE = 2
    };

    CMXAttributeSymbolMappingDlg(int nMode, CMXSymbolList* symbols, CMXAttributeSymbolMapItem* item,
                                 QWidget* parent = nullptr);
    void OnInitDialog();
    int DoModal();
    void OnOK();
    void SelectItemSymbol();

protected:
    void accept() override { OnOK(); }

private:
    void ShowSelectedSymbol();

    int m_nMode = MODE_ADD;
    CMXSymbolList* m_pSymbols = nullptr;
    CMXAttributeSymbolMapItem* m_pItem = nullptr;
    QComboBox* m_pSymbolCombo = nullptr;
    CMXSymbolPreview* m_pPreview = nullptr;
    QLineEdit* m_pValue = nullptr;
};

class CMXAttributeAutoOutputDlg : public QDialog
{
public:
    enum
    {
        IDD = 258,
        IDC_LAYER_GROUP = 1063,
        IDC_LAYER = 1137,
        IDC_FIXED_SYMBOL = 1075,
        IDC_SYMBOL = 1340,
        IDC_FIELDS = 1191,
        IDC_MAPPINGS = 1008,
        IDC_ADD_MAPPING = 1029,
        IDC_DELETE_MAPPING = 1030,
        IDC_CHANGE_MAPPING = 1031,
        IDC_ONE_DECIMAL = 1035,
        IDC_OUTPUT_LAYER = 1195,
        IDC_TEXT_STYLE = 1358,
        IDC_OUTPUT = 1193,
    };

    explicit CMXAttributeAutoOutputDlg(QWidget* parent = nullptr);
    ~CMXAttributeAutoOutputDlg() override;

    // Before Create: the active data set, its engine and the document's undo manager.
    void SetDataSet(CMXVectorEngine* dataSet, CMXDBEngine* engine, CMXUndoManager* undo);
    CMXAttributeSymbolMap& Map() { return m_output.m_map; }
    // Fills the controls (OnInitDialog); the caller shows the dialog.
    void Create();

    void OnInitDialog();
    void OnSourceLayerChanged();
    void OnFixedSymbol();
    void OnOutput();
    void OnAddMapping();
    void OnDeleteMapping();
    void OnChangeMapping();
    // "닫기": tells the owner (which saves the table), keeps the position and hides.
    void OnCancel();
    // A map click (entity given for step 0): -1 refused, 0 otherwise.
    short OnMapClick(CMXEntity* entity, double dX, double dY);
    int GetClickStep() const { return m_output.m_nClickStep; }
    void SetClickStep(int nStep) { m_output.m_nClickStep = nStep; }

    // Called by "닫기" before the dialog hides.
    std::function<void()> m_onClosed;

protected:
    void reject() override { OnCancel(); }

private:
    // Takes the control values into the output settings.
    void UpdateData();
    void FillFieldList();
    void RefreshMappingList();
    // Items of the selected rows of the mapping list.
    std::vector<CMXAttributeSymbolMapItem*> SelectedMappings() const;

    CMXAttributeAutoOutput m_output;
    QLineEdit* m_pLayerGroup = nullptr;
    QComboBox* m_pLayerCombo = nullptr;
    QCheckBox* m_pFixedSymbol = nullptr;
    QComboBox* m_pSymbolCombo = nullptr;
    CMXSymbolCheckListCtrl* m_pFieldList = nullptr;
    QTreeWidget* m_pMappingList = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pChange = nullptr;
    QCheckBox* m_pOneDecimal = nullptr;
    QLineEdit* m_pOutputLayer = nullptr;
    QComboBox* m_pTextStyleCombo = nullptr;
};
