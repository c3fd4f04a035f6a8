// The view's file and edit commands: references, importing files into the active data
// set, undo and redo.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXWaitCursor.h"
#include "Database/MXDBEngine.h"
#include "Dialog/MXReferenceDlg.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/ui/MXImageDlg.h"
#include "Platform/HeldPrompts.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXMergeProgress.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"
#include "view/MXViewProgressDlg.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace {

enum MXFileCommand : int
{
    MX_ID_FILE_IMPORT = 30003,
    MX_ID_REFERENCE = 32970,
    MX_ID_EDIT_UNDO = 57643,
    MX_ID_EDIT_REDO = 57644,
};

constexpr char kImportFilter[] =
    "Kartovia Files(*.zrm)|*.zrm|AutoCAD Files(*.dxf)|*.dxf|Shape Files(*.shp)|*.shp|TIFF File(*.tif)|*.tif|"
    "Mirox Files(*.kvs)|*.kvs|"
    "MicroStation Files(*.dgn)|*.dgn|";
// What a DGN import leaves out (it names each element type with its count afterwards).
constexpr char kDgnWarning[] = "DGN 파일의 곡선, B-spline 요소, 텍스트 노드와 복합 체인 안의 호는 가져오지 "
                               "않습니다.\r\n가져온 뒤 가져오지 않은 요소를 종류별 개수와 함께 알려 드립니다.\r\n"
                               "계속 진행하시겠습니까?";

// A reader that refused the file has told the operator why already.
void ReportReadFailure(const std::string& path, unsigned long nPromptsBefore)
{
    if (MXPromptsShown() == nPromptsBefore)
        MXMessageBox(path + " 파일을 불러오는데 실패하였습니다.", std::string(), MXPromptIcon::Error);
}

// Reads a file of another format into the data set through its installed reader; the
// data set keeps its own path. A format without a reader has said so already.
void ReadIntoDataSet(CMXVectorEngine& dataSet, const std::string& extension, const std::string& path,
                     const MXFormatOptions& options = MXFormatOptions())
{
    const bool bReader = MXHasFormatHandler(MXFormatOperation::Read, extension);
    const std::string ownPath = dataSet.m_pszFilePath;
    const unsigned long nPromptsBefore = MXPromptsShown();
    const int nResult = MXRunFormatHandler(MXFormatOperation::Read, extension, dataSet, nullptr, path, options);
    dataSet.m_pszFilePath = ownPath;
    if (nResult != MX_RESULT_SUCCESS && bReader)
        ReportReadFailure(path, nPromptsBefore);
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

bool CKartoviaView::OnFileCommand(int id)
{
    switch (id) {
    case MX_ID_REFERENCE:
        OnReference();
        return true;
    case MX_ID_FILE_IMPORT:
        OnFileImport();
        return true;
    case MX_ID_EDIT_UNDO:
    case MX_ID_EDIT_REDO:
        OnEditUndo(id == MX_ID_EDIT_REDO);
        return true;
    default:
        return false;
    }
}

bool CKartoviaView::OnUpdateFileCommand(int id, bool& bEnabled, bool& bChecked)
{
    switch (id) {
    case MX_ID_REFERENCE:
    case MX_ID_FILE_IMPORT:
        bEnabled = m_pDoc != nullptr;
        bChecked = false;
        return true;
    case MX_ID_EDIT_UNDO:
        bEnabled = m_pDoc && m_pDoc->GetUndoManager().CanUndo();
        bChecked = false;
        return true;
    case MX_ID_EDIT_REDO:
        bEnabled = m_pDoc && m_pDoc->GetUndoManager().CanRedo();
        bChecked = false;
        return true;
    default:
        return false;
    }
}

void CKartoviaView::OnReference()
{
    CMXReferenceDlg* dialog = Host().ReferenceDialog();
    if (!dialog || !m_pDoc)
        return;
    // The running tool stays.
    dialog->SetMapFileSet(&m_pDoc->GetMapFileSet());
    dialog->SetDBEngineArray(&m_pDoc->GetDBEngines());
    dialog->FillList();
    dialog->show();
    dialog->raise();
}

void CKartoviaView::OnEditUndo(bool bRedo)
{
    if (!m_pDoc)
        return;
    CMXUndoManager& undo = m_pDoc->GetUndoManager();
    // A step that removed layers or definitions, or that changed layers' settings together
    // with its entities, changes what the layer panes show.
    const auto& records = bRedo ? undo.GetRedoList() : undo.GetUndoList();
    const bool bLayers =
        !records.empty() &&
        (records.back()->m_nKind == MX_UNDO_STRUCTURE ||
         (records.back()->m_nKind == MX_UNDO_MODIFIED && records.back()->m_mxExtraList.GetCount() > 0));
    if (bRedo)
        undo.Redo();
    else
        undo.Undo();
    CMXVectorEngine* active = m_pDoc->GetActiveVectorEngine();
    if (active)
        active->SetModified();
    if (bLayers && active)
        Host().UpdateLayerControls(active);
    MarkStale();
    Invalidate();
}

void CKartoviaView::OnFileImport()
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    CMXFileDialog dialog(true, "zrm", nullptr, MX_OFN_ALLOWMULTISELECT | MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         kImportFilter, this);
    dialog.SetTitle("Import File");
    if (dialog.DoModal() != MX_IDOK)
        return;
    std::vector<std::string> paths;
    for (MXSelectionPosition pos = dialog.GetStartPosition(); pos != 0;)
        paths.push_back(dialog.GetNextPathName(pos));

    std::optional<CMXWaitCursor> wait(std::in_place);
    const bool bWasEmpty = active->m_nNextEntityId == 0;
    for (const std::string& path : paths) {
        bool bEndAtOnce = false;
        const bool bGoOn = ImportOneFile(path, bEndAtOnce);
        if (bEndAtOnce) {
            wait.reset();
            MarkStale();
            Invalidate();
            return;
        }
        if (!bGoOn)
            break;
    }
    if (bWasEmpty)
        ZoomAll();
    Host().UpdateLayerControls(active);
    Host().UpdateTitle();
    wait.reset();
    MarkStale();
    Invalidate();
}

