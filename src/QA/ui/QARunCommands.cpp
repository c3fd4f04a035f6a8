#include "QA/ui/QARunCommands.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXOperationProgressDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "QA/QA20Main.h"
#include "QA/QAMain.h"
#include "QA/ui/QARunDlgs.h"
#include "QA/ui/QASourceFileSetEditor.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <string>

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

// The map the operator is left on after a batch: the map that was open when the run marked
// it, else the first checked map that holds marks, else the map that was open.
std::string MapToOpenAfter(const CQARunSummary& summary, const std::string& wasOpen)
{
    for (const QASheetResult& sheet : summary.Sheets())
        if (sheet.marks == QAMarksPlace::MapFile && !wasOpen.empty() && SameFile(sheet.mapPath, wasOpen))
            return wasOpen;
    const std::string marked = summary.FirstMarkedMap();
    return marked.empty() ? wasOpen : marked;
}

} // namespace

void QAReportRunSummary(const CQARunSummary& summary)
{
    for (const std::string& line : summary.ResultLines())
        MXFrameServices().AddCommandMessage(line, MX_COMMAND_INFO);
    MXMessageBox(summary.MessageText(), "Q/A");
}

bool QARunQA20Command(QWidget* parent, IQA20Document* document)
{
    CQA20Dlg dialog(parent);
    if (dialog.DoModal() != MX_IDOK)
        return false;
    CQA20Main engine;
    engine.SetUp(dialog.m_nScaleCode, &dialog.Commands(), &dialog.Index(), &dialog.m_graphic,
                 static_cast<short>(dialog.m_nFrameOption), &dialog.m_attributes);
    engine.SetDocument(document);
    CMXOperationProgressDlg progress(parent);
    engine.SetProgress(&progress);
    engine.Run();
    QAReportRunSummary(engine.m_summary);
    return true;
}

bool QARunQA10Command(QWidget* parent, IQA20Document* document)
{
    CQA10Dlg dialog(parent);
    if (dialog.DoModal() != MX_IDOK)
        return false;
    // The batch reads and saves the sheets itself: the open map must not stay open beside it.
    std::string reopen;
    if (document && document->GetActiveDataSet()) {
        if (MXPrompt("파일단위검수(Q/A)를 위해 현재파일을 닫습니다.\n\n 확인을 하시면 계속 진행됩니다.",
                     MXPromptButtons::OkCancel, MXPromptAnswer::Ok, "Q/A",
                     MXPromptIcon::Information) != MXPromptAnswer::Ok)
            return false;
        reopen = document->GetActiveDataSet()->m_pszFilePath;
        if (!document->CloseAllDocuments())
            return false;
    }
    CQAMain engine;
    CQASourceFileSetEditor& editor = dialog.Editor();
    engine.SetUp(dialog.m_nKind, &editor.m_commands, &editor.m_index, &dialog.m_layerMiss,
                 static_cast<short>(editor.m_bFrameFromMap));
    engine.SetSkipLayerTable(&dialog.m_skipLayers);
    CMXOperationProgressDlg progress(parent);
    engine.SetProgress(&progress);
    engine.Run();
    // The marks were saved into the checked maps: the operator is left on one that shows them.
    const std::string open = MapToOpenAfter(engine.m_summary, reopen);
    if (document && !open.empty())
        document->ReopenDocument(open);
    QAReportRunSummary(engine.m_summary);
    return true;
}
