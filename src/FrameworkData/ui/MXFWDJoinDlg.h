#pragma once
// "Framework Join": the sheet edges come from the sheet frames of the open map (or a
// join table file); "Batch Join" joins, edge by edge, the framework features that meet
// there (or, in the inner mode, the line pieces inside each sheet) and writes the result
// back to the framework database, logging every step. The joining happens in a scratch
// data set of its own: the open map is only read, and "Extract" loads the features at
// the chosen edges into it for viewing.
#include "FrameworkData/MXFWDJoin.h"
#include "FrameworkData/MXSpatialDB.h"

#include <QDialog>
#include <string>
#include <vector>

class CMXUndoManager;
class CMXVectorEngine;
class QLineEdit;
class QTreeWidget;

class CMXFWDJoinDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 306
    };

    explicit CMXFWDJoinDlg(QWidget* parent = nullptr);

    void SetDataSet(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    void SetUndoManager(CMXUndoManager* pUndo) { m_pUndoManager = pUndo; }

    void OnInitDialog();
    int DoModal();
    void OnSheetJoin();
    void OnInnerJoin();
    void OnBrowseTable();
    bool LoadTable(const std::string& path);
    void OnBrowseLog();
    void OnExtractCoord();
    void OnSaveCoord();
    // Loads the features at the selected edges into the open map; true when it did.
    bool OnExtract();
    void OnBatchJoin();

    std::vector<MXFWDJoinRow> m_rows;
    std::string m_strTablePath;
    std::string m_strLogPath;
    int m_nMode = CMXFWDJoin::SheetJoin;
    // The progress of a batch; null: the dialog's own progress window.
    IMXOperationProgress* m_pProgress = nullptr;

private:
    void SetMode(int nMode);
    void FillList();

    CMXSpatialDB m_db;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    QTreeWidget* m_pList = nullptr;
    QLineEdit* m_pTablePath = nullptr;
    QLineEdit* m_pLogPath = nullptr;
};
