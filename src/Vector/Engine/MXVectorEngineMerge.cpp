// Merging another map file (a seed file or a ZRM text map) into a data set, with the
// attribute rows of its entities, and the two layer helpers that go with it.
#include "Platform/FrameServices.h"
#include "Platform/HeldPrompts.h"
#include "Platform/MXCancel.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Engine/MXMergeProgress.h"
#include "Vector/Engine/MXSeedReadFault.h"
#include "Vector/Engine/MXStoreLink.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr char kImportLog[] = "ImportLog.txt";

bool SamePathIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The source engine of a merge: made for one call and deleted with it.
class SourceEngine
{
public:
    SourceEngine() = default;
    explicit SourceEngine(CMXDBEngine* engine) : m_pEngine(engine) {}
    ~SourceEngine()
    {
        if (m_pEngine)
            MXStoreLink().DeleteEngine(m_pEngine);
    }
    SourceEngine(const SourceEngine&) = delete;
    SourceEngine& operator=(const SourceEngine&) = delete;
    CMXDBEngine* Get() const { return m_pEngine; }
    void Reset(CMXDBEngine* engine)
    {
        if (m_pEngine)
            MXStoreLink().DeleteEngine(m_pEngine);
        m_pEngine = engine;
    }

private:
    CMXDBEngine* m_pEngine = nullptr;
};

// Numbers of the source data set and the numbers the same objects carry in the target.
struct NumberMaps
{
    std::map<short, short> textStyles;
    std::map<short, short> symbols;
    std::map<int, int> lineTypes;

    template <typename Number, typename Map> static Number Translate(const Map& map, Number nNumber)
    {
        const auto it = map.find(nNumber);
        return it == map.end() ? nNumber : static_cast<Number>(it->second);
    }
    // The numbers inside an entity: its text style, its symbol and its user line style.
    void Apply(CMXEntity& entity) const
    {
        if (entity.GetType() == MX_ENTITY_TEXT) {
            auto& text = static_cast<CMXText&>(entity);
            text.m_nTextStyleId = Translate(textStyles, text.m_nTextStyleId);
        } else if (entity.GetType() == MX_ENTITY_SYMBOL) {
            auto& symbol = static_cast<CMXSymbolEntity&>(entity);
            symbol.m_nSymbolId = Translate(symbols, symbol.m_nSymbolId);
        }
        entity.m_nLineType = Translate(lineTypes, entity.m_nLineType);
    }
};

// Called before each item of a merge; false stops the merge there.
using ItemHook = std::function<bool()>;

bool NoHook()
{
    return true;
}

// How many copied entities make the percentage move once.
constexpr std::int64_t kEntitiesPerReport = 1024;

bool MergeTextStyles(CMXVectorEngine& target, const CMXVectorEngine& source, NumberMaps& maps,
                     const ItemHook& next = NoHook)
{
    for (int i = 0; i < source.m_mxTextStyleList.GetCount(); ++i) {
        const CMXTextStyle* style = source.m_mxTextStyleList.GetAt(i);
        if (!style)
            continue;
        if (!next())
            return false;
        CMXTextStyle* match =
            target.FindTextStyleByFont(style->m_pszFontName.c_str(), style->m_dHeight, style->m_dWidth);
        if (!match) {
            auto copy = std::make_unique<CMXTextStyle>();
            copy->m_dHeight = style->m_dHeight;
            copy->m_dWidth = style->m_dWidth;
            copy->SetFontName(style->m_pszFontName.c_str());
            copy->SetStyleName(style->m_pszStyleName.c_str());
            copy->m_byFlag = 0;
            match = copy.release();
            target.AddTextStyle(match);
        }
        maps.textStyles[style->m_nTextStyleId] = match->m_nTextStyleId;
    }
    return true;
}

// The symbols the target did not have, with the source symbol each was made from.
using AddedSymbols = std::vector<std::pair<const CMXSymbol*, CMXSymbol*>>;

