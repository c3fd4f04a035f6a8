#include "Vector/Engine/MXMapFileSet.h"

#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXFileGroupCommit.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Parallel.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXPriorityTable.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXFileLock.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXLayerExtents.h"
#include "Vector/Engine/MXMapImageExport.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXSeedReadFault.h"
#include "Vector/Engine/MXStoreLink.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cfloat>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <sys/stat.h>
#include <system_error>

namespace {

constexpr char kCannotCreate[] = "경로와 파일 이름이 올바른지 열려진 파일이 있는지 확인하여 주십시오!!";
constexpr char kUnsupportedSaveAs[] = "저장 실패 : 지원하지 않는 확장자입니다.";
// Smallest reference entry: an empty counted string (length and terminator) and the flag.
constexpr std::size_t kReferenceEntryMin = 4;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A reader that refused the file has told the operator why already.
void ReportReadFailure(const std::string& path, unsigned long nPromptsBefore)
{
    if (MXPromptsShown() == nPromptsBefore)
        MXMessageBox(path + " 파일을 불러오는데 실패하였습니다.", std::string(), MXPromptIcon::Error);
}

// Whether Save As writes a map read from a file of the one format in the other: the seed
// form takes any map; a binary ZRM map goes on only as itself (its store is the binary
// pair's); the text formats and shapefiles as one another. A design file or a DWG
// drawing, which have no writer of their own here, go on in the seed form only.
bool SaveAsWrites(const std::string& from, const std::string& to)
{
    if (to == "kvs")
        return true;
    if (from == "zrb")
        return to == "zrb";
    const auto text = [](const std::string& extension) {
        return extension == "zrm" || extension == "dxf" || extension == "shp";
    };
    return text(from) && text(to);
}

void ShowReadFailure(const std::string& path, const std::string& why)
{
    MXFrameServices().AddCommandMessage(MXSeedRefusal(path, why), MX_COMMAND_ERROR);
}

// Whether a reference named in a seed file is a seed file itself; any other is a map of a
// format the program reads (the References dialog adds ZRM maps, drawings, shapefiles).
bool IsSeedReference(const std::string& path)
{
    const std::string extension = MXPathExtension(path);
    for (const char* other : {"zrm", "zrb", "dxf", "dwg", "dgn", "shp"})
        if (extension == other)
            return false;
    return true;
}

// Reads a map file of a format other than the seed format into the empty data set, with
// an attribute engine for its store when bEngines (null when it has none). False, said,
// when the file cannot be read; nothing is kept then.
bool ReadMapOfFormat(CMXVectorEngine& dataSet, const std::string& path, bool bEngines, CMXDBEngine*& engine)
{
    const std::string extension = MXPathExtension(path);
    const bool bZrm = extension == "zrm" || extension == "zrb";
    engine = nullptr;
    if (bZrm) {
        if (bEngines)
            engine = MXStoreLink().NewEngine();
        const int nResult = extension == "zrb" ? dataSet.ImportZrb(engine) : dataSet.ImportZrm(engine);
        if (nResult != MX_RESULT_SUCCESS) {
            MXMessageBox("File Open Fail", std::string(), MXPromptIcon::Error);
            MXStoreLink().DeleteEngine(engine);
            return false;
        }
        if (engine && !MXStoreLink().IsOpen(*engine)) {
            MXStoreLink().DeleteEngine(engine);
            engine = nullptr;
        }
        if (!MXAppSettings().ZRMPriorityTablePath.empty())
            if (auto names = MXReadPriorityTable(MXAppSettings().ZRMPriorityTablePath))
                dataSet.ApplyPriorityNames(*names);
    } else if (extension == "shp") {
        // The .dbf beside the shapefile becomes the data set's dBase attribute engine.
        IMXStoreLink& stores = MXStoreLink();
        CMXDBEngineArray* made = bEngines ? stores.NewEngineArray() : nullptr;
        const unsigned long nPromptsBefore = MXPromptsShown();
        if (dataSet.LoadShapefile(path, made) != MX_RESULT_SUCCESS || dataSet.m_mxUserLayerList.GetCount() == 0) {
            stores.DeleteEngineArray(made, true);
            ReportReadFailure(path, nPromptsBefore);
            return false;
        }
        dataSet.RecalcExtent();
        engine = made ? stores.FirstEngine(*made) : nullptr;
        stores.DeleteEngineArray(made, false);
    } else {
        const unsigned long nPromptsBefore = MXPromptsShown();
        if (MXRunFormatHandler(MXFormatOperation::Read, extension, dataSet, nullptr, path) != MX_RESULT_SUCCESS) {
            ReportReadFailure(path, nPromptsBefore);
            return false;
        }
        if (extension == "dgn")
            dataSet.RecalcExtent();
    }
    return true;
}

// ---- The files of a map and how they stood ----

std::string StoreOfBinding(const std::string& description)
{
    const std::size_t semicolon = description.find(';');
    return semicolon == std::string::npos ? std::string() : description.substr(0, semicolon);
}

bool IsSeedExtension(const std::string& extension)
{
    return extension == "kvs" || extension == "zrd";
}

// The attribute stores a seed map may work with: the one beside it and the one its
// binding record names.
std::vector<std::string> SeedStoresOf(const std::string& path, const std::string& description)
{
    std::vector<std::string> stores;
    std::error_code error;
    if (const std::string beside = MXFindCompanion(path, "mdb"); std::filesystem::is_regular_file(beside, error))
        stores.push_back(beside);
    if (const std::string bound = StoreOfBinding(description);
        !bound.empty() && std::find(stores.begin(), stores.end(), bound) == stores.end())
        stores.push_back(bound);
    return stores;
}

// The files that make up the map at the path: the map file, the files its format keeps
// beside it and the attribute store its binding record names.
std::vector<std::string> MapFilesOf(const std::string& path, const std::string& description)
{
    std::vector<std::string> files{path};
    const auto add = [&files](const std::string& file) {
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    };
    const std::string extension = MXPathExtension(path);
    if (extension == "shp") {
        add(MXFindCompanion(path, "shx"));
        add(MXFindCompanion(path, "dbf"));
    } else if (extension == "zrm") {
        add(MXFindCompanion(path, "zra"));
    } else if (extension == "zrb") {
        add(MXFindCompanion(path, "zrn"));
    } else if (IsSeedExtension(extension)) {
        for (const std::string& store : SeedStoresOf(path, description))
            add(store);
    }
    add(StoreOfBinding(description));
    return files;
}

// How the files that are there stand now. A file missing then is not watched: writing it
// later loses nobody's work, nor does writing one that was removed since.
std::vector<MXFileStamp> StampsOf(const std::vector<std::string>& files)
{
    std::vector<MXFileStamp> stamps;
    for (const std::string& file : files)
        if (MXFileStamp stamp; MXStampFile(file, stamp))
            stamps.push_back(stamp);
    return stamps;
}

std::string LocalTime(std::int64_t nNanoseconds)
{
    const std::time_t seconds = static_cast<std::time_t>(nNanoseconds / 1000000000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// What became of a file since it was stamped, in the operator's words.
std::string DescribeChange(const MXFileStamp& before, const MXFileStamp& now)
{
    const std::string name = std::filesystem::path(before.path).filename().string();
    std::string what;
    if (before.size != now.size)
        what = "크기 " + std::to_string(before.size) + " → " + std::to_string(now.size) + " 바이트";
    if (before.modifiedNs != now.modifiedNs)
        what += (what.empty() ? "" : ", ") + std::string("수정 시각 ") + LocalTime(now.modifiedNs);
    if (what.empty())
        what = "다른 파일로 바뀌었습니다";
    return name + " (" + what + ")";
}

constexpr char kSaveAsHint[] = "바꾼 내용은 '새 이름으로'로 다른 파일에 저장할 수 있습니다.";

// Why a map is not written under the path: who holds it.
std::string HeldText(const std::string& path, const CMXFileLock& lock, const char* pszNotDone)
{
    if (lock.IsHeldByThisProcess())
        return path + "\n이 지도는 이 프로그램에서 따로 열려 있어(다른 문서, 참조 파일이나 검사 작업) " + pszNotDone +
               "\n그 지도를 닫은 뒤에 다시 저장하십시오.";
    return path + "\n이 지도는 다른 프로그램이 쓰고 있어 " + pszNotDone + "\n쓰고 있는 프로그램: " + lock.Holder();
}

} // namespace

// What the set keeps of a data set's map: its hold on it against other programs, and how
// its files stood when read or last written.
struct MXMapHold
{
    std::unique_ptr<CMXFileLock> lock;
    // The map the stamps are of, and its files then.
    std::string path;
    std::vector<MXFileStamp> files;
    // Stores of the map whose working copy this program keeps under a name of its own.
    std::vector<std::string> privateStores;

    ~MXMapHold()
    {
        for (const std::string& store : privateStores)
            MXForgetPrivateWorkingCopy(store);
    }
};

CMXMapFileSet::CMXMapFileSet() = default;

CMXMapFileSet::~CMXMapFileSet()
{
    FreeDataSets();
}

void CMXMapFileSet::FreeDataSets()
{
    // Whoever keeps anything of them lets go while they are still whole.
    for (CMXVectorEngine* dataSet : m_dataSets)
        if (dataSet)
            MXNotifyDataSetLeaving(*dataSet);
    if (m_pUndoManager && !m_dataSets.empty())
        m_pUndoManager->Clear();
    for (CMXVectorEngine* dataSet : m_dataSets)
        delete dataSet;
    m_dataSets.clear();
    m_itCursor = m_dataSets.end();
    m_holds.clear();
    m_holdsBeforeRead.clear();
}

int CMXMapFileSet::Add(CMXVectorEngine* dataSet)
{
    if (!dataSet)
        return MX_RESULT_FAILURE;
    dataSet->m_nDataSetId = m_nNextDataSetId++;
    m_mxUnionMBR.Union(dataSet->m_mxMBR);
    m_dataSets.push_back(dataSet);
    HoldMapOf(*dataSet);
    return MX_RESULT_SUCCESS;
}

int CMXMapFileSet::RemoveById(short nId)
{
    CMXVectorEngine* dataSet = FindById(nId);
    if (!dataSet)
        return MX_RESULT_SUCCESS;
    // Whoever keeps anything of it lets go while it is still whole.
    MXNotifyDataSetLeaving(*dataSet);
    // Records of the data set may hold its entities; they must go before it does.
    // The other data sets' records stay: their edits still wait for their tables.
    if (m_pUndoManager)
        m_pUndoManager->ForgetDataSet(nId);
    const auto it = std::find(m_dataSets.begin(), m_dataSets.end(), dataSet);
    if (it != m_dataSets.end()) {
        if (m_itCursor == it)
            ++m_itCursor;
        m_dataSets.erase(it);
    }
    delete dataSet;
    ReleaseMapOf(nId);
    return MX_RESULT_SUCCESS;
}

void CMXMapFileSet::RemoveAll()
{
    FreeDataSets();
    m_nNextDataSetId = 0;
}

CMXVectorEngine* CMXMapFileSet::GetNext()
{
    if (m_itCursor == m_dataSets.end())
        return nullptr;
    return *m_itCursor++;
}

CMXVectorEngine* CMXMapFileSet::GetAt(short nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    auto it = m_dataSets.begin();
    std::advance(it, nIndex);
    return *it;
}

CMXVectorEngine* CMXMapFileSet::FindById(short nId)
{
    for (CMXVectorEngine* dataSet : m_dataSets)
        if (dataSet && dataSet->m_nDataSetId == nId)
            return dataSet;
    return nullptr;
}

CMXVectorEngine* CMXMapFileSet::FindByPath(const std::string& path)
{
    MoveFirst();
    while (CMXVectorEngine* dataSet = GetNext())
        if (SameIgnoringCase(dataSet->m_pszFilePath, path))
            return dataSet;
    return nullptr;
}

int CMXMapFileSet::RecalcExtents()
{
    // The layers' rectangles are independent of one another: on a large map the walk over
    // every entity, which waits on memory, is shared among threads a layer at a time.
    std::vector<CMXSystemLayer*> layers;
    std::size_t nEntities = 0;
    MoveFirst();
    while (CMXVectorEngine* dataSet = GetNext())
        for (CMXUserLayer* userLayer : dataSet->m_mxUserLayerList)
            if (userLayer)
                for (CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                    if (layer) {
                        layers.push_back(layer);
                        nEntities += std::size_t(layer->m_mxEntityList.GetCount());
                    }
    // Threads would cost more than they save on a small map.
    constexpr std::size_t kParallelFrom = 100000;
    std::vector<int> counts(layers.size(), 0);
    MXRunInParallel(
        layers.size(), [&](std::size_t i) { counts[i] = MXLayerExtentFromEntities(*layers[i], [](CMXEntity&) {}); },
        nEntities < kParallelFrom ? 1 : 0);
    const int nCount = std::accumulate(counts.begin(), counts.end(), 0);
    // A data set without entities has an empty rectangle, which adds nothing to the union.
    m_mxUnionMBR.SetEmpty();
    MoveFirst();
    while (CMXVectorEngine* dataSet = GetNext()) {
        MXUniteLayerExtents(*dataSet);
        m_mxUnionMBR.Union(dataSet->m_mxMBR);
    }
    if (nCount == 0)
        m_mxUnionMBR.SetRect(0, 0, 1000, 1000);
    return nCount;
}

// ---- One program writing a map ----

void CMXMapFileSet::NoteFilesBeforeRead(const std::string& path)
{
    auto hold = std::make_unique<MXMapHold>();
    hold->path = path;
    hold->files = StampsOf(MapFilesOf(path, std::string()));
    m_holdsBeforeRead[path] = std::move(hold);
}

void CMXMapFileSet::HoldMapOf(CMXVectorEngine& dataSet)
{
    // A map not on disk yet is taken when it is first written.
    const std::string& path = dataSet.m_pszFilePath;
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        return;
    std::unique_ptr<MXMapHold> hold;
    if (const auto noted = m_holdsBeforeRead.find(path); noted != m_holdsBeforeRead.end()) {
        hold = std::move(noted->second);
        m_holdsBeforeRead.erase(noted);
    } else {
        hold = std::make_unique<MXMapHold>();
        hold->path = path;
    }
    // Files first known now (the store a seed map's binding record names) are read after
    // this, as they stand now.
    for (const std::string& file : MapFilesOf(path, dataSet.m_pszDescription))
        if (MXFileStamp stamp; std::none_of(hold->files.begin(), hold->files.end(),
                                            [&file](const MXFileStamp& known) { return known.path == file; }) &&
                               MXStampFile(file, stamp))
            hold->files.push_back(stamp);
    hold->lock = std::make_unique<CMXFileLock>();
    // This program's own hold (the map open before it is read again) passes to this data
    // set when the earlier one closes (TakeHeldMaps).
    if (!hold->lock->Acquire(path) && hold->lock->IsHeldElsewhere() && !hold->lock->IsHeldByThisProcess()) {
        // The holder's working copy of the map's store is its own: this program keeps one
        // of its own beside it.
        if (IsSeedExtension(MXPathExtension(path)))
            for (const std::string& store : SeedStoresOf(path, dataSet.m_pszDescription)) {
                MXUsePrivateWorkingCopy(store);
                hold->privateStores.push_back(store);
            }
        TellReadOnly(dataSet, hold->lock->Holder());
    }
    m_holds[dataSet.m_nDataSetId] = std::move(hold);
}

void CMXMapFileSet::TellReadOnly(const CMXVectorEngine& dataSet, const std::string& holder) const
{
    const std::string& path = dataSet.m_pszFilePath;
    if (dataSet.m_nDataSetId == m_nActiveId)
        MXMessageBox(path + "\n이 지도는 다른 프로그램이 열어 쓰고 있습니다.\n쓰고 있는 프로그램: " + holder +
                         "\n\n읽기 전용으로 엽니다. 이 지도에는 저장할 수 없습니다. " + kSaveAsHint,
                     "읽기 전용", MXPromptIcon::Information);
    else
        MXFrameServices().AddCommandMessage(
            path + " : 다른 프로그램이 쓰고 있어 읽기 전용으로 열었습니다. 쓰고 있는 프로그램: " + holder,
            MX_COMMAND_INFO);
}

void CMXMapFileSet::TakeHeldMaps()
{
    for (CMXVectorEngine* dataSet : m_dataSets) {
        const auto found = dataSet ? m_holds.find(dataSet->m_nDataSetId) : m_holds.end();
        if (found == m_holds.end() || !found->second->lock || found->second->path != dataSet->m_pszFilePath)
            continue;
        CMXFileLock& lock = *found->second->lock;
        if (lock.IsHeld() || (lock.IsHeldElsewhere() && !lock.IsHeldByThisProcess()))
            continue;
        if (!lock.Acquire(dataSet->m_pszFilePath) && lock.IsHeldElsewhere() && !lock.IsHeldByThisProcess())
            TellReadOnly(*dataSet, lock.Holder());
    }
}

void CMXMapFileSet::ReleaseMapOf(short nId)
{
    m_holds.erase(nId);
}

std::string CMXMapFileSet::HeldElsewhereBy(const CMXVectorEngine& dataSet) const
{
    const auto found = m_holds.find(dataSet.m_nDataSetId);
    if (found == m_holds.end() || !found->second->lock || found->second->path != dataSet.m_pszFilePath)
        return std::string();
    const CMXFileLock& lock = *found->second->lock;
    return lock.IsHeld() || lock.IsHeldByThisProcess() ? std::string() : lock.Holder();
}

int CMXMapFileSet::CheckBeforeWrite(CMXVectorEngine& dataSet)
{
    const std::string& path = dataSet.m_pszFilePath;
    std::unique_ptr<MXMapHold>& hold = m_holds[dataSet.m_nDataSetId];
    // A data set that was never held, or that its caller gave another path: its files as
    // they stand are the ones it writes over.
    if (!hold || hold->path != path) {
        hold = std::make_unique<MXMapHold>();
        hold->path = path;
        hold->files = StampsOf(MapFilesOf(path, dataSet.m_pszDescription));
    }
    if (!hold->lock)
        hold->lock = std::make_unique<CMXFileLock>();
    // The holder may have gone since: the map is then this program's.
    if (!hold->lock->IsHeld() && !hold->lock->Acquire(path) && hold->lock->IsHeldElsewhere()) {
        MXMessageBox(HeldText(path, *hold->lock, "저장하지 않았습니다.") + "\n\n" + kSaveAsHint, "읽기 전용",
                     MXPromptIcon::Warning);
        return MX_RESULT_CANCELLED;
    }
    std::vector<std::string> changes;
    for (const MXFileStamp& before : hold->files)
        if (MXFileStamp now; MXStampFile(before.path, now) && !(now == before))
            changes.push_back(DescribeChange(before, now));
    if (changes.empty())
        return MX_RESULT_SUCCESS;
    std::string text = path + "\n이 지도를 읽은 뒤에 다른 곳에서 다음 파일을 바꾸었습니다:";
    for (const std::string& change : changes)
        text += "\n- " + change;
    text += "\n\n저장하면 그 변경 내용이 없어집니다. 그래도 저장하시겠습니까?";
    if (MXPromptDefaultNo(text, "저장경고") != MXPromptAnswer::Yes)
        return MX_RESULT_CANCELLED;
    // The operator chose to write over the files as they stand now.
    std::vector<std::string> files;
    for (const MXFileStamp& stamp : hold->files)
        files.push_back(stamp.path);
    hold->files = StampsOf(files);
    return MX_RESULT_SUCCESS;
}

void CMXMapFileSet::NoteFilesWritten(const CMXVectorEngine& dataSet)
{
    std::unique_ptr<MXMapHold>& hold = m_holds[dataSet.m_nDataSetId];
    if (!hold)
        hold = std::make_unique<MXMapHold>();
    hold->path = dataSet.m_pszFilePath;
    hold->files = StampsOf(MapFilesOf(hold->path, dataSet.m_pszDescription));
}

int CMXMapFileSet::HoldTarget(CMXVectorEngine& dataSet, const std::string& path, std::unique_ptr<CMXFileLock>& target)
{
    target.reset();
    if (CMXFileLock::LockFileOf(path) == CMXFileLock::LockFileOf(dataSet.m_pszFilePath))
        return CheckBeforeWrite(dataSet);
    auto lock = std::make_unique<CMXFileLock>();
    // A path where no hold can be taken is written as before (or fails on its own).
    if (lock->Acquire(path) || !lock->IsHeldElsewhere()) {
        target = std::move(lock);
        return MX_RESULT_SUCCESS;
    }
    MXMessageBox(HeldText(path, *lock, "이 이름으로 저장하지 않았습니다."), "읽기 전용", MXPromptIcon::Warning);
    return MX_RESULT_CANCELLED;
}

void CMXMapFileSet::MoveHold(CMXVectorEngine& dataSet, std::unique_ptr<CMXFileLock> target)
{
    std::unique_ptr<MXMapHold>& hold = m_holds[dataSet.m_nDataSetId];
    if (target) {
        // The map left behind is free for others; so is the store it had.
        hold = std::make_unique<MXMapHold>();
        hold->lock = std::move(target);
    }
    NoteFilesWritten(dataSet);
}

// ---- Opening ----

int CMXMapFileSet::OpenSeedWithReferences(const std::string& path, CMXDBEngineArray* engines, bool bSkipReferences)
{
    NoteFilesBeforeRead(path);
    CMXRecordReader reader;
    auto* dataSet = new CMXVectorEngine();
    if (reader.Open(path) != MX_RESULT_SUCCESS || dataSet->ReadSeed(reader) != MX_RESULT_SUCCESS) {
        delete dataSet;
        m_holdsBeforeRead.erase(path);
        return MX_RESULT_FAILURE;
    }
    dataSet->m_pszFilePath = path;
    Add(dataSet);

    std::vector<std::string> references;
    std::int32_t nReferences = 0;
    if (reader.ReadInt32(nReferences) && reader.HasRoomFor(nReferences, kReferenceEntryMin)) {
        for (std::int32_t i = 0; i < nReferences; ++i) {
            std::string reference;
            std::uint8_t byFlag = 0;
            if (!reader.ReadCountedString(reference) || !reader.ReadByte(byFlag))
                break;
            if (bSkipReferences)
                continue;
            references.push_back(reference);
            auto* referenceSet = new CMXVectorEngine();
            referenceSet->m_pszFilePath = reference;
            Add(referenceSet);
        }
    }
    if (ReadTrailer(reader) != MX_RESULT_SUCCESS)
        dataSet->CheckLayerPriority();
    reader.Close();

    // A reader of another format has said why it refused its file.
    for (const std::string& reference : references)
        if (LoadReference(reference, engines) != MX_RESULT_SUCCESS && IsSeedReference(reference))
            ShowReadFailure(reference, MXWhySeedNotRead(reference));

    if (engines) {
        IMXStoreLink& stores = MXStoreLink();
        CMXDBEngine* engine = stores.NewEngine();
        if (engine && dataSet->ConnectDatabase(engine, false))
            stores.AddEngine(*engines, engine, dataSet->m_nDataSetId);
        else
            stores.DeleteEngine(engine);
    }
    return MX_RESULT_SUCCESS;
}

int CMXMapFileSet::LoadReference(const std::string& path, CMXDBEngineArray* engines)
{
    CMXVectorEngine* dataSet = nullptr;
    for (CMXVectorEngine* candidate : m_dataSets)
        if (candidate && candidate->m_pszFilePath == path) {
            dataSet = candidate;
            break;
        }
    if (!dataSet)
        return MX_RESULT_FAILURE;
    // What the reference's reading finds is the reference's, not the main file's.
    CMXReadReportScope read;
    read.KeepToItself();
    if (IsSeedReference(path)) {
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS || dataSet->ReadSeed(reader) != MX_RESULT_SUCCESS) {
            RemoveById(dataSet->m_nDataSetId);
            return MX_RESULT_FAILURE;
        }
        reader.Close();
    } else {
        // A map of another format is read by its own reader, with its store.
        CMXDBEngine* engine = nullptr;
        if (!ReadMapOfFormat(*dataSet, path, engines != nullptr, engine)) {
            RemoveById(dataSet->m_nDataSetId);
            return MX_RESULT_FAILURE;
        }
        if (engine)
            MXStoreLink().AddEngine(*engines, engine, dataSet->m_nDataSetId);
    }
    dataSet->NoteReadInPart(path, read.Report());
    if (read.Report().IsDamaged())
        MXFrameServices().AddCommandMessage(path + " 파일(참조)의 일부만 읽었습니다. " + read.Report().Summary() +
                                                " 이 파일에 저장하기 전에는 먼저 묻습니다.",
                                            MX_COMMAND_ERROR);
    dataSet->m_pszFilePath = path;
    dataSet->m_mxPriorityList.RemoveAll();
    for (const CMXUserLayer* userLayer : dataSet->m_mxUserLayerList)
        if (userLayer)
            for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                if (layer)
                    dataSet->m_mxPriorityList.AddTail(layer->m_nLayerId);
    m_mxUnionMBR.Union(dataSet->m_mxMBR);
    return MX_RESULT_SUCCESS;
}

int CMXMapFileSet::ReadTrailer(CMXRecordReader& reader)
{
    CMXVectorEngine* active = GetActive();
    const std::size_t start = reader.GetOffset();
    std::int32_t nCount = 0;
    std::string activePath;
    if (!active || !reader.ReadInt32(nCount) || !reader.ReadCountedString(activePath)) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    CMXLayerPriorityList list;
    if (list.Read(reader) != MX_RESULT_SUCCESS) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    active->m_mxPriorityList.RemoveAll();
    for (short nNumber : list)
        active->m_mxPriorityList.AddTail(nNumber);
    active->CheckLayerPriority();
    return MX_RESULT_SUCCESS;
}

int CMXMapFileSet::WriteTrailer(CMXRecordWriter& writer)
{
    writer.WriteInt32(GetCount());
    CMXVectorEngine* active = GetActive();
    writer.WriteCountedString(active ? active->m_pszFilePath : std::string());
    if (active)
        active->m_mxPriorityList.Write(writer);
    else
        CMXLayerPriorityList().Write(writer);
    return writer.IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

void CMXMapFileSet::WriteReferences(CMXRecordWriter& writer)
{
    if (GetCount() <= 1) {
        writer.WriteInt32(0);
        return;
    }
    writer.WriteInt32(GetCount() - 1);
    for (const CMXVectorEngine* dataSet : m_dataSets) {
        if (!dataSet || dataSet->m_nDataSetId == m_nActiveId)
            continue;
        writer.WriteCountedString(dataSet->m_pszFilePath);
        writer.WriteByte(dataSet->m_bVisible);
    }
}

int CMXMapFileSet::OpenFile(const std::string& path, CMXDBEngineArray* engines, bool bSkipReferences)
{
    const std::string extension = MXPathExtension(path);
    if (extension == "zrd" || extension == "kvs") {
        if (OpenSeedWithReferences(path, engines, bSkipReferences) != MX_RESULT_SUCCESS) {
            MXMessageBox(MXSeedRefusal(path, MXWhySeedNotRead(path)), std::string(), MXPromptIcon::Error);
            return 0;
        }
        if (m_mxUnionMBR.m_vtMax.x <= DBL_MIN || m_mxUnionMBR.m_vtMin.x == DBL_MAX) {
            if (CMXVectorEngine* active = GetActive()) {
                active->m_mxMBR.ExtendXY(0, 0);
                active->m_mxMBR.ExtendXY(1000, 1000);
                active->m_mxPriorityList.m_mxViewWindow = active->m_mxMBR;
                m_mxUnionMBR.Union(active->m_mxMBR);
            }
        }
        CMXMBR window = m_mxUnionMBR;
        const double dx = window.GetWidth() / 50.0;
        const double dy = window.GetHeight() / 50.0;
        window.SetRect(window.m_vtMin.x - dx, window.m_vtMin.y - dy, window.m_vtMax.x + dx, window.m_vtMax.y + dy);
        for (CMXVectorEngine* dataSet : m_dataSets)
            if (dataSet)
                dataSet->m_mxPriorityList.m_mxViewWindow = window;
        return 1;
    }
    const bool bZrm = extension == "zrm" || extension == "zrb";
    if (!bZrm && extension != "dxf" && extension != "dwg" && extension != "dgn" && extension != "shp") {
        MXMessageBox("지원하지 않는 확장자 입니다.", std::string(), MXPromptIcon::Warning);
        return 0;
    }
    // A save of this map that a killed program left half-way is undone before anything
    // reads its files.
    if (extension == "shp") {
        if (const std::string settled = MXSettleInterruptedShapefileSave(path); !settled.empty())
            MXFrameServices().AddCommandMessage(path + ": " + settled, MX_COMMAND_INFO);
        // The new files of a save killed while it wrote them: no program saves the map
        // while this one can hold it.
        CMXFileLock probe;
        if (probe.Acquire(path)) {
            std::string names;
            for (const std::string& name : MXRemoveUnfinishedShapefileSave(path))
                names += (names.empty() ? "" : ", ") + name;
            if (!names.empty())
                MXFrameServices().AddCommandMessage(
                    path + ": 끝나지 않은 저장이 남긴 파일(" + names + ")을 지웠습니다. 지도의 파일은 그대로입니다.",
                    MX_COMMAND_INFO);
        }
    }
    NoteFilesBeforeRead(path);
    auto* dataSet = new CMXVectorEngine();
    dataSet->m_mxMBR.ExtendXY(0, 0);
    dataSet->m_mxMBR.ExtendXY(1000, 1000);
    dataSet->m_mxPriorityList.m_mxViewWindow = dataSet->m_mxMBR;
    dataSet->m_pszFilePath = path;
    // A map that cannot be read leaves nothing of its reading behind.
    const auto refuse = [this, &path, &dataSet] {
        delete dataSet;
        m_holdsBeforeRead.erase(path);
        return 0;
    };
    CMXDBEngine* engine = nullptr;
    if (!ReadMapOfFormat(*dataSet, path, engines != nullptr, engine)) {
        return refuse();
    }
    Add(dataSet);
    if (engine)
        MXStoreLink().AddEngine(*engines, engine, dataSet->m_nDataSetId);
    return 1;
}

// ---- Saving ----

bool CMXMapFileSet::ConfirmOverwrite(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return true;
    if ((info.st_mode & S_IWUSR) == 0) {
        const MXPromptAnswer answer =
            MXPromptDefaultNo(path + "파일이 읽기전용입니다.\n" + "저장하시겠습니까?", "저장경고");
        if (answer != MXPromptAnswer::Yes)
            return false;
    }
    ::chmod(path.c_str(), info.st_mode | S_IWUSR);
    return true;
}

int CMXMapFileSet::WriteSeedFile(CMXVectorEngine& dataSet, const std::string& path, short nVersionSelector,
                                 bool bWithReferences, bool bKeepModified)
{
    const std::uint8_t bModified = dataSet.m_bModified;
    CMXReplacingFile file;
    if (!file.Open(path))
        return MX_RESULT_FAILURE;
    bool ok = dataSet.WriteSeed(file.Writer(), nVersionSelector) == MX_RESULT_SUCCESS;
    if (ok) {
        if (bWithReferences)
            WriteReferences(file.Writer());
        else
            file.Writer().WriteInt32(0);
        ok = WriteTrailer(file.Writer()) == MX_RESULT_SUCCESS && file.Commit();
    }
    if (!ok) {
        file.Abandon();
        dataSet.m_bModified = bModified; // nothing was saved
        return MX_RESULT_FAILURE;
    }
    if (bKeepModified)
        dataSet.m_bModified = bModified;
    return MX_RESULT_SUCCESS;
}

std::string MXUnboundDbaseOf(const CMXVectorEngine& dataSet, const CMXDBEngine* engine)
{
    if (engine || MXPathExtension(dataSet.m_pszFilePath) != "shp")
        return std::string();
    const std::string dbf = MXFindCompanion(dataSet.m_pszFilePath, "dbf");
    std::error_code error;
    return std::filesystem::is_regular_file(dbf, error) ? dbf : std::string();
}

std::string MXUnboundDbaseText(const std::string& path, const std::string& dbf)
{
    return path + "\n이 지도에는 연결된 속성 저장소가 없습니다. 이 파일에 저장하면 속성 파일 " + dbf +
           "이(가) 속성이 없는 새 파일로 바뀝니다.\n지도 파일과 속성 파일은 그대로 두었습니다.";
}

std::string MXPartlyReadLossText(const std::string& path, const std::string& leftOut)
{
    return path + "\n이 파일은 일부만 읽었습니다. 이 파일에 저장하면 읽지 못한 다음 내용이 파일에서 없어집니다:\n- " +
           leftOut;
}

int CMXMapFileSet::KeepPartlyReadFile(CMXVectorEngine& dataSet, const std::string& path)
{
    const std::string leftOut = dataSet.ReadInPart(path);
    if (leftOut.empty())
        return -1;
    // Unedited, the map's own file already holds all it was read with; written under
    // another name, the unread part of that file would be lost all the same.
    if (!dataSet.m_bModified && dataSet.IsOwnFile(path)) {
        MXFrameServices().AddCommandMessage(path + " : 일부만 읽은 파일이고 바뀐 내용이 없어 저장하지 않았습니다.",
                                            MX_COMMAND_INFO);
        return MX_RESULT_SUCCESS;
    }
    if (MXPromptDefaultNo(MXPartlyReadLossText(path, leftOut) + "\n\n그래도 이 파일에 저장하시겠습니까?", "저장경고") !=
        MXPromptAnswer::Yes)
        return MX_RESULT_CANCELLED;
    return -1;
}

int CMXMapFileSet::SaveDataSet(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bWithReferences, bool bMessage)
{
    // A map another program holds, or whose files changed since they were read, is written
    // only as the operator says; a file read only in part likewise.
    if (const int nChecked = CheckBeforeWrite(dataSet); nChecked != MX_RESULT_SUCCESS)
        return nChecked;
    const std::string& path = dataSet.m_pszFilePath;
    if (const int nKept = KeepPartlyReadFile(dataSet, path); nKept >= 0)
        return nKept;
    // Without a store the writer would put a table of no attributes in place of the
    // operator's .dbf: nothing is written.
    if (const std::string dbf = MXUnboundDbaseOf(dataSet, engine); !dbf.empty()) {
        MXMessageBox(MXUnboundDbaseText(path, dbf) +
                         "\n저장하지 않았습니다. 새 파일로 저장하려면 다른 이름으로 저장을 쓰십시오.",
                     "저장경고", MXPromptIcon::Warning);
        return MX_RESULT_CANCELLED;
    }
    const int nResult = WriteDataSet(dataSet, engine, bWithReferences, bMessage);
    if (nResult == MX_RESULT_SUCCESS) {
        dataSet.ForgetReadInPart(path);
        NoteFilesWritten(dataSet);
    }
    return nResult;
}

int CMXMapFileSet::WriteDataSet(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bWithReferences, bool bMessage)
{
    const std::string& path = dataSet.m_pszFilePath;
    const std::string extension = MXPathExtension(path);
    if (extension == "kvs") {
        if (!ConfirmOverwrite(path))
            return MX_RESULT_CANCELLED;
        if (WriteSeedFile(dataSet, path, MX_SEED_VERSION_CURRENT, bWithReferences, false) != MX_RESULT_SUCCESS) {
            if (bMessage)
                MXMessageBox(kCannotCreate, std::string(), MXPromptIcon::Error);
            return MX_RESULT_FAILURE;
        }
        // The store is written back only once the map itself is safely saved.
        int nResult = MX_RESULT_SUCCESS;
        if (engine) {
            const std::string binding = dataSet.m_pszDescription;
            nResult = dataSet.SaveStoreBack(engine);
            // A new store taken in place of an Access file goes into the map's binding record.
            if (dataSet.m_pszDescription != binding &&
                WriteSeedFile(dataSet, path, MX_SEED_VERSION_CURRENT, bWithReferences, false) != MX_RESULT_SUCCESS)
                nResult = MX_RESULT_FAILURE;
        }
        return nResult;
    }
    if (extension == "zrm" || extension == "zrb") {
        if (engine && !ConfirmOverwrite(path))
            return MX_RESULT_CANCELLED;
        return WriteMapAndRows(dataSet, engine, path);
    }
    if (extension == "dxf")
        return MXRunFormatHandler(MXFormatOperation::Write, extension, dataSet, nullptr, path);
    // A shapefile map read without its .dbf has no store: it is written with a new one.
    if (extension == "shp")
        return WriteMapAndRows(dataSet, engine, path);
    return MX_RESULT_FAILURE;
}

int CMXMapFileSet::WriteMapAndRows(CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path)
{
    const int nResult = MXRunFormatHandler(MXFormatOperation::Write, MXPathExtension(path), dataSet, engine, path);
    // The store takes its rows where the writer put them.
    if (nResult == MX_RESULT_SUCCESS && engine)
        MXStoreLink().TakeWrittenRows(dataSet, *engine);
    return nResult;
}

int CMXMapFileSet::WriteUnderNewPath(CMXVectorEngine& dataSet, CMXDBEngineArray* engines, const std::string& newPath,
                                     short nVersionSelector)
{
    CMXDBEngine* engine = engines ? MXStoreLink().FindEngine(*engines, dataSet.m_nDataSetId) : nullptr;
    // What a window holds for the store and has not given it yet goes in before it moves.
    if (engine)
        MXNotifyStoreMoving(dataSet);
    const std::string oldPath = dataSet.m_pszFilePath;
    dataSet.m_pszFilePath = newPath;
    // The data set goes on in the format of the new name.
    const std::string newExtension = MXPathExtension(newPath);
    int nResult = MX_RESULT_FAILURE;
    if (newExtension == "kvs")
        nResult = WriteSeedFile(dataSet, newPath, nVersionSelector, true, false);
    else
        nResult = MXRunFormatHandler(MXFormatOperation::Write, newExtension, dataSet, engine, newPath);
    if (nResult != MX_RESULT_SUCCESS) {
        dataSet.m_pszFilePath = oldPath;
        return nResult == MX_RESULT_CANCELLED ? nResult : MX_RESULT_FAILURE;
    }
    // The same engine is bound to what was written beside the new name, the rows where the
    // writer put them; the map is what the file holds, with nothing left to save.
    if (engines) {
        const std::string binding = dataSet.m_pszDescription;
        MXStoreLink().FollowMovedMap(dataSet, *engines);
        // A seed file names its store: one made for it beside it goes into the file.
        if (newExtension == "kvs" && dataSet.m_pszDescription != binding)
            WriteSeedFile(dataSet, newPath, nVersionSelector, true, false);
    }
    dataSet.m_bModified = 0;
    dataSet.ForgetReadInPart(newPath);
    MXNotifyStoreMoved(dataSet);
    return MX_RESULT_SUCCESS;
}

int CMXMapFileSet::SaveActive(bool /*bRemap*/)
{
    CMXVectorEngine* active = GetActive();
    // Without its store a shapefile map is not written here: its rows would be lost. (The
    // save with the store writes one read without a .dbf with a new one.)
    if (!active || MXPathExtension(active->m_pszFilePath) == "shp")
        return MX_RESULT_FAILURE;
    return SaveDataSet(*active, nullptr, true, true);
}

int CMXMapFileSet::SaveActiveWithDatabase(CMXDBEngine* engine, bool /*bRemap*/)
{
    CMXVectorEngine* active = GetActive();
    return active ? SaveDataSet(*active, engine, true, true) : MX_RESULT_FAILURE;
}

int CMXMapFileSet::SaveSeedFileOf(CMXVectorEngine* dataSet, bool /*bRemap*/)
{
    if (!dataSet)
        return MX_RESULT_FAILURE;
    if (const int nChecked = CheckBeforeWrite(*dataSet); nChecked != MX_RESULT_SUCCESS)
        return nChecked;
    if (const int nKept = KeepPartlyReadFile(*dataSet, dataSet->m_pszFilePath); nKept >= 0)
        return nKept;
    if (!ConfirmOverwrite(dataSet->m_pszFilePath))
        return MX_RESULT_CANCELLED;
    if (WriteSeedFile(*dataSet, dataSet->m_pszFilePath, MX_SEED_VERSION_CURRENT, false, false) != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    dataSet->ForgetReadInPart(dataSet->m_pszFilePath);
    NoteFilesWritten(*dataSet);
    return MX_RESULT_SUCCESS;
}

int CMXMapFileSet::SaveSeedFileOf(CMXVectorEngine* dataSet, CMXDBEngine* /*engine*/, bool bRemap)
{
    return SaveSeedFileOf(dataSet, bRemap);
}

int CMXMapFileSet::SaveDataSetOf(CMXVectorEngine* dataSet, CMXDBEngine* engine)
{
    if (!dataSet)
        return MX_RESULT_FAILURE;
    const bool bActive = dataSet->m_nDataSetId == m_nActiveId;
    return SaveDataSet(*dataSet, engine, bActive, true);
}

int CMXMapFileSet::SaveAll(bool /*bRemap*/, CMXDBEngineArray* engines,
                           const std::function<void(CMXVectorEngine&)>& saved, CMXVectorEngine** ppStopped)
{
    if (ppStopped)
        *ppStopped = nullptr;
    std::vector<CMXVectorEngine*> dataSets(m_dataSets.begin(), m_dataSets.end());
    for (CMXVectorEngine* dataSet : dataSets) {
        if (!dataSet)
            continue;
        // A map another program holds has nothing of this program's to save unless edited
        // here; written, it would undo the holder's work.
        if (!dataSet->m_bModified && !HeldElsewhereBy(*dataSet).empty())
            continue;
        const bool bActive = dataSet->m_nDataSetId == m_nActiveId;
        CMXDBEngine* engine = engines ? MXStoreLink().FindEngine(*engines, dataSet->m_nDataSetId) : nullptr;
        if (const int nSaved = SaveDataSet(*dataSet, engine, bActive, false); nSaved != MX_RESULT_SUCCESS) {
            if (ppStopped)
                *ppStopped = dataSet;
            return nSaved == MX_RESULT_CANCELLED ? MX_RESULT_CANCELLED : MX_RESULT_FAILURE;
        }
        if (saved) {
            saved(*dataSet);
            // The caller may have written the store back.
            NoteFilesWritten(*dataSet);
        }
    }
    return GetActive() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXMapFileSet::Autosave()
{
    CMXVectorEngine* active = GetActive();
    if (!active || active->m_pszFilePath.empty())
        return MX_RESULT_FAILURE;
    // The autosave file beside a map another program holds is that program's.
    if (!HeldElsewhereBy(*active).empty())
        return MX_RESULT_CANCELLED;
    return WriteSeedFile(*active, MXReplaceExtension(active->m_pszFilePath, "kvk"), MX_SEED_VERSION_CURRENT, true,
                         true);
}

int CMXMapFileSet::SaveActiveAsVersion(const std::string& newPath, short nVersionSelector)
{
    CMXVectorEngine* active = GetActive();
    if (!active)
        return MX_RESULT_FAILURE;
    std::unique_ptr<CMXFileLock> target;
    if (const int nHeld = HoldTarget(*active, newPath, target); nHeld != MX_RESULT_SUCCESS)
        return nHeld;
    if (!ConfirmOverwrite(newPath))
        return MX_RESULT_CANCELLED;
    const std::string oldPath = active->m_pszFilePath;
    active->m_pszFilePath = newPath;
    if (WriteSeedFile(*active, newPath, nVersionSelector, true, false) != MX_RESULT_SUCCESS) {
        active->m_pszFilePath = oldPath;
        MXMessageBox(kCannotCreate, std::string(), MXPromptIcon::Error);
        return MX_RESULT_FAILURE;
    }
    MoveHold(*active, std::move(target));
    return MX_RESULT_SUCCESS;
}

void CMXMapFileSet::MoveStore(CMXVectorEngine& dataSet, CMXDBEngineArray& engines)
{
    MXStoreLink().MoveStore(dataSet, engines);
}

int CMXMapFileSet::SaveActiveAs(const std::string& newPath, CMXDBEngineArray* engines, short nVersionSelector)
{
    CMXVectorEngine* active = GetActive();
    if (!active)
        return MX_RESULT_FAILURE;
    const std::string extension = MXPathExtension(active->m_pszFilePath);
    const std::string oldPath = active->m_pszFilePath;
    // A shapefile map goes on as a shapefile or as a ZRM map, whose writers keep its rows;
    // under any other name it is refused before anything is written.
    if (extension == "shp" && MXPathExtension(newPath) != "shp" && MXPathExtension(newPath) != "zrm") {
        MXMessageBox(newPath + "\n셰이프 파일 지도는 셰이프 파일(.shp)이나 ZRM 지도(.zrm)로만 다른 이름으로 저장할 수 "
                               "있습니다. 다른 형식으로는 내보내기를 쓰십시오.",
                     std::string(), MXPromptIcon::Error);
        return MX_RESULT_FAILURE;
    }
    // A map another program holds is not written under its name.
    std::unique_ptr<CMXFileLock> target;
    if (const int nHeld = HoldTarget(*active, newPath, target); nHeld != MX_RESULT_SUCCESS)
        return nHeld;
    if (const int nKept = KeepPartlyReadFile(*active, newPath); nKept >= 0)
        return nKept;
    if (extension == "kvs" || extension == "zrd") {
        if (!ConfirmOverwrite(newPath))
            return MX_RESULT_CANCELLED;
        if (engines && MXStoreLink().FindEngine(*engines, active->m_nDataSetId))
            MXNotifyStoreMoving(*active);
        active->m_pszFilePath = newPath;
        if (WriteSeedFile(*active, newPath, nVersionSelector, true, false) != MX_RESULT_SUCCESS) {
            active->m_pszFilePath = oldPath;
            MXMessageBox(kCannotCreate, std::string(), MXPromptIcon::Error);
            return MX_RESULT_FAILURE;
        }
        if (engines)
            MoveStore(*active, *engines);
        MXNotifyStoreMoved(*active);
        MoveHold(*active, std::move(target));
        return MX_RESULT_SUCCESS;
    }
    // A map of another format goes on in the format of the new name.
    if (SaveAsWrites(extension, MXPathExtension(newPath))) {
        if (!ConfirmOverwrite(newPath))
            return MX_RESULT_CANCELLED;
        const int nResult = WriteUnderNewPath(*active, engines, newPath, nVersionSelector);
        if (nResult == MX_RESULT_SUCCESS)
            MoveHold(*active, std::move(target));
        return nResult;
    }
    MXMessageBox(kUnsupportedSaveAs, std::string(), MXPromptIcon::Error);
    return MX_RESULT_FAILURE;
}

int CMXMapFileSet::ExportActive(const std::string& path, CMXDBEngineArray* engines)
{
    CMXVectorEngine* active = GetActive();
    if (!active)
        return MX_RESULT_FAILURE;
    CMXDBEngine* engine = engines ? MXStoreLink().FindEngine(*engines, active->m_nDataSetId) : nullptr;
    const std::string extension = MXPathExtension(path);
    // A map another program holds is not written over by an export.
    std::unique_ptr<CMXFileLock> target;
    if (extension == "zrm" || extension == "dxf" || extension == "dgn" || extension == "kvs")
        if (const int nHeld = HoldTarget(*active, path, target); nHeld != MX_RESULT_SUCCESS)
            return nHeld;
    if (extension == "zrm") {
        if (const int nKept = KeepPartlyReadFile(*active, path); nKept >= 0)
            return nKept;
        if (!ConfirmOverwrite(path))
            return MX_RESULT_CANCELLED;
        // The map goes on as the exported one, its store with it.
        const int nResult = WriteUnderNewPath(*active, engines, path, MX_SEED_VERSION_CURRENT);
        if (nResult == MX_RESULT_SUCCESS)
            MoveHold(*active, std::move(target));
        return nResult;
    }
    if (extension == "dxf" || extension == "dgn")
        return active->ExportByExtension(path, engine);
    // The export dialog offers the seed format too: a copy of the map that stays apart
    // from it (the map keeps its own path and its unsaved state).
    if (extension == "kvs")
        return ConfirmOverwrite(path) ? WriteSeedFile(*active, path, MX_SEED_VERSION_CURRENT, false, true)
                                      : MX_RESULT_CANCELLED;
    if (extension == "tif")
        return MXRunMapImageExporter(*this, path);
    return MX_RESULT_FAILURE;
}
