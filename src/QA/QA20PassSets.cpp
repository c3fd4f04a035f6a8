// The pass sets of the scale codes: one walk over the checked data set that checks every
// entity and sorts it into the lists of its layer's check class, then the list passes in
// their fixed order, then (in a batch) the edge matching with each neighbouring sheet.
#include "Database/MXDBEngine.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXPathUtil.h"
#include "QA/QA20Main.h"
#include "QA/QAEntityIndex.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXStoreLink.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// How many entities the walk checks between two looks at the Cancel button.
constexpr int kCancelPollInterval = 64;

} // namespace

// The map fills on first use: asking for a class that the walk never met gives an empty list, so
// RunPassSet can name every class without testing for it. Map entries do not move on insertion,
// which matters because calls such as CheckOutBoundary(lists[33], lists[45]) hold two list
// references while the second lookup may still add an entry.
struct CQA20Main::PassLists
{
    QAEntityList& operator[](short nClass) { return byClass[nClass]; }

    std::map<short, QAEntityList> byClass;
    // Class 41 without the lines whose "형태" is "세류".
    QAEntityList list41n;
    // Class 32 entities go here and not into byClass, since AddToClassLists has no case for them.
    std::vector<CMXLine*> contours;
};

// One checked layer with the entities that passed CheckUselessEntity and CheckLayerType. The
// self-entity stage works layer by layer, so it needs this grouping beside the class lists.
struct CQA20Main::LayerCopy
{
    std::string name;
    short nClass = 0;
    QAEntityList entities;
};

void CQA20Main::RunPasses5000And1000()
{
    RunPassSet(true);
}

// Runs the same walk with the short set: classes 54 to 57 are not collected, and the hole, river,
// complex-condition and neighbour passes are left out.
void CQA20Main::RunPasses8()
{
    RunPassSet(false);
}

// The walk fills the lists with borrowed entity pointers and the later passes work from those
// lists, so the data set must stay loaded and unchanged until this returns. Cancelling makes a
// stage return early with partly filled lists, hence the tests between stages.
void CQA20Main::RunPassSet(bool bFullSet)
{
    const CMXAppSettings& settings = MXAppSettings();
    const bool b1000 = m_nScaleCode == 3;
    // Only scale code 3 takes the 1/1,000 settings; every other code, 8 included, runs with the
    // 1/5,000 ones.
    m_dAngleTol = b1000 ? settings.QA1000Angle_Tol : settings.QA5000Angle_Tol;
    if (bFullSet)
        m_dAreaTol = b1000 ? settings.QA1000Area_Tol : settings.QA5000Area_Tol;
    m_dDistTol = b1000 ? settings.QA1000Dist_Tol : settings.QA5000Dist_Tol;
    m_dOverTol = b1000 ? settings.QA1000Over_Tol : settings.QA5000Over_Tol;
    m_dUnderTol = b1000 ? settings.QA1000Under_Tol : settings.QA5000Under_Tol;

    CMXVectorEngine* dataSet = GetCheckedDataSet(m_nDocumentMode);
    if (!dataSet)
        return;
    const bool bContourRow = m_pAttributeList && m_pAttributeList->FindFirstByKind(QA_ATTRIBUTE_CON);
    if (m_pGraphicList && m_pGraphicList->FindByCode(32) && !bContourRow)
        AddNote("Attribute Table에 CON관련 정의가 존재하지 않습니다.");

    PassLists lists;
    std::vector<LayerCopy> copies;
    WalkActiveFile(*dataSet, lists, copies, bFullSet);
    // The duplicate index belongs to the last layer walked and borrows its entities. Dropping it
    // before the cancel test means that a cancelled walk does not leave it behind either.
    ForgetDuplicateIndex();
    if (IsCancelled())
        return;
    if (bFullSet && m_nScaleCode == 2 && !m_nLandInfoMode)
        for (short nClass : {33, 40, 35, 57})
            CheckHolePolygon(lists[nClass]);
    RunSelfEntityStage(lists, copies, bFullSet);
    copies.clear();
    if (IsCancelled())
        return;
    if (!lists.contours.empty()) {
        Progress().SetStatus("Q/A - Con Intersect");
        Progress().SetRange(0, static_cast<int>(lists.contours.size()));
        Progress().SetPos(0);
        Progress().SetStep(1);
        // A false result ends the whole pass set, so neither the boundary passes nor the edge
        // matching follow.
        if (!FindConIntersections(lists.contours))
            return;
    }

    CheckOutBoundary(lists[33], lists[45]);
    CheckOutBoundary(lists[33], lists[46]);
    CheckOutBoundary(lists[35], lists[36]);
    // Uses the reduced class 41 list, so "세류" lines are not held against class 40; CheckBridgeName
    // below gets the full list.
    CheckOutBoundary(lists[40], lists.list41n);
    CheckOutBoundary(lists[38], lists[37]);
    CheckOneAcre(lists[38], lists[37]);
    CheckNodeMiss(lists[33], lists[17], lists[34], lists[45]);
    if (m_nScaleCode == 3)
        CheckCrossRoad(lists[33], lists[17], lists[47]);
    CheckOutBoundary(lists[33], lists[34]);
    CheckBridgeName(lists[45], lists[41]);
    if (!lists[19].empty())
        CheckAdminBoundary(lists[19]);
    if (IsCancelled() || !bFullSet)
        return;
    CheckRiverFlow(lists[54], lists[55]);
    CheckRiverConnectPoint(lists[55], lists[54]);
    CheckComplexCondition(lists[56], lists[57]);
    // Neighbours are loaded only for a batch sheet, as data sets 1 to 4 of the engine's own file
    // set.
    if (!m_nDocumentMode)
        CheckNeighbourSheets();
}

