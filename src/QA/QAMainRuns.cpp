// The check runs of the facility kinds: the entity walk that every run shares, each
// run's steps per entity and its passes over the lists it gathered, and the edge match
// with the neighbouring sheets that ends every run.
#include "Platform/MXAppSettings.h"
#include "QA/QAEntityGrid.h"
#include "QA/QAErrorCode.h"
#include "QA/QAMain.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

// The entities a run gathers for its passes, by class (not owned).
struct CQAMain::Lists
{
    // The pointers belong to the checked data set. A run fills the lists through its step during
    // WalkSheet and reads them in the passes that follow, so they are complete only once the walk
    // has returned true.
    std::vector<CMXEntity*> facilitySymbols;  // Q
    std::vector<CMXLine*> pipes;              // K (and V in the water run); the cables
    std::vector<CMXEntity*> symbols;          // B and Q of the electronic run
    std::vector<CMXLine*> labelledLines;      // N
    std::vector<CMXLine*> distanceLabels;     // U
    std::vector<CMXEntity*> lineSymbols;      // X
    std::vector<CMXEntity*> buildings;        // H
    std::vector<CMXEntity*> buildingOutlines; // G and H
    std::vector<CMXEntity*> buildingSymbols;  // S
    std::vector<CMXLine*> contours;           // C and D
    std::vector<CMXLine*> classOneLines;      // L
    std::vector<CMXEntity*> blocks;           // A
    std::vector<CMXEntity*> buildingTexts;    // E
    std::vector<CMXEntity*> roadLines;        // F
    std::vector<CMXEntity*> roadTexts;        // I
    std::vector<CMXEntity*> adminBoundaries;  // J
    std::vector<CMXEntity*> adminTexts;       // O
};

namespace {

// The sharpest angle the electronic run lets a cable or labelled line turn through.
constexpr double kElectronicAngleTol = 30.0;

// Gives null for an entity of any other type; the steps hand the result on without testing it.
CMXLine* AsLine(CMXEntity& entity)
{
    return entity.GetType() == MX_ENTITY_LINE ? static_cast<CMXLine*>(&entity) : nullptr;
}

bool IsErrorGroup(const CMXUserLayer& group)
{
    return group.m_pszName == QA_ERROR_GROUP_NAME;
}

} // namespace

// Remembers the class by layer pointer, because the lookup by name scans the whole class table. A
// 0 for an unlisted layer is remembered too. After a change to the table or to a layer's name, the
// old class is still returned for as long as the entry stays in m_layerClasses.
short CQAMain::ClassOfLayer(const CMXSystemLayer* layer)
{
    if (!layer || !m_pClasses)
        return 0;
    const auto found = m_layerClasses.find(layer);
    if (found != m_layerClasses.end())
        return found->second;
    const short nClass = m_pClasses->GetCodeByName(layer->m_pszName);
    m_layerClasses.emplace(layer, nClass);
    return nClass;
}

short CQAMain::ClassOf(const CMXEntity& entity)
{
    return ClassOfLayer(entity.m_pSystemLayer);
}

// Being listed is what counts, as long as the class is above 0: a row without a class holds
// QA_CLASS_NONE (255) and so also skips its layer.
bool CQAMain::IsSkippedLayer(const CMXSystemLayer& layer) const
{
    return m_pSkipLayers && m_pSkipLayers->GetCodeByName(layer.m_pszName) > 0;
}

// Has to be called before WalkSheet, since CheckSheetFrame already reads the over and under
// tolerances during the walk. Runs pass 0.0 for a tolerance they have no value for.
void CQAMain::SetTolerances(double dOver, double dUnder, double dAngle, double dDist)
{
    m_dOverTol = dOver;
    m_dUnderTol = dUnder;
    m_dAngleTol = dAngle;
    m_dDistTol = dDist;
}

// ---------------------------------------------------------------- the walk

