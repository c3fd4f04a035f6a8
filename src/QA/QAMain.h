#pragma once
// The facilities checking engine (Q/A 1.0): checks a batch of map sheets, one after the
// other, against the rules of one facility kind (underground, 1/5,000, 1/1,000, new
// address, underground electronic, visual, underground water).
//
// Per row of the command table it loads the sheet's seed file and its neighbouring sheets,
// fixes the sheet outline (from the index table or from the frame drawn in the map), runs
// the check run of its kind, then marks every error with a circle on the error layers
// under "QA_Error", writes the error file beside the map and saves the map with the
// reference list it was read with. Checks never change the map; a sheet without errors
// is neither marked, reported nor saved.
//
// How a run dialog drives it:
//   CQAMain engine;
//   engine.SetUp(kind, &commands, &index, &classes, nSheetFrameOption);
//   engine.SetSkipLayerTable(&skipLayers);   // optional: underground runs skip these layers
//   engine.SetProgress(&progressWindow);     // optional: status, bar and Cancel
//   engine.Run();                            // every row; engine.IsCancelled() afterwards
// The tables must outlive the run; the engine owns only what it loads. Rows whose files
// cannot be read are named with the reason in the command window and passed over. Cancel
// stops the run at once: the sheet under check gets no marks, no error file and is not
// saved; the rows already finished keep theirs.
//
// Tolerances come from the application's Q/A settings at the start of each sheet's check
// run. The new-address run has no settings of its own: it uses the fixed
// kNewAddressOverTol and kNewAddressUnderTol for the sheet-frame check.
#include "QA/QA20Base.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CMXRecordReader;
class CQACommandList;
class CQACommandRecord;
class CQAGraphicList;
class CQAEntityGrid;
class CQAIndexList;

// The facility kinds: each has its check run and the header of its error file.
enum QAFacilityKind : short
{
    QA_FACILITY_UNDERGROUND = 1,
    QA_FACILITY_5000 = 2,
    QA_FACILITY_1000 = 3,
    QA_FACILITY_NEW_ADDRESS = 4,
    QA_FACILITY_ELECTRONIC = 5,
    QA_FACILITY_VISUAL = 6,
    QA_FACILITY_WATER = 7,
};

// The check classes of the layer miss table, by their letters: the class table of a run
// gives each layer one of them.
enum QALayerMissClass : short
{
    QA_LM_L = 1,     // lines
    QA_LM_B = 2,     // symbols
    QA_LM_P = 3,     // symbols
    QA_LM_G = 4,     // areas
    QA_LM_C = 5,     // intermediate contours
    QA_LM_D = 6,     // index contours
    QA_LM_T = 7,     // texts
    QA_LM_W = 8,     // water areas
    QA_LM_H = 9,     // buildings
    QA_LM_S = 10,    // building symbols
    QA_LM_Z = 11,    // the sheet frame
    QA_LM_M = 12,    // lines
    QA_LM_K = 13,    // pipes and cables
    QA_LM_Q = 14,    // facility symbols
    QA_LM_A = 15,    // blocks
    QA_LM_E = 16,    // building texts
    QA_LM_F = 17,    // road lines
    QA_LM_I = 18,    // road texts
    QA_LM_J = 19,    // admin boundaries
    QA_LM_O = 20,    // admin texts
    QA_LM_R = 21,    // roads
    QA_LM_N = 22,    // lines that distance labels measure
    QA_LM_U = 23,    // distance labels
    QA_LM_V = 24,    // pipes
    QA_LM_X = 25,    // symbols placed along pipes
    QA_LM_HASH = 26, // lines and circles ("#")
    QA_LM_Y = 31,    // symbols with a height
};

class CQAMain : public CQA20Base
{
public:
    // The sheet-frame tolerances of the new-address run (map units), whose settings hold
    // none: a line end that crossed the outline and came back at least 0.3 inside is an
    // overshoot, an end that stops less than 1.0 short of the outline an undershoot.
    static constexpr double kNewAddressOverTol = 0.3;
    static constexpr double kNewAddressUnderTol = 1.0;
    // A line end closer than this to the outline lies on it (a frame node).
    static constexpr double kOnFrame = 0.01;

