/*
 * Registers two functions for the extension "dgn", one that reads and one that exports, each
 * running a CMXImportExportDGN made for that single call, so notices and errors do not carry over
 * between files. They report differently: an import writes to the command window and also opens a
 * message box, an export goes through Report and writes to the command window only. Both hand the
 * exchange's result code back to the dispatcher unchanged, and neither uses the database engine it
 * is given.
 */
#include "FileIO/DGN/MXDgnFormatHandlers.h"

#include "FileIO/DGN/MXImportExportDGN.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"

namespace {

// Lines of an import's notices that its message shows; the command window has them all.
constexpr std::size_t kShownNotices = 10;

// Takes the export's result as an argument and returns it, so the handler can wrap the call in one
// expression. Notices are posted whether or not the export succeeded; the error only on failure
// and when there is a text for it.
int Report(const CMXImportExportDGN& exchange, int nResult)
{
    for (const std::string& line : exchange.m_arrNotice)
        MXFrameServices().AddCommandMessage(line, MX_COMMAND_INFO);
    if (nResult != MX_RESULT_SUCCESS && !exchange.m_strError.empty())
        MXFrameServices().AddCommandMessage(exchange.m_strError, MX_COMMAND_ERROR);
    return nResult;
}

} // namespace

void MXInstallDgnFormatHandlers()
{
    MXSetDefaultFormatHandler(
        MXFormatOperation::Read, "dgn",
        [](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path, const MXFormatOptions& options) {
            CMXImportExportDGN exchange;
            exchange.m_pVectorEngine = &dataSet;
            // The data set must be set on the exchange before this call, which fills m_strError
            // and m_arrNotice for the reporting below.
            const int nResult = exchange.Import(path, options.levelTablePath);
            // The operator sees why a file was refused, or what it left out, once.
            if (nResult != MX_RESULT_SUCCESS) {
                // A failure without a text shows nothing here; the caller still learns of it from
                // the result code.
                if (!exchange.m_strError.empty()) {
                    MXFrameServices().AddCommandMessage(exchange.m_strError, MX_COMMAND_ERROR);
                    MXMessageBox(exchange.m_strError, std::string(), MXPromptIcon::Error);
                }
            } else if (!exchange.m_arrNotice.empty()) {
                std::string text = path;
                // The loop runs over all notices because each goes to the command window; only the
                // first kShownNotices also enter the message box.
                for (std::size_t i = 0; i < exchange.m_arrNotice.size(); ++i) {
                    MXFrameServices().AddCommandMessage(path + ": " + exchange.m_arrNotice[i], MX_COMMAND_INFO);
                    if (i < kShownNotices)
                        text += "\n" + exchange.m_arrNotice[i];
                }
                // With 13 notices the box lists ten and ends with "... 외 3개"; with exactly ten no
                // such line is added.
                if (exchange.m_arrNotice.size() > kShownNotices)
                    text += "\n... 외 " + std::to_string(exchange.m_arrNotice.size() - kShownNotices) + "개";
                MXMessageBox(text, std::string(), MXPromptIcon::Warning);
            }
            return nResult;
        });
    MXSetDefaultFormatHandler(
        MXFormatOperation::Export, "dgn",
        [](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path, const MXFormatOptions& options) {
            CMXImportExportDGN exchange;
            exchange.m_pVectorEngine = &dataSet;
            return Report(exchange, exchange.Export(path, options.seedFilePath, options.levelTablePath));
        });
}