bool CKartoviaView::ImportOneFile(const std::string& path, bool& bEndAtOnce)
{
    CMXVectorEngine& active = *m_pDoc->GetActiveVectorEngine();
    CMXDBEngine* engine = ActiveDBEngine();
    const std::string extension = MXPathExtension(path);
    if (extension == "kvs") {
        MergeSeedFileWithProgress(path);
    } else if (extension == "zrm") {
        const unsigned long nPromptsBefore = MXPromptsShown();
        if (active.MergeZrmFile(path, engine) != MX_RESULT_SUCCESS)
            ReportReadFailure(path, nPromptsBefore);
    } else if (extension == "dxf" || extension == "dwg") {
        ReadIntoDataSet(active, extension, path);
    } else if (extension == "dgn") {
        if (MXPrompt(kDgnWarning, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) == MXPromptAnswer::Cancel)
            return false;
        MXFormatOptions options;
        options.levelTablePath = MXAppSettings().DGNTablePath;
        ReadIntoDataSet(active, extension, path, options);
        active.RecalcExtent();
    } else if (extension == "shp") {
        const unsigned long nPromptsBefore = MXPromptsShown();
        if (active.ImportShapefile(path, &m_pDoc->GetDBEngines()) != MX_RESULT_SUCCESS)
            ReportReadFailure(path, nPromptsBefore);
        active.RecalcExtent();
    } else if (extension == "zrb") {
        if (!ImportZrb(path)) {
            bEndAtOnce = true;
            return false;
        }
    } else if (extension == "tif") {
        ImportImage(path);
    } else {
        MXMessageBox("지원하지 않는 형식의 파일입니다");
        bEndAtOnce = true;
        return false;
    }
    return true;
}