// Every symbol is numbered first, so that symbols placed inside other symbols can be
// given their target numbers whatever the order of the list; the drawings follow
// (CopySymbolDrawings) once the text styles are numbered too.
bool AddMissingSymbols(CMXVectorEngine& target, const CMXVectorEngine& source, NumberMaps& maps, AddedSymbols& added,
                       const ItemHook& next = NoHook)
{
    for (const CMXSymbol* symbol : source.m_mxSymbolList) {
        if (!symbol)
            continue;
        if (!next())
            return false;
        std::string name = symbol->m_pszName;
        CMXSymbol* match = target.FindSymbolByName(name);
        if (!match) {
            match = new CMXSymbol;
            match->m_vtOrigin = symbol->m_vtOrigin;
            match->SetName(name.c_str());
            match->SetDescription(symbol->m_pszDescription.c_str());
            target.AddSymbol(match);
            added.emplace_back(symbol, match);
        }
        maps.symbols[symbol->m_nSymbolId] = match->m_nSymbolId;
    }
    return true;
}

void CopySymbolDrawings(const AddedSymbols& added, const NumberMaps& maps)
{
    for (auto& [symbol, copy] : added) {
        for (const CMXEntity* entity : symbol->m_mxEntityList) {
            if (!entity)
                continue;
            std::unique_ptr<CMXEntity> part = entity->Clone();
            part->m_nId = entity->m_nId;
            maps.Apply(*part);
            copy->AddEntity(part.release());
        }
        copy->m_mxMBR = symbol->m_mxMBR;
    }
}

bool MergeUserLineStyles(CMXVectorEngine& target, const CMXVectorEngine& source, NumberMaps& maps,
                         const ItemHook& next = NoHook)
{
    for (const CMXUserLineStyle* style : source.m_mxUserLineStyleList) {
        if (!style)
            continue;
        if (!next())
            return false;
        std::string name = style->m_pszName;
        CMXUserLineStyle* match = target.FindUserLineStyleByName(name);
        if (!match) {
            match = new CMXUserLineStyle;
            match->m_vtOrigin = style->m_vtOrigin;
            match->SetName(style->m_pszName.c_str());
            match->SetDescription(style->m_pszDescription.c_str());
            match->m_dPatternLength = style->m_dPatternLength;
            for (const CMXLineStyleElement* element : style->m_mxElementList) {
                if (!element)
                    continue;
                std::unique_ptr<CMXLineStyleElement> copy = element->Clone();
                if (copy->GetKind() == MX_ELEMENT_SYMBOL) {
                    auto& placed = static_cast<CMXLineStyleSymbol&>(*copy);
                    placed.m_nSymbolId = NumberMaps::Translate(maps.symbols, placed.m_nSymbolId);
                }
                match->m_mxElementList.AddKeepingId(copy.release());
            }
            target.AddUserLineStyle(match);
        }
        maps.lineTypes[style->m_nLineStyleId] = match->m_nLineStyleId;
    }
    return true;
}

// The lines of the import log one merge leaves: written together once the merge has
// gone through, so a merge that is cancelled or fails leaves no line behind.
class ImportLog
{
public:
    void Add(const std::string& line) { m_lines.push_back(line); }
    void Write() const
    {
        if (m_lines.empty())
            return;
        std::ofstream log(kImportLog, std::ios::binary | std::ios::app);
        for (const std::string& line : m_lines)
            log << line << '\n';
    }

private:
    std::vector<std::string> m_lines;
};

// Makes the layer group and the layers of one source group that the target lacks; a
// layer that sits in another group of the target gets a line in the log. False when a
// line was written.
bool MergeGroupLayers(CMXVectorEngine& target, const CMXUserLayer& group, const NumberMaps& maps, ImportLog& log)
{
    bool bLogged = false;
    CMXUserLayer* targetGroup = target.FindUserLayerByName(group.m_pszName.c_str());
    if (!targetGroup) {
        targetGroup = new CMXUserLayer;
        targetGroup->m_crLineColor = group.m_crLineColor;
        targetGroup->m_crFillColor = group.m_crFillColor;
        targetGroup->m_nLineType = NumberMaps::Translate(maps.lineTypes, group.m_nLineType);
        targetGroup->m_nLineWidth = group.m_nLineWidth;
        targetGroup->SetName(group.m_pszName.c_str());
        targetGroup->SetDescription(group.m_pszDescription.c_str());
        target.AddUserLayer(targetGroup);
    }
    for (const CMXSystemLayer* layer : group.m_mxSystemLayerList) {
        if (!layer)
            continue;
        const CMXSystemLayer* found = target.FindSystemLayerByName(layer->m_pszName.c_str());
        if (!found) {
            auto* copy = new CMXSystemLayer;
            copy->m_crLineColor = layer->m_crLineColor;
            copy->m_crFillColor = layer->m_crFillColor;
            copy->m_nLineType = NumberMaps::Translate(maps.lineTypes, layer->m_nLineType);
            copy->m_nLineWidth = layer->m_nLineWidth;
            copy->m_nUserLayerId = targetGroup->m_nLayerId;
            copy->SetName(layer->m_pszName.c_str());
            copy->m_byFlags = layer->m_byFlags & (MX_LAYER_FLAG_BYLAYER | MX_LAYER_FLAG_FILL_POLYGON);
            copy->SetDescription(layer->m_pszDescription.c_str());
            target.AddSystemLayer(copy);
        } else if (found->m_nUserLayerId != targetGroup->m_nLayerId) {
            const CMXUserLayer* holder = target.FindUserLayerById(found->m_nUserLayerId);
            log.Add(layer->m_pszName + " : " + (holder ? holder->m_pszName : std::string()) + " --> " +
                    group.m_pszName);
            bLogged = true;
        }
    }
    return !bLogged;
}

