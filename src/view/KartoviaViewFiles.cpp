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
#include "Platform/FrameServices.h"
#include "Platform/HeldPrompts.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCancel.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXReadReport.h"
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

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
// The merges' log of layers they found in another layer group, in the current folder.
constexpr char kImportLogName[] = "ImportLog.txt";
// What a DGN import leaves out (it names each element type with its count afterwards).
constexpr char kDgnWarning[] = "DGN 파일의 곡선, B-spline 요소, 텍스트 노드와 복합 체인 안의 호는 가져오지 "
                               "않습니다.\r\n가져온 뒤 가져오지 않은 요소를 종류별 개수와 함께 알려 드립니다.\r\n"
                               "계속 진행하시겠습니까?";

// The formats the Import command merges into the map (an image goes under it instead).
bool IsMergedFormat(const std::string& extension)
{
    for (const char* merged : {"kvs", "zrm", "zrb", "dxf", "dwg", "dgn", "shp"})
        if (extension == merged)
            return true;
    return false;
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Runs the read of a ZRM map for a merge into the data set. A map refused is named with
// why; a map read in part comes in only when the operator says so (the question names
// what was not read), and is then remembered as read in part.
int ReadZrmNamingDamage(CMXVectorEngine& dataSet, const std::string& path, const std::function<int()>& read)
{
    CMXReadReportScope scope;
    const int nResult = read();
    const MXReadReport& report = scope.Report();
    if (!report.IsDamaged() || MXCancelRequested())
        return nResult;
    // A part the operator did not want was read, not refused.
    if (nResult != MX_RESULT_SUCCESS) {
        if (MXPartReadAnswer(path) != false)
            MXMessageBox(path + " 파일을 읽는데 실패하였습니다.\n" + report.Summary(), std::string(),
                         MXPromptIcon::Error);
        return nResult;
    }
    const std::optional<bool> kept = MXKeepPartRead(path, report.Summary());
    if (kept == false)
        return MX_RESULT_FAILURE;
    dataSet.NoteReadInPart(path, report);
    if (!kept)
        MXMessageBox(path + " 파일의 일부만 읽었습니다.\n" + report.Summary(), std::string(), MXPromptIcon::Warning);
    return nResult;
}

// Reads a map file of another format into the data set through its reader, on the
// merge's worker; the data set keeps its own path. What the reader says is held and
// shown by the window afterwards.
int ReadIntoDataSet(CMXVectorEngine& dataSet, const std::string& extension, const std::string& path,
                    CMXDBEngine* engine, CMXDBEngineArray* engines)
{
    if (extension == "zrm")
        return ReadZrmNamingDamage(dataSet, path, [&] { return dataSet.MergeZrmFile(path, engine); });
    if (extension == "shp") {
        const int nResult = dataSet.ImportShapefile(path, engines);
        dataSet.RecalcExtent();
        return nResult;
    }
    const auto read = [&] {
        MXFormatOptions options;
        if (extension == "dgn")
            options.levelTablePath = MXAppSettings().DGNTablePath;
        const std::string ownPath = dataSet.m_pszFilePath;
        const int nResult = MXRunFormatHandler(MXFormatOperation::Read, extension, dataSet, nullptr, path, options);
        dataSet.m_pszFilePath = ownPath;
        if (extension == "dgn")
            dataSet.RecalcExtent();
        return nResult;
    };
    // A binary map read in part comes in only when the operator says so, as a text map does.
    return extension == "zrb" ? ReadZrmNamingDamage(dataSet, path, read) : read();
}

// What a data set holds, to tell what an import added to it.
struct DataSetCounts
{
    explicit DataSetCounts(const CMXVectorEngine& dataSet)
        : nEntities(dataSet.GetEntityCount()), nGroups(dataSet.m_mxUserLayerList.GetCount())
    {
        for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
            if (group)
                nLayers += group->m_mxSystemLayerList.GetCount();
    }
    int nEntities = 0;
    int nGroups = 0;
    int nLayers = 0;
};

// The size of the merges' log of layers found in another group (0 while there is none):
// what a merge appends to it comes after.
std::uintmax_t ImportLogSize()
{
    std::error_code error;
    const std::uintmax_t nSize = std::filesystem::file_size(kImportLogName, error);
    return error ? 0 : nSize;
}

int ImportLogLinesSince(std::uintmax_t nSizeBefore)
{
    std::ifstream log(kImportLogName, std::ios::binary);
    log.seekg(static_cast<std::streamoff>(nSizeBefore));
    const std::string added((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return static_cast<int>(std::count(added.begin(), added.end(), '\n'));
}

// The closing line of one imported file: what it added to the map, and where the merge's
// log of layers kept in another group went.
void ReportImported(const std::string& path, const CMXVectorEngine& dataSet, const DataSetCounts& before,
                    std::uintmax_t nLogSizeBefore, bool bInPart)
{
    const DataSetCounts after(dataSet);
    // A file read in part is not said to have come in: what was not read is named.
    std::string text =
        path +
        (bInPart ? " 파일의 일부만 가져왔습니다 (읽지 못한 내용: " + dataSet.ReadInPart(path) + "): 객체 "
                 : std::string(" 파일을 가져왔습니다: 객체 ")) +
        std::to_string(after.nEntities - before.nEntities) + "개";
    if (after.nGroups > before.nGroups)
        text += ", 레이어 그룹 " + std::to_string(after.nGroups - before.nGroups) + "개";
    if (after.nLayers > before.nLayers)
        text += ", 레이어 " + std::to_string(after.nLayers - before.nLayers) + "개";
    const std::string name = dataSet.m_pszFilePath.empty()
                                 ? std::string("새 지도")
                                 : std::filesystem::path(dataSet.m_pszFilePath).filename().string();
    MXFrameServices().AddCommandMessage(text + "를 " + name + "에 더했습니다 (저장 전).", MX_COMMAND_INFO);
    if (const std::uintmax_t nLogSize = ImportLogSize(); nLogSize > nLogSizeBefore) {
        std::error_code error;
        const std::filesystem::path log = std::filesystem::absolute(kImportLogName, error);
        MXFrameServices().AddCommandMessage("    다른 레이어 그룹에 이미 있는 레이어 " +
                                                std::to_string(ImportLogLinesSince(nLogSizeBefore)) +
                                                "개는 그 레이어에 넣었습니다. 목록: " + log.string(),
                                            MX_COMMAND_INFO);
    }
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The engine that takes the rows of an imported ZRM map into a map that has none: its
// tables are kept in memory until a save writes them with the map (a ZRM map's .zra), so
// nothing is written before and a save the operator declines leaves no file. None for a
// map whose store is a file of its own kind (a seed's database, a shapefile's .dbf).
CMXDBEngine* MakeEngineForRows(CMXVectorEngine& active, CMXDBEngineArray& engines, CMXUndoManager& undo)
{
    const std::string extension = MXPathExtension(active.m_pszFilePath);
    if (extension == "kvs" || extension == "shp")
        return nullptr;
    CMXDBEngine* engine = extension == "zrm" ? active.CreateDatabaseEngine() : nullptr;
    if (!engine)
        engine = new CMXDBEngine;
    engine->m_nKind = MX_DBKIND_ZRA;
    engine->m_strDriver = MX_DRIVER_ZRA;
    engine->m_pVectorEngine = &active;
    engine->m_nDataSetId = active.m_nDataSetId;
    engine->m_pUndoManager = &undo;
    engine->m_zraFile.Init();
    engine->m_bOpen = 1;
    engines.Add(engine);
    return engine;
}

// A seed map without a store takes the rows of a ZRM map it merges in the seed's own
// database, made for them: an empty store worked on through its working copy, which the
// next save copies to the store named in the map's binding record (a save the operator
// declines leaves no store). Null, with the reason, when none can be made.
CMXDBEngine* MakeSeedStoreForRows(CMXVectorEngine& active, CMXDBEngineArray& engines, CMXUndoManager& undo,
                                  std::string& why)
{
    // A store that cannot be made leaves the map's binding record as it was.
    const std::string binding = active.m_pszDescription;
    const std::uint8_t bModified = active.m_bModified;
    const auto refuse = [&](const std::string& reason) -> CMXDBEngine* {
        why = reason;
        active.m_pszDescription = binding;
        active.m_bModified = bModified;
        return nullptr;
    };
    std::unique_ptr<CMXDBEngine> engine(active.CreateDatabaseEngine());
    if (!engine)
        return refuse("이 지도의 형식에는 속성 저장소를 만들 수 없습니다.");
    const std::string store = engine->m_strPath;
    const std::string working = MXWorkingCopyOf(store);
    if (FileExists(store))
        return refuse(store + " 속성 저장소가 있으나 지도에 연결할 수 없습니다.");
    std::error_code error;
    std::filesystem::remove(working, error);
    if (!CMXOdbcStore::CreateEmptyStore(working) || !engine->Open(working, MX_DRIVER_ACCESS, true))
        return refuse(working + " 속성 저장소를 만들 수 없습니다.");
    // Opening names the file opened; the engine names the store it stands for.
    engine->m_strPath = store;
    engine->m_nDataSetId = active.m_nDataSetId;
    engine->m_pUndoManager = &undo;
    engines.Add(engine.get());
    return engine.release();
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
    // The step changes the data set it was recorded in, which need not be the active one.
    const CMXUndoRecord* record = records.empty() ? nullptr : records.back().get();
    CMXVectorEngine* changed = record ? m_pDoc->GetMapFileSet().FindById(record->m_nDataSetId) : nullptr;
    if (bRedo)
        undo.Redo();
    else
        undo.Undo();
    if (changed)
        changed->SetModified();
    CMXVectorEngine* active = m_pDoc->GetActiveVectorEngine();
    if (bLayers && active)
        Host().UpdateLayerControls(active);
    // Every window of the map draws the step again where it reaches (OnRecordStepped).
    if (!record) {
        MarkStale();
        Invalidate();
    }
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
        const DataSetCounts before(*active);
        const std::uintmax_t nLogSize = ImportLogSize();
        const ImportResult result = ImportOneFile(path);
        if ((result == ImportResult::Imported || result == ImportResult::ImportedInPart) &&
            MXPathExtension(path) != "tif")
            ReportImported(path, *active, before, nLogSize, result == ImportResult::ImportedInPart);
        if (result == ImportResult::EndAtOnce) {
            wait.reset();
            Host().RebuildIndex();
            MarkStale();
            Invalidate();
            return;
        }
        if (result == ImportResult::Stop)
            break;
    }
    if (bWasEmpty)
        ZoomAll();
    Host().UpdateLayerControls(active);
    Host().UpdateTitle();
    wait.reset();
    // The overview and the map show what came in.
    Host().RebuildIndex();
    MarkStale();
    Invalidate();
}

CKartoviaView::ImportResult CKartoviaView::ImportOneFile(const std::string& path)
{
    CMXVectorEngine& active = *m_pDoc->GetActiveVectorEngine();
    CMXDBEngine* engine = ActiveDBEngine();
    const std::string extension = MXPathExtension(path);
    if (extension == "tif")
        return ImportImage(path) ? ImportResult::Imported : ImportResult::Failed;
    if (!IsMergedFormat(extension)) {
        MXMessageBox("지원하지 않는 형식의 파일입니다");
        return ImportResult::EndAtOnce;
    }
    if (SamePathIgnoringCase(path, active.m_pszFilePath)) {
        MXMessageBox(MXOwnFileRefusal(path), std::string(), MXPromptIcon::Error);
        return ImportResult::Failed;
    }
    if (extension == "kvs")
        return MergeWithProgress(path, [&active, &path, engine](CMXMergeProgress& progress) {
            return active.MergeSeedFileWithProgress(path, progress, engine);
        });
    if (extension == "zrb")
        return ImportZrb(path);
    if (extension == "dgn" &&
        MXPrompt(kDgnWarning, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) == MXPromptAnswer::Cancel)
        return ImportResult::Stop;
    CMXDBEngineArray* engines = &m_pDoc->GetDBEngines();
    CMXUndoManager* undo = &m_pDoc->GetUndoManager();
    // The rows of a ZRM map need a store in the map: a seed map gets its database, and a
    // shapefile map without its .dbf cannot take them. Either is settled before anything
    // is merged.
    if (!engine && extension == "zrm" && FileExists(MXFindCompanion(path, "zra"))) {
        const std::string own = MXPathExtension(active.m_pszFilePath);
        std::string why;
        if (own == "shp")
            why = active.m_pszFilePath + " 지도에는 속성 파일(" +
                  std::filesystem::path(MXReplaceExtension(active.m_pszFilePath, "dbf")).filename().string() +
                  ")이 없어 가져올 지도의 속성 행을 담을 수 없습니다.";
        else if (own == "kvs")
            engine = MakeSeedStoreForRows(active, *engines, *undo, why);
        if (!why.empty()) {
            MXMessageBox(path + "\n" + why + "\n가져오기를 하지 않았습니다.", std::string(), MXPromptIcon::Error);
            return ImportResult::Failed;
        }
    }
    return MergeWithProgress(path, [&active, &path, &extension, engine, engines, undo](CMXMergeProgress& progress) {
        // The rows of a ZRM map merged into a map without a store of its own go to one
        // made for them, which a cancelled merge takes away again.
        CMXDBEngine* target = engine;
        if (!target && extension == "zrm" && FileExists(MXFindCompanion(path, "zra")))
            target = MakeEngineForRows(active, *engines, *undo);
        return active.MergeByReader([&] { return ReadIntoDataSet(active, extension, path, target, engines); },
                                    progress);
    });
}

CKartoviaView::ImportResult CKartoviaView::MergeWithProgress(const std::string& path,
                                                             const std::function<int(CMXMergeProgress&)>& merge)
{
    CMXMergeProgress progress;
    std::atomic<int> nResult{-1};
    CMXViewProgressDlg dialog(this);
    dialog.Create(this);
    dialog.setWindowTitle(QStringLiteral("Import"));
    dialog.SetRange(0, 100);
    // From here until the merge has returned nothing else may read or change the map,
    // from any of its windows: events keep running under the progress window.
    CMXMapFileSet& fileSet = m_pDoc->GetMapFileSet();
    fileSet.SetWriteHeld(true);
    CMXDBEngineArray& engines = m_pDoc->GetDBEngines();
    const int nEnginesBefore = engines.GetSize();
    // Cancel reaches the merge at once, whatever the merge is doing.
    connect(&dialog, &QDialog::rejected, this, [&progress] { progress.Cancel(); });
    dialog.show();
    // The readers' steps and bars reach the window through the progress; a reader's bar
    // is the reading's share of the merge's.
    CMXWorkerFrameServices services([&progress](const std::string& text) { progress.SetStatus(text); },
                                    [&progress](int nPercent) { progress.SetReadingPercent(nPercent); });
    // A file read only in part is merged only when the operator says so: the worker asks
    // here, on the window thread, and waits for the answer.
    CMXForwardedPrompts asked;
    std::vector<CMXPartReadQuestion::Answer> answers;
    std::thread worker([&] {
        const CMXThreadFrameServicesScope frame(services);
        CMXPartReadQuestion question([&asked](const std::string& file, const std::string& damage) {
            return asked.Ask({file + " 파일의 일부만 읽었습니다.\n" + damage +
                                  "\n\n읽은 부분만 지도에 더하시겠습니까? 파일 가져오기는 되돌릴 수 없습니다.\n"
                                  "아니요: 이 파일은 가져오지 않으며 지도는 그대로입니다.",
                              "가져오기 경고", MXPromptButtons::YesNo, MXPromptIcon::Warning, MXPromptAnswer::No,
                              MXPromptAnswer::No}) == MXPromptAnswer::Yes;
        });
        const int nMerged = merge(progress);
        answers = question.Answers();
        nResult = nMerged;
    });
    // The window follows the merge until it returns; Cancel asks it to stop before its
    // next item.
    while (nResult < 0) {
        dialog.m_strStatus = progress.GetStatus();
        dialog.ShowStatus();
        dialog.SetPos(progress.GetPercent());
        asked.AnswerPending();
        if (dialog.CheckCancelButton())
            progress.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    const bool bDeclined = std::any_of(answers.begin(), answers.end(),
                                       [](const CMXPartReadQuestion::Answer& answer) { return !answer.bKept; });
    const bool bInPart = std::any_of(answers.begin(), answers.end(),
                                     [](const CMXPartReadQuestion::Answer& answer) { return answer.bKept; });
    const bool bGivenBack = nResult != MX_RESULT_SUCCESS && (progress.IsCancelled() || bDeclined);
    // An attribute engine the reading made for the map goes with what it read.
    if (bGivenBack && engines.GetSize() > nEnginesBefore) {
        std::vector<CMXDBEngine*> made;
        for (int i = nEnginesBefore; i < engines.GetSize(); ++i)
            made.push_back(engines.GetAt(i));
        engines.RemoveByDataSetId(m_pDoc->GetActiveVectorEngine()->m_nDataSetId);
        for (CMXDBEngine* engine : made) {
            engine->Close();
            delete engine;
        }
    }
    fileSet.SetWriteHeld(false);
    dialog.DestroyWindow();
    // What waited meanwhile in any window of the map acts on it once the command has
    // shown it, and the windows draw what they could not draw meanwhile.
    std::vector<QWidget*> windows = m_pDoc->Views();
    if (std::find(windows.begin(), windows.end(), this) == windows.end())
        windows.push_back(this);
    for (QWidget* window : windows)
        if (auto* view = dynamic_cast<CKartoviaView*>(window)) {
            view->MarkStale();
            view->Invalidate();
            QTimer::singleShot(0, view, [view] { view->RunHeldWork(); });
        }
    if (bGivenBack) {
        // What the reading said of a file it stopped reading is of no more use.
        MXFrameServices().AddCommandMessage(
            path + (bDeclined ? " 파일은 일부만 읽었으므로 가져오지 않았습니다. 지도는 그대로입니다."
                              : " 파일 가져오기를 취소하였습니다. 지도는 그대로입니다."),
            MX_COMMAND_INFO);
        return ImportResult::Cancelled;
    }
    services.Replay();
    // What the merge's steps had to say was kept on the worker; it is shown here.
    const std::vector<MXPromptRequest> held = progress.GetHeldPrompts();
    MXShowHeldPrompts(held);
    if (nResult == MX_RESULT_SUCCESS) {
        // A merge cannot be undone: a Cancel that came once it had kept what it read
        // changed nothing, and the operator hears so.
        if (progress.IsCancelled())
            MXMessageBox(path + " 파일은 취소하기 전에 이미 모두 가져왔습니다. 가져온 내용은 지도에 남아 있으며, 파일 "
                                "가져오기는 되돌릴 수 없습니다.",
                         std::string(), MXPromptIcon::Information);
        for (const std::string& note : progress.GetNotes())
            MXFrameServices().AddCommandMessage(note, MX_COMMAND_INFO);
        return bInPart ? ImportResult::ImportedInPart : ImportResult::Imported;
    }
    // A reader that has said why it refused the file is not repeated by a general line.
    if (const std::string reason = progress.GetFailure(); !reason.empty())
        MXMessageBox(reason, std::string(), MXPromptIcon::Error);
    else if (held.empty())
        MXMessageBox(path + " 파일을 불러오는데 실패하였습니다.", std::string(), MXPromptIcon::Error);
    return ImportResult::Failed;
}

bool CKartoviaView::ImportImage(const std::string& path)
{
    CMXImgEngine* images = Host().ImageEngine();
    if (!images)
        return false;
    if (images->HasImage(path)) {
        MXFrameServices().AddCommandMessage(path + " 영상은 이미 불러와 있습니다.", MX_COMMAND_INFO);
        return false;
    }
    const int nBefore = images->GetImageCount();
    // The engine places the image by its own georeference or the world file beside it.
    if (!images->AddImage(path)) {
        MXMessageBox(path + " 파일을 표시할 수 없습니다!", std::string(), MXPromptIcon::Warning);
        return false;
    }
    if (nBefore == 0)
        images->SetActiveIndex(0);
    // The Images dialog lists the new image.
    if (auto* dialog = dynamic_cast<CMXImageDlg*>(Host().ModelessDialog(CMXImageDlg::IDD)))
        dialog->FillList();
    MXFrameServices().AddCommandMessage(path + " 영상을 지도 아래에 불러왔습니다 (영상 목록: Images 창).",
                                        MX_COMMAND_INFO);
    MarkStale();
    Invalidate();
    Host().RedrawIndex();
    return true;
}

CKartoviaView::ImportResult CKartoviaView::ImportZrb(const std::string& path)
{
    CMXVectorEngine& active = *m_pDoc->GetActiveVectorEngine();
    CMXDBEngine* engine = ActiveDBEngine();
    // Without a database the operator decides before anything is read.
    if (!engine && MXPrompt("데이터베이스가 존재하지 않습니다. 계속 진행하시겠습니까?", MXPromptButtons::OkCancel,
                            MXPromptAnswer::Cancel) == MXPromptAnswer::Cancel) {
        MXMessageBox(path + " 파일 불러오기를 취소하였습니다.");
        return ImportResult::EndAtOnce;
    }
    const ImportResult read = MergeWithProgress(path, [&active, &path](CMXMergeProgress& progress) {
        return active.MergeByReader(
            [&] {
                return ReadZrmNamingDamage(active, path, [&] {
                    CMXImportExportZRM bridge;
                    bridge.m_pVectorEngine = &active;
                    return bridge.ReadZrb(path) ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
                });
            },
            progress);
    });
    if (read != ImportResult::Imported && read != ImportResult::ImportedInPart)
        return read;
    if (!engine) {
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
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &active;
        bridge.m_pDBEngine = engine;
        bridge.ImportZrnToDatabase(attributes);
    }
    active.RecalcExtent();
    return read;
}
