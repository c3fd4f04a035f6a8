/*
 * Copies chosen entities of the active data set, with their layers, symbols, text styles and
 * attribute rows, into a new map file. One entry takes the selection or its clipped parts, the
 * other the groups and layers that rule rows name. Both build a CClassifyRun, give it an attribute
 * store, copy the symbols and styles, and only then the entities, because each entity is tied to
 * its new symbol or style as it is copied. The result is written in a folder beside the target and
 * moved over it after a successful save, so a failed save leaves the old file in place.
 */
#include "general/MXGenerClassification.h"

#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerTableDialogs.h"
#include "general/MXLayerRuleTable.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kNoDatabaseQuestion[] = "DB가 존재하지 않습니다. Graphic만 저장하시겠습니까?";
constexpr char kSelectionFilter[] = "ZRM Files(*.zrm)|*.zrm||";
constexpr char kTableFilter[] = "ZRM Files(*.zrm)|*.zrm|DXF Files(*.dxf)|*.dxf|DGN Files(*.dgn)|*.dgn|";

std::string FormatTwo(const std::string& table, const std::string& field)
{
    return table + " 테이블 또는 " + field + " 필드가 존재하지 않습니다.";
}

// The predicate takes unsigned char because std::isspace is undefined for negative values, which
// the bytes of Korean text can be. For a text of blanks alone, first ends at the end and last at
// the beginning, so the test first < last gives the empty string.
std::string Trimmed(const std::string& text)
{
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

// The companions each map format keeps beside its file: an overwritten target loses the
// ones the new map does not have, so no old attribute file is read with the new map.
std::vector<std::string> CompanionExtensions(const std::string& extension)
{
    if (extension == "zrm")
        return {"zra"};
    if (extension == "zrb")
        return {"zrn"};
    if (extension == "kvs")
        return {"mdb"};
    if (extension == "shp")
        return {"shx", "dbf"};
    return {};
}

// A folder beside the target where the new map and its store are written; Commit moves
// what was written over the target, and the folder goes with the object.
class CStagedTarget
{
public:
    explicit CStagedTarget(const std::string& target) : m_target(target)
    {
        static std::atomic<int> s_nCounter{0};
        const fs::path path(target);
        // The folder lies in the target's own folder so that the later rename stays on one file
        // system, where it is a plain move. The process number and the counter keep runs apart,
        // both between programs and within one.
        m_folder = path.parent_path() / (".classify-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(++s_nCounter) + "-" + path.filename().string());
        std::error_code error;
        // create_directory also gives false for a folder that is already there, so a run does not
        // start on files left by another.
        m_bReady = fs::create_directory(m_folder, error);
    }
    ~CStagedTarget()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        fs::remove_all(m_folder, error);
    }
    // Two copies would share one folder, and the first to go would delete it under the other.
    CStagedTarget(const CStagedTarget&) = delete;
    CStagedTarget& operator=(const CStagedTarget&) = delete;

    bool IsReady() const { return m_bReady; }
    std::string StagedPath() const { return (m_folder / fs::path(m_target).filename()).string(); }

    // Moves the written files beside the target; working copies of stores stay behind.
    bool Commit()
    {
        const fs::path finalFolder = fs::path(m_target).parent_path();
        const std::string base = fs::path(m_target).stem().string();
        std::error_code error;
        // The files are listed before any is moved, so the folder does not change while it is
        // being read.
        std::vector<fs::path> written;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error))
            if (entry.is_regular_file() && MXPathExtension(entry.path().string()) != "dbk")
                written.push_back(entry.path());
        // When plan.zrm is overwritten by a run that wrote no plan.zra, the old plan.zra is
        // removed. One that was written is left for the rename below, which replaces the old file.
        for (const std::string& extension : CompanionExtensions(MXPathExtension(m_target))) {
            const fs::path old = finalFolder / (base + "." + extension);
            const bool bWritten = std::any_of(written.begin(), written.end(), [&](const fs::path& p) {
                return MXPathExtension(p.string()) == extension;
            });
            if (!bWritten)
                fs::remove(old, error);
        }
        bool bAll = true;
        for (const fs::path& file : written) {
            fs::rename(file, finalFolder / file.filename(), error);
            // rename clears the error when it succeeds, so each turn judges its own move. A failed
            // move does not stop the others, but the whole then counts as failed.
            bAll = bAll && !error;
        }
        return bAll;
    }