bool CQAMain::WalkSheet(Lists& lists, EntityStep step)
{
    CMXVectorEngine* dataSet = GetCheckedDataSet();
    // False tells the run to drop its passes and the edge match; a cancelled walk answers the same
    // way.
    if (!dataSet)
        return false;
    int nLayers = 0;
    // Counts layers with the same group filter as the walk. Layers skipped for their class are
    // counted as well, because StepProgress is called before that test, so steps and total agree.
    for (const CMXUserLayer* group : dataSet->m_mxUserLayerList)
        if (!IsErrorGroup(*group))
            nLayers += group->m_mxSystemLayerList.GetCount();
    BeginStage("Q/A - Active File", nLayers);
    // The other kinds walk the layers of the skip table like any other layer.
    const bool bSkipLayers = m_nKind == QA_FACILITY_ELECTRONIC || m_nKind == QA_FACILITY_WATER;
    for (const CMXUserLayer* group : dataSet->m_mxUserLayerList) {
        // The marks of earlier runs are no map data.
        if (IsErrorGroup(*group))
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            const short nClass = ClassOfLayer(layer);
            if (!StepProgress())
                return false;
            if (nClass == QA_LM_Z || (bSkipLayers && IsSkippedLayer(*layer)))
                continue;
            // The checks run over a copy of the pointers, so a change to the layer's entity list
            // during a check cannot upset the iteration, and k stays the position the entity had
            // when the layer was begun.
            const std::vector<CMXEntity*> entities(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
            // The cancel poll at the end of the body falls on k = 4095, 8191 and so on, once in
            // 4096 entities. An entity dropped by the continue below passes over it.
            for (std::size_t k = 0; k < entities.size(); ++k) {
                CMXEntity* entity = entities[k];
                // In the electronic run, entities of this class bypass CheckUselessEntity but
                // still have to pass CheckLayerClass. Failing a test that applies drops the entity
                // from everything that follows: frame check, step and duplicate check.
                const bool bMayBeCircle = m_nKind == QA_FACILITY_ELECTRONIC && nClass == QA_LM_HASH;
                if ((!bMayBeCircle && !CheckUselessEntity(entity)) || !CheckLayerClass(entity, nClass))
                    continue;
                // Besides reporting errors, this gathers the frame nodes for MatchEdges, so an
                // entity dropped above takes no part in the edge match either.
                CheckSheetFrame(entity);
                (this->*step)(*entity, nClass, lists);
                CheckDuplicatedEntity(entity, *layer, static_cast<int>(k));
                // Large layers: let Cancel through now and then.
                if ((k & 0xFFF) == 0xFFF && !PollCancel())
                    return false;
            }
        }
    }
    // True means the walk reached its end, not that it found no errors.
    return true;
}

// ---------------------------------------------------------------- the runs

void CQAMain::RunCheck()
{
    switch (m_nKind) {
    case QA_FACILITY_UNDERGROUND:
        CheckUnderground();
        break;
    case QA_FACILITY_5000:
        Check5000();
        break;
    case QA_FACILITY_1000:
        Check1000();
        break;
    case QA_FACILITY_NEW_ADDRESS:
        CheckNewAddress();
        break;
    case QA_FACILITY_ELECTRONIC:
        CheckElectronic();
        break;
    case QA_FACILITY_VISUAL:
        CheckVisual();
        break;
    case QA_FACILITY_WATER:
        CheckWater();
        break;
    // An unlisted kind does nothing at all, not even a walk.
    default:
        break;
    }
}

// The height check applies whatever the class; after it an entity takes at most one branch.
void CQAMain::UndergroundStep(CMXEntity& entity, short nClass, Lists& lists)
{
    CheckUndergroundZ(&entity);
    if (nClass == QA_LM_Q)
        lists.facilitySymbols.push_back(&entity);
    else if (nClass == QA_LM_K)
        lists.pipes.push_back(AsLine(entity));
    else if (nClass == QA_LM_L)
        CheckDuplicateVertices(&entity);
}

// The pattern of the runs: set the tolerances, walk the sheet with the run's own step, work
// through the gathered lists, match the edges. The edge match needs the nodes that CheckSheetFrame
// files during the walk, so it cannot come earlier.
void CQAMain::CheckUnderground()
{
    const CMXAppSettings& settings = MXAppSettings();
    SetTolerances(settings.QAUnderOver_Tol, settings.QAUnderUnder_Tol, 0.0, 0.0);
    Lists lists;
    if (!WalkSheet(lists, &CQAMain::UndergroundStep))
        return;
    CheckPipeConnection(lists.facilitySymbols, lists.pipes);
    MatchEdges();
}

// Shared by the 5000, 1000, new address and visual steps. Classes other than G and H pass through
// untouched, so callers need not test the class first.
void CQAMain::AreaEndsStep(CMXEntity& entity, short nClass)
{
    if (nClass == QA_LM_G || nClass == QA_LM_H) {
        CheckOpenEnds(&entity, QA_ERR_CLOSED_OPEN);
        CheckDuplicateVertices(&entity);
    }
}

