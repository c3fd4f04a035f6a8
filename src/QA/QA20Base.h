#pragma once
// The base of the Q/A 2.0 checking engine: what every check pass shares. It holds the
// run's tolerances, the engine's own map file set (data set 0 the checked map, 1 to 4 the
// neighbouring sheets below, right, above and left), the list of errors found, the
// progress window, the frame-node lists, the walk over a data set's entities, the line
// checks several passes share and the contour intersection search, and it turns the
// error list into error marks and the error file.
//
// Passes never change the checked map: they only append to the error list. A run the
// operator cancels (StepProgress answered false) makes no marks and writes no file, so
// nothing of the cancelled sheet is half written; ClearCancel readies the next run.
#include "Platform/MXOperationProgress.h"
#include "QA/QAFrameNode.h"
#include "QA/QARecords.h"
#include "QA/QARunSummary.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CMXEntity;
class CMXLine;
class CMXPolygon;
class CMXSystemLayer;
class CMXUserLayer;
class CMXVectorEngine;

class CQA20Base : public CQAFrameNodeLists
{
public:
    // Which system layers a walk visits; the pass may prepare for the layer here.
    using LayerFilter = std::function<bool(CMXUserLayer& group, CMXSystemLayer& layer)>;
    using EntityVisitor = std::function<void(CMXEntity& entity)>;

    CQA20Base();
    virtual ~CQA20Base();
    CQA20Base(const CQA20Base&) = delete;
    CQA20Base& operator=(const CQA20Base&) = delete;

    // ---- Errors (each returns 1) ----

    // An error at the entity: its id, its system layer's name, and the position by its
    // type: a point's point; a line's vertex nVertex; a polygon of at most one ring its
    // vertex nVertex of ring nRing, of more rings the first vertex of the last ring; a
    // placed symbol's or text's insertion point; a circle's, ellipse's or arc's centre;
    // (0, 0, 0) for a user-style line. A vertex index beyond the entity's vertices takes
    // the nearest existing one. An engine that places errors otherwise overrides it; the
    // shared checks report through it.
    virtual int AddError(short nCode, const CMXEntity* entity, int nVertex, int nRing = 0);
    // An error at the point, of the entity (entity id -1 without one) and without a layer
    // name (the error file shows "(null)").
    int AddErrorAt(short nCode, const CMXEntity* entity, const CMXVertex& where);
    // A note line of the error file.
    int AddNote(const std::string& text);

    // ---- Shared line checks (report through AddError and AddErrorAt) ----

    // Open contour ends: an open line's first and last vertex must be frame nodes, else
    // error 5 there.
    void CheckLineEnds(const CMXLine* line);
    // As CheckLineEnds with the given code; polygons and other entities without line ends
    // are passed over.
    void CheckOpenEnds(const CMXEntity* entity, short nCode);
    // Duplicate vertices (error 17), sharp angles (14) and useless vertices (18) along the line.
    void CheckLineVertices(const CMXLine* line);
    // Error 17 at the first of each pair of consecutive vertices at one point.
    void CheckLineDuplicates(const CMXLine* line);
    void CheckRingDuplicates(const CMXPolygon* polygon);
    // Contours crossing each other or themselves: error 13 at each crossing. Steps the
    // progress once per line; false when the operator cancelled. Pairs are found through
    // a box index, in the order of a walk over all pairs.
    bool FindConIntersections(const std::vector<CMXLine*>& lines);

    // ---- Walking a data set ----

    // Visits every entity of the data set once, in layer order (user layers, their system
    // layers, the layers' entities), except those under "QA_Error" (the marks of earlier
    // runs) and those of the layers the filter turns down. Shows the status, steps the
    // progress once per entity and polls Cancel. True when the walk reached its end.
    bool WalkEntities(CMXVectorEngine& dataSet, const std::string& status, const LayerFilter& takeLayer,
                      const EntityVisitor& visit);
    // Steps the progress and polls Cancel; false once the operator cancelled.
    bool StepProgress();
    // Polls Cancel without stepping; false once the operator cancelled.
    bool PollCancel();
    bool IsCancelled() const { return m_bCancelled; }
    void ClearCancel() { m_bCancelled = false; }

    // ---- Marks and the error file ----

    // Marks every error in the checked data set (closed lines of nine vertices). 0 when
    // there is no data set, the list is empty or the run was cancelled, else 1.
    short CreateErrCircle(CMXVectorEngine* checked);
    // The error file of the checked data set beside its file. 0 when there is no data set
    // or no file path, the run was cancelled or the file could not be written (after a
    // message naming it and why), else 1.
    short WriteErrFile(CMXVectorEngine* checked, short nScaleCode);
    // The title of the error file by the scale code: 2 and 3 have one, other codes none.
    static std::string GetErrFileTitle(short nScaleCode);
    // The name of the code in the error file ("UNNAMED" for a code without one).
    static std::string GetErrorTypeName(short nCode);

    // The progress window of the run (not owned); null shows nothing and never cancels.
    void SetProgress(IMXOperationProgress* progress) { m_pProgress = progress ? progress : &m_noProgress; }
    IMXOperationProgress& Progress() { return *m_pProgress; }

    // Tolerances of the run, set by the passes from the Q/A settings: angle (degrees),
    // area, distance, overshoot and undershoot (map units).
    double m_dAngleTol = 0.0;
    double m_dAreaTol = 0.0;
    double m_dDistTol = 0.0;
    double m_dOverTol = 0.0;
    double m_dUnderTol = 0.0;
    // Data set 0 the checked map, 1 to 4 the neighbouring sheets; the set owns them.
    CMXMapFileSet m_mapFileSet;
    CQAErrorList m_errorList;
    // What the run found per sheet, for the operator's summary; emptied when a run starts.
    CQARunSummary m_summary;

private:
    void AddRecord(short nCode, int nEntityId, std::optional<std::string> text, const CMXVertex& where);
    // Where two different contours cross or meet.
    void FindCrossings(const CMXLine& d, const CMXLine& e);
    void FindSelfCrossings(const CMXLine& line);

    CMXNoProgress m_noProgress;
    IMXOperationProgress* m_pProgress = &m_noProgress;
    bool m_bCancelled = false;
};
