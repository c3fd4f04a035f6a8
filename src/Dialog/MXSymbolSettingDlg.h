#pragma once
// The symbol library of the active data set ("기호 설정"): lists its symbol definitions
// with a preview, builds a new symbol from entities the operator picks in the map view,
// changes a symbol's name and origin, and removes symbols, with the placed symbols that
// show them when the operator agrees. It is modeless and lives as long as the main frame.
//
// The list keeps symbol numbers, not symbol addresses, and looks them up in the data set
// whenever it uses them.
#include "Control/MXFrameClient.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CMXCursorList;
class CMXRemovalStep;
class CMXSymbol;
class CMXSymbolPreview;
class CMXVectorEngine;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Asks for the name of a new symbol; OK stays disabled while the name is empty.
class CMXSymbolNameDlg : public QDialog
{
public:
    enum
    {
        IDD = 261,
        IDC_NAME = 1201
    };
    explicit CMXSymbolNameDlg(QWidget* parent = nullptr);
    // MX_IDOK with the name in m_strName, or MX_IDCANCEL. The parent is shown again
    // either way.
    int DoModal();

    QString m_strName;

private:
    QLineEdit* m_wndName = nullptr;
    QPushButton* m_wndOk = nullptr;
};

class CMXSymbolSettingDlg : public QDialog, public IMXFrameClient
{
public:
    enum
    {
        IDD = 252,
        IDC_LIST = 1114,
        IDC_NAME = 1201,
        IDC_PREVIEW = 1202,
        IDC_USE_ORIGIN = 1203,
        IDC_X = 1204,
        IDC_Y = 1205,
        IDC_Z = 1206,
        IDC_ADD = 1200,
        IDC_CHANGE = 1207,
        IDC_REMOVE = 1144
    };

    explicit CMXSymbolSettingDlg(QWidget* parent = nullptr);
    ~CMXSymbolSettingDlg() override;

    // Shows the data set's symbols (null: none, and the fields are emptied).
    void SetVectorEngine(CMXVectorEngine* pDataSet);
    CMXVectorEngine* GetVectorEngine() const { return m_pDataSet; }
    // The picking ended at (x, y): asks for a name and adds a symbol made of the picked
    // entities, with (x, y) as its origin. Returns MX_TOOL_CHANGED in every case.
    short CreateSymbol(double x, double y, CMXCursorList& entities);

    // Buttons and list.
    void OnAdd();
    void OnChange();
    void OnRemove();
    void OnItemChanged();
    void OnHeaderClicked();
    void OnUseOriginClicked();

    // The numbers of the selected symbols, in list order.
    std::vector<std::int16_t> SelectedSymbolIds() const;
    CMXSymbolPreview* Preview() const { return m_wndPreview; }

    // IMXFrameClient: the symbol dialogs follow the open map.
    void OnSymbolsChanged(CMXVectorEngine* pDataSet) override { SetVectorEngine(pDataSet); }
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override;
    // The data set shown leaves the map: the list, the preview and the fields empty.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;

private:
    void FillList();
    CMXSymbol* SymbolOfItem(int nRow) const;
    void ShowSymbol(const CMXSymbol* symbol, bool bWithOrigin);
    bool RemoveSymbols(CMXRemovalStep& removal, const std::vector<std::int16_t>& ids);

    CMXVectorEngine* m_pDataSet = nullptr;
    QTreeWidget* m_wndList = nullptr;
    QLineEdit* m_wndName = nullptr;
    CMXSymbolPreview* m_wndPreview = nullptr;
    QCheckBox* m_wndUseOrigin = nullptr;
    QLineEdit* m_wndX = nullptr;
    QLineEdit* m_wndY = nullptr;
    QLineEdit* m_wndZ = nullptr;
    // The next header click sorts in ascending order when set.
    bool m_bSortAscending = false;
};

// Registers the dialog with the main frame, which makes it hidden at start.
void MXInstallSymbolSettingDialog();
