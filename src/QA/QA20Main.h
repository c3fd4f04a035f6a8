#pragma once
// The Q/A 2.0 checking engine. It checks map sheets one at a time: the map open in the
// program, or a batch of map files listed in a command table, each with up to four
// neighbouring sheets (below, right, above, left). For each sheet it finds the sheet frame
// (from the map's frame layer or from the index table), runs the pass set of the scale
// code, marks every error in the map, writes the error file beside it and, in a batch,
// saves the map. Passes never change a map; they only append to the error list.
//
// How a caller drives it (the Q/A run dialog does this):
//   CQA20Main engine;
//   engine.SetUp(scaleCode, &commands, &index, &graphic, frameFromLayer, &attributes);
//   engine.SetDocument(&openDocument);   // the program's open map, for a run on it
//   engine.SetProgress(&progressWindow); // Create/DestroyWindow are called by Run
//   engine.Run();
// An empty command table checks the open document; otherwise each row is a sheet of the
// batch. The tables stay the caller's and must outlive the run; tolerances come from the
// application's Q/A settings when the passes start.
#include "QA/QA20Base.h"
#include "QA/QAAttributeAccess.h"
#include "Vector/Data/MXVertexList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMXDBEngine;
class CQAChain;
class CQAEntityIndex;

// The program's open map document as the engine sees it. The window side implements it;
// without one there is no open document.
class IQA20Document
{
public:
    virtual ~IQA20Document() = default;
    // The active data set of the open document; null when none is open.
    virtual CMXVectorEngine* GetActiveDataSet() = 0;
    // The attribute engine of the active data set; null when it has none.
    virtual CMXDBEngine* GetActiveDatabase() = 0;
    // Closes every open document as the operator would (who may keep one open by refusing
    // to discard changes); false when a document stays open.
    virtual bool CloseAllDocuments() = 0;
    // Opens the map file again as File Open does.
    virtual void ReopenDocument(const std::string& path) = 0;
    // The layer panes show the data set's layers again (a run adds error layers).
    virtual void UpdateLayerControls(CMXVectorEngine& dataSet) = 0;
};

// A reference of a seed file: the path of a map shown beside it and its visibility.
struct QASeedReference
{
    std::string path;
    std::uint8_t byVisible = 1;
};

// The entities of one check class, in layer order; the entities are borrowed.
using QAEntityList = std::vector<CMXEntity*>;

class CQA20Main : public CQA20Base
{
public:
    CQA20Main();
    ~CQA20Main() override;

    // ---- Set-up and runs ----

    // Stores the tables (not owned) and the run's choices: scale code 2 (1/5,000), 3
    // (1/1,000), 8 or 9; 34 and 35 run as 2 and 3 in land-information mode, the others
    // outside it (the operator's choice of entry decides, not the application). A nonzero
    // frameFromLayer takes each batch sheet's frame from its frame layer, 0 from the index
    // table. Returns 1.
    int SetUp(short nScaleCode, CQACommandList* commands, CQAIndexList* index, CQAGraphicList* graphic,
              int nFrameFromLayer, CQAAttributeList* attributes);
    // The open document of the program (not owned); null: none.
    void SetDocument(IQA20Document* document) { m_pDocument = document; }
    // Checks the open document when the command table is empty (0), else the batch (1).
    // 0 as well when the operator declines closing the open document for the batch.
    short Run();
    // The run on the open document: frame, passes, marks and the error file.
    void CheckDocument();
    // The checked data set: the open document's active one (documentMode nonzero), or
    // data set 0 of the engine's own file set.
    CMXVectorEngine* GetCheckedDataSet(int nDocumentMode);

    // ---- One batch sheet ----

    // Loads the row's map (with its attribute store) as data set 0 and its neighbours as
    // data sets 1 to 4. A file that cannot be read is reported in the command window
    // (which file, why); nothing stays loaded then. 1 / 0.
    int LoadCommandRow(const CQACommandRecord* row);
    // Empties the file set, the error list, the frame and the frame nodes; closes the
    // batch's attribute engine when closeDatabase is set.
    void ResetForNextFile(bool bCloseDatabase);
    // Marks, error file and save of the checked sheet; the save's result, or 0 when there
    // was nothing to write or writing failed.
    int FinishBatchFile();
    // The sheet frame from the map's frame layer (the graphic table's class-11 layer, else
    // "ZD001", "7334" or "H001"); false, after the message, when there is none.
    bool BuildSheetFrameFromLayer(CMXVectorEngine* dataSet);
    // The sheet frame from the index table's row of the sheet number; false, after the
    // message, when there is none.
    bool BuildSheetFrameFromIndex(int nSheetNumber);

