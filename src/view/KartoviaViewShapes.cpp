// The view's shapefile folder commands: import every shapefile of a folder into the
// active data set, and export the active data set as shapefiles by layer and kind.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXWaitCursor.h"
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "Platform/FrameServices.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Shown by both folder commands when no data set is active; the import adds a warning icon to it,
// the export does not.
constexpr char MSG_NO_DATA_SET[] = "작업중인 파일이 존재하지 않습니다.";

// The export names its files itself: the operator is told which were written, and how
// they are named; or why none was.
void ReportShapeExport(const std::string& folder, const CMXShape& shape, int nResult)
{
    IMXFrameServices& services = MXFrameServices();
    const std::vector<std::pair<std::string, int>>& files = shape.m_arrExportedFiles;
    if (files.empty()) {
        // Reached with no file written. Declining is tested first, because a declined run may
        // carry any result; after that a result of 0 means a failure already reported by an
        // earlier message, and any other value means there was nothing to export.
        const std::string why = shape.m_bDeclined ? "내보내기를 취소했습니다."
                                : nResult == 0    ? "내보내지 못했습니다 (앞의 메시지 참조)."
                                                  : "내보낼 객체가 없습니다.";
        services.AddCommandMessage(folder + " 폴더에 셰이프 파일을 만들지 않았습니다: " + why, MX_COMMAND_INFO);
        return;
    }
    services.AddCommandMessage(folder + " 폴더에 셰이프 파일 " + std::to_string(files.size()) +
                                   "개를 내보냈습니다 (이름: 레이어 그룹_종류.shp, 각각 .shx와 .dbf 함께):",
                               MX_COMMAND_INFO);
    for (const auto& [path, nRecords] : files)
        services.AddCommandMessage("    " + std::filesystem::path(path).filename().string() + ": 객체 " +
                                       std::to_string(nRecords) + "개",
                                   MX_COMMAND_INFO);
    // What the operator was told before writing, for the record of the run.
    if (!shape.m_arrValueNotes.empty())
        services.AddCommandMessage("    .dbf에 그대로 담지 못한 값과 필드 이름 (내보내기 전에 알림):", MX_COMMAND_INFO);
    for (const std::string& note : shape.m_arrValueNotes)
        services.AddCommandMessage("    - " + note, MX_COMMAND_INFO);
}

} // namespace

// Imports into the active data set, then brings the view, the layer controls and the title up to
// date. Without a document, or when the folder dialog is cancelled, it returns silently after
// ending the current tool.
void CKartoviaView::OnShapeImport()
{
    EndCurrentTool();
    if (!m_pDoc)
        return;
    CMXVectorEngine* active = m_pDoc->GetMapFileSet().GetActive();
    if (!active) {
        MXMessageBox(MSG_NO_DATA_SET, std::string(), MXPromptIcon::Warning);
        return;
    }
    const std::string start = MXProfile::GetProfileString("DialogRecentValue", "ShapeImportInitFolder", "");
    CMXFileDialog dialog;
    if (dialog.BrowseFolder("Select the folder to import shape files", start.c_str(), 0, this) != 1)
        return;
    // Read before the import, which can add entities. The map is zoomed to its full extent only if
    // the data set had given out no entity id yet; otherwise the operator keeps the current view.
    const bool bWasEmpty = active->m_nNextEntityId == 0;
    active->ImportShapeFolder(dialog.GetFolderPath(), &m_pDoc->GetDBEngines());
    if (bWasEmpty)
        ZoomAll();
    // If the main window does not take user messages the refresh is skipped. The layer list
    // travels as its address in an integer argument, so the receiver has to turn it back into a
    // pointer.
    if (auto* frame = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow()))
        frame->HandleUserMessage(UWM_MX_UPDATE_LAYER_CONTROLS,
                                 reinterpret_cast<std::uintptr_t>(&active->m_mxUserLayerList), 1);
    Host().UpdateTitle();
    MarkStale();
    Invalidate();
}

void CKartoviaView::OnShapeExport()
{
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetMapFileSet().GetActive() : nullptr;
    if (!active) {
        MXMessageBox(MSG_NO_DATA_SET, std::string(), MXPromptIcon::None);
        return;
    }
    // The attribute store is found by the data set's id. The export needs both, so a map without a
    // store ends here, before a folder is asked for.
    CMXDBEngine* engine = m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    if (!engine) {
        MXMessageBox("속성정보가 없습니다.", "Warning!!", MXPromptIcon::Warning);
        return;
    }
    CMXFileDialog dialog;
    if (dialog.BrowseFolder("Select the folder to export shape files", nullptr, 0, this) != 1)
        return;
    const std::string folder = dialog.GetFolderPath();
    // Lives past the export, because ReportShapeExport reads the written files, the declined flag
    // and the value notes from it.
    CMXShape shape;
    shape.m_pVectorEngine = active;
    shape.m_pDBEngine = engine;
    int nResult = 0;
    {
        // The inner block destroys the wait cursor object before the report is written.
        CMXWaitCursor wait;
        nResult = shape.ExportByKind(folder);
    }
    ReportShapeExport(folder, shape, nResult);
}