    CQAMain();
    ~CQAMain() override;

    // ---- Set-up and the run ----

    // Stores the kind, the tables (not owned) and the sheet-frame option (non-zero: the
    // outline from the frame drawn in each map, zero: from the index table). 1.
    int SetUp(short nKind, const CQACommandList* commands, const CQAIndexList* index, const CQAGraphicList* classes,
              int nSheetFrameOption);
    // The skip layers of the underground runs (not owned); null: no layer is skipped.
    void SetSkipLayerTable(const CQAGraphicList* skipLayers) { m_pSkipLayers = skipLayers; }
    // Checks every row of the command table. 1.
    int Run();
    short GetKind() const { return m_nKind; }

    // ---- One sheet ----

    // Loads the row's target into the checked set (with its reference list as empty data
    // sets, so that a save writes the list back) and its neighbours into the reference
    // set. 1; 0 when a file cannot be read, with the file and the reason in
    // GetOpenError() and both sets empty.
    int OpenFileRecord(const CQACommandRecord& row);
    const std::string& GetOpenError() const { return m_strOpenError; }
    // The sheet outline of the row by the sheet-frame option; false after a message.
    bool MakeSheetOutline(const CQACommandRecord& row);
    // The outline from the frame line in the map under check; false after a message.
    bool MakeOutlineFromFrame();
    // The outline from the index table's row; false after a message.
    bool MakeOutlineFromIndex(int nIndex);
    // Sets the outline from its corners (bottom-left, bottom-right, top-right, top-left)
    // and the extent from them.
    void SetSheetOutline(const CMXVertex& bl, const CMXVertex& br, const CMXVertex& tr, const CMXVertex& tl);
    // The check run of the engine's kind on the loaded sheet; any other kind runs none.
    void RunCheck();
    // Marks, error file and save, each only when the one before succeeded.
    void FinishFile();
    // Empties both sets, the errors, the outline and the node lists.
    void ResetFile();
    // Data set 0 of the checked set (the map under check); null when none is loaded.
    CMXVectorEngine* GetCheckedDataSet();

    // ---- Marks and the error file ----

    // Error circles in the map under check. 0 for an empty error list, a cancelled run
    // or no map, else 1.
    short CreateErrCircle();
    // The error file beside the map under check, with the header of the kind. 0 when it
    // could not be written (after a message), the run was cancelled or there is no map.
    short WriteErrFile();
    // The first lines of the kind's error file (none for kind 7 and unknown kinds).
    static std::string GetErrFileHeader(short nKind);
    // The name of the code in the facilities error file.
    static std::string GetErrorTypeName(short nCode);

    // An error at the entity: as the base engine's, but a polygon's error always lies at
    // the first vertex of its outer ring (the ring index is not used).
    int AddError(short nCode, const CMXEntity* entity, int nVertex, int nRing = 0) override;

    // ---- The check runs of the kinds ----

    void CheckUnderground();
    void Check5000();
    void Check1000();
    void CheckNewAddress();
    void CheckElectronic();
    void CheckVisual();
    void CheckWater();
    // Each present neighbour's nodes on the shared side matched with the sheet's.
    void MatchEdges();

    // ---- Sheet frame and edge matching ----

    // Vertices outside the outline (error 1); line ends on it become frame nodes, ends
    // near it overshoots (1) or undershoots (2).
    void CheckSheetFrame(CMXEntity* entity);
    // The line ends of the neighbour on the shared side (1 bottom, 2 right, 3 top, 4 left).
    void CollectReferenceNodes(short nSide, CMXVectorEngine& reference);
    // The sheet's frame nodes of the side against the neighbour's (errors 7 to 10).
    void CheckReferenceFile(short nSide);

    // ---- Per-entity checks ----

