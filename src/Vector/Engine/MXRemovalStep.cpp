#include "Vector/Engine/MXRemovalStep.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Removals are recorded as deletions of the entities that left (the delete tool's code).
constexpr short kDeleteOperation = 54;

// Places of system layer numbers in the drawing order, first place first.
using Priorities = std::vector<std::pair<int, short>>;

void RemovePriorities(CMXVectorEngine& dataSet, Priorities& kept, const CMXSystemLayer& layer)
{
    const int nIndex = dataSet.m_mxPriorityList.IndexOf(layer.m_nLayerId);
    if (nIndex >= 0)
        kept.emplace_back(nIndex, layer.m_nLayerId);
}

// Numbers go back at their old places; the first place first, so that each lands where
// it stood when all of them were there.
void RestorePriorities(CMXVectorEngine& dataSet, Priorities priorities)
{
    std::sort(priorities.begin(), priorities.end());
    for (const auto& [nIndex, nNumber] : priorities)
        dataSet.m_mxPriorityList.InsertAt(nIndex, nNumber);
}

// Each group's extent from its layers', the data set's from its groups' (a data set left
// without content keeps the extent it had).
void RecalcLayerExtents(CMXVectorEngine& dataSet)
{
    CMXMBR all;
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        if (!group)
            continue;
        group->m_mxMBR.SetEmpty();
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            if (layer)
                group->m_mxMBR.Union(layer->m_mxMBR);
        all.Union(group->m_mxMBR);
    }
    if (all.GetWidth() >= 0)
        dataSet.m_mxMBR = all;
}

} // namespace

// One thing a step removed: a layer, a group, some entities or a definition, with its
// place in its list and in the drawing order.
struct CMXRemovalPiece
{
    enum class Kind
    {
        SystemLayer,
        UserLayer,
        Entities,
        Symbol,
        TextStyle,
    };
    Kind kind = Kind::SystemLayer;
    bool bOut = false;
    CMXSystemLayer* pLayer = nullptr;
    CMXUserLayer* pGroup = nullptr;
    CMXSymbol* pSymbol = nullptr;
    CMXTextStyle* pStyle = nullptr;
    // The entities and whether each is out of the model.
    std::vector<std::pair<CMXEntity*, bool>> entities{};
    // The group a layer belongs to, the place in its list (layer, group, definition).
    short nGroupId = 0;
    int nIndex = -1;
    // Places of system layer numbers in the drawing order, first place first.
    std::vector<std::pair<int, short>> priorities{};
};

// What one step removed, and what it needs to put it back. While a piece is out of the
// model its layers and entities belong to the step, which frees them with itself;
// definitions always stay with the data set (in its list of removed ones while out).
class CMXRemovalStep::CRemoval : public CMXUndoSnapshot
{
public:
    using Kind = CMXRemovalPiece::Kind;
    using Piece = CMXRemovalPiece;

    ~CRemoval() override
    {
        for (Piece& piece : m_pieces)
            if (piece.bOut)
                Free(piece);
    }

    bool IsEmpty() const { return m_pieces.empty(); }
    const CMXCursorList& Named() const { return m_named; }

    void Exchange(CMXVectorEngine* pDataSet) override
    {
        if (!pDataSet)
            return;
        if (m_bRemoved) {
            for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it)
                if (it->bOut)
                    Restore(*pDataSet, *it);
        } else {
            MXNotifyObjectsLeaving();
            for (Piece& piece : m_pieces)
                if (!piece.bOut)
                    Remove(*pDataSet, piece);
        }
        m_bRemoved = !m_bRemoved;
        RecalcLayerExtents(*pDataSet);
        pDataSet->SetModified();
    }

    // Removes a new piece and keeps it; false (nothing changed) when it cannot go.
    bool Take(CMXVectorEngine& dataSet, Piece piece)
    {
        MXNotifyObjectsLeaving();
        if (!Remove(dataSet, piece))
            return false;
        Name(piece);
        m_pieces.push_back(std::move(piece));
        RecalcLayerExtents(dataSet);
        dataSet.SetModified();
        return true;
    }