bool MergeLayers(CMXVectorEngine& target, const CMXVectorEngine& source, const NumberMaps& maps)
{
    ImportLog log;
    bool bClean = true;
    for (const CMXUserLayer* group : source.m_mxUserLayerList)
        if (group)
            bClean = MergeGroupLayers(target, *group, maps, log) && bClean;
    log.Write();
    return bClean;
}

// An attribute row to copy: the source entity's id in the table of the source group,
// and the id its copy was given.
struct RowToCopy
{
    std::string table;
    std::string targetTable;
    int nSourceId;
    int nNewId;
};

// Copies every entity of one source group into the target layers of its layers' names.
// The rows to copy go to rows. After each entity the hook tells whether to go on; false
// when it stopped the copy.
bool MergeGroupEntities(CMXVectorEngine& target, const CMXUserLayer& group, const NumberMaps& maps,
                        std::vector<RowToCopy>& rows, const ItemHook& entityCopied = NoHook)
{
    const CMXUserLayer* targetGroup = target.FindUserLayerByName(group.m_pszName.c_str());
    if (!targetGroup)
        return true;
    for (const CMXSystemLayer* layer : group.m_mxSystemLayerList) {
        if (!layer)
            continue;
        const CMXSystemLayer* targetLayer = target.FindSystemLayerByName(layer->m_pszName.c_str());
        if (!targetLayer)
            continue;
        for (const CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity)
                continue;
            std::unique_ptr<CMXEntity> copy = entity->Clone();
            maps.Apply(*copy);
            copy->m_nLayerId = targetLayer->m_nLayerId;
            CMXEntity* added = copy.release();
            if (target.AddEntity(added) != MX_RESULT_SUCCESS) {
                MXDestroyEntity(added);
                continue;
            }
            // The row goes to the table named after the file's layer group.
            rows.push_back({group.m_pszName, targetGroup->m_pszName, entity->m_nId, added->m_nId});
            if (!entityCopied())
                return false;
        }
    }
    return true;
}

std::int64_t EntityCount(const CMXUserLayer& group)
{
    std::int64_t nCount = 0;
    for (const CMXSystemLayer* layer : group.m_mxSystemLayerList)
        if (layer)
            nCount += layer->m_mxEntityList.GetCount();
    return nCount;
}

// The rows a merge of the source copies: every entity's of each source group, from the
// table of the group's name into the table of the target group that takes its entities
// (the group of that name, or the one the merge makes).
std::vector<MXStoreRowCopy> RowsToCopy(const CMXVectorEngine& target, const CMXVectorEngine& source)
{
    std::vector<MXStoreRowCopy> rows;
    for (const CMXUserLayer* group : source.m_mxUserLayerList) {
        if (!group)
            continue;
        const CMXUserLayer* targetGroup = target.FindUserLayerByName(group->m_pszName.c_str());
        const std::string& targetTable = targetGroup ? targetGroup->m_pszName : group->m_pszName;
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            if (layer)
                for (const CMXEntity* entity : layer->m_mxEntityList)
                    if (entity)
                        rows.push_back({group->m_pszName, targetTable, static_cast<int>(entity->m_nId)});
    }
    return rows;
}

std::vector<MXStoreRowCopy> RowsToCopy(const std::vector<RowToCopy>& copied)
{
    std::vector<MXStoreRowCopy> rows;
    rows.reserve(copied.size());
    for (const RowToCopy& row : copied)
        rows.push_back({row.table, row.targetTable, row.nSourceId});
    return rows;
}