private:
    std::string m_target;
    fs::path m_folder;
    bool m_bReady = false;
};

// Made also covers the cases in which no table was needed or one was there already, so a caller
// has to act on FieldError alone.
enum class TableResult
{
    Made,
    FieldError,
};

// One run: the new data set in a file set of its own, its attribute engine and the
// source it copies from.
class CClassifyRun
{
public:
    CClassifyRun(CMXVectorEngine& source, CMXDBEngine* pSourceEngine, const std::string& target)
        : m_source(source), m_pSourceEngine(pSourceEngine), m_target(target), m_staged(target)
    {
        m_pTarget = new CMXVectorEngine();
        m_set.Add(m_pTarget);
        // The data set bears the staged path from the start, so what is saved under its path lands
        // in the staging folder. The file name, and with it the extension, is the target's.
        m_pTarget->m_pszFilePath = m_staged.StagedPath();
    }
    // The engine is closed before the members go, so the store is no longer open when the staging
    // folder is deleted.
    ~CClassifyRun() { ReleaseEngine(); }

    bool IsReady() const { return m_staged.IsReady(); }
    CMXVectorEngine& Target() { return *m_pTarget; }

    // The store of the new data set by the target's extension: connected, or made
    // empty and connected. False (no engine) when it cannot be had.
    bool MakeEngine()
    {
        m_pEngine = m_pTarget->CreateDatabaseEngine();
        if (!m_pEngine)
            return false;
        // An empty store is made only when connecting at once fails. When that fails too, the
        // engine is deleted and m_pEngine is null again, so the run can go on without attributes.
        if (m_pTarget->ConnectDatabase(m_pEngine, false))
            return true;
        if (m_pTarget->CreateEmptyDatabase(m_pEngine) == MX_RESULT_SUCCESS &&
            m_pTarget->ConnectDatabase(m_pEngine, false))
            return true;
        ReleaseEngine();
        return false;
    }
    // As MakeEngine, the store always made empty first.
    bool MakeEmptyEngine()
    {
        m_pEngine = m_pTarget->CreateDatabaseEngine();
        // Each step runs only if the one before it succeeded, and a failure at any of them ends
        // with the engine released and m_pEngine null.
        if (m_pEngine && m_pTarget->CreateEmptyDatabase(m_pEngine) == MX_RESULT_SUCCESS &&
            m_pTarget->ConnectDatabase(m_pEngine, false))
            return true;
        ReleaseEngine();
        return false;
    }
    // May be called again without effect, as the pointer is cleared: Save releases the engine, and
    // the destructor then finds nothing to do.
    void ReleaseEngine()
    {
        if (!m_pEngine)
            return;
        m_pEngine->Close();
        delete m_pEngine;
        m_pEngine = nullptr;
    }
    // Attribute tables and rows are copied only when both sides have a store; with either one
    // missing, the entities are copied as graphics alone.
    bool HasBothEngines() const { return m_pSourceEngine && m_pEngine; }