void CQAMain::Sheet5000Step(CMXEntity& entity, short nClass, Lists& lists)
{
    CheckZValue(&entity, nClass);
    AreaEndsStep(entity, nClass);
    Sheet5000Classes(entity, nClass, lists);
}

// Also serves Sheet1000Step for the classes that step does not handle itself, so a case added here
// takes effect in both runs. Class G needs no case: AreaEndsStep has already dealt with it.
void CQAMain::Sheet5000Classes(CMXEntity& entity, short nClass, Lists& lists)
{
    switch (nClass) {
    case QA_LM_H:
        lists.buildings.push_back(&entity);
        break;
    case QA_LM_S:
        lists.buildingSymbols.push_back(&entity);
        break;
    case QA_LM_C:
    case QA_LM_D:
        // The contour is checked by itself here; crossings between contours have to wait for
        // CheckFlatSheet, when the list is complete.
        CheckContourHeight5000(&entity, nClass);
        CheckLineEnds(AsLine(entity));
        CheckLineVertices(AsLine(entity));
        lists.contours.push_back(AsLine(entity));
        break;
    case QA_LM_W:
        CheckOpenEnds(&entity, QA_ERR_WATER_OPEN);
        CheckDuplicateVertices(&entity);
        break;
    case QA_LM_L:
        CheckDuplicateVertices(&entity);
        break;
    default:
        break;
    }
}

// C, D and J are handled here and never reach Sheet5000Classes; H, S, W and L are treated as in
// the 5000 run.
void CQAMain::Sheet1000Step(CMXEntity& entity, short nClass, Lists& lists)
{
    CheckZValue(&entity, nClass);
    AreaEndsStep(entity, nClass);
    switch (nClass) {
    case QA_LM_C:
    case QA_LM_D:
        // Open contours are no error at this scale.
        CheckContourHeight1000(&entity, nClass);
        CheckLineVertices(AsLine(entity));
        lists.contours.push_back(AsLine(entity));
        break;
    case QA_LM_J:
        CheckOpenEnds(&entity, QA_ERR_ADMIN_OPEN);
        CheckDuplicateVertices(&entity);
        break;
    default:
        Sheet5000Classes(entity, nClass, lists);
        break;
    }
}

void CQAMain::Check5000()
{
    const CMXAppSettings& settings = MXAppSettings();
    SetTolerances(settings.QA5000Over_Tol, settings.QA5000Under_Tol, settings.QA5000Angle_Tol, settings.QA5000Dist_Tol);
    CheckFlatSheet(&CQAMain::Sheet5000Step);
}

void CQAMain::Check1000()
{
    const CMXAppSettings& settings = MXAppSettings();
    SetTolerances(settings.QA1000Over_Tol, settings.QA1000Under_Tol, settings.QA1000Angle_Tol, settings.QA1000Dist_Tol);
    CheckFlatSheet(&CQAMain::Sheet1000Step);
}

// The common body of the 5000, 1000 and visual runs, which differ only in tolerances and step. The
// tolerances must be set before the call.
void CQAMain::CheckFlatSheet(EntityStep step)
{
    Lists lists;
    if (!WalkSheet(lists, step))
        return;
    BeginStage("Q/A - Building Symbol", static_cast<int>(lists.buildings.size()));
    CheckBuildingSymbols(lists.buildings, lists.buildingSymbols);
    // Only the visual run gathers building outlines.
    if (!lists.buildingOutlines.empty())
        CheckBuildRange(lists.buildings, lists.buildingOutlines, lists.contours, lists.classOneLines);
    if (IsCancelled())
        return;
    // A sheet without contours skips this stage but still gets its edge match, whereas a false
    // from FindConIntersections ends the run before it.
    if (!lists.contours.empty()) {
        BeginStage("Q/A - Con Intersect", static_cast<int>(lists.contours.size()));
        if (!FindConIntersections(lists.contours))
            return;
    }
    MatchEdges();
}

