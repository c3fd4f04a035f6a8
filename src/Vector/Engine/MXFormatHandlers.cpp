#include "Vector/Engine/MXFormatHandlers.h"

#include "FileIO/CAD/MXDxfWriter.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

namespace {

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::map<std::pair<MXFormatOperation, std::string>, MXFormatHandlerWithOptions>& Handlers()
{
    static std::map<std::pair<MXFormatOperation, std::string>, MXFormatHandlerWithOptions> handlers;
    return handlers;
}

// Position of the last "." of the file name, or npos.
std::size_t ExtensionDot(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

// The formats whose readers and writers are part of the data core: the ZRM text and
// binary pairs, through the ZRM bridge. An installed handler takes their place.
int RunZrm(MXFormatOperation operation, const std::string& extension, CMXVectorEngine& dataSet, CMXDBEngine* engine,
           const std::string& path)
{
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = engine;
    bool ok = false;
    if (operation == MXFormatOperation::Read)
        ok = extension == "zrb" ? bridge.ReadZrb(path) : bridge.ReadZrm(path);
    else if (operation == MXFormatOperation::Export && engine)
        // An exchange copy carries exactly the attribute engine's fields.
        ok = bridge.ExportZrm(path, 2);
    else if (extension == "zrb" && engine)
        ok = bridge.WriteZrbStreaming(path, 2);
    else
        ok = bridge.WriteZrm(path, 2);
    if (ok && operation == MXFormatOperation::Write)
        dataSet.m_bModified = 0;
    return ok ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

// DXF output through the program's own writer; reading DXF is left to a handler.
bool IsBuiltIn(MXFormatOperation operation, const std::string& lower)
{
    return lower == "zrm" || lower == "zrb" || (lower == "dxf" && operation != MXFormatOperation::Read);
}

int RunDxfWriter(MXFormatOperation operation, CMXVectorEngine& dataSet, const std::string& path)
{
    CMXDxfWriter writer;
    writer.m_pVectorEngine = &dataSet;
    const int nResult = writer.Write(path);
    // A save counts only when the file is whole.
    if (nResult == MX_RESULT_SUCCESS && operation == MXFormatOperation::Write)
        dataSet.m_bModified = 0;
    return nResult;
}

} // namespace

void MXSetFormatHandler(MXFormatOperation operation, const std::string& extension, MXFormatHandler handler)
{
    MXFormatHandlerWithOptions wrapped;
    if (handler)
        wrapped = [plain = std::move(handler)](CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path,
                                               const MXFormatOptions&) { return plain(dataSet, engine, path); };
    MXSetFormatHandlerWithOptions(operation, extension, std::move(wrapped));
}

void MXSetFormatHandlerWithOptions(MXFormatOperation operation, const std::string& extension,
                                   MXFormatHandlerWithOptions handler)
{
    const auto key = std::make_pair(operation, LowerAscii(extension));
    if (handler)
        Handlers()[key] = std::move(handler);
    else
        Handlers().erase(key);
}

bool MXHasFormatHandler(MXFormatOperation operation, const std::string& extension)
{
    const std::string lower = LowerAscii(extension);
    return IsBuiltIn(operation, lower) || Handlers().count(std::make_pair(operation, lower)) != 0;
}

int MXRunFormatHandler(MXFormatOperation operation, const std::string& extension, CMXVectorEngine& dataSet,
                       CMXDBEngine* engine, const std::string& path, const MXFormatOptions& options)
{
    const std::string lower = LowerAscii(extension);
    const auto it = Handlers().find(std::make_pair(operation, lower));
    if (it == Handlers().end() && (lower == "zrm" || lower == "zrb"))
        return RunZrm(operation, lower, dataSet, engine, path);
    if (it == Handlers().end() && IsBuiltIn(operation, lower))
        return RunDxfWriter(operation, dataSet, path);
    if (it == Handlers().end()) {
        MXMessageBox(UpperAscii(extension) + " 형식을 처리하는 기능이 아직 없습니다: " + path, std::string(),
                     MXPromptIcon::Warning);
        return MX_RESULT_FAILURE;
    }
    return it->second(dataSet, engine, path, options) == MX_RESULT_SUCCESS ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

std::string MXPathExtension(const std::string& path)
{
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : LowerAscii(path.substr(dot + 1));
}

std::string MXReplaceExtension(const std::string& path, const std::string& extension)
{
    const std::size_t dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

std::string MXFindCompanion(const std::string& path, const std::string& extension)
{
    namespace fs = std::filesystem;
    const std::string derived = MXReplaceExtension(path, extension);
    std::error_code error;
    if (fs::exists(derived, error))
        return derived;
    const fs::path derivedPath(derived);
    fs::path folder = derivedPath.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string wanted = LowerAscii(derivedPath.filename().string());
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (LowerAscii(it->path().filename().string()) == wanted && it->is_regular_file(error))
            return (derivedPath.parent_path() / it->path().filename()).string();
    }
    return derived;
}

bool MXCopyFileReplacing(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(from, to, error))
        return true;
    error.clear();
    const std::string working = to + ".kvtmp";
    fs::copy_file(from, working, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(working, to, error);
    if (error) {
        std::error_code ignored;
        fs::remove(working, ignored);
        return false;
    }
    return true;
}

std::string MXWorkingCopyOf(const std::string& store)
{
    const std::string copy = MXReplaceExtension(store, "dbk");
    return copy == store ? std::string() : copy;
}