// What the merge changed in the tables the data set had, in the command window.
void TellStoreNotes(const std::vector<std::string>& notes)
{
    for (const std::string& note : notes)
        MXFrameServices().AddCommandMessage(note, MX_COMMAND_INFO);
}

void CopyRows(const std::vector<RowToCopy>& rows, CMXDBEngine* sourceEngine, CMXDBEngine* targetEngine)
{
    if (!sourceEngine || !targetEngine)
        return;
    IMXStoreLink& link = MXStoreLink();
    for (const RowToCopy& row : rows)
        link.CopyStoreRow(*sourceEngine, row.table, *targetEngine, row.targetTable, row.nSourceId, row.nNewId);
}

// An empty target takes the extent of what it receives, not the union with its old one.
void EmptyExtents(CMXVectorEngine& target)
{
    target.m_mxMBR.SetEmpty();
    for (CMXUserLayer* group : target.m_mxUserLayerList)
        if (group)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    layer->m_mxMBR.SetEmpty();
}

// The merge after the file has been read into the source data set. The tables are
// added first: a source table that cannot be made in the target stops the merge before
// anything of the file is copied.
int MergeFrom(CMXVectorEngine& target, CMXVectorEngine& source, CMXDBEngine* sourceEngine, CMXDBEngine* targetEngine)
{
    std::vector<std::string> notes;
    if (sourceEngine && targetEngine) {
        std::string message;
        if (!MXStoreLink().MergeStoreTables(*sourceEngine, *targetEngine, RowsToCopy(target, source), message, notes)) {
            MXMessageBox(message, std::string(), MXPromptIcon::Error);
            return MX_RESULT_FAILURE;
        }
    }
    if (target.GetEntityCount() == 0)
        EmptyExtents(target);
    NumberMaps maps;
    // Symbols and styles before the symbol drawings and the line styles, which refer to
    // them by number.
    AddedSymbols added;
    AddMissingSymbols(target, source, maps, added);
    MergeTextStyles(target, source, maps);
    CopySymbolDrawings(added, maps);
    MergeUserLineStyles(target, source, maps);
    MergeLayers(target, source, maps);
    std::vector<RowToCopy> rows;
    for (const CMXUserLayer* group : source.m_mxUserLayerList)
        if (group)
            MergeGroupEntities(target, *group, maps, rows);
    CopyRows(rows, sourceEngine, targetEngine);
    TellStoreNotes(notes);
    target.SetModified();
    return MX_RESULT_SUCCESS;
}

// The store beside a seed file: its ".mdb", or else the one its binding record names.
void StoreOfSeedFile(const CMXVectorEngine& source, std::string& store, std::string& driver)
{
    store = MXReplaceExtension(source.m_pszFilePath, "mdb");
    driver = "Microsoft Access Driver (*.mdb)";
    std::error_code error;
    if (std::filesystem::exists(store, error) || source.m_pszDescription.empty())
        return;
    const std::size_t separator = source.m_pszDescription.find(';');
    store = source.m_pszDescription.substr(0, separator);
    driver = separator == std::string::npos ? std::string() : source.m_pszDescription.substr(separator + 1);
}

// Keeps the prior items of a list and hands back the ones added after them.
template <typename Item, typename List> std::vector<Item*> CutAfter(List& list, int nKeep)
{
    std::vector<Item*> kept, cut;
    int i = 0;
    for (Item* item : list)
        (i++ < nKeep ? kept : cut).push_back(item);
    list.RemoveAll();
    for (Item* item : kept)
        list.AddTail(item);
    return cut;
}

// Asks whether to merge what was read of a file read only in part (`damage`: why and
// where, `leftOut`: what of it is missing); true without a question to ask. A merged
// part leaves the file remembered as read in part by the target, so that no save writes
// the map over that file without asking.
bool KeepPartOfFile(const std::string& path, const std::string& damage, const std::string& leftOut)
{
    const std::string said = damage.empty() ? leftOut : damage + "\n읽지 못한 내용: " + leftOut;
    return MXKeepPartRead(path, said) != false;
}

