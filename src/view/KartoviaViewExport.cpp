// The view's File Export command.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXWaitCursor.h"
#include "Database/MXDBEngine.h"
#include "FileIO/Common/MXExportLosses.h"
#include "FileIO/ZRM/MXZrmSaveCheck.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <string>
#include <vector>

namespace {

constexpr char kExportFilter[] = "ZRM Files(*.zrm)|*.zrm|DXF Files(*.dxf)|*.dxf|TIFF Files(*.tif)|*.tif|"
                                 "Mirox Files(*.kvs)|*.kvs|"
                                 "MicroStation Files(*.dgn)|*.dgn|";

// The operator declined a question of the export: nothing was written, and nothing failed.
void ReportExportCancelled(const std::string& path)
{
    MXFrameServices().AddCommandMessage(path + " 파일로 내보내기를 취소하였습니다. 파일은 쓰지 않았습니다.",
                                        MX_COMMAND_INFO);
}

} // namespace

void CKartoviaView::OnFileExport()
{
    if (!m_pDoc || !m_pDoc->GetMapFileSet().GetActive())
        return;
    CMXFileDialog dialog(false, "zrm", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, kExportFilter, this);
    dialog.SetTitle("Export File");
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    const std::string extension = MXPathExtension(path);
    // What the file cannot hold of the map is named, with how many, before anything is
    // written; the operator may decline.
    const CMXVectorEngine& dataSet = *m_pDoc->GetMapFileSet().GetActive();
    CMXDBEngine* engine = m_pDoc->GetDBEngines().FindByDataSetId(dataSet.m_nDataSetId);
    std::vector<std::string> losses;
    std::string form;
    if (extension == "dxf" || extension == "dgn") {
        form = extension == "dxf" ? "DXF" : "DGN";
        losses = MXExportLosses(dataSet, extension == "dxf" ? MXExportForm::Dxf : MXExportForm::Dgn);
        if (engine && engine->GetTableCount() > 0)
            losses.push_back("속성 정보(테이블)는 저장되지 않습니다.");
    } else if (extension == "zrm") {
        // The drawing and the attribute tables, in one question.
        form = "ZRM";
        losses = MXZrmLosses(dataSet);
        for (const std::string& loss : MXZrmAttributeLosses(dataSet, engine))
            losses.push_back(loss);
    } else if (extension == "kvs") {
        form = "Seed(.kvs)";
        losses = MXExportLosses(dataSet, MXExportForm::Seed);
    }
    if (!MXConfirmExportLosses(dataSet, path, form, losses, extension != "dgn"))
        return ReportExportCancelled(path);
    const CMXExportLossesAsked asked(dataSet, path);
    int nResult = MX_RESULT_FAILURE;
    {
        CMXWaitCursor wait;
        nResult = m_pDoc->ExportActive(path);
    }
    // A format without a writer has said so already; any other failure is told here,
    // so that no export is taken for done that was not.
    const bool bToldAlready = extension == "tif" || ((extension == "dxf" || extension == "dgn") &&
                                                     !MXHasFormatHandler(MXFormatOperation::Export, extension));
    if (nResult == MX_RESULT_SUCCESS)
        MXFrameServices().AddCommandMessage(path + " 파일로 내보냈습니다.", MX_COMMAND_INFO);
    else if (nResult == MX_RESULT_CANCELLED)
        ReportExportCancelled(path);
    else if (!bToldAlready)
        MXMessageBox(path + " 파일로 내보내지 못했습니다.", std::string(), MXPromptIcon::Error);
}
