/*
 * Brings a DXF or DWG drawing into an existing data set in two stages. ImportCadDrawing first
 * reads layers, blocks and entities into a temporary engine, so a reading that fails, is cancelled
 * or yields nothing leaves the target as it was. CCadMerge then carries the content over: symbols
 * and text styles first, since these steps record which target number replaces each number of the
 * drawing, then the entities, layer by layer. What the target already has under the same name is
 * reused, not replaced. The DXF and DWG entries share this path and differ in messages, progress
 * and the limit on expanded shapes.
 */
#include "FileIO/CAD/MXCadImport.h"

#include "FileIO/CAD/MXImportExportCAD.h"
#include "FileIO/Common/MXLayerNameTable.h"
#include "Platform/FrameServices.h"
#include "Platform/MXCancel.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// What makes two text styles the same: the font and the exact height and width. The style's name
// does not count, so a style that differs only in name is merged into the target's.
struct StyleKey
{
    std::string font;
    double height;
    double width;
    bool operator<(const StyleKey& other) const
    {
        if (font != other.font)
            return font < other.font;
        if (height != other.height)
            return height < other.height;
        return width < other.width;
    }
};

// The merge of one read drawing into the target, with look-up tables of the target's
// names and numbers built once.
class CCadMerge
{
public:
    // Keeps references to both engines and the table pointer, so all of them must outlive the
    // merge. A null table means that layers are matched by their own names.
    CCadMerge(CMXVectorEngine& target, CMXVectorEngine& drawing, const CMXLayerNameTable* table)
        : m_target(target), m_drawing(drawing), m_pTable(table)
    {
        // emplace leaves an existing key alone: of several symbols whose names are equal in lower
        // case, the first in the list is the one found. The same holds for the styles, groups and
        // layers below.
        for (CMXSymbol* symbol : target.m_mxSymbolList)
            m_symbols.emplace(MXLowerAscii(symbol->m_pszName), symbol);
        for (int i = 0; i < target.m_mxTextStyleList.GetCount(); ++i) {
            CMXTextStyle* style = target.m_mxTextStyleList.GetAt(i);
            m_styles.emplace(StyleKey{style->m_pszFontName, style->m_dHeight, style->m_dWidth}, style);
            m_styleNames.insert(MXLowerAscii(style->m_pszStyleName));
        }
        for (CMXUserLayer* group : target.m_mxUserLayerList) {
            m_groups.emplace(MXLowerAscii(group->m_pszName), group);
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                m_layers.emplace(MXLowerAscii(layer->m_pszName), layer);
        }
    }