// Holds the prompts of the merging thread while the merge runs and hands them to the
// progress when it returns, whichever way.
class HeldPromptsToProgress
{
public:
    explicit HeldPromptsToProgress(CMXMergeProgress& progress) : m_progress(progress) {}
    ~HeldPromptsToProgress() { m_progress.SetHeldPrompts(m_held.Take()); }
    HeldPromptsToProgress(const HeldPromptsToProgress&) = delete;
    // Forgets what was held so far.
    void Drop() { m_held.Take(); }
    HeldPromptsToProgress& operator=(const HeldPromptsToProgress&) = delete;

private:
    CMXMergeProgress& m_progress;
    CMXHeldPrompts m_held;
};

// What the target was before a merge that may be cancelled, and how to go back to it:
// a merge only appends (groups, layers, entities, symbols and styles at the ends of their
// lists) and grows extents, so counts and rectangles are enough.
class MergeRollback
{
public:
    explicit MergeRollback(CMXVectorEngine& target)
        : m_target(target), m_mbr(target.m_mxMBR), m_bModified(target.m_bModified),
          m_nNextEntityId(target.m_nNextEntityId), m_nNextSystemLayerId(target.m_nNextSystemLayerId),
          m_nNextUserLayerId(target.m_nNextUserLayerId), m_nNextSymbolId(target.m_nNextSymbolId),
          m_nNextTextStyleId(target.m_nNextTextStyleId), m_nNextLineStyleId(target.m_nNextLineStyleId),
          m_nSymbols(target.m_mxSymbolList.GetCount()), m_nTextStyles(target.m_mxTextStyleList.GetCount()),
          m_nLineStyles(target.m_mxUserLineStyleList.GetCount()),
          m_priority(target.m_mxPriorityList.begin(), target.m_mxPriorityList.end()),
          m_filesReadInPart(target.m_filesReadInPart), m_strDescription(target.m_pszDescription)
    {
        for (CMXUserLayer* group : target.m_mxUserLayerList) {
            if (!group)
                continue;
            m_groups.push_back({group, group->m_mxSystemLayerList.GetCount(), group->m_mxMBR});
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    m_layers.push_back({layer, layer->m_mxEntityList.GetCount(), layer->m_mxMBR});
        }
        m_nGroups = target.m_mxUserLayerList.GetCount();
    }

    void RollBack()
    {
        for (const Layer& layer : m_layers) {
            for (CMXEntity* entity : CutAfter<CMXEntity>(layer.pLayer->m_mxEntityList, layer.nEntities))
                MXDestroyEntity(entity);
            layer.pLayer->m_mxMBR = layer.mbr;
        }
        for (const Group& group : m_groups) {
            for (CMXSystemLayer* layer : CutAfter<CMXSystemLayer>(group.pGroup->m_mxSystemLayerList, group.nLayers)) {
                layer->m_mxEntityList.DeleteAllEntities();
                delete layer;
            }
            group.pGroup->m_mxMBR = group.mbr;
        }
        for (CMXUserLayer* group : CutAfter<CMXUserLayer>(m_target.m_mxUserLayerList, m_nGroups)) {
            group->m_mxSystemLayerList.DeleteAll();
            delete group;
        }
        for (CMXSymbol* symbol : CutAfter<CMXSymbol>(m_target.m_mxSymbolList, m_nSymbols))
            delete symbol;
        while (m_target.m_mxTextStyleList.GetCount() > m_nTextStyles)
            m_target.m_mxTextStyleList.Release(
                m_target.m_mxTextStyleList.GetAt(m_target.m_mxTextStyleList.GetCount() - 1));
        for (CMXUserLineStyle* style : CutAfter<CMXUserLineStyle>(m_target.m_mxUserLineStyleList, m_nLineStyles))
            delete style;
        m_target.m_mxPriorityList.RemoveAll();
        for (short nNumber : m_priority)
            m_target.m_mxPriorityList.AddTail(nNumber);
        m_target.m_mxMBR = m_mbr;
        m_target.m_filesReadInPart = m_filesReadInPart;
        // A reader may have bound a store for the rows it was to bring.
        m_target.m_pszDescription = m_strDescription;
        m_target.m_bModified = m_bModified;
        m_target.m_nNextEntityId = m_nNextEntityId;
        m_target.m_nNextSystemLayerId = m_nNextSystemLayerId;
        m_target.m_nNextUserLayerId = m_nNextUserLayerId;
        m_target.m_nNextSymbolId = m_nNextSymbolId;
        m_target.m_nNextTextStyleId = m_nNextTextStyleId;
        m_target.m_nNextLineStyleId = m_nNextLineStyleId;
    }

private:
    struct Group
    {
        CMXUserLayer* pGroup;
        int nLayers;
        CMXMBR mbr;
    };
    struct Layer
    {
        CMXSystemLayer* pLayer;
        int nEntities;
        CMXMBR mbr;
    };
    CMXVectorEngine& m_target;
    CMXMBR m_mbr;
    std::uint8_t m_bModified;
    std::uint32_t m_nNextEntityId;
    short m_nNextSystemLayerId;
    short m_nNextUserLayerId;
    std::uint16_t m_nNextSymbolId;
    short m_nNextTextStyleId;
    std::uint16_t m_nNextLineStyleId;
    int m_nGroups = 0;
    int m_nSymbols;
    int m_nTextStyles;
    int m_nLineStyles;
    std::vector<short> m_priority;
    std::map<std::string, std::string> m_filesReadInPart;
    std::string m_strDescription;
    std::vector<Group> m_groups;
    std::vector<Layer> m_layers;
};

} // namespace

