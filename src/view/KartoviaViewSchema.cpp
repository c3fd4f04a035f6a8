// The view's attribute schema commands: the schema file, schema view, table-field and
// attribute update dialogs, each on the document's attribute stores.
#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "Database/ui/MXAddTableFieldDlg.h"
#include "Database/ui/MXAttributeUpdateDlg.h"
#include "Database/ui/MXSchemaFileDlg.h"
#include "Database/ui/MXSchemaManageDlg.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

namespace {

void ShowConnectFirst()
{
    MXMessageBox("First, Connect Database...", "Warning!!", MXPromptIcon::Information);
}

} // namespace

CMXDBEngine* CKartoviaView::ActiveDBEngine() const
{
    if (!m_pDoc)
        return nullptr;
    const CMXVectorEngine* dataSet = m_pDoc->GetActiveVectorEngine();
    return dataSet ? m_pDoc->GetDBEngines().FindByDataSetId(dataSet->m_nDataSetId) : nullptr;
}

void CKartoviaView::OnSchemaFile()
{
    EndCurrentTool();
    CMXDBEngine* engine = ActiveDBEngine();
    if (!engine) {
        ShowConnectFirst();
        return;
    }
    CMXSchemaFileDlg dialog(this);
    dialog.SetEngine(engine);
    // The tables the schema made reach the store with the map's next save.
    if (dialog.DoModal() == MX_IDOK && m_pDoc && m_pDoc->GetActiveVectorEngine())
        m_pDoc->GetActiveVectorEngine()->SetModified();
}

bool CKartoviaView::TakeStoreEntries(std::vector<MXDataSetEntry>& entries)
{
    EndCurrentTool();
    if (!m_pDoc || m_pDoc->GetDBEngines().GetSize() == 0) {
        ShowConnectFirst();
        return false;
    }
    for (CMXVectorEngine* dataSet : DataSets())
        entries.push_back({dataSet->m_nDataSetId, dataSet});
    return true;
}

void CKartoviaView::OnSchemaView()
{
    std::vector<MXDataSetEntry> entries;
    if (!TakeStoreEntries(entries))
        return;
    CMXSchemaViewDlg dialog(this);
    dialog.SetDataSets(entries, &m_pDoc->GetDBEngines());
    dialog.DoModal();
}

// The tables and fields of the stores as a tree.
void CKartoviaView::OnSchemaManage()
{
    std::vector<MXDataSetEntry> entries;
    if (!TakeStoreEntries(entries))
        return;
    CMXSchemaManageDlg dialog(this);
    dialog.SetDataSets(entries, &m_pDoc->GetDBEngines());
    dialog.DoModal();
}

void CKartoviaView::OnTableField()
{
    EndCurrentTool();
    CMXDBEngine* engine = ActiveDBEngine();
    if (!engine) {
        ShowConnectFirst();
        return;
    }
    CMXAddTableFieldDlg dialog(this);
    dialog.SetEngine(engine);
    dialog.SetHistory(&m_pDoc->GetDBEngines(), &m_pDoc->GetUndoManager());
    dialog.m_strDatabaseName = engine->m_strPath;
    dialog.DoModal();
    // The changed fields reach the store with the map's next save; a dialog that changed
    // nothing leaves the map as it was.
    if (dialog.Changed() && m_pDoc->GetActiveVectorEngine())
        m_pDoc->GetActiveVectorEngine()->SetModified();
}

void CKartoviaView::OnAttributeUpdate()
{
    EndCurrentTool();
    CMXDBEngine* engine = ActiveDBEngine();
    if (!engine) {
        ShowConnectFirst();
        return;
    }
    CMXAttributeUpdateDlg dialog(this);
    dialog.SetDataSet(m_pDoc->GetActiveVectorEngine(), engine);
    dialog.DoModal();
}