    // Must run before the first CopyEntity, since Rebind looks the definitions up in the new data
    // set. The numbers of symbols and styles are not carried over, which is why entities have to
    // be rebound.
    void CopySymbolsAndTextStyles()
    {
        for (const CMXSymbol* symbol : m_source.m_mxSymbolList) {
            if (!symbol)
                continue;
            auto* copy = new CMXSymbol();
            copy->m_vtOrigin = symbol->m_vtOrigin;
            if (!symbol->m_pszDescription.empty())
                copy->SetDescription(symbol->m_pszDescription.c_str());
            copy->SetName(symbol->m_pszName.c_str());
            for (const CMXEntity* entity : symbol->m_mxEntityList)
                if (entity)
                    if (std::unique_ptr<CMXEntity> clone = entity->Clone())
                        copy->AddEntity(clone.release());
            m_pTarget->AddSymbol(copy);
        }
        for (int i = 0; i < m_source.m_mxTextStyleList.GetCount(); ++i) {
            const CMXTextStyle* style = m_source.m_mxTextStyleList.GetAt(i);
            if (!style)
                continue;
            auto* copy = new CMXTextStyle();
            copy->m_pszFontName = style->m_pszFontName;
            copy->m_pszStyleName = style->m_pszStyleName;
            copy->m_dHeight = style->m_dHeight;
            copy->m_dWidth = style->m_dWidth;
            m_pTarget->AddTextStyle(copy);
        }
    }

    // bCreated tells the caller whether the group is new and may still need its attribute table.
    // Null means that the data set refused the group.
    CMXUserLayer* FindOrCreateUserLayer(const CMXUserLayer& sourceLayer, bool& bCreated)
    {
        bCreated = false;
        if (CMXUserLayer* existing = m_pTarget->FindUserLayerByName(sourceLayer.m_pszName.c_str()))
            return existing;
        auto* layer = new CMXUserLayer();
        layer->m_crLineColor = sourceLayer.m_crLineColor;
        layer->m_crFillColor = sourceLayer.m_crFillColor;
        layer->m_nLineType = sourceLayer.m_nLineType;
        layer->m_nLineWidth = sourceLayer.m_nLineWidth;
        layer->SetDescription(sourceLayer.m_pszDescription.c_str());
        layer->SetName(sourceLayer.m_pszName.c_str());
        if (m_pTarget->AddUserLayer(layer) != MX_RESULT_SUCCESS) {
            // A refused layer was not taken over and is deleted here.
            delete layer;
            return nullptr;
        }
        bCreated = true;
        return layer;
    }

    CMXSystemLayer* CreateSystemLayer(const CMXSystemLayer& sourceLayer, const CMXUserLayer& userLayer)
    {
        auto* layer = new CMXSystemLayer();
        layer->m_bIndexView = sourceLayer.m_bIndexView;
        layer->m_bOn = sourceLayer.m_bOn;
        layer->m_byFlags = sourceLayer.m_byFlags;
        layer->m_crLineColor = sourceLayer.m_crLineColor;
        layer->m_crFillColor = sourceLayer.m_crFillColor;
        layer->m_nLineType = sourceLayer.m_nLineType;
        layer->m_nLineWidth = sourceLayer.m_nLineWidth;
        layer->SetDescription(sourceLayer.m_pszDescription.c_str());
        layer->SetName(sourceLayer.m_pszName.c_str());
        // The layer is tied to its group by the group's number in the new data set, not the one in
        // the source, so the group must have been added first.
        layer->m_nUserLayerId = userLayer.m_nLayerId;
        if (m_pTarget->AddSystemLayer(layer) != MX_RESULT_SUCCESS) {
            delete layer;
            return nullptr;
        }
        return layer;
    }

    // The attribute table of a new layer group, with the source table's fields; a source
    // table without fields gives none. A field without a type is reported.
    TableResult CreateTable(const std::string& table)
    {
        // Asking again for a table that exists costs nothing, so callers may do so with every new
        // layer of a group.
        if (!HasBothEngines() || m_pEngine->TableExists(table))
            return TableResult::Made;
        const std::int16_t nFields = m_pSourceEngine->GetFieldCount(table);
        if (nFields <= 0)
            return TableResult::Made;
        std::unique_ptr<MXStringArray> names = m_pSourceEngine->GetFieldNames(table);
        if (!names)
            return TableResult::Made;
        MXStringArray types;
        // The types are kept in step with the names, type i for field i. A missing type returns
        // before the table is made, so no table with part of its fields is left.
        for (const std::string& name : *names) {
            std::string type = m_pSourceEngine->GetFieldType(table, name);
            if (type.empty()) {
                MXMessageBox(FormatTwo(table, name));
                return TableResult::FieldError;
            }
            types.push_back(type);
        }
        m_pEngine->CreateTable(table, *names, types);
        return TableResult::Made;
    }

