// Opening and exporting a data set by extension, and its way to its attribute store.
#include "Platform/HeapSettings.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPriorityTable.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXStoreLink.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

void ApplyPriorityTable(CMXVectorEngine& dataSet)
{
    const std::string& table = MXAppSettings().ZRMPriorityTablePath;
    if (table.empty())
        return;
    if (auto names = MXReadPriorityTable(table))
        dataSet.ApplyPriorityNames(*names);
}

} // namespace

// The store binding itself lives with the stores; these reach it through the link.

CMXDBEngine* CMXVectorEngine::CreateDatabaseEngine()
{
    return MXStoreLink().CreateDatabaseEngine(*this);
}

bool CMXVectorEngine::ConnectDatabase(CMXDBEngine* engine, bool bInPlace)
{
    return MXStoreLink().ConnectDatabase(*this, engine, bInPlace);
}

bool CMXVectorEngine::ConnectAccessDatabase(CMXDBEngine* engine, bool bInPlace)
{
    return MXStoreLink().ConnectAccessDatabase(*this, engine, bInPlace);
}

bool CMXVectorEngine::ConnectZraDatabase(CMXDBEngine* engine)
{
    return MXStoreLink().ConnectZraDatabase(*this, engine);
}

bool CMXVectorEngine::ConnectDbaseDatabase(CMXDBEngine* engine)
{
    return MXStoreLink().ConnectDbaseDatabase(*this, engine);
}

int CMXVectorEngine::CreateEmptyDatabase(CMXDBEngine* engine)
{
    // An empty path names the engine's own store.
    return MXStoreLink().CreateEmptyDatabaseAt(engine, std::string());
}

int CMXVectorEngine::CreateEmptyDatabaseAt(CMXDBEngine* engine, const std::string& path)
{
    if (path.empty())
        return MX_RESULT_FAILURE;
    return MXStoreLink().CreateEmptyDatabaseAt(engine, path);
}

int CMXVectorEngine::WriteSeedWithDatabase(CMXRecordWriter& writer, CMXDBEngine* engine)
{
    const int nResult = WriteSeed(writer, MX_SEED_VERSION_CURRENT);
    if (nResult != MX_RESULT_SUCCESS || !engine)
        return nResult;
    return SaveStoreBack(engine);
}

int CMXVectorEngine::SaveStoreBack(CMXDBEngine* engine)
{
    return MXStoreLink().SaveStoreBack(*this, engine);
}

namespace {

int ImportZrmLike(CMXVectorEngine& dataSet, CMXDBEngine* engine, const char* pszMapExtension,
                  const char* pszAttributeExtension)
{
    CMXDBEngine* bridgeEngine =
        MXStoreLink().PrepareMapPairEngine(dataSet, engine, pszMapExtension, pszAttributeExtension);
    CMXReadReportScope read;
    if (MXRunFormatHandler(MXFormatOperation::Read, pszMapExtension, dataSet, bridgeEngine, dataSet.m_pszFilePath) !=
        MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    // Whoever reads the map (an opening, a reference, a check, a merge) leaves it marked
    // with what was not read: no save writes over the file without asking.
    dataSet.NoteReadInPart(dataSet.m_pszFilePath, read.Report());
    dataSet.RecalcExtent();
    return MX_RESULT_SUCCESS;
}

} // namespace

int CMXVectorEngine::ImportZrm(CMXDBEngine* engine)
{
    return ImportZrmLike(*this, engine, "zrm", "zra");
}

int CMXVectorEngine::ImportZrb(CMXDBEngine* engine)
{
    return ImportZrmLike(*this, engine, "zrb", "zrn");
}

std::size_t CMXVectorEngine::ExpectedOpenMemory(const std::string& path)
{
    // Seeds: the entities of a seed take about one and a half times its bytes (a line of
    // ten vertices, 323 bytes in the file, is some 500 in memory with its rectangle, name
    // and list place), and the drawing grids of its first frame a little more. A smaller
    // figure is the safe side: the heap grows past it as it always does.
    constexpr std::size_t kSmallestWorthIt = std::size_t(64) << 20;
    const std::string extension = MXPathExtension(path);
    if (extension != "zrd" && extension != "kvs")
        return 0;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size < kSmallestWorthIt)
        return 0;
    return static_cast<std::size_t>(size) / 4 * 7;
}