// Each entity passes the tests in a fixed order: a useless one is dropped at once, one of the
// wrong type gets only the frame check, and the rest are checked and sorted into the lists. A
// return on cancel leaves the lists incomplete, which the caller must test for.
void CQA20Main::WalkActiveFile(CMXVectorEngine& dataSet, PassLists& lists, std::vector<LayerCopy>& copies,
                               bool bFullSet)
{
    const CQAAttributeRecord* contourRow =
        m_pAttributeList ? m_pAttributeList->FindFirstByKind(QA_ATTRIBUTE_CON) : nullptr;
    // In land-information mode the frame is not checked, but its nodes are still gathered:
    // contours and edge matching need to know which ends lie on the frame.
    const bool bFrameCheck = m_nScaleCode != 8;
    Progress().SetStatus("Q/A - Active File");
    Progress().SetRange(0, dataSet.m_mxUserLayerList.GetCount());
    Progress().SetPos(0);
    Progress().SetStep(1);
    int nWalked = 0;
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        // Error marks are kept in this group; walking it would check the marks themselves as map
        // content.
        if (group->m_pszName == QA_ERROR_GROUP_NAME)
            continue;
        // A FIX row naming a field the group's table lacks fails every entity of the group.
        bool bFixFieldsMissing = false;
        if (m_pAttributeList)
            for (const auto& row : *m_pAttributeList) {
                if (row->m_nKind != QA_ATTRIBUTE_FIX || row->m_strTable != group->m_pszName)
                    continue;
                // No field list at all counts as a missing field. The table name must match the
                // group exactly, while field names match in any letter case.
                const CQAAttributeCache::Strings* fields = m_attributes.FieldNames(group->m_pszName);
                if (!fields || std::none_of(fields->begin(), fields->end(), [&](const std::string& name) {
                        return MXSameTextIgnoringCase(name, row->m_strField);
                    }))
                    bFixFieldsMissing = true;
            }
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (layer->m_mxEntityList.GetCount() == 0)
                continue;
            const short nClass = ClassOf(layer);
            if (!StepProgress())
                return;
            if (nClass == QA_CLASS_SHEET_FRAME || nClass == QA_CLASS_NOT_CHECKED)
                continue;
            // Points into the vector, so it holds only until the next push_back. That is enough
            // here, as a layer adds its one entry before its entities are walked. It stays null
            // for class 19, which therefore takes no part in the self-entity stage.
            LayerCopy* copy = nullptr;
            if (nClass != 19) {
                copies.push_back({layer->m_pszName, nClass, {}});
                copy = &copies.back();
            }
            const bool bFixExempt =
                MXSameTextIgnoringCase(layer->m_pszName, "ADA085") || MXSameTextIgnoringCase(layer->m_pszName, "AE002");
            // Counts skipped entities too, because CheckDuplicatedEntity needs the true place in
            // the layer to start its search at the following entity.
            int nPosition = -1;
            for (CMXEntity* entity : layer->m_mxEntityList) {
                ++nPosition;
                // The count runs on across layers, so the button is polled at the 64th, 128th and
                // 192nd entity even when each layer is small.
                if (++nWalked % kCancelPollInterval == 0 && !PollCancel())
                    return;
                if (!CheckUselessEntity(entity))
                    continue;
                if (!CheckLayerType(entity, nClass)) {
                    if (bFrameCheck)
                        CheckFrameBoundary(entity);
                    continue;
                }
                if (copy)
                    copy->entities.push_back(entity);
                // Must come before the contour tests below, which rely on the frame nodes gathered
                // here to know which ends lie on the frame.
                if (bFrameCheck)
                    CheckFrameBoundary(entity);
                CheckUFID(entity);
                CheckZValues(entity, nClass);
                AddToClassLists(entity, nClass, lists, bFullSet);
                if (nClass == 32) {
                    // The cast is valid only for lines, so it depends on CheckLayerType having
                    // turned away other types in class 32.
                    auto* contour = static_cast<CMXLine*>(entity);
                    if (contourRow)
                        QA4ZValueAmbigous(entity, *contourRow);
                    if (m_nScaleCode != 3)
                        CheckLineEnds(contour);
                    CheckLineVertices(contour);
                    lists.contours.push_back(contour);
                }
                CheckDuplicatedEntity(entity, layer, nPosition, &m_attributes);
                // The short set checks FIX rows on every layer. In the full set a missing field
                // comes first, so even the exempt layers "ADA085" and "AE002" get the error then.
                if (!bFullSet)
                    CheckFixAttributes(entity);
                else if (bFixFieldsMissing)
                    AddError(QA_ERR_ATTRIBUTE_FIX, entity, 0);
                else if (!bFixExempt)
                    CheckFixAttributes(entity);
            }
        }
    }
}