    // Clones the entity into the target layer with the next id of the new data set and
    // copies its attribute row from the table under the new id. The source entity gives
    // the row (a clipped part has the id of the entity it was cut from).
    void CopyEntity(const CMXEntity& entity, const CMXEntity& sourceEntity, const CMXSystemLayer& targetLayer,
                    const std::string& table)
    {
        // Entities of other types are left out before anything is counted, so they do not appear
        // in m_nSkipped.
        const int nType = entity.GetType();
        if (nType < MX_ENTITY_POINT || nType > MX_ENTITY_ARC)
            return;
        std::unique_ptr<CMXEntity> clone = entity.Clone();
        if (!clone)
            return;
        // The symbol or style must be bound before the entity is added: one that cannot be bound
        // is dropped as a clone and never reaches the new data set.
        if (!Rebind(*clone)) {
            ++m_nSkipped;
            return;
        }
        clone->m_nLayerId = targetLayer.m_nLayerId;
        // Cleared so that no pointer to a layer of the source stays in the new data set; the layer
        // number set above decides where the entity goes.
        clone->m_pSystemLayer = nullptr;
        // The clone is released only after it was accepted; on refusal the unique_ptr still owns
        // it and deletes it.
        if (m_pTarget->AddEntity(clone.get()) != MX_RESULT_SUCCESS) {
            ++m_nSkipped;
            return;
        }
        CMXEntity* added = clone.release();
        if (!HasBothEngines())
            return;
        const std::int16_t nFields = m_pSourceEngine->GetFieldCount(table);
        // The row is read under the source's id and written under the new one: if entity 57 became
        // entity 3, row 57 is stored as row 3.
        std::unique_ptr<MXStringArray> values = m_pSourceEngine->GetRecordValues(table, sourceEntity.m_nId, nFields);
        // A row the new store cannot hold whole is refused, never cut: counted and named.
        MXValueMisfit misfit;
        // An entity without a row is no error and is not counted. A refused row does not take the
        // entity back either: it stays in the map without its attributes.
        if (values && !values->empty() && !m_pEngine->InsertRecord(table, added->m_nId, *values, misfit)) {
            ++m_nRefusedRows;
            // Only the first refusal is put into words; later ones raise the count, so a large run
            // gives one message.
            if (m_strFirstRefusal.empty())
                m_strFirstRefusal =
                    misfit ? MXMisfitMessage(table, misfit)
                           : table + " 테이블에 객체 " + std::to_string(added->m_nId) + "의 속성을 넣지 못했습니다.";
        }
    }

    // Saves the new data set beside the target, then moves it over the target. False
    // (reported) when nothing could be written.
    bool Save()
    {
        const std::string extension = MXPathExtension(m_target);
        int nResult = MX_RESULT_FAILURE;
        // Has to come before the save, because a group without a table would not be written.
        if (m_pEngine && (extension == "zrm" || extension == "zrb"))
            GiveEveryGroupATable();
        if (extension == "kvs" || extension == "zrm" || extension == "zrb" || extension == "shp" ||
            extension == "dxf") {
            nResult = m_set.SaveActiveWithDatabase(m_pEngine, false);
        } else if (extension == "dgn") {
            // A dgn file holds the drawing alone here: it is exported without the store, while the
            // other formats are saved together with it.
            nResult = m_pTarget->ExportByExtension(m_pTarget->m_pszFilePath, nullptr);
        } else {
            MXMessageBox("저장 실패 : 지원하지 않는 확장자입니다.");
            return false;
        }
        // The store is closed whether the save succeeded or not, and before Commit, which moves
        // the store's files.
        ReleaseEngine();
        // Commit is reached only after a successful save, so until then neither the old target nor
        // its companions are touched.
        if (nResult != MX_RESULT_SUCCESS || !m_staged.Commit()) {
            MXMessageBox(m_target + " 파일을 저장할 수 없습니다.");
            return false;
        }
        return true;
    }

