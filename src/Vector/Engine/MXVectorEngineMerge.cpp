// Merging another map file (a seed file or a ZRM text map) into a data set, with the
// attribute rows of its entities, and the two layer helpers that go with it.
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Engine/MXStoreLink.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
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

void MergeTextStyles(CMXVectorEngine& target, const CMXVectorEngine& source, NumberMaps& maps)
{
    for (int i = 0; i < source.m_mxTextStyleList.GetCount(); ++i) {
        const CMXTextStyle* style = source.m_mxTextStyleList.GetAt(i);
        if (!style)
            continue;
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
}

// Every symbol is numbered first, so that symbols placed inside other symbols can be
// given their target numbers whatever the order of the list.
void MergeSymbols(CMXVectorEngine& target, const CMXVectorEngine& source, NumberMaps& maps)
{
    std::vector<std::pair<const CMXSymbol*, CMXSymbol*>> added;
    for (const CMXSymbol* symbol : source.m_mxSymbolList) {
        if (!symbol)
            continue;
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

void MergeUserLineStyles(CMXVectorEngine& target, const CMXVectorEngine& source, NumberMaps& maps)
{
    for (const CMXUserLineStyle* style : source.m_mxUserLineStyleList) {
        if (!style)
            continue;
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
}

void AppendLogLine(std::ofstream& log, const std::string& line)
{
    if (!log.is_open())
        log.open(kImportLog, std::ios::binary | std::ios::app);
    log << line << '\n';
}

bool MergeLayers(CMXVectorEngine& target, const CMXVectorEngine& source, const NumberMaps& maps)
{
    std::ofstream log;
    bool bLogged = false;
    for (const CMXUserLayer* group : source.m_mxUserLayerList) {
        if (!group)
            continue;
        CMXUserLayer* targetGroup = target.FindUserLayerByName(group->m_pszName.c_str());
        if (!targetGroup) {
            targetGroup = new CMXUserLayer;
            targetGroup->m_crLineColor = group->m_crLineColor;
            targetGroup->m_crFillColor = group->m_crFillColor;
            targetGroup->m_nLineType = NumberMaps::Translate(maps.lineTypes, group->m_nLineType);
            targetGroup->m_nLineWidth = group->m_nLineWidth;
            targetGroup->SetName(group->m_pszName.c_str());
            targetGroup->SetDescription(group->m_pszDescription.c_str());
            target.AddUserLayer(targetGroup);
        }
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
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
                AppendLogLine(log, layer->m_pszName + " : " + (holder ? holder->m_pszName : std::string()) + " --> " +
                                       group->m_pszName);
                bLogged = true;
            }
        }
    }
    return !bLogged;
}

// Copies every entity of the source into the target layer of its layer's name, and its
// attribute row, when both engines are there, under its new id.
void MergeEntities(CMXVectorEngine& target, const CMXVectorEngine& source, const NumberMaps& maps,
                   CMXDBEngine* sourceEngine, CMXDBEngine* targetEngine)
{
    IMXStoreLink& link = MXStoreLink();
    for (const CMXUserLayer* group : source.m_mxUserLayerList) {
        if (!group)
            continue;
        const CMXUserLayer* targetGroup = target.FindUserLayerByName(group->m_pszName.c_str());
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer || !targetGroup)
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
                // The row goes to the table named after the file's layer group, whose
                // fields the table merge has just made sure of.
                if (sourceEngine && targetEngine)
                    link.CopyStoreRow(*sourceEngine, group->m_pszName, *targetEngine, targetGroup->m_pszName,
                                      entity->m_nId, added->m_nId);
            }
        }
    }
}

// The merge after the file has been read into the source data set. The tables are
// added first: a source table that cannot be made in the target stops the merge before
// anything of the file is copied.
int MergeFrom(CMXVectorEngine& target, CMXVectorEngine& source, CMXDBEngine* sourceEngine, CMXDBEngine* targetEngine)
{
    if (sourceEngine && targetEngine) {
        std::string message;
        if (!MXStoreLink().MergeStoreTables(*sourceEngine, *targetEngine, message)) {
            MXMessageBox(message, std::string(), MXPromptIcon::Error);
            return MX_RESULT_FAILURE;
        }
    }
    // An empty target takes the extent of what it receives, not the union with its old one.
    if (target.GetEntityCount() == 0) {
        target.m_mxMBR.SetEmpty();
        for (CMXUserLayer* group : target.m_mxUserLayerList)
            if (group)
                for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    if (layer)
                        layer->m_mxMBR.SetEmpty();
    }
    NumberMaps maps;
    // Styles before symbols, symbols before line styles: each later kind refers to the
    // earlier ones by number.
    MergeTextStyles(target, source, maps);
    MergeSymbols(target, source, maps);
    MergeUserLineStyles(target, source, maps);
    MergeLayers(target, source, maps);
    MergeEntities(target, source, maps, sourceEngine, targetEngine);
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

} // namespace

int CMXVectorEngine::MergeSeedFile(const std::string& path, CMXDBEngine* engine)
{
    if (SamePathIgnoringCase(path, m_pszFilePath))
        return MX_RESULT_FAILURE;
    CMXVectorEngine source;
    source.m_pszFilePath = path;
    {
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS || source.ReadSeed(reader) != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
    }
    SourceEngine sourceEngine;
    if (engine) {
        std::string store;
        std::string driver;
        StoreOfSeedFile(source, store, driver);
        std::error_code error;
        if (!store.empty() && std::filesystem::exists(store, error))
            sourceEngine.Reset(MXStoreLink().OpenStoreToRead(store, driver));
    }
    return MergeFrom(*this, source, sourceEngine.Get(), engine);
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
    if (source.ImportZrm(sourceEngine.Get()) != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    return MergeFrom(*this, source, sourceEngine.Get(), engine);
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