int CMXVectorEngine::MergeSeedFile(const std::string& path, CMXDBEngine* engine)
{
    // The same merge with a progress nobody watches; on the caller's thread, what it
    // would tell the operator is shown at once.
    CMXMergeProgress progress;
    const int nResult = MergeSeedFileWithProgress(path, progress, engine);
    MXShowHeldPrompts(progress.GetHeldPrompts());
    if (const std::string failure = progress.GetFailure(); !failure.empty())
        MXMessageBox(failure, std::string(), MXPromptIcon::Error);
    TellStoreNotes(progress.GetNotes());
    return nResult;
}

int CMXVectorEngine::MergeSeedFileWithProgress(const std::string& path, CMXMergeProgress& progress, CMXDBEngine* engine)
{
    // The merge may run on a worker thread, where no message box may open: what its steps
    // (the stores, the readers) would tell the operator travels back in the progress.
    HeldPromptsToProgress held(progress);
    progress.SetStatus("파일을 읽고 있습니다.");
    progress.SetPercent(0);
    if (SamePathIgnoringCase(path, m_pszFilePath)) {
        progress.SetFailure(MXOwnFileRefusal(path));
        return MX_RESULT_FAILURE;
    }
    CMXVectorEngine source;
    source.m_pszFilePath = path;
    std::string leftOut;
    {
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS) {
            progress.SetFailure(MXSeedRefusal(path, MX_SEED_NOT_OPENED));
            return MX_RESULT_FAILURE;
        }
        // The reading is most of a large merge: the watcher sees it move with the bytes.
        progress.StartReading(reader.GetSize());
        reader.CountBytesReadInto(progress.BytesReadCounter());
        // Cancel stops a long read before its next part, not only once it is done.
        reader.StopWhen([&progress] {
            if (IMXMergeWatch* watch = g_pMXMergeWatch)
                watch->OnReading();
            return progress.IsCancelled();
        });
        CMXReadReportScope read;
        const int nRead = source.ReadSeed(reader);
        reader.StopWhen(nullptr);
        reader.CountBytesReadInto(nullptr);
        progress.EndReading();
        // A file read in part comes in only when the operator says so: the merge cannot
        // be undone afterwards. The question said what there was to say of the file.
        if (nRead == MX_RESULT_SUCCESS && read.Report().IsDamaged() && !progress.IsCancelled()) {
            leftOut = MXLeftOutOfMap(read.Report());
            if (!KeepPartOfFile(path, read.Report().Summary(), leftOut)) {
                held.Drop();
                return MX_RESULT_FAILURE;
            }
        }
        // A reading that Cancel stopped says nothing of the file: what it found missing
        // is only what it did not read.
        if (progress.IsCancelled()) {
            held.Drop();
            return MX_RESULT_FAILURE;
        }
        // The file, the cause and the place, as the opening of the same file says them.
        if (nRead != MX_RESULT_SUCCESS) {
            progress.SetFailure(MXSeedRefusal(path, MXSeedReadFault()));
            return MX_RESULT_FAILURE;
        }
    }
    progress.SetPercent(CMXMergeProgress::kReadShare);
    if (progress.IsCancelled())
        return MX_RESULT_FAILURE;
    progress.SetStatus("DB를 읽고 있습니다.");
    SourceEngine sourceEngine;
    if (engine) {
        std::string store;
        std::string driver;
        StoreOfSeedFile(source, store, driver);
        std::error_code error;
        if (!store.empty() && std::filesystem::exists(store, error))
            sourceEngine.Reset(MXStoreLink().OpenStoreToRead(store, driver));
    }

    MergeRollback rollback(*this);
    if (GetEntityCount() == 0)
        EmptyExtents(*this);
    // The items after the reading share the rest of the percentage by their weight: one
    // for a symbol or style, one for a layer group and one for each of its entities.
    std::int64_t nTotal = source.m_mxSymbolList.GetCount() + source.m_mxTextStyleList.GetCount() +
                          source.m_mxUserLineStyleList.GetCount();
    for (const CMXUserLayer* group : source.m_mxUserLayerList)
        if (group)
            nTotal += 1 + EntityCount(*group);
    std::int64_t nDone = 0;
    const auto share = [&] {
        const std::int64_t nRest = 100 - CMXMergeProgress::kReadShare;
        return CMXMergeProgress::kReadShare + static_cast<int>(nTotal > 0 ? nDone * nRest / nTotal : nRest);
    };
    // Before each item: the share done so far, and whether to go on.
    const ItemHook next = [&] {
        progress.SetPercent(share());
        ++nDone;
        return !progress.IsCancelled();
    };
    // While a group's entities are copied the share moves with them, now and then.
    bool bWritten = false;
    const ItemHook entityCopied = [&] {
        if (!std::exchange(bWritten, true))
            if (IMXMergeWatch* watch = g_pMXMergeWatch)
                watch->OnFirstItemWritten();
        if (++nDone % kEntitiesPerReport != 0)
            return true;
        progress.SetPercent(share());
        return !progress.IsCancelled();
    };
    NumberMaps maps;
    AddedSymbols added;
    std::vector<RowToCopy> rows;
    ImportLog log;
    bool bGoOn = true;
    progress.SetStatus("Symbol을 읽고 있습니다.");
    bGoOn = AddMissingSymbols(*this, source, maps, added, next);
    if (bGoOn) {
        progress.SetStatus("Style을 읽고 있습니다.");
        bGoOn = MergeTextStyles(*this, source, maps, next);
    }
    if (bGoOn) {
        CopySymbolDrawings(added, maps);
        progress.SetStatus("User Line Style을 읽고 있습니다.");
        bGoOn = MergeUserLineStyles(*this, source, maps, next);
    }
    if (bGoOn) {
        progress.SetStatus("레이어 그룹을 읽고 있습니다.");
        for (const CMXUserLayer* group : source.m_mxUserLayerList) {
            if (!group)
                continue;
            if (!(bGoOn = next()))
                break;
            MergeGroupLayers(*this, *group, maps, log);
            if (!(bGoOn = MergeGroupEntities(*this, *group, maps, rows, entityCopied)))
                break;
        }
    }
    // A Cancel that came after the last item read still finds everything given back.
    if (bGoOn) {
        if (IMXMergeWatch* watch = g_pMXMergeWatch)
            watch->OnItemsWritten();
        bGoOn = !progress.IsCancelled();
    }
    if (!bGoOn) {
        rollback.RollBack();
        return MX_RESULT_FAILURE;
    }
    // The store changes last, once nothing can stop the merge any more.
    if (sourceEngine.Get()) {
        std::string message;
        std::vector<std::string> notes;
        if (!MXStoreLink().MergeStoreTables(*sourceEngine.Get(), *engine, RowsToCopy(rows), message, notes)) {
            rollback.RollBack();
            progress.SetFailure(message);
            return MX_RESULT_FAILURE;
        }
        CopyRows(rows, sourceEngine.Get(), engine);
        progress.SetNotes(std::move(notes));
    }
    log.Write();
    if (!leftOut.empty())
        m_filesReadInPart[path] = leftOut;
    SetModified();
    progress.SetPercent(100);
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::MergeByReader(const std::function<int()>& read, CMXMergeProgress& progress)
{
    HeldPromptsToProgress held(progress);
    progress.SetStatus("파일을 읽고 있습니다.");
    progress.SetPercent(0);
    const std::thread::id merging = std::this_thread::get_id();
    const CMXCancelScope cancel([&progress, merging] {
        if (IMXMergeWatch* watch = g_pMXMergeWatch; watch && std::this_thread::get_id() == merging)
            watch->OnReading();
        return progress.IsCancelled();
    });
    MergeRollback rollback(*this);
    const int nResult = read();
    if (nResult != MX_RESULT_SUCCESS) {
        // What the reading said of a file it stopped reading is of no more use; a reading
        // that failed by itself keeps what it said. Neither leaves a part in the map.
        if (progress.IsCancelled())
            held.Drop();
        rollback.RollBack();
        return MX_RESULT_FAILURE;
    }
    if (nResult == MX_RESULT_SUCCESS) {
        // The reading wrote its items as it went: they are all in now.
        if (IMXMergeWatch* watch = g_pMXMergeWatch) {
            watch->OnFirstItemWritten();
            watch->OnItemsWritten();
        }
        progress.SetPercent(100);
    }
    return nResult;
}