    // The layers of the new data set with the entity counts of both sides.
    std::vector<MXClassifyLayerCount> LayerCounts() const
    {
        std::vector<MXClassifyLayerCount> counts;
        for (const CMXUserLayer* group : m_pTarget->m_mxUserLayerList) {
            if (!group)
                continue;
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
                // Layers that got no entities are left out of the list.
                if (!layer || layer->m_mxEntityList.GetCount() == 0)
                    continue;
                // The source count is of the whole layer: 30 entities chosen from a layer of 120
                // give 120 and 30. With clipping the second number may be the larger, as every
                // part counts as an entity.
                const CMXSystemLayer* sourceLayer = m_source.FindSystemLayerByName(layer->m_pszName.c_str());
                counts.push_back({layer->m_pszName, group->m_pszName,
                                  sourceLayer ? sourceLayer->m_mxEntityList.GetCount() : 0,
                                  layer->m_mxEntityList.GetCount()});
            }
        }
        return counts;
    }

    // Entities missing from the new map because their symbol or style could not be bound or the
    // data set refused them.
    int m_nSkipped = 0;
    // Rows of copied entities the new store refused, and the message naming the first.
    int m_nRefusedRows = 0;
    std::string m_strFirstRefusal;
    // Owned by the run and deleted in ReleaseEngine; null while there is no store to write to.
    CMXDBEngine* m_pEngine = nullptr;

private:
    // A ZRM pair writes only the layer groups that have a table in its attribute file:
    // a group without fields gets a table of the id alone, so its entities are kept.
    void GiveEveryGroupATable()
    {
        // Called when all entities are copied, so it also covers the groups for which CreateTable
        // made nothing, for example because the source has no store.
        for (const CMXUserLayer* group : m_pTarget->m_mxUserLayerList)
            if (group && !m_pEngine->TableExists(group->m_pszName))
                m_pEngine->CreateTable(group->m_pszName, {"ID"}, {"long"});
    }

    // A placed symbol takes the new number of its symbol's name, a text the new number of
    // its style's font; false when the source has no such definition.
    bool Rebind(CMXEntity& clone) const
    {
        if (clone.GetType() == MX_ENTITY_SYMBOL) {
            auto& symbol = static_cast<CMXSymbolEntity&>(clone);
            const CMXSymbol* definition = m_source.FindSymbolById(static_cast<std::uint16_t>(symbol.m_nSymbolId));
            if (!definition)
                return false;
            // The name links the two sides: a symbol that is number 7 in the source and number 2
            // in the new data set has its 7 replaced by 2.
            std::string name = definition->m_pszName;
            const CMXSymbol* target = m_pTarget->FindSymbolByName(name);
            if (!target)
                return false;
            symbol.m_nSymbolId = target->m_nSymbolId;
        } else if (clone.GetType() == MX_ENTITY_TEXT) {
            auto& text = static_cast<CMXText&>(clone);
            const CMXTextStyle* style = m_source.FindTextStyleById(text.m_nTextStyleId);
            if (!style)
                return false;
            // Styles are matched by font, height and width, not by style name, so source styles
            // that differ in name alone lead to the same new style.
            const CMXTextStyle* target =
                m_pTarget->FindTextStyleByFont(style->m_pszFontName.c_str(), style->m_dHeight, style->m_dWidth);
            if (!target)
                return false;
            text.m_nTextStyleId = target->m_nTextStyleId;
        }
        // Entities of other types carry neither number to be rebound and pass as they are.
        return true;
    }

    CMXVectorEngine& m_source;
    // Borrowed: the run reads from it but does not close or delete it. Null when the source has no
    // store.
    CMXDBEngine* m_pSourceEngine;
    std::string m_target;
    // Stands before the file set so that it is destroyed after it: the folder is removed only when
    // the new data set's file set is gone.
    CStagedTarget m_staged;
    CMXMapFileSet m_set;
    CMXVectorEngine* m_pTarget = nullptr;
};