void CQA20Main::AddToClassLists(CMXEntity* entity, short nClass, PassLists& lists, bool bFullSet)
{
    switch (nClass) {
    case 4:
    case 17:
    case 19:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 40:
    case 42:
    case 45:
    case 46:
    case 47:
        lists[nClass].push_back(entity);
        return;
    case 41:
        lists[41].push_back(entity);
        // A "세류" line is kept in list 41 only; a line with any other value goes into both lists.
        if (m_attributes.Value(UserLayerName(entity), "형태", entity->m_nId) != "세류")
            lists.list41n.push_back(entity);
        return;
    case 54:
    case 55:
        if (bFullSet)
            lists[nClass].push_back(entity);
        return;
    case 56:
    case 57:
        // Entities of classes 56 and 57 that are not polygons are left out here without an error.
        if (bFullSet && entity->GetType() == MX_ENTITY_POLYGON)
            lists[nClass].push_back(entity);
        return;
    default:
        return;
    }
}

// Indexes the entities of classes 4, 33 and 42 once, then compares every copied layer with those
// that apply to its class.
void CQA20Main::RunSelfEntityStage(PassLists& lists, const std::vector<LayerCopy>& copies, bool bFullSet)
{
    Progress().SetStatus("Q/A - Self Entity");
    Progress().SetRange(0, 4 * static_cast<int>(copies.size()));
    Progress().SetStep(1);
    const CQAEntityIndex index4(lists[4]);
    const CQAEntityIndex index33(lists[33]);
    const CQAEntityIndex index42(lists[42]);
    const QAEntityList noEntities;
    for (const LayerCopy& copy : copies) {
        const short c = copy.nClass;
        if (!StepProgress())
            return;
        if (c == 53)
            continue;
        const bool bAgainst4 = bFullSet ? c != 4 && c != 40 : c != 4;
        // Classes 33 and 47 meet class 4 only at scale code 2. For example, a class 33 layer is
        // compared at code 2 but skipped at code 3, and a class 40 layer is compared only in the
        // short set.
        if (bAgainst4 && ((c != 33 && c != 47) || m_nScaleCode == 2))
            CheckOverlapArea(index4, copy.entities);
        if (c == 43 || c == 44)
            CheckOverlapArea(index42, copy.entities);
        // These classes stop here, after their class 4 comparison. Class 44 is not among them, so
        // it is compared with class 42 above and with class 33 below.
        static constexpr short kNotAgainst33[] = {17, 32, 33, 34, 35, 36, 40, 41, 42, 45, 51, 52};
        if (std::find(std::begin(kNotAgainst33), std::end(kNotAgainst33), c) != std::end(kNotAgainst33))
            continue;
        // Class 43 gets CheckSelfEntity in place of the plain overlap test. Class 4 is compared
        // with class 33 only at scale code 2.
        if (c == 43)
            CheckSelfEntity(lists[33], copy.entities, lists[45], bFullSet ? lists[34] : noEntities);
        else if (c != 4 || m_nScaleCode == 2)
            CheckOverlapArea(index33, copy.entities);
    }
}

