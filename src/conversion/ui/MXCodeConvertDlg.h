#pragma once
// The "코드변환 대화상자" of the standard-code converter: the operator loads a code
// table, adds DXF and ZRM files and runs the conversion, which goes on a worker thread
// while the dialog stays open. The worker touches no widget: its progress reaches the
// dialog as queued calls. One run at a time in the whole program.
#include "conversion/MXCodeConvert.h"

#include <QDialog>
#include <memory>
#include <set>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;

class CMXCodeConvertDlg : public QDialog
{
public:
    enum
    {
        IDD = 403,
        IDC_TABLE_LIST = 1602,
        IDC_LOAD_TABLE = 5,
        IDC_FILE_LIST = 1601,
        IDC_ADD_FILES = 3,
        IDC_DELETE_FILES = 4,
        IDC_PROGRESS = 1607,
        IDC_STATUS = 1608,
        IDC_RUN = 1,
        IDC_CANCEL = 2,
    };

    explicit CMXCodeConvertDlg(QWidget* pParent = nullptr);
    // Stops a run that is still going (after its current file) before the dialog goes.
    ~CMXCodeConvertDlg() override;

    int DoModal();

    void OnLoadTable();
    void OnAddFiles();
    void OnDeleteFiles();
    void OnOK();
    void reject() override;

    // Reads the table file into the pairs; false (with a message) when it cannot be opened.
    bool ReadTableFile(const std::string& path);
    // True while this dialog's run goes on.
    bool IsRunning() const { return m_pThread != nullptr; }
    // Waits for this dialog's run to end (tests; the dialog's own close asks first).
    void WaitForRun();

    // The folder the table dialog opens in (profile value, else the program's table folder).
    static std::string TableFolder();

    std::string m_strTablePath;
    std::set<std::string> m_setFiles;
    MXCodePairArray m_arrCodePairs;

private:
    void FillFileList();
    void FillTableList();
    void EnableEditing(bool bEnable);
    void OnRunFinished();

    QTreeWidget* m_listTable = nullptr;
    QTreeWidget* m_listFiles = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_wndStatus = nullptr;
    std::unique_ptr<CMXCodeConverter> m_pConverter;
    QThread* m_pThread = nullptr;
};