// The source layer of an entity: its owner, or the layer its number names.
const CMXSystemLayer* SourceLayerOf(const CMXVectorEngine& source, const CMXEntity& entity)
{
    return entity.m_pSystemLayer ? entity.m_pSystemLayer : source.FindSystemLayerById(entity.m_nLayerId);
}

// The two counts mean different things: skipped entities are missing from the new map, while
// refused rows belong to entities that are in it without attributes. A count of zero gives no
// message.
void ReportSkipped(int nSkipped, const CClassifyRun& run)
{
    if (nSkipped > 0)
        MXFrameServices().AddCommandMessage(std::to_string(nSkipped) +
                                                "개 객체는 기호나 글꼴을 새 파일에 연결할 수 없어 넣지 않았습니다.",
                                            MX_COMMAND_ERROR);
    if (run.m_nRefusedRows > 0)
        MXFrameServices().AddCommandMessage(std::to_string(run.m_nRefusedRows) +
                                                "개 객체의 속성은 새 파일에 넣지 못했습니다. " + run.m_strFirstRefusal,
                                            MX_COMMAND_ERROR);
}

// Saves the run's file and, when it was written, keeps its layer counts and tells the
// command's watcher.
void FinishRun(CMXGenerClassification& command, CClassifyRun& run, const std::string& path)
{
    // The counts are taken from the data set as copied, but reach the command only after a
    // successful save. Otherwise its path and counts stay empty, as the run cleared them at its
    // start.
    std::vector<MXClassifyLayerCount> counts = run.LayerCounts();
    if (!run.Save())
        return;
    command.m_strWrittenPath = path;
    command.m_arrLayerCounts = std::move(counts);
    // Called last, when the path and the counts are already set, so the watcher can read both.
    if (command.m_fnFinished)
        command.m_fnFinished(command);
}

} // namespace

void CMXGenerClassification::Init(CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pDBEngines)
{
    m_pMapFileSet = pMapFileSet;
    m_pDBEngines = pDBEngines;
}

IMXGenerTableDialogs& CMXGenerClassification::TableDialogs() const
{
    return m_pTableDialogs ? *m_pTableDialogs : MXGenerTableDialogs();
}

CMXDBEngine* CMXGenerClassification::SourceEngine(const CMXVectorEngine& source) const
{
    // The store is found by the number of the data set. Null is a normal answer and leads to the
    // question whether to save the graphics alone.
    return m_pDBEngines ? m_pDBEngines->FindByDataSetId(source.m_nDataSetId) : nullptr;
}

