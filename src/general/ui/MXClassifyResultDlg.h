#pragma once
// "분류 결과": what the last classification wrote, shown when a run finishes. A text
// above names the file; the list below gives each layer of the file with its layer
// group, the entities the layer holds in the map ("Src Count") and those the file
// received ("Dst Count"). A click on the layer or group column's header sorts by it,
// the first click descending, the next ascending. The main frame makes the dialog once,
// hidden, and keeps it.
#include "general/MXGenerClassification.h"

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;
class QTableWidget;

class CMXClassifyResultDlg : public QDialog
{
public:
    enum
    {
        IDD = 386,
        IDC_RESULT_LIST = 1588,
        IDC_RESULT_TEXT = 1589,
    };

    explicit CMXClassifyResultDlg(QWidget* pParent = nullptr);

    // Fills the text and the list from the run and shows the dialog.
    void ShowResult(const CMXGenerClassification& run);
    // What the run wrote, as the dialog's text says it: the file, its layers and entities,
    // and the entities it could not move.
    static std::string ResultText(const CMXGenerClassification& run);
    // A click on the header of a column.
    void OnColumnClick(int nColumn);

private:
    void FillList();

    QPlainTextEdit* m_wndText = nullptr;
    QTableWidget* m_wndList = nullptr;
    std::vector<MXClassifyLayerCount> m_arrCounts;
    // Per sortable column: true when its next sort is ascending.
    bool m_bAscending[2] = {true, true};
};

// Registers the dialog with the frame's modeless dialogs.
void MXInstallClassifyResultDialog();
