/*
 * Transforms the active map into a new data set and writes that to a file in the format its
 * extension names. MXTransformMapToFile turns down unsuitable targets first, then makes an
 * attribute store if the source has one, copies symbols and text styles, transforms the entities
 * and writes the result. How the run ended goes into the report's outcome, which
 * MXDescribeMapTransform turns into a message for the operator. CStoreAside ties the attribute
 * store's fate to that outcome.
 */
#include "Utility/MXMapTransformRun.h"

#include "Database/MXDBEngine.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXGdalLibrary.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Utility/MXMapTransformer.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Two existing paths are compared as files, so another spelling of the open map's path or a link
// to it is recognised. When either does not exist yet, only the normalised paths can be compared.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error))
        return fs::equivalent(a, b, error);
    return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

// The attribute store that stands where the new map's store goes is moved aside while
// the new one is made, and comes back unless the new map was written.
class CStoreAside
{
public:
    explicit CStoreAside(std::string store) : m_store(std::move(store))
    {
        std::error_code error;
        if (m_store.empty() || !fs::exists(m_store, error))
            return;
        // Tries ".aside", then ".aside1" up to ".aside999", so a file left under such a name is
        // not overwritten.
        for (int n = 0; n < 1000 && m_backup.empty(); ++n) {
            const std::string candidate = m_store + ".aside" + (n == 0 ? std::string() : std::to_string(n));
            if (!fs::exists(candidate, error))
                m_backup = candidate;
        }
        fs::rename(m_store, m_backup, error);
        // A store that could not be moved is left alone (and the new one is not made).
        m_bStuck = m_backup.empty() || error;
        if (m_bStuck)
            m_backup.clear();
    }
    ~CStoreAside()
    {
        // In the stuck case the file at m_store is still the old one and must not be removed.
        if (m_bKept || m_bStuck)
            return;
        std::error_code error;
        // Runs even when nothing was moved aside, so a store made where none stood goes away with
        // the unfinished map. It comes before the rename to free the name for the backup.
        fs::remove(m_store, error);
        if (!m_backup.empty())
            fs::rename(m_backup, m_store, error);
    }
    // A copy's destructor would remove and restore the same files a second time.
    CStoreAside(const CStoreAside&) = delete;
    CStoreAside& operator=(const CStoreAside&) = delete;

    // The new store is the one to keep.
    void Keep()
    {
        // From here on the destructor leaves the new store alone, even if the backup cannot be
        // removed.
        m_bKept = true;
        std::error_code error;
        if (!m_backup.empty())
            fs::remove(m_backup, error);
    }

private:
    std::string m_store;
    std::string m_backup;
    bool m_bStuck = false;
    bool m_bKept = false;
};

// The new data set's attribute engine on an empty store of its own; null, told, when the
// file's format keeps no attributes or the store cannot be made.
std::unique_ptr<CMXDBEngine> MakeStore(CMXVectorEngine& dataSet, std::unique_ptr<CStoreAside>& aside)
{
    std::unique_ptr<CMXDBEngine> engine(dataSet.CreateDatabaseEngine());
    if (engine) {
        // The engine supplies the store's path, so the old store can be moved only now, and it
        // must happen before CreateEmptyDatabase. On failure aside stays with the caller, and its
        // end puts the old store back.
        aside = std::make_unique<CStoreAside>(engine->m_strPath);
        if (dataSet.CreateEmptyDatabase(engine.get()) != MX_RESULT_SUCCESS ||
            !dataSet.ConnectDatabase(engine.get(), false))
            engine.reset();
    }
    if (!engine) {
        dataSet.SetDescription(nullptr);
        MXMessageBox("데이타베이스를 저장할 수 없습니다.", std::string(), MXPromptIcon::Warning);
    }
    return engine;
}

// The seed of a new DGN file: the one beside the program, else GDAL's own 2D seed.
std::string DgnSeedFile()
{
    const std::string beside = CMXCommonUtil::GetProgramFolder() + "seed.dgn";
    std::error_code error;
    if (fs::exists(beside, error))
        return beside;
    const MXGdalApi* gdal = MXGdal();
    const char* gdalSeed = gdal ? gdal->CPLFindFile("gdal", "seed_2d.dgn") : nullptr;
    // When neither seed is found the path beside the program is returned all the same, so a result
    // does not prove that the file exists.
    return gdalSeed ? std::string(gdalSeed) : beside;
}

// The kvs and zrm branch is given no path and relies on the one the data set carries. The DGN
// branch passes no engine on. The extensions must agree with MXIsMapTransformFormat: one accepted
// there without a branch here would go through the whole transformation and end as WriteFailed.
int WriteByExtension(CMXMapFileSet& set, CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path)
{
    const std::string extension = MXPathExtension(path);
    if (extension == "kvs" || extension == "zrm")
        return set.SaveActiveWithDatabase(engine, false);
    if (extension == "dxf")
        return dataSet.ExportByExtension(path, engine);
    if (extension == "dgn")
        return dataSet.ExportDgn(path, DgnSeedFile(), MXAppSettings().DGNTablePath);
    return MX_RESULT_FAILURE;
}

} // namespace

bool MXIsMapTransformFormat(const std::string& extension)
{
    return extension == "zrm" || extension == "kvs" || extension == "dxf" || extension == "dgn";
}