private:
    // The entities that left with the piece, for the history's record.
    void Name(const Piece& piece)
    {
        const auto nameLayer = [this](const CMXSystemLayer& layer) {
            for (CMXEntity* entity : layer.m_mxEntityList)
                if (entity)
                    m_named.AddTail(entity);
        };
        if (piece.kind == Kind::SystemLayer)
            nameLayer(*piece.pLayer);
        else if (piece.kind == Kind::UserLayer)
            for (const CMXSystemLayer* layer : piece.pGroup->m_mxSystemLayerList)
                if (layer)
                    nameLayer(*layer);
        for (const auto& [entity, bOut] : piece.entities)
            if (bOut)
                m_named.AddTail(entity);
    }

    static bool Remove(CMXVectorEngine& dataSet, Piece& piece)
    {
        switch (piece.kind) {
        case Kind::SystemLayer: {
            CMXSystemLayer& layer = *piece.pLayer;
            CMXUserLayer* group = layer.m_pUserLayer;
            if (!group || group->m_pVectorEngine != &dataSet)
                return false;
            piece.nGroupId = group->m_nLayerId;
            piece.nIndex = group->m_mxSystemLayerList.IndexOfItem(&layer);
            if (piece.nIndex < 0)
                return false;
            piece.priorities.clear();
            RemovePriorities(dataSet, piece.priorities, layer);
            group->m_mxSystemLayerList.UnlinkItem(&layer);
            dataSet.m_mxPriorityList.RemoveNumber(layer.m_nLayerId);
            break;
        }
        case Kind::UserLayer: {
            CMXUserLayer& group = *piece.pGroup;
            piece.nIndex = dataSet.m_mxUserLayerList.IndexOfItem(&group);
            if (piece.nIndex < 0)
                return false;
            piece.priorities.clear();
            for (const CMXSystemLayer* layer : group.m_mxSystemLayerList)
                if (layer)
                    RemovePriorities(dataSet, piece.priorities, *layer);
            dataSet.m_mxUserLayerList.UnlinkItem(&group);
            for (const CMXSystemLayer* layer : group.m_mxSystemLayerList)
                if (layer)
                    dataSet.m_mxPriorityList.RemoveNumber(layer->m_nLayerId);
            break;
        }
        case Kind::Entities: {
            // Each layer's list is walked once, however many of its entities leave.
            std::unordered_map<CMXSystemLayer*, std::unordered_set<CMXEntity*>> leaving;
            for (auto& [entity, bOut] : piece.entities) {
                CMXSystemLayer* layer = dataSet.FindSystemLayerById(entity->m_nLayerId);
                if (!layer || bOut)
                    continue;
                leaving[layer].insert(entity);
                bOut = true;
            }
            for (auto& [layer, entities] : leaving)
                MXRemoveEach(layer->m_mxEntityList, entities);
            if (leaving.empty())
                return false;
            break;
        }
        case Kind::Symbol:
            piece.nIndex = dataSet.m_mxSymbolList.IndexOfItem(piece.pSymbol);
            if (piece.nIndex < 0 || dataSet.DeleteSymbol(piece.pSymbol) != MX_RESULT_SUCCESS)
                return false;
            break;
        case Kind::TextStyle:
            piece.nIndex = dataSet.m_mxTextStyleList.IndexOf(piece.pStyle);
            if (piece.nIndex < 0 || dataSet.DeleteTextStyle(piece.pStyle) != MX_RESULT_SUCCESS)
                return false;
            break;
        }
        piece.bOut = true;
        return true;
    }

    static void Restore(CMXVectorEngine& dataSet, Piece& piece)
    {
        switch (piece.kind) {
        case Kind::SystemLayer: {
            // The group is looked up again: a layer whose group has gone stays out.
            CMXUserLayer* group = dataSet.FindUserLayerById(piece.nGroupId);
            if (!group)
                return;
            piece.pLayer->m_pUserLayer = group;
            group->m_mxSystemLayerList.InsertItemAt(piece.nIndex, piece.pLayer);
            RestorePriorities(dataSet, piece.priorities);
            break;
        }
        case Kind::UserLayer:
            piece.pGroup->m_pVectorEngine = &dataSet;
            dataSet.m_mxUserLayerList.InsertItemAt(piece.nIndex, piece.pGroup);
            RestorePriorities(dataSet, piece.priorities);
            break;
        case Kind::Entities: {
            bool bAnyOut = false;
            for (auto& [entity, bOut] : piece.entities) {
                CMXSystemLayer* layer = bOut ? dataSet.FindSystemLayerById(entity->m_nLayerId) : nullptr;
                if (layer) {
                    layer->m_mxEntityList.AddTail(entity);
                    layer->m_mxMBR.Union(entity->m_mxMBR);
                    bOut = false;
                }
                bAnyOut = bAnyOut || bOut;
            }
            piece.bOut = bAnyOut;
            return;
        }
        case Kind::Symbol:
            TakeBack(dataSet.m_removedSymbols, piece.pSymbol, [&](std::unique_ptr<CMXSymbol> symbol) {
                dataSet.m_mxSymbolList.InsertItemAt(piece.nIndex, symbol.release());
            });
            break;
        case Kind::TextStyle:
            TakeBack(dataSet.m_removedTextStyles, piece.pStyle, [&](std::unique_ptr<CMXTextStyle> style) {
                dataSet.m_mxTextStyleList.InsertAt(piece.nIndex, std::move(style));
            });
            break;
        }
        piece.bOut = false;
    }

    // Takes the definition out of the data set's removed ones and gives it to put.
    template <typename T, typename Put> static void TakeBack(std::vector<std::unique_ptr<T>>& removed, T* item, Put put)
    {
        const auto found = std::find_if(removed.begin(), removed.end(),
                                        [item](const std::unique_ptr<T>& each) { return each.get() == item; });
        if (found == removed.end())
            return;
        std::unique_ptr<T> taken = std::move(*found);
        removed.erase(found);
        put(std::move(taken));
    }

    static void Free(Piece& piece)
    {
        switch (piece.kind) {
        case Kind::SystemLayer:
            piece.pLayer->m_mxEntityList.DeleteAllEntities();
            delete piece.pLayer;
            break;
        case Kind::UserLayer:
            piece.pGroup->m_mxSystemLayerList.DeleteAll();
            delete piece.pGroup;
            break;
        case Kind::Entities:
            for (const auto& [entity, bOut] : piece.entities)
                if (bOut)
                    MXDestroyEntity(entity);
            break;
        case Kind::Symbol:
        case Kind::TextStyle:
            break;
        }
    }

    std::vector<Piece> m_pieces;
    CMXCursorList m_named;
    // Whether the pieces are out (the state after the removal and after Redo).
    bool m_bRemoved = true;
};