    // Points, circles, ellipses and arcs: error 11, false.
    bool CheckUselessEntity(const CMXEntity* entity);
    // The entity type the class admits; error 6 and false for any other.
    bool CheckLayerClass(const CMXEntity* entity, short nClass);
    static bool ClassAdmits(short nClass, int nEntityType);
    // Heights of flat data (error 4 at the first vertex off 0).
    void CheckZValue(const CMXEntity* entity, short nClass);
    // Every height off 0 (error 4 each).
    void CheckUndergroundZ(const CMXEntity* entity);
    // Contour heights by the interval of the scale (error 4).
    void CheckContourHeight5000(const CMXEntity* entity, short nClass);
    void CheckContourHeight1000(const CMXEntity* entity, short nClass);
    // Duplicate vertices (17) and angles sharper than the angle tolerance (28).
    void CheckLineAngles(const CMXLine* line);
    // Error 17 at the first of each pair of consecutive vertices at one point.
    void CheckDuplicateVertices(const CMXEntity* entity);
    // Open line ends that are no frame nodes get the code; an admin boundary's end (code
    // 21) may also lie on a line of an "EA" layer group.
    void CheckOpenEnds(const CMXEntity* entity, short nCode);
    // Error 15 for each later entity of the layer that duplicates it (k: its position).
    void CheckDuplicatedEntity(const CMXEntity* entity, const CMXSystemLayer& layer, int k);

    // ---- Connection checks of the underground runs ----

    void CheckPipeConnection(const std::vector<CMXEntity*>& symbols, const std::vector<CMXLine*>& pipes);
    void CheckElectronicConnection(const std::vector<CMXEntity*>& symbols, const std::vector<CMXLine*>& cables);
    void CheckDistanceLabels(const std::vector<CMXLine*>& labels, const std::vector<CMXLine*>& lines);
    void CheckPipeLineConnection(const std::vector<CMXLine*>& pipes, const std::vector<CMXEntity*>& facilitySymbols,
                                 const std::vector<CMXEntity*>& lineSymbols);
    void CheckPipeCrossings(const std::vector<CMXLine*>& pipes);

    // ---- Building, contour, block and label checks ----

    void CheckBuildingSymbols(const std::vector<CMXEntity*>& buildings, const std::vector<CMXEntity*>& symbols);
    // An open building line closed along the sheet outline.
    void CloseBuildingRing(const CMXLine& line, CMXVertexList& ring) const;
    // 1 to 4 counter-clockwise from the upper right; points on the axes 4.
    static int GetQuadrant(const CMXVertex& centre, const CMXVertex& p);
    void CheckBuildRange(const std::vector<CMXEntity*>& buildings, const std::vector<CMXEntity*>& outlines,
                         const std::vector<CMXLine*>& contours, const std::vector<CMXLine*>& lines);
    void CheckBuildRangePair(const CMXEntity& building, const CMXLine& line);
    void CheckBlockContents(const std::vector<CMXEntity*>& blocks, const std::vector<CMXEntity*>& buildings,
                            const std::vector<CMXEntity*>& symbols, const std::vector<CMXEntity*>& texts);
    void CheckRoadProperties(const std::vector<CMXEntity*>& roads, const std::vector<CMXEntity*>& texts);
    static bool IsVertexOfList(const CMXVertexList& list, double x, double y);
    // The indices of a line's ends: none, its one vertex, or its first and last.
    static std::vector<int> EndsOf(const CMXVertexList& list);
    // Admin texts (class 20: lines and polygons, placed at the centre of their rectangle)
    // inside admin boundaries.
    void CheckAdminTexts(const std::vector<CMXEntity*>& boundaries, const std::vector<CMXEntity*>& texts);

    // ---- State (read by tests and by the checks) ----