short CMXVectorEngine::OpenByExtension(const std::string& path, CMXDBEngine* engine)
{
    const std::string extension = MXPathExtension(path);
    m_pszFilePath = path;
    // A map or seed read makes hundreds of megabytes of entities.
    const CMXHeapPrefault prefault;
    if (extension == "zrd" || extension == "kvs") {
        if (engine)
            MXStoreLink().SetKindForMapExtension(*engine, extension);
        // The file given is read, never whatever another reader has open.
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS || ReadSeed(reader) != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
        return MX_RESULT_SUCCESS;
    }
    if (extension == "dxf" || extension == "dwg" || extension == "dgn") {
        if (MXRunFormatHandler(MXFormatOperation::Read, extension, *this, nullptr, path) != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
        if (extension == "dgn")
            RecalcExtent();
        return MX_RESULT_SUCCESS;
    }
    if (extension == "zrb" || extension == "zrm") {
        if (engine)
            MXStoreLink().SetKindForMapExtension(*engine, extension);
        const int nResult = extension == "zrb" ? ImportZrb(engine) : ImportZrm(engine);
        if (nResult != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
        ApplyPriorityTable(*this);
        return MX_RESULT_SUCCESS;
    }
    MXMessageBox("지원하지 않는 확장자 입니다.", std::string(), MXPromptIcon::Warning);
    return MX_RESULT_FAILURE;
}

void CMXVectorEngine::ApplyPriorityNames(const std::vector<std::string>& names)
{
    m_mxPriorityList.RemoveAll();
    for (const std::string& name : names) {
        const std::size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const std::size_t last = name.find_last_not_of(" \t");
        const std::string trimmed = name.substr(first, last - first + 1);
        if (const CMXSystemLayer* layer = FindSystemLayerByName(trimmed.c_str()))
            m_mxPriorityList.AddTail(layer->m_nLayerId);
    }
    CheckLayerPriority();
}

int CMXVectorEngine::ExportByExtension(const std::string& path, CMXDBEngine* engine)
{
    const std::string extension = MXPathExtension(path);
    if (extension == "kvs") {
        MXMessageBox("지원하지 않는 저장 포맷입니다.", std::string(), MXPromptIcon::Warning);
        return MX_RESULT_FAILURE;
    }
    if (extension == "dxf")
        return MXRunFormatHandler(MXFormatOperation::Export, extension, *this, nullptr, path);
    if (extension == "dwg")
        return ExportDwg(path);
    if (extension == "dgn")
        return ExportDgn(path, CMXCommonUtil::GetProgramFolder() + "seed.dgn", MXAppSettings().DGNTablePath);
    if (extension == "zrm" || extension == "zrb") {
        if (!engine && MXPrompt("No Database, Do you continue?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) ==
                           MXPromptAnswer::Cancel)
            return MX_RESULT_CANCELLED;
        return MXRunFormatHandler(MXFormatOperation::Export, extension, *this, engine, path);
    }
    return MX_RESULT_FAILURE;
}

namespace {

int ExportThroughCadExchange(CMXVectorEngine& dataSet, const std::string& path, int nFileType)
{
    MXFormatOptions options;
    options.nCadFileType = nFileType;
    return MXRunFormatHandler(MXFormatOperation::Export, "dwg", dataSet, nullptr, path, options);
}

} // namespace

int CMXVectorEngine::ExportDwg(const std::string& path)
{
    return ExportThroughCadExchange(*this, path, 0);
}

int CMXVectorEngine::ExportCadDrawing(const std::string& path)
{
    return ExportThroughCadExchange(*this, path, 1);
}

int CMXVectorEngine::ExportDgn(const std::string& path, const std::string& seedFilePath,
                               const std::string& levelTablePath)
{
    MXFormatOptions options;
    options.seedFilePath = seedFilePath;
    options.levelTablePath = levelTablePath;
    return MXRunFormatHandler(MXFormatOperation::Export, "dgn", *this, nullptr, path, options);
}