// Mostly gathers, because texts, symbols and outlines can be related to each other only once the
// whole sheet has been walked. Class H gets its end and vertex checks from AreaEndsStep and is
// only listed in the switch.
void CQAMain::NewAddressStep(CMXEntity& entity, short nClass, Lists& lists)
{
    CheckZValue(&entity, nClass);
    AreaEndsStep(entity, nClass);
    switch (nClass) {
    case QA_LM_H:
        lists.buildings.push_back(&entity);
        break;
    case QA_LM_A:
        lists.blocks.push_back(&entity);
        CheckDuplicateVertices(&entity);
        break;
    case QA_LM_S:
        lists.buildingSymbols.push_back(&entity);
        break;
    case QA_LM_E:
        lists.buildingTexts.push_back(&entity);
        break;
    case QA_LM_R:
        CheckOpenEnds(&entity, QA_ERR_ROAD_OPENED);
        CheckDuplicateVertices(&entity);
        break;
    case QA_LM_F:
        lists.roadLines.push_back(&entity);
        CheckDuplicateVertices(&entity);
        break;
    case QA_LM_I:
        lists.roadTexts.push_back(&entity);
        break;
    case QA_LM_J:
        CheckOpenEnds(&entity, QA_ERR_ADMIN_OPEN);
        lists.adminBoundaries.push_back(&entity);
        CheckDuplicateVertices(&entity);
        break;
    case QA_LM_O:
        lists.adminTexts.push_back(&entity);
        break;
    case QA_LM_L:
        CheckDuplicateVertices(&entity);
        break;
    default:
        break;
    }
}

void CQAMain::CheckNewAddress()
{
    // Fixed: the run has no settings, and values left by another run would make its
    // results depend on what ran before.
    SetTolerances(kNewAddressOverTol, kNewAddressUnderTol, 0.0, 0.0);
    Lists lists;
    if (!WalkSheet(lists, &CQAMain::NewAddressStep))
        return;
    SetCaption("Q/A - Active File");
    // Each pass relates outlines or lines to their texts or symbols, and no pass fills a list for
    // another.
    CheckAdminTexts(lists.adminBoundaries, lists.adminTexts);
    CheckRoadProperties(lists.roadLines, lists.roadTexts);
    CheckBlockContents(lists.blocks, lists.buildings, lists.buildingSymbols, lists.buildingTexts);
    // The three passes above return nothing, so a cancel during them is picked up here, before the
    // edge match.
    if (!PollCancel())
        return;
    MatchEdges();
}

// Classes K and N are handled twice: the angle check first, then the switch puts them in the lists
// that CheckElectronic works through.
void CQAMain::ElectronicStep(CMXEntity& entity, short nClass, Lists& lists)
{
    CheckUndergroundZ(&entity);
    if (nClass == QA_LM_K || nClass == QA_LM_N)
        CheckLineAngles(AsLine(entity));
    switch (nClass) {
    case QA_LM_L:
        CheckDuplicateVertices(&entity);
        break;
    case QA_LM_B:
    case QA_LM_Q:
        lists.symbols.push_back(&entity);
        break;
    case QA_LM_M:
        CheckOpenEnds(&entity, QA_ERR_POLYGON_OPEN);
        break;
    case QA_LM_K:
        lists.pipes.push_back(AsLine(entity));
        break;
    case QA_LM_N:
        lists.labelledLines.push_back(AsLine(entity));
        break;
    case QA_LM_U:
        lists.distanceLabels.push_back(AsLine(entity));
        break;
    case QA_LM_HASH:
        // This class may hold entities other than lines, such as the circles WalkSheet lets
        // through, and the open-end check is kept to lines.
        if (entity.GetType() == MX_ENTITY_LINE)
            CheckOpenEnds(&entity, QA_ERR_POLYGON_OPEN);
        break;
    default:
        break;
    }
}

void CQAMain::CheckElectronic()
{
    const CMXAppSettings& settings = MXAppSettings();
    // The angle limit is the fixed 30.0, not a setting; the distance tolerance is not supplied by
    // this run.
    SetTolerances(settings.QAUnderEletroOver_Tol, settings.QAUnderEletroUnder_Tol, kElectronicAngleTol, 0.0);
    Lists lists;
    if (!WalkSheet(lists, &CQAMain::ElectronicStep))
        return;
    CheckElectronicConnection(lists.symbols, lists.pipes);
    CheckDistanceLabels(lists.distanceLabels, lists.labelledLines);
    if (!PollCancel())
        return;
    MatchEdges();
}