    // The checked set is the base's m_mapFileSet: data set 0 the map under check, then
    // its reference list as empty data sets. The reference set holds the neighbours,
    // each numbered by its side (1 bottom, 2 right, 3 top, 4 left).
    CMXMapFileSet m_referenceSet;
    // 1 while the side's neighbour is loaded (index 0 unused).
    std::array<short, 5> m_arrReferencePresent{};
    // Bottom-left, bottom-right, top-right, top-left, bottom-left; empty between sheets.
    CMXVertexList m_mxOutline;
    CMXVertex m_vtExtentMin;
    CMXVertex m_vtExtentMax;
    int m_nSheetFrameOption = 0;

private:
    struct Lists;
    using EntityStep = void (CQAMain::*)(CMXEntity& entity, short nClass, Lists& lists);

    // The class of the layer's name in the class table (0 when not listed); cached.
    short ClassOfLayer(const CMXSystemLayer* layer);
    short ClassOf(const CMXEntity& entity);
    bool IsSkippedLayer(const CMXSystemLayer& layer) const;
    // A message box about the sheet under check, naming its file; the message is kept as
    // the reason the sheet was not checked.
    void ShowSheetMessage(const char* pszMessage);
    // Status text of the progress: the row's status and the stage.
    void SetCaption(const std::string& caption);
    void BeginStage(const std::string& caption, int nCount);
    // Reads the target's reference list and trailer; false when they are damaged.
    bool ReadReferenceList(CMXRecordReader& reader, CMXVectorEngine& target);
    // The entity walk of every run: common steps, then the run's own step per entity.
    bool WalkSheet(Lists& lists, EntityStep step);
    void SetTolerances(double dOver, double dUnder, double dAngle, double dDist);
    // The 1/5,000, 1/1,000 and visual runs after their tolerances: the walk with the
    // run's step, then the building, building range (visual), contour and edge passes.
    void CheckFlatSheet(EntityStep step);
    // Per-entity steps of the runs.
    void UndergroundStep(CMXEntity& entity, short nClass, Lists& lists);
    void Sheet5000Step(CMXEntity& entity, short nClass, Lists& lists);
    void Sheet5000Classes(CMXEntity& entity, short nClass, Lists& lists);
    void Sheet1000Step(CMXEntity& entity, short nClass, Lists& lists);
    void NewAddressStep(CMXEntity& entity, short nClass, Lists& lists);
    void ElectronicStep(CMXEntity& entity, short nClass, Lists& lists);
    void VisualStep(CMXEntity& entity, short nClass, Lists& lists);
    void WaterStep(CMXEntity& entity, short nClass, Lists& lists);
    // Open ends (3) and duplicate vertices of areas, shared by the flat-data runs.
    void AreaEndsStep(CMXEntity& entity, short nClass);
    void ContourHeight(const CMXEntity* entity, short nClass, double dInterval, double dIndexInterval);
    // An error at each node, on its entity when bOnEntity, else at the bare position: a
    // neighbour's entity is no entity of the checked map, and its id would name one there.
    void ReportNodes(short nCode, CQAFrameNodeLists::Position from, CQAFrameNodeLists::Position to, bool bOnEntity);
    bool OnEALine(const CMXEntity* entity, const CMXVertex& end);
    // The area's ring for the building checks: a closed line's vertices, an open line
    // closed along the outline, a polygon's outer ring.
    CMXVertexList BuildingRing(const CMXEntity& building) const;

    short m_nKind = 0;
    const CQACommandList* m_pCommands = nullptr;
    const CQAIndexList* m_pIndex = nullptr;
    const CQAGraphicList* m_pClasses = nullptr;
    const CQAGraphicList* m_pSkipLayers = nullptr;
    std::string m_strOpenError;
    // Why the last sheet outline could not be made.
    std::string m_strSheetProblem;
    std::string m_strRowStatus;
    std::unordered_map<const CMXSystemLayer*, short> m_layerClasses;
    // The layer whose duplicates are searched, its entities in order and their grid.
    const CMXSystemLayer* m_pDuplicateLayer = nullptr;
    std::unique_ptr<CQAEntityGrid> m_pDuplicateGrid;
    // The lines of the "EA" layer groups of the map under check, made on first use.
    std::unique_ptr<CQAEntityGrid> m_pEALines;
};