int CMXVectorEngine::MergeZrmFile(const std::string& path, CMXDBEngine* engine)
{
    if (SamePathIgnoringCase(path, m_pszFilePath))
        return MX_RESULT_FAILURE;
    CMXVectorEngine source;
    source.m_pszFilePath = path;
    source.m_nDataSetId = m_nDataSetId;
    // The bridge fills the source engine from the ".zra" beside the merged map.
    std::error_code error;
    const bool bRows = engine && std::filesystem::exists(MXFindCompanion(path, "zra"), error);
    SourceEngine sourceEngine(bRows ? MXStoreLink().NewEngine() : nullptr);
    std::string damage;
    {
        CMXReadReportScope read;
        if (source.ImportZrm(sourceEngine.Get()) != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
        damage = read.Report().Summary();
    }
    // A map read in part comes in only when the operator says so, before anything of it
    // reaches this data set.
    const std::string leftOut = source.ReadInPart(path);
    if (!leftOut.empty() && !KeepPartOfFile(path, damage, leftOut))
        return MX_RESULT_FAILURE;
    const int nResult = MergeFrom(*this, source, sourceEngine.Get(), engine);
    if (nResult == MX_RESULT_SUCCESS && !leftOut.empty())
        m_filesReadInPart[path] = leftOut;
    return nResult;
}

bool CMXVectorEngine::MergeLayersFrom(const CMXVectorEngine& source)
{
    return MergeLayers(*this, source, NumberMaps());
}

CMXSystemLayer* CMXVectorEngine::AddLayerPair(const char* pszName, int nLineType, int nLineWidth, std::uint32_t crColor)
{
    CMXUserLayer* group = FindUserLayerByName(pszName);
    if (!group) {
        group = new CMXUserLayer;
        group->m_crLineColor = crColor;
        group->m_crFillColor = crColor;
        group->m_nLineType = nLineType;
        group->m_nLineWidth = nLineWidth;
        group->SetName(pszName);
        group->SetDescription(pszName);
        AddUserLayer(group);
    }
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group->m_nLayerId;
    layer->m_byFlags = MX_LAYER_FLAG_BYLAYER;
    layer->SetName(pszName);
    layer->SetDescription(pszName);
    layer->m_crLineColor = crColor;
    layer->m_crFillColor = crColor;
    layer->m_nLineType = nLineType;
    layer->m_nLineWidth = nLineWidth;
    AddSystemLayer(layer);
    return layer;
}

CMXUserLayer* CMXVectorEngine::FindUserLayerByOrdinal(int n) const
{
    // The layer groups of the standard code numbers, in the order their drawings list them.
    static constexpr std::array<short, 103> kOrder = {
        5,  12, 98, 3,  84, 82, 75, 68, 67, 66, 56, 55, 54, 51, 50, 49, 47, 46,  45,  43,  42,  41,  38, 37, 36, 34,
        30, 29, 17, 1,  2,  6,  7,  8,  9,  13, 14, 15, 16, 18, 19, 20, 21, 22,  23,  24,  25,  26,  27, 28, 31, 32,
        33, 35, 39, 40, 44, 48, 52, 53, 57, 58, 60, 61, 62, 63, 64, 65, 69, 70,  71,  72,  73,  74,  76, 77, 78, 79,
        80, 81, 83, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 99, 100, 101, 102, 103, 104, 10, 11, 59};
    if (n < 0 || n >= static_cast<int>(kOrder.size()))
        return nullptr;
    return FindUserLayerByName(std::to_string(kOrder[static_cast<std::size_t>(n)]).c_str());
}
