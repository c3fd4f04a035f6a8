#pragma once
// The references dialog ("References"): lists the data sets of the open document, the
// active one and its references, loads further map files as references, closes them,
// switches them on and off and makes another one the active data set. Modeless, made
// hidden with the main frame; the reference command gives it the document's data sets
// and attribute engines and shows it.
#include "Control/MXFrameClient.h"
#include "Dialog/MXInputDialogSupport.h"

#include <QDialog>

#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXMapFileSet;
class CMXVectorEngine;
class QTreeWidget;
class QTreeWidgetItem;
class MXReadReport;

class CMXReferenceDlg : public QDialog, public IMXFrameClient
{
public:
    enum
    {
        IDD = 228,
        IDC_LIST = 1045,
        IDC_SET_ACTIVE = 1046,
        IDC_ADD = 1047,
        IDC_REMOVE = 1050,
        IDC_CLOSE = 2,
    };
    explicit CMXReferenceDlg(QWidget* parent = nullptr);
    ~CMXReferenceDlg() override;

    // The document's data sets and engines (borrowed; null: no document).
    void SetMapFileSet(CMXMapFileSet* pMapFileSet) { m_pMapFileSet = pMapFileSet; }
    void SetDBEngineArray(CMXDBEngineArray* pEngines) { m_pDBEngineArray = pEngines; }
    // One row per data set in the set's order: path, description, "Active"/"Reference";
    // the check box shows whether the data set is drawn.
    void FillList();

    // The buttons. OnAdd asks for the files and loads them with AddFiles.
    void OnAdd();
    void AddFiles(const std::vector<std::string>& paths);
    void OnRemove();
    void OnSetActive();
    // The data set of a row; null when the row does not exist.
    CMXVectorEngine* DataSetOfRow(int nRow) const;

    // The frame's refresh reaches the list.
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override;
    void OnDataSetActivated(CMXVectorEngine*) override { FillList(); }
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;

    // Where the dialog's messages to the main frame go (tests record them).
    MXViewMessageSender m_fnSend;
    // A data set was removed or made active since the dialog was last closed.
    bool m_bChanged = false;
    // The storage kind and driver text the next loaded file gets.
    int m_nStorageKind = 0;
    std::string m_strDriver;

    // Enter does nothing; Close and Escape hide the dialog.
    void accept() override {}
    void reject() override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int nColumn);
    // Redraw, file set and index: what every change of the list is followed by.
    void SendRefresh();
    std::vector<int> SelectedRows() const;
    void LoadFile(const std::string& path);
    // Takes a file that could not be read out of the set again, with the engines made for
    // it, and tells the operator why.
    void RefuseFile(CMXVectorEngine& dataSet, CMXDBEngine* engine, const MXReadReport& report, bool bSeed,
                    unsigned long nPromptsBefore);
    // Asks whether to save a reference with unsaved changes; false: the operator
    // cancelled, or the save failed.
    bool SaveBeforeRemoving(CMXVectorEngine& dataSet);

    CMXMapFileSet* m_pMapFileSet = nullptr;
    CMXDBEngineArray* m_pDBEngineArray = nullptr;
    QTreeWidget* m_wndList = nullptr;
    bool m_bFilling = false;
};

// Registers the dialog with the main frame.
void MXInstallReferenceDialog();