CMXRemovalStep::CMXRemovalStep(CMXVectorEngine& dataSet, CMXUndoManager* pHistory)
    : m_dataSet(dataSet), m_pHistory(pHistory)
{}

CMXRemovalStep::~CMXRemovalStep()
{
    Commit();
}

CMXRemovalStep::CRemoval& CMXRemovalStep::Removal()
{
    if (!m_removal)
        m_removal = std::make_unique<CRemoval>();
    return *m_removal;
}

int CMXRemovalStep::Take(CMXRemovalPiece piece)
{
    return Removal().Take(m_dataSet, std::move(piece)) ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXRemovalStep::RemoveSystemLayer(CMXSystemLayer* layer)
{
    if (!layer || !layer->m_pUserLayer || layer->m_pUserLayer->m_pVectorEngine != &m_dataSet)
        return MX_RESULT_FAILURE;
    if (layer->m_nLayerId == m_dataSet.m_nActiveLayerId)
        return m_dataSet.DeleteSystemLayer(layer); // refused with the data set's own message
    return Take({.kind = CMXRemovalPiece::Kind::SystemLayer, .pLayer = layer});
}

int CMXRemovalStep::RemoveUserLayer(CMXUserLayer* group)
{
    if (!group || group->m_pVectorEngine != &m_dataSet)
        return MX_RESULT_FAILURE;
    const CMXSystemLayer* active = m_dataSet.FindSystemLayerById(m_dataSet.m_nActiveLayerId);
    if (active && active->m_pUserLayer == group)
        return m_dataSet.DeleteUserLayer(group); // refused with the data set's own message
    return Take({.kind = CMXRemovalPiece::Kind::UserLayer, .pGroup = group});
}

void CMXRemovalStep::RemoveEntities(const CMXCursorList& entities)
{
    CMXRemovalPiece piece{.kind = CMXRemovalPiece::Kind::Entities};
    for (CMXEntity* entity : entities)
        if (entity && entity->m_pSystemLayer && entity->m_pSystemLayer->m_pUserLayer &&
            entity->m_pSystemLayer->m_pUserLayer->m_pVectorEngine == &m_dataSet)
            piece.entities.emplace_back(entity, false);
    if (!piece.entities.empty())
        Take(std::move(piece));
}

int CMXRemovalStep::RemoveSymbol(CMXSymbol* symbol)
{
    return symbol ? Take({.kind = CMXRemovalPiece::Kind::Symbol, .pSymbol = symbol}) : MX_RESULT_FAILURE;
}

int CMXRemovalStep::RemoveTextStyle(CMXTextStyle* style)
{
    return style ? Take({.kind = CMXRemovalPiece::Kind::TextStyle, .pStyle = style}) : MX_RESULT_FAILURE;
}

void CMXRemovalStep::Commit()
{
    std::unique_ptr<CRemoval> removal = std::move(m_removal);
    if (!removal || removal->IsEmpty() || !m_pHistory)
        return; // without a history what was removed is freed with the removal
    CMXCursorList named;
    for (CMXEntity* entity : removal->Named())
        named.AddTail(entity);
    MXAddSnapshotRecord(*m_pHistory, std::move(removal), m_dataSet.m_nDataSetId, kDeleteOperation, MX_UNDO_STRUCTURE,
                        &named);
}