    // ---- Pass sets ----

    void RunPasses5000And1000();
    void RunPasses8();
    void RunRoadHolePass();

    // ---- Per-entity checks ----

    // 1 when the entity's type fits its layer's class, else 0 (error 6 unless a class-45
    // line is a "목교").
    int CheckLayerType(CMXEntity* entity, short nCheckClass);
    void CheckSmallArea(const CMXPolygon* polygon);
    // Overshoots and undershoots against the sheet frame (none in land-information mode);
    // collects the frame nodes.
    void CheckFrameBoundary(CMXEntity* entity);
    // 0 on the frame, 1 overshoot, -1 undershoot, 2 nothing.
    int TestEndAgainstFrame(const CMXVertex& point, const CMXVertex& neighbour, CMXEntity* entity, int nVertexIndex);
    void CheckZValues(const CMXEntity* entity, short nCheckClass);
    void CheckFixAttributes(const CMXEntity* entity);
    // The contour's height against its kind's interval.
    void QA4ZValueAmbigous(const CMXEntity* entity, const CQAAttributeRecord& conRow);
    // Polygons and lines of b that overlap the entities of a.
    void CheckOverlapArea(const QAEntityList& a, const QAEntityList& b);
    // The reference sheet's nodes on side 1 to 4 (bottom, right, top, left) of the frame.
    void CollectReferenceFrameNodes(short nSide, CMXVectorEngine* reference);

    // ---- Shared tests ----

    bool FindCrossingPoints(const CMXEntity* a, const CMXEntity* b, CMXVertexList& out);
    double GetIntersectionArea(const CMXEntity* a, const CMXEntity* b);
    int CountCoincidentVertices(const CMXPolygon* a, const CMXPolygon* b);
    bool HaveSameAttributes(const CMXSystemLayer* layer, const CMXEntity* a, const CMXEntity* b,
                            CQAAttributeCache* attributes);
    int VertexListsCross(const CMXVertexList& a, const CMXVertexList& b);
    int IsVertexListInsidePolygon(const CMXVertexList& list, const CMXPolygon* polygon);

    // ---- Road and boundary passes ----

    void CheckOutBoundary(const QAEntityList& bounding, const QAEntityList& inner);
    void CheckOneAcre(const QAEntityList& list38, const QAEntityList& list37);
    void CheckNodeMiss(const QAEntityList& list33, const QAEntityList& list17, const QAEntityList& list34,
                       const QAEntityList& list45);
    void CheckSelfEntity(const QAEntityList& list33, const QAEntityList& layer43, const QAEntityList& list45,
                         const QAEntityList& list34);
    void CheckCrossRoad(const QAEntityList& list33, const QAEntityList& list17, const QAEntityList& list47);

    // ---- Attribute and entity passes ----

    short CheckUselessEntity(const CMXEntity* entity);
    short CheckUFID(const CMXEntity* entity);
    // Later entities of the layer (from position + 1) with the same geometry and style, and
    // the same attributes where both have an attribute row.
    void CheckDuplicatedEntity(const CMXEntity* entity, const CMXSystemLayer* layer, int nPosition,
                               CQAAttributeCache* attributes);
    void CheckHolePolygon(const QAEntityList& list);
    void CheckBridgeName(const QAEntityList& list45, const QAEntityList& list41);
    void CheckAdminBoundary(const QAEntityList& list19);
    void CheckComplexCondition(const QAEntityList& list56, const QAEntityList& list57);
    void CheckContourZ(const CMXEntity* entity, short nContourKind);

    // ---- Edge matching ----

    void CheckReferenceFile(short nSide, CQAAttributeCache& reference);
    short CompareReferenceAttributes(CQAAttributeCache& reference, const CMXEntity* checked,
                                     const CMXEntity* referenceEntity);