// The number k serves as command column, data set id and frame side at once, so the three
// numberings must stay in step. A neighbour without a usable store is noted and skipped, and the
// others are still matched.
void CQA20Main::CheckNeighbourSheets()
{
    for (short k = 1; k <= 4; ++k) {
        if (!m_arrReferenceFlags[static_cast<std::size_t>(k)] || IsCancelled())
            continue;
        CMXVectorEngine* reference = m_mapFileSet.FindById(k);
        if (!reference)
            continue;
        // The neighbour's store is found as the program finds any map's store.
        const std::string extension = MXPathExtension(reference->m_pszFilePath);
        const std::string store = MXFindCompanion(reference->m_pszFilePath, extension == "zrm" ? "zra" : "mdb");
        std::error_code error;
        if (!std::filesystem::exists(store, error)) {
            AddNote(store + "을 찾지 못하였습니다.");
            continue;
        }
        CMXDBEngine engine;
        MXStoreLink().SetKindForMapExtension(engine, extension == "zrm" ? "zrm" : "kvs");
        if (!reference->ConnectDatabase(&engine, true)) {
            AddNote(store + " 연결에 실패하였습니다");
            continue;
        }
        CQAAttributeCache attributes(&engine);
        // The reference nodes must be gathered before matching and removed afterwards, or the next
        // side would be matched against this neighbour's nodes as well.
        CollectReferenceFrameNodes(k, reference);
        CheckReferenceFile(k, attributes);
        // The counts are added up here because the cache lasts only for this neighbour.
        m_nNeighbourReads += attributes.GetReadCount();
        m_nNeighbourQueries += attributes.GetQueryCount();
        engine.Close();
        RemoveReferenceNodes();
    }
}

// Makes its own walk instead of using the pass lists, and does no type or usefulness test on the
// entities. In land-information mode it still walks the map but checks no holes; cancelling skips
// the hole check altogether.
void CQA20Main::RunRoadHolePass()
{
    CMXVectorEngine* dataSet = GetCheckedDataSet(m_nDocumentMode);
    if (!dataSet)
        return;
    Progress().SetStatus("Q/A - Road Hole Polygon");
    Progress().SetRange(0, dataSet->GetEntityCount());
    Progress().SetStep(1);
    QAEntityList roads;
    for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            const bool bRoads = ClassOf(layer) == 33;
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (!StepProgress())
                    return;
                if (bRoads)
                    roads.push_back(entity);
            }
        }
    if (!m_nLandInfoMode)
        CheckHolePolygon(roads);
}
