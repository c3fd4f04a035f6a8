// The view's File Export command.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXWaitCursor.h"
#include "Database/MXDBEngine.h"
#include "FileIO/DGN/MXImportExportDGN.h"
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
    if (extension == "dgn") {
        // The operator is asked only when the file cannot hold the map as it is, and
        // told what it leaves out.
        const CMXVectorEngine& dataSet = *m_pDoc->GetMapFileSet().GetActive();
        std::vector<std::string> losses = CMXImportExportDGN::ExportLosses(dataSet);
        if (CMXDBEngine* engine = m_pDoc->GetDBEngines().FindByDataSetId(dataSet.m_nDataSetId);
            engine && engine->GetTableCount() > 0)
            losses.push_back("속성 정보(테이블)는 저장되지 않습니다.");
        std::string text = "DGN 파일에는 지도의 일부가 그대로 저장되지 않습니다.\r\n";
        for (const std::string& loss : losses)
            text += "- " + loss + "\r\n";
        text += "계속 진행하시겠습니까?";
        if (!losses.empty() &&
            MXPrompt(text, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) == MXPromptAnswer::Cancel)
            return;
    }
    // A ZRM map written from tables it cannot hold as they are: the operator hears what
    // changes before anything is written.
    if (extension == "zrm") {
        const CMXVectorEngine& dataSet = *m_pDoc->GetMapFileSet().GetActive();
        if (!MXConfirmZrmAttributeLosses(dataSet, m_pDoc->GetDBEngines().FindByDataSetId(dataSet.m_nDataSetId), path))
            return;
    }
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
    else if (!bToldAlready)
        MXMessageBox(path + " 파일로 내보내지 못했습니다.", std::string(), MXPromptIcon::Error);
}