// An outline of class H goes into both buildingOutlines and buildings, one of class G only into
// the first. Filling buildingOutlines is what makes CheckFlatSheet call CheckBuildRange.
void CQAMain::VisualStep(CMXEntity& entity, short nClass, Lists& lists)
{
    CheckZValue(&entity, nClass);
    if (nClass == QA_LM_G || nClass == QA_LM_H) {
        AreaEndsStep(entity, nClass);
        lists.buildingOutlines.push_back(&entity);
    }
    switch (nClass) {
    case QA_LM_H:
        lists.buildings.push_back(&entity);
        break;
    case QA_LM_S:
        lists.buildingSymbols.push_back(&entity);
        break;
    case QA_LM_C:
    case QA_LM_D:
        // Heights are judged by the rule of the 1000 run, but unlike there the line ends are
        // checked too.
        CheckContourHeight1000(&entity, nClass);
        CheckLineVertices(AsLine(entity));
        lists.contours.push_back(AsLine(entity));
        CheckLineEnds(AsLine(entity));
        break;
    case QA_LM_W:
        CheckOpenEnds(&entity, QA_ERR_WATER_OPEN);
        CheckDuplicateVertices(&entity);
        break;
    case QA_LM_L:
        CheckDuplicateVertices(&entity);
        // Read only by CheckBuildRange, which takes these lines together with the contours.
        lists.classOneLines.push_back(AsLine(entity));
        break;
    default:
        break;
    }
}

void CQAMain::CheckVisual()
{
    const CMXAppSettings& settings = MXAppSettings();
    // The visual run has no tolerances of its own and shares those of the 1000 run, so changing
    // these settings affects both.
    SetTolerances(settings.QA1000Over_Tol, settings.QA1000Under_Tol, settings.QA1000Angle_Tol, settings.QA1000Dist_Tol);
    CheckFlatSheet(&CQAMain::VisualStep);
}

// The conditions are in separate groups on purpose: K and V are both gathered and checked for
// angles, and L gets the angle and the vertex check. A single else-if chain would drop the second
// action.
void CQAMain::WaterStep(CMXEntity& entity, short nClass, Lists& lists)
{
    CheckUndergroundZ(&entity);
    if (nClass == QA_LM_Q)
        lists.facilitySymbols.push_back(&entity);
    else if (nClass == QA_LM_X)
        lists.lineSymbols.push_back(&entity);
    else if (nClass == QA_LM_K || nClass == QA_LM_V)
        lists.pipes.push_back(AsLine(entity));
    if (nClass == QA_LM_L || nClass == QA_LM_K || nClass == QA_LM_V)
        CheckLineAngles(AsLine(entity));
    if (nClass == QA_LM_L)
        CheckDuplicateVertices(&entity);
}

void CQAMain::CheckWater()
{
    const CMXAppSettings& settings = MXAppSettings();
    SetTolerances(settings.QAUnderWaterOver_Tol, settings.QAUnderWaterUnder_Tol, settings.QAUnderWaterAngle_Tol,
                  settings.QAUnderWaterSymbolDist_Tol);
    Lists lists;
    if (!WalkSheet(lists, &CQAMain::WaterStep))
        return;
    // The only pass of this run; it takes the K and V lines together, along with the Q and X
    // symbols.
    CheckPipeLineConnection(lists.pipes, lists.facilitySymbols, lists.lineSymbols);
    if (IsCancelled())
        return;
    MatchEdges();
}

// ---------------------------------------------------------------- edge matching

void CQAMain::MatchEdges()
{
    // The side number is at once the id of the neighbour's data set and the index into
    // m_arrReferencePresent, so slot 0 of that array is not a side.
    for (short nSide = 1; nSide <= 4; ++nSide) {
        if (IsCancelled())
            return;
        CMXVectorEngine* reference = m_referenceSet.FindById(nSide);
        // A neighbour is matched only when it is marked present and its data set is found.
        // Otherwise the side is passed over without errors, and the line ends on it are not
        // reported as unmatched.
        if (m_arrReferencePresent[static_cast<std::size_t>(nSide)] != 1 || !reference)
            continue;
        // The three calls belong together in this order. All four sides share one reference list,
        // so nodes left from side 1 would be compared with the sheet's nodes on side 2. The
        // removal also runs when the comparison stops early on a cancel.
        CollectReferenceNodes(nSide, *reference);
        CheckReferenceFile(nSide);
        RemoveReferenceNodes();
    }
}