    void Run(bool bStepProgress)
    {
        // Both merges must come before the layers are walked, because MoveEntity looks up the
        // symbol and style numbers they record. Only newly copied symbols get their texts
        // translated; symbols that were in the target already use its style numbers.
        std::vector<CMXSymbol*> copied = MergeSymbols();
        MergeTextStyles();
        // Texts of copied symbols name the target's styles, as texts on layers do.
        for (CMXSymbol* symbol : copied)
            for (CMXEntity* entity : symbol->m_mxEntityList)
                if (entity->GetType() == MX_ENTITY_TEXT)
                    TranslateTextStyle(*static_cast<CMXText*>(entity));
        // Only the layers of the first group are merged: the one ImportCadDrawing adds before
        // anything is read.
        CMXUserLayer* first = m_drawing.m_mxUserLayerList.GetAt(0);
        if (first == nullptr)
            return;
        IMXFrameServices& frame = MXFrameServices();
        for (CMXSystemLayer* layer : first->m_mxSystemLayerList) {
            CMXSystemLayer* into = TargetLayer(*layer);
            // The read drawing is discarded after the merge, so its entities move over
            // rather than being copied: the drawing is never held twice.
            const std::vector<CMXEntity*> entities(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
            // The pointers are taken out first, then the layer lets go of them. From here each
            // entity either goes to the target or is deleted in the loop, so the read drawing must
            // not hold it any longer.
            layer->m_mxEntityList.RemoveAll();
            for (CMXEntity* entity : entities) {
                if (into == nullptr || !MoveEntity(entity, *into))
                    delete entity;
                // A refused entity counts as a step too, but those of a layer without a target do
                // not.
                if (bStepProgress && into != nullptr)
                    frame.StepProgress();
            }
        }
    }

private:
    std::vector<CMXSymbol*> MergeSymbols()
    {
        std::vector<CMXSymbol*> copied;
        for (CMXSymbol* symbol : m_drawing.m_mxSymbolList) {
            // The copy takes this lower-case name as well, so a new symbol enters the target in
            // lower case.
            symbol->m_pszName = MXLowerAscii(symbol->m_pszName);
            const auto found = m_symbols.find(symbol->m_pszName);
            if (found != m_symbols.end()) {
                // The target's own symbol wins: the drawing's definition is dropped, and its
                // inserts will show the one already there.
                m_symbolIds[static_cast<std::uint16_t>(symbol->m_nSymbolId)] = found->second->m_nSymbolId;
                continue;
            }
            auto* copy = new CMXSymbol;
            copy->m_vtOrigin = symbol->m_vtOrigin;
            copy->SetName(symbol->m_pszName.c_str());
            copy->SetDescription(symbol->m_pszDescription.c_str());
            // Clones, because the read drawing still owns the originals; release hands the clone
            // to the copied symbol. Types outside the range are left out.
            for (CMXEntity* entity : symbol->m_mxEntityList)
                if (entity->GetType() >= MX_ENTITY_POINT && entity->GetType() <= MX_ENTITY_ARC)
                    copy->AddEntity(entity->Clone().release());
            copy->m_mxMBR = symbol->m_mxMBR;
            m_target.AddSymbol(copy);
            m_symbols.emplace(copy->m_pszName, copy);
            // Read after AddSymbol, as nothing here sets the number. The entry in m_symbols just
            // above makes a later symbol of the same name in this drawing reuse the copy.
            m_symbolIds[static_cast<std::uint16_t>(symbol->m_nSymbolId)] = copy->m_nSymbolId;
            copied.push_back(copy);
        }
        return copied;
    }

    void MergeTextStyles()
    {
        for (int i = 0; i < m_drawing.m_mxTextStyleList.GetCount(); ++i) {
            const CMXTextStyle* style = m_drawing.m_mxTextStyleList.GetAt(i);
            const StyleKey key{style->m_pszFontName, style->m_dHeight, style->m_dWidth};
            auto found = m_styles.find(key);
            if (found == m_styles.end()) {
                auto* copy = new CMXTextStyle;
                copy->m_dHeight = style->m_dHeight;
                copy->m_dWidth = style->m_dWidth;
                copy->SetFontName(style->m_pszFontName.c_str());
                copy->m_byFlag = 0;
                // A name in use becomes the new style's number, then that number with a
                // counter (12, then 120, 121, ...).
                std::string name = style->m_pszStyleName;
                if (m_styleNames.count(MXLowerAscii(name)) != 0) {
                    const std::string number = std::to_string(m_target.GetNextTextStyleId());
                    name = number;
                    for (int counter = 0; m_styleNames.count(MXLowerAscii(name)) != 0; ++counter)
                        name = number + std::to_string(counter);
                }
                copy->SetStyleName(name.c_str());
                m_target.AddTextStyle(copy);
                // Recorded at once, so that a later style of the same drawing cannot take the name
                // again.
                m_styleNames.insert(MXLowerAscii(name));
                found = m_styles.emplace(key, copy).first;
            }
            // Recorded for reused styles as well as new ones; several of the drawing's numbers may
            // lead to one style.
            m_styleIds[style->m_nTextStyleId] = found->second;
        }
    }

    void TranslateTextStyle(CMXText& text) const
    {
        // To be run once for each text: afterwards the number is the target's, and a second
        // look-up would take it for one of the drawing's. Clones in symbols and texts on layers
        // are separate objects, so each is translated once. An unknown number leaves no style,
        // with pointer and number in agreement.
        const auto found = m_styleIds.find(text.m_nTextStyleId);
        text.m_pTextStyle = found == m_styleIds.end() ? nullptr : found->second;
        text.m_nTextStyleId = found == m_styleIds.end() ? short(-1) : found->second->m_nTextStyleId;
    }

    CMXSystemLayer* FindLayer(const std::string& name) const
    {
        const auto found = m_layers.find(MXLowerAscii(name));
        return found == m_layers.end() ? nullptr : found->second;
    }

    CMXSystemLayer* TargetLayer(const CMXSystemLayer& layer)
    {
        // With a table no layer is created. A name it does not map, or maps to a layer the target
        // lacks, goes to layer 0; if that is missing too, the result is null and Run deletes the
        // layer's entities.
        if (m_pTable != nullptr) {
            const char* pszMapped = m_pTable->FindLayerForDxfName(layer.m_pszName);
            CMXSystemLayer* mapped = pszMapped ? FindLayer(pszMapped) : nullptr;
            return mapped ? mapped : FindLayer("0");
        }
        if (CMXSystemLayer* found = FindLayer(layer.m_pszName))
            return found;
        CMXUserLayer* group = nullptr;
        const auto foundGroup = m_groups.find(MXLowerAscii(layer.m_pszName));
        if (foundGroup != m_groups.end()) {
            group = foundGroup->second;
        } else {
            // A new layer needs a group to belong to; where none has its name, one is made with
            // the layer's own colours and line settings.
            group = new CMXUserLayer;
            group->m_crLineColor = layer.m_crLineColor;
            group->m_crFillColor = layer.m_crFillColor;
            group->m_nLineType = layer.m_nLineType;
            group->m_nLineWidth = layer.m_nLineWidth;
            group->SetName(layer.m_pszName.c_str());
            group->SetDescription(layer.m_pszDescription.c_str());
            m_target.AddUserLayer(group);
            m_groups.emplace(MXLowerAscii(group->m_pszName), group);
        }
        auto* made = new CMXSystemLayer;
        made->SetByLayer(true);
        made->SetName(layer.m_pszName.c_str());
        made->SetDescription(layer.m_pszDescription.c_str());
        made->m_crLineColor = layer.m_crLineColor;
        made->m_crFillColor = layer.m_crFillColor;
        made->m_nLineType = layer.m_nLineType;
        made->m_nLineWidth = layer.m_nLineWidth;
        made->SetFillPolygon(layer.IsFillPolygon());
        // Needs the group's number, so a new group has to be added to the target before this.
        made->m_nUserLayerId = group->m_nLayerId;
        // A refused layer still belongs to this method and is deleted here; a group made for it
        // stays in the target.
        if (m_target.AddSystemLayer(made) != MX_RESULT_SUCCESS) {
            delete made;
            return nullptr;
        }
        m_layers.emplace(MXLowerAscii(made->m_pszName), made);
        return made;
    }

    // Gives the entity of the read drawing the target's numbers and adds it there;
    // false when the target refuses it (the caller then deletes it).
    bool MoveEntity(CMXEntity* entity, const CMXSystemLayer& into)
    {
        if (entity->GetType() < MX_ENTITY_POINT || entity->GetType() > MX_ENTITY_ARC)
            return false;
        // A layer pointer set during reading would refer to the temporary drawing, which is gone
        // after the import; the layer is given by the target's number instead.
        entity->m_pSystemLayer = nullptr;
        entity->m_nLayerId = into.m_nLayerId;
        if (entity->GetType() == MX_ENTITY_SYMBOL) {
            auto* insert = static_cast<CMXSymbolEntity*>(entity);
            // Looked up with the same unsigned cast under which MergeSymbols stored it; without
            // the cast on both sides a negative number would miss. An insert whose symbol was not
            // in the drawing is refused.
            const auto found = m_symbolIds.find(static_cast<std::uint16_t>(insert->m_nSymbolId));
            if (found == m_symbolIds.end())
                return false;
            insert->m_nSymbolId = found->second;
        } else if (entity->GetType() == MX_ENTITY_TEXT) {
            TranslateTextStyle(*static_cast<CMXText*>(entity));
        }
        // On success the entity belongs to the target and must not be touched by the caller again.
        return m_target.AddEntity(entity) == MX_RESULT_SUCCESS;
    }

    CMXVectorEngine& m_target;
    CMXVectorEngine& m_drawing;
    const CMXLayerNameTable* m_pTable;
    // The look-up tables hold pointers to the target's objects without owning them. Names are
    // keyed in lower case, and each addition to the target has to be entered here too, or a second
    // item of that name would be added again.
    std::unordered_map<std::string, CMXSymbol*> m_symbols;
    std::map<StyleKey, CMXTextStyle*> m_styles;
    std::unordered_set<std::string> m_styleNames;
    std::unordered_map<std::string, CMXUserLayer*> m_groups;
    std::unordered_map<std::string, CMXSystemLayer*> m_layers;
    // From the read drawing's numbers to what stands for them in the target, filled by
    // MergeSymbols and MergeTextStyles.
    std::unordered_map<std::uint16_t, std::int16_t> m_symbolIds;
    std::unordered_map<std::int16_t, CMXTextStyle*> m_styleIds;
};

int ImportCadDrawing(CMXVectorEngine& dataSet, const std::string& path, const std::string& layerTablePath, bool bDxf,
                     std::size_t nMaxExpandedShapes = MX_CAD_MAX_EXPANDED_SHAPES)
{
    CMXLayerNameTable table;
    // A table that does not load with result 1 is not reported; the import goes on as if none had
    // been given.
    const bool bTable = !layerTablePath.empty() && table.Load(layerTablePath) == 1;

    CMXVectorEngine drawing;
    // Has to be in place before the layers are read, as the merge takes them from the drawing's
    // first group.
    auto* group = new CMXUserLayer;
    group->SetName("default");
    drawing.AddUserLayer(group);

    CMXImportExportCAD exchange;
    exchange.m_nMaxExpandedShapes = nMaxExpandedShapes;
    std::string error;
    // A reading that Cancel stopped has nothing to say of the file.
    if (!exchange.OpenDrawing(path, error)) {
        if (!MXCancelRequested())
            MXMessageBox(error, std::string(), MXPromptIcon::Error);
        return MX_RESULT_FAILURE;
    }
    exchange.ReadLayers(&drawing);
    exchange.ReadBlocks(&drawing);
    const bool bRead = exchange.ReadEntities(&drawing);
    // Asked before the reading's result, so that a cancelled import ends without an error message;
    // the target has not been touched yet.
    if (MXCancelRequested())
        return MX_RESULT_FAILURE;
    if (!bRead) {
        MXMessageBox(std::string(bDxf ? "DXF 파일을 가져오는 중에 오류가 발생하였습니다."
                                      : "파일을 가져오는 중에 오류가 발생하였습니다.") +
                         "\n" + exchange.GetLastError(),
                     std::string(), MXPromptIcon::Error);
        return MX_RESULT_FAILURE;
    }
    // Fetched before the empty check because either outcome may show it: inside the error when
    // nothing came in, or as a warning at the end.
    const std::string omissions = exchange.GetOmissionReport();
    // A drawing of which nothing came in is no success, whatever the reason.
    if (drawing.GetEntityCount() == 0) {
        MXMessageBox(path + "\n가져올 수 있는 개체가 없습니다." + (omissions.empty() ? "" : "\n" + omissions),
                     std::string(), MXPromptIcon::Error);
        return MX_RESULT_FAILURE;
    }
    CCadMerge merge(dataSet, drawing, bTable ? &table : nullptr);
    // Progress moves per entity only for a DXF below the limit; the position is set back to 0
    // afterwards for every DXF.
    merge.Run(bDxf && exchange.m_nEntityCount < MX_CAD_PROGRESS_LIMIT);
    // Done once after the merge, when all moved entities are in place, rather than for each one.
    dataSet.RecalcExtent();
    if (bDxf)
        MXFrameServices().SetProgressPos(0);
    // Once per import: what did not come in.
    if (!omissions.empty())
        MXMessageBox(path + "\n" + omissions, std::string(), MXPromptIcon::Warning);
    return MX_RESULT_SUCCESS;
}

} // namespace

int MXImportDxf(CMXVectorEngine& dataSet, const std::string& path, const std::string& layerTablePath,
                std::size_t nMaxExpandedShapes)
{
    return ImportCadDrawing(dataSet, path, layerTablePath, true, nMaxExpandedShapes);
}

int MXImportDwg(CMXVectorEngine& dataSet, const std::string& path, const std::string& layerTablePath)
{
    // Takes no limit from the caller: expanded shapes are held to MX_CAD_MAX_EXPANDED_SHAPES by
    // the default argument.
    return ImportCadDrawing(dataSet, path, layerTablePath, false);
}