short CMXGenerClassification::Run(CMXSelect* pSelect)
{
    // The results of an earlier run are cleared before the first return, so a cancelled run does
    // not show old ones.
    m_nSkipped = 0;
    m_strWrittenPath.clear();
    m_arrLayerCounts.clear();
    if (!pSelect || pSelect->m_nSelectState != MX_SELECT_DONE)
        return MX_TOOL_CHANGED;
    const bool bClip = pSelect->m_nFenceMode == kClipInside;
    const int nCount = bClip ? pSelect->m_listClip.GetCount() : pSelect->m_listSelected.GetCount();
    if (nCount < 1)
        return MX_TOOL_NONE;
    CMXVectorEngine* source = ActiveDataSet();
    if (!source)
        return MX_TOOL_NONE;
    CMXDBEngine* pSourceEngine = SourceEngine(*source);
    if (!pSourceEngine &&
        MXPrompt(kNoDatabaseQuestion, MXPromptButtons::YesNo, MXPromptAnswer::No) != MXPromptAnswer::Yes)
        return MX_TOOL_NONE;
    std::string path;
    if (!TableDialogs().AskSavePath("zrm", kSelectionFilter, path))
        return MX_TOOL_CHANGED;

    // Every return from here on destroys the run, which closes the store and removes the staging
    // folder.
    CClassifyRun run(*source, pSourceEngine, path);
    if (!run.IsReady()) {
        MXMessageBox(path + " 파일을 저장할 수 없습니다.");
        return MX_TOOL_CHANGED;
    }
    // A store that cannot be made does not end the run: after the message the entities are still
    // copied, without their rows.
    if (pSourceEngine && !run.MakeEngine())
        MXMessageBox("Database 파일을 생성할 수 없습니다.");
    run.CopySymbolsAndTextStyles();

    // Finds or makes the layer named like the source layer; the table of its group is
    // made with every new layer. A field without a type skips only this entity.
    const auto copy = [&](const CMXEntity& entity, const CMXEntity& sourceEntity) {
        // The layer is taken from the entity the part was cut from, so clipped parts need no layer
        // of their own.
        const CMXSystemLayer* sourceLayer = SourceLayerOf(*source, sourceEntity);
        if (!sourceLayer || !sourceLayer->m_pUserLayer)
            return;
        const std::string table = sourceLayer->m_pUserLayer->m_pszName;
        CMXSystemLayer* targetLayer = run.Target().FindSystemLayerByName(sourceLayer->m_pszName.c_str());
        if (!targetLayer) {
            bool bCreated = false;
            CMXUserLayer* userLayer = run.FindOrCreateUserLayer(*sourceLayer->m_pUserLayer, bCreated);
            targetLayer = userLayer ? run.CreateSystemLayer(*sourceLayer, *userLayer) : nullptr;
            if (!targetLayer || run.CreateTable(table) == TableResult::FieldError)
                return;
        }
        run.CopyEntity(entity, sourceEntity, *targetLayer, table);
    };
    if (bClip) {
        for (CMXSelectionRecord* record : pSelect->m_listClip) {
            // Records of another kind give null in the cast and are passed over.
            const auto* clip = dynamic_cast<const CMXClipRecord*>(record);
            if (!clip || !clip->m_pEntity)
                continue;
            // An entity cut into two parts becomes two new entities, each with its own copy of the
            // original's attribute row.
            for (const CMXEntity* part : clip->m_listSelectedPart)
                if (part)
                    copy(*part, *clip->m_pEntity);
        }
    } else {
        for (const CMXEntity* entity : pSelect->m_listSelected)
            if (entity)
                copy(*entity, *entity);
    }
    // Taken over from the run, which ends with this function, so the command can still show the
    // count afterwards.
    m_nSkipped = run.m_nSkipped;
    ReportSkipped(m_nSkipped, run);
    FinishRun(*this, run, path);
    return MX_TOOL_CHANGED;
}

