/*
 * Finds and runs the reader, writer or exporter of a map file by operation and extension, from two
 * tables: installed handlers and the program's defaults. The setters lower the extension's case
 * before it becomes part of a key, and the lookups do the same, so any new access must too. A run
 * looks in the installed table first, then in the defaults.
 */
#include "Vector/Engine/MXFormatHandlers.h"

#include "Platform/HeapSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

namespace {

// Changes only the bytes A to Z, whatever the locale, so "DXF" and "dxf" make one key.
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

// Built on the first call, so a handler can be installed even from another source file's static
// initialiser, whatever order those run in.
std::map<std::pair<MXFormatOperation, std::string>, MXFormatHandlerWithOptions>& Handlers()
{
    static std::map<std::pair<MXFormatOperation, std::string>, MXFormatHandlerWithOptions> handlers;
    return handlers;
}

// The handlers the program's own modules install at start (MXInstallDataCore); an
// installed handler of the same key takes their place, and removing it brings them back.
std::map<std::pair<MXFormatOperation, std::string>, MXFormatHandlerWithOptions>& Defaults()
{
    static std::map<std::pair<MXFormatOperation, std::string>, MXFormatHandlerWithOptions> defaults;
    return defaults;
}

} // namespace

void MXSetFormatHandler(MXFormatOperation operation, const std::string& extension, MXFormatHandler handler)
{
    MXFormatHandlerWithOptions wrapped;
    // An empty handler must stay empty: a lambda around it would count as a handler, and a call
    // meant to remove the entry would install one that throws when run.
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

void MXSetDefaultFormatHandler(MXFormatOperation operation, const std::string& extension,
                               MXFormatHandlerWithOptions handler)
{
    const auto key = std::make_pair(operation, LowerAscii(extension));
    if (handler)
        Defaults()[key] = std::move(handler);
    else
        Defaults().erase(key);
}

bool MXHasFormatHandler(MXFormatOperation operation, const std::string& extension)
{
    const auto key = std::make_pair(operation, LowerAscii(extension));
    return Handlers().count(key) != 0 || Defaults().count(key) != 0;
}

int MXRunFormatHandler(MXFormatOperation operation, const std::string& extension, CMXVectorEngine& dataSet,
                       CMXDBEngine* engine, const std::string& path, const MXFormatOptions& options)
{
    const auto key = std::make_pair(operation, LowerAscii(extension));
    auto it = Handlers().find(key);
    if (it == Handlers().end())
        it = Defaults().find(key);
    if (it == Defaults().end()) {
        MXMessageBox(UpperAscii(extension) + " 형식을 처리하는 기능이 아직 없습니다: " + path, std::string(),
                     MXPromptIcon::Warning);
        return MX_RESULT_FAILURE;
    }
    // Reads and writes of whole maps make and drop hundreds of megabytes.
    const CMXHeapPrefault prefault;
    // The stored function is called in place, so a handler must not remove or replace its own
    // entry while it runs.
    const int nResult = it->second(dataSet, engine, path, options);
    // Cancelled is passed on apart from failure; any other code a handler returns becomes failure.
    return nResult == MX_RESULT_SUCCESS || nResult == MX_RESULT_CANCELLED ? nResult : MX_RESULT_FAILURE;
}