MXMapTransformReport MXTransformMapToFile(ITransformation& transformation, CMXMapFileSet& fileSet,
                                          CMXDBEngineArray& engines, const std::string& path,
                                          IMXOperationProgress* progress)
{
    MXMapTransformReport report;
    CMXVectorEngine* source = fileSet.GetActive();
    if (!source)
        return report;
    if (!MXIsMapTransformFormat(MXPathExtension(path))) {
        report.outcome = MXMapTransformOutcome::FormatNotWritten;
        return report;
    }
    // A map without a path has no file to clash with.
    if (!source->m_pszFilePath.empty() && SameFile(source->m_pszFilePath, path)) {
        report.outcome = MXMapTransformOutcome::SameFile;
        return report;
    }
    CMXDBEngine* sourceEngine = engines.FindByDataSetId(source->m_nDataSetId);

    // A set of its own holds the new data set, so the save does not act on the operator's open
    // maps.
    CMXMapFileSet set;
    auto* destination = new CMXVectorEngine();
    destination->m_pszFilePath = path;
    set.Add(destination);
    // Declared before the engine, so that it is destroyed after it on every way out.
    std::unique_ptr<CStoreAside> aside;
    // Without a source engine no store is made. A store that cannot be made does not end the run
    // either: it goes on with a null engine and bAttributes is false.
    std::unique_ptr<CMXDBEngine> engine = sourceEngine ? MakeStore(*destination, aside) : nullptr;
    destination->EnsureDefaultLayer();

    CMXMapTransformer transformer;
    transformer.SetContext(&transformation, &fileSet, &engines);
    transformer.SetProgress(progress);
    // Comes before the entities, because those that need a symbol or text style the new map lacks
    // are left out.
    transformer.CopySymbolsAndTextStyles(destination, source);
    const bool bDone = transformer.TransformEntities(source, destination, sourceEngine, engine.get());
    // The counts are taken whatever the result, so a cancelled or refused run carries them too.
    report.nEntities = transformer.GetCopiedEntityCount();
    report.nLeftOut = transformer.GetLeftOutEntityCount();
    report.nRefusedPositions = transformer.GetRefusedPositionCount();
    report.nRecords = transformer.GetCopiedRecordCount();
    report.nRefusedRecords = transformer.GetRefusedRecordCount();
    report.strRefusal = transformer.GetFirstRefusal();
    report.bAttributes = engine != nullptr;
    // The file is written only after a complete run without refused positions. One refused
    // position is enough to stop it, whereas left-out entities and refused records are merely
    // reported.
    if (!bDone)
        report.outcome = MXMapTransformOutcome::Cancelled;
    else if (report.nRefusedPositions > 0)
        report.outcome = MXMapTransformOutcome::PositionsRefused;
    else if (WriteByExtension(set, *destination, engine.get(), path) != MX_RESULT_SUCCESS)
        report.outcome = MXMapTransformOutcome::WriteFailed;
    else
        report.outcome = MXMapTransformOutcome::Written;
    // The engine goes before its data set; the store it made stays only with its map.
    engine.reset();
    if (aside && report.outcome == MXMapTransformOutcome::Written)
        aside->Keep();
    return report;
}

// For 12 entities and 3 records the Written text ends in "(객체 12개, 속성 3건)". The further lines on
// left-out entities and refused records appear only when their counts are above zero.
std::string MXDescribeMapTransform(const MXMapTransformReport& report, const std::string& path)
{
    switch (report.outcome) {
    case MXMapTransformOutcome::Written: {
        std::string text =
            path + " 파일에 좌표변환 결과를 저장하였습니다. (객체 " + std::to_string(report.nEntities) + "개";
        if (report.bAttributes)
            text += ", 속성 " + std::to_string(report.nRecords) + "건";
        text += ")";
        if (report.nLeftOut > 0)
            text +=
                "\n기호 또는 글자 스타일이 없는 객체 " + std::to_string(report.nLeftOut) + "개는 옮기지 못했습니다.";
        if (report.nRefusedRecords > 0)
            text +=
                "\n속성 " + std::to_string(report.nRefusedRecords) + "건은 옮기지 못했습니다.\n" + report.strRefusal;
        return text;
    }
    case MXMapTransformOutcome::NoMap:
        return "작업중인 파일이 존재하지 않습니다.";
    case MXMapTransformOutcome::SameFile:
        return path + "\n열려 있는 지도 파일에는 변환 결과를 저장할 수 없습니다. 다른 이름을 선택하여 주십시오.";
    case MXMapTransformOutcome::FormatNotWritten:
        return path + "\n이 형식으로는 변환 결과를 저장할 수 없습니다. (ZRM, KVS, DXF, DGN)";
    case MXMapTransformOutcome::Cancelled:
        return "좌표변환을 취소하였습니다. 파일을 저장하지 않았습니다.";
    case MXMapTransformOutcome::PositionsRefused:
        return "좌표 " + std::to_string(report.nRefusedPositions) +
               "개를 변환할 수 없습니다. 변환이 필요없는 구성이거나 좌표계 범위를 벗어난 좌표입니다.\n" + path +
               " 파일을 저장하지 않았습니다.";
    case MXMapTransformOutcome::WriteFailed:
        return path + " 파일을 저장하지 못했습니다.";
    }
    // Reached by an outcome that has no case above.
    return std::string();
}