// Works on whole layers, whatever is selected. Every question is asked before the staging folder
// is made, so a cancelled dialog leaves nothing on disk.
short CMXGenerClassification::RunByTable()
{
    m_nSkipped = 0;
    m_strWrittenPath.clear();
    m_arrLayerCounts.clear();
    CMXVectorEngine* source = ActiveDataSet();
    if (!source)
        return MX_TOOL_NONE;
    CMXDBEngine* pSourceEngine = SourceEngine(*source);
    if (!pSourceEngine &&
        MXPrompt(kNoDatabaseQuestion, MXPromptButtons::YesNo, MXPromptAnswer::No) != MXPromptAnswer::Yes)
        return MX_TOOL_NONE;
    std::vector<std::string> rows;
    if (!TableDialogs().AskRuleTable(MX_RULE_TABLE_CF, rows) || rows.empty())
        return MX_TOOL_NONE;
    std::string path;
    if (!TableDialogs().AskSavePath("zrm", kTableFilter, path))
        return MX_TOOL_NONE;

    CClassifyRun run(*source, pSourceEngine, path);
    if (!run.IsReady()) {
        MXMessageBox(path + " 파일을 저장할 수 없습니다.");
        return MX_TOOL_NONE;
    }
    // Here the store is made empty even when the source has none. Failure is reported, and the run
    // goes on with the drawing alone.
    if (!run.MakeEmptyEngine())
        MXMessageBox("데이타베이스를 저장할 수 없습니다.");
    run.Target().EnsureDefaultLayer();
    run.CopySymbolsAndTextStyles();

    // The target group of the name, made with its table when missing; null after a field
    // error, which ends the run.
    bool bFieldError = false;
    const auto targetGroup = [&](const CMXUserLayer& sourceGroup) -> CMXUserLayer* {
        bool bCreated = false;
        CMXUserLayer* group = run.FindOrCreateUserLayer(sourceGroup, bCreated);
        // The table is asked for only when the group is new; a later row that meets the same group
        // uses the one already there.
        if (group && bCreated && run.CreateTable(sourceGroup.m_pszName) == TableResult::FieldError) {
            bFieldError = true;
            return nullptr;
        }
        return group;
    };
    const auto copyLayer = [&](const CMXSystemLayer& sourceLayer, const CMXSystemLayer& targetLayer) {
        const std::string table = sourceLayer.m_pUserLayer ? sourceLayer.m_pUserLayer->m_pszName : std::string();
        for (const CMXEntity* entity : sourceLayer.m_mxEntityList)
            if (entity)
                run.CopyEntity(*entity, *entity, targetLayer, table);
    };
    for (const std::string& rawRow : rows) {
        const std::string row = Trimmed(rawRow);
        // The last ';' ends the name, so a name may contain one: the row " A;B ;U " gives the name
        // "A;B".
        const std::size_t semicolon = row.rfind(';');
        if (semicolon == std::string::npos)
            continue;
        const std::string name = Trimmed(row.substr(0, semicolon));
        const char kind = MXRuleRowKind(row);
        // A 'U' row takes a group with all its layers, an 'S' row one layer; rows of any other
        // kind copy nothing.
        if (kind == 'U') {
            const CMXUserLayer* sourceGroup = source->FindUserLayerByName(name.c_str());
            if (!sourceGroup)
                continue;
            CMXUserLayer* group = targetGroup(*sourceGroup);
            if (bFieldError)
                return MX_TOOL_NONE;
            if (!group)
                continue;
            for (const CMXSystemLayer* sourceLayer : sourceGroup->m_mxSystemLayerList) {
                if (!sourceLayer)
                    continue;
                // A layer of this name made by an earlier row is used again, and the entities are
                // added to it.
                CMXSystemLayer* targetLayer = run.Target().FindSystemLayerByName(sourceLayer->m_pszName.c_str());
                if (!targetLayer)
                    targetLayer = run.CreateSystemLayer(*sourceLayer, *group);
                if (targetLayer)
                    copyLayer(*sourceLayer, *targetLayer);
            }
        } else if (kind == 'S') {
            const CMXSystemLayer* sourceLayer = source->FindSystemLayerByName(name.c_str());
            if (!sourceLayer || !sourceLayer->m_pUserLayer)
                continue;
            CMXSystemLayer* targetLayer = run.Target().FindSystemLayerByName(sourceLayer->m_pszName.c_str());
            // The group is looked up or made only when the layer is missing, since an existing
            // layer already belongs to one.
            if (!targetLayer) {
                CMXUserLayer* group = targetGroup(*sourceLayer->m_pUserLayer);
                if (bFieldError)
                    return MX_TOOL_NONE;
                targetLayer = group ? run.CreateSystemLayer(*sourceLayer, *group) : nullptr;
            }
            if (targetLayer)
                copyLayer(*sourceLayer, *targetLayer);
        }
    }
    m_nSkipped = run.m_nSkipped;
    ReportSkipped(m_nSkipped, run);
    FinishRun(*this, run, path);
    return MX_TOOL_CHANGED;
}