    // ---- River passes ----

    void CheckRiverFlow(const QAEntityList& list54, const QAEntityList& list55);
    void CheckRiverConnectPoint(const QAEntityList& list55, const QAEntityList& list54);

    // Attribute reads the passes asked for since the engine was made, and the questions
    // that went to the stores for them (each read once per record and field).
    long long GetAttributeReadCount() const { return m_attributes.GetReadCount() + m_nNeighbourReads; }
    long long GetAttributeQueryCount() const { return m_attributes.GetQueryCount() + m_nNeighbourQueries; }

    // ---- State ----

    // Nonzero: the batch takes each frame from the checked map's frame layer.
    int m_nFrameFromLayer = 0;
    int m_nDocumentMode = 0;
    // 1: the frame is not checked (its nodes are still gathered), small areas and holes
    // are not reported, and layer "A001" takes any entity.
    int m_nLandInfoMode = 0;
    short m_nScaleCode = 0;
    // Entry k (1 to 4): the neighbour of command column k is loaded as data set k.
    std::array<short, 5> m_arrReferenceFlags{};
    CQACommandList* m_pCommandList = nullptr;
    CQAIndexList* m_pIndexList = nullptr;
    CQAGraphicList* m_pGraphicList = nullptr;
    CQAAttributeList* m_pAttributeList = nullptr;
    // The checked data set's attribute engine: the batch's own, or the document's.
    CMXDBEngine* m_pDBEngine = nullptr;
    // Reads of the checked data set's attributes for the running sheet.
    CQAAttributeCache m_attributes;
    // Lower left, lower right, upper right, upper left, lower left; z 0.
    CMXVertexList m_vlFrame;
    CMXVertex m_vtLowerCorner;
    CMXVertex m_vtUpperCorner;

private:
    struct PassLists;
    struct LayerCopy;

    // The class of the layer by the graphic table; 0 without one.
    short ClassOf(const CMXSystemLayer* layer) const;
    std::string UserLayerName(const CMXEntity* entity) const;
    // The shared walk of the two list pass sets (bFullSet: codes 2 and 3).
    void RunPassSet(bool bFullSet);
    void WalkActiveFile(CMXVectorEngine& dataSet, PassLists& lists, std::vector<LayerCopy>& copies, bool bFullSet);
    void AddToClassLists(CMXEntity* entity, short nClass, PassLists& lists, bool bFullSet);
    void RunSelfEntityStage(PassLists& lists, const std::vector<LayerCopy>& copies, bool bFullSet);
    void CheckNeighbourSheets();
    void RunScalePasses();
    void CheckOverlapArea(const CQAEntityIndex& a, const QAEntityList& b);
    // Matches one checked node with the free reference nodes of its group.
    void MatchNode(const CQAFrameNode& node, const std::vector<Position>& group, std::vector<bool>& taken,
                   CQAAttributeCache& reference);
    void CheckOverlapPair(CMXEntity* s, CMXEntity* t);
    // The river line's layer and non-key attribute values (letters A-Z in lower case);
    // empty when it has no record. Lines of equal attributes have equal signatures.
    std::string AttributeSignature(const CMXEntity* line);
    void FindChainCrossings(const std::vector<std::unique_ptr<CQAChain>>& chains, const QAEntityList& list55);
    // A Korean message: in a batch the sheet's file follows on a second line.
    void ShowSheetMessage(const std::string& text);
    double JoinTolerance() const;

    // The box index of the layer CheckDuplicatedEntity last looked at.
    void ForgetDuplicateIndex();

    IQA20Document* m_pDocument = nullptr;
    const CMXSystemLayer* m_pDuplicateLayer = nullptr;
    std::vector<CMXEntity*> m_duplicateEntities;
    std::unique_ptr<CQAEntityIndex> m_pDuplicateIndex;
    std::unique_ptr<CMXDBEngine> m_pOwnedDBEngine;
    // The references of the batch sheet's seed file, written back when it is saved.
    std::vector<QASeedReference> m_keptReferences;
    CMXVertexList m_vlCrossings;
    bool m_bIntervalMessageShown = false;
    long long m_nNeighbourReads = 0;
    long long m_nNeighbourQueries = 0;
};