bool CKartoviaView::MergeSeedFileWithProgress(const std::string& path)
{
    CMXVectorEngine& active = *m_pDoc->GetActiveVectorEngine();
    CMXDBEngine* engine = ActiveDBEngine();
    CMXMergeProgress progress;
    std::atomic<int> nResult{-1};
    CMXViewProgressDlg dialog(this);
    dialog.Create(this);
    dialog.setWindowTitle(QStringLiteral("Import"));
    dialog.SetRange(0, 100);
    dialog.show();
    m_bMapBusy = true;
    std::thread worker([&] { nResult = active.MergeSeedFileWithProgress(path, progress, engine); });
    // The window follows the merge until it returns; Cancel asks it to stop before its
    // next item.
    while (nResult < 0) {
        dialog.m_strStatus = progress.GetStatus();
        dialog.ShowStatus();
        dialog.SetPos(progress.GetPercent());
        if (dialog.CheckCancelButton())
            progress.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    m_bMapBusy = false;
    dialog.DestroyWindow();
    // What the merge's steps had to say was kept on the worker; it is shown here.
    const std::vector<MXPromptRequest> held = progress.GetHeldPrompts();
    MXShowHeldPrompts(held);
    if (nResult == MX_RESULT_SUCCESS || progress.IsCancelled())
        return true;
    // A reader that has said why it refused the file is not repeated by a general line.
    if (const std::string reason = progress.GetFailure(); !reason.empty())
        MXMessageBox(reason, std::string(), MXPromptIcon::Error);
    else if (held.empty())
        MXMessageBox("Import 할 수 없습니다.", std::string(), MXPromptIcon::Error);
    return false;
}

void CKartoviaView::ImportImage(const std::string& path)
{
    CMXImgEngine* images = Host().ImageEngine();
    if (!images || images->HasImage(path))
        return;
    const int nBefore = images->GetImageCount();
    // The engine places the image by its own georeference or the world file beside it.
    if (!images->AddImage(path)) {
        MXMessageBox(path + " 파일을 표시할 수 없습니다!", std::string(), MXPromptIcon::Warning);
        return;
    }
    if (nBefore == 0)
        images->SetActiveIndex(0);
    // The Images dialog lists the new image.
    if (auto* dialog = dynamic_cast<CMXImageDlg*>(Host().ModelessDialog(CMXImageDlg::IDD)))
        dialog->FillList();
    MarkStale();
    Invalidate();
    Host().RedrawIndex();
}

bool CKartoviaView::ImportZrb(const std::string& path)
{
    CMXVectorEngine& active = *m_pDoc->GetActiveVectorEngine();
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &active;
    const unsigned long nPromptsBefore = MXPromptsShown();
    if (!bridge.ReadZrb(path)) {
        ReportReadFailure(path, nPromptsBefore);
        return true;
    }
    CMXDBEngine* engine = ActiveDBEngine();
    if (!engine) {
        if (MXPrompt("데이터베이스가 존재하지 않습니다. 계속 진행하시겠습니까?", MXPromptButtons::OkCancel,
                     MXPromptAnswer::Cancel) == MXPromptAnswer::Cancel) {
            MXMessageBox(path + " 파일 불러오기를 취소하였습니다.");
            return false;
        }
        auto* made = new CMXDBEngine;
        made->m_nKind = MX_DBKIND_ACCESS;
        made->m_strDriver = MX_DRIVER_ACCESS;
        made->m_strPath = MXReplaceExtension(active.m_pszFilePath, "mdb");
        if (!active.ConnectDatabase(made, false)) {
            MXMessageBox("데이터베이스를 연결하지 못했습니다. 새로운 데이터베이스를 생성합니다.");
            if (active.CreateEmptyDatabaseAt(made, made->m_strPath) != MX_RESULT_SUCCESS ||
                !active.ConnectDatabase(made, false)) {
                delete made;
                made = nullptr;
            }
        }
        if (made) {
            made->m_nDataSetId = active.m_nDataSetId;
            made->m_pUndoManager = &m_pDoc->GetUndoManager();
            m_pDoc->GetDBEngines().Add(made);
            engine = made;
        }
    }
    const std::string attributes = MXReplaceExtension(path, "zrn");
    if (engine && FileExists(attributes)) {
        bridge.m_pDBEngine = engine;
        bridge.ImportZrnToDatabase(attributes);
    }
    active.RecalcExtent();
    return true;
}
