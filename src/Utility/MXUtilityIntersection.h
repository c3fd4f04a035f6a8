#pragma once
// Finds where lines cross, or almost meet, other lines and polygon outlines of one data
// set and then either splits the lines there (split mode) or gives them a vertex there
// (insert mode). Lines take part in full; polygons only with their outer ring and only as
// cutters: they are never changed. Other entities take no part.
//
// Calling order: Init, append the entities to examine to m_SourceEntityList, Run. Run
// always ends empty (Clear); a caller that fills the list and then does not run calls
// Clear itself. Everything a run changes is one undo step with the operation code 96:
// every changed line is unlinked (the undo record keeps it) and replaced by its pieces or
// its rebuilt copy, which take over its attribute record in the attribute history.
//
// A second operation, ValidateSourceEntities, tests the listed lines and polygons for
// geometric validity by the rules of GEOS and marks the invalid ones; it changes no
// entity and records no undo step.
//
// The data set, the undo manager, the attribute engine, the progress window and the
// listed entities are borrowed; the vertex lists are the object's own.
#include "Vector/Data/MXCursorList.h"

#include <memory>
#include <vector>

class CMXDBEngine;
class CMXEntity;
class CMXLine;
class CMXUndoManager;
class CMXVList;
class CMXVectorEngine;
class CQAErrorList;
class IMXOperationProgress;

class CMXUtilityIntersection
{
public:
    // Run's mode that splits; any other value inserts vertices.
    static constexpr short kSplitMode = 1;
    // The operation code of the undo step.
    static constexpr short kOperation = 96;

    CMXUtilityIntersection();
    virtual ~CMXUtilityIntersection();
    CMXUtilityIntersection(const CMXUtilityIntersection&) = delete;
    CMXUtilityIntersection& operator=(const CMXUtilityIntersection&) = delete;

    // pDBEngine may be null: then the new lines get no attribute copy. fTolerance (map
    // units): how close an end point must come to a segment to count as touching it.
    // Returns 1.
    int Init(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager, CMXDBEngine* pDBEngine, float fTolerance);
    // 1 when the data set changed; 0 when the search was cancelled (no message) or found
    // nothing to do ("Intersection을 수행하였으나 결과값이 존재하지 않습니다!").
    short Run(short nMode);
    // Empties the source list, the result array and the vertex lists.
    void Clear();

    // Tests every line, user-style line and polygon of the source list (a polygon's first
    // ring is its shell, the others its holes) with GEOS's validity test; one that GEOS
    // cannot even build (too few vertices, an unclosed ring) counts as invalid, and the
    // other entity types are passed over. Every invalid entity gets a circle at the centre
    // of its box on the layer "NotValid" under the user layer "QA_Error" (both made when
    // missing) and an error record, and the records are written to the error file beside
    // the data set's file. The caller shows the progress window (m_pProgress) first. 1 when
    // an invalid entity was found; 0 when all were valid or on Cancel (then nothing is
    // made). The source list is left as it was. Defined beside the Q/A error file it
    // writes (QA/QAGeometryValidity.cpp).
    unsigned char ValidateSourceEntities();
    // Writes the records as the error file of the data set's file (its last three
    // characters replaced by "err"): 1 when written; 0 without a data set, a file path,
    // or when the file cannot be made ("File을 생성할수 없습니다").
    short WriteErrFile(const CQAErrorList& errors);
    // How many entities the last validation found invalid.
    int m_nInvalidCount = 0;
    // What the last run that changed the data set did: the lines it replaced and the
    // lines that took their place.
    int m_nReplacedLines = 0;
    int m_nResultLines = 0;

    // The entities to examine, in the caller's order. An entity listed twice takes part once.
    CMXCursorList m_SourceEntityList;
    // The progress window of the runs; null shows nothing and never cancels.
    IMXOperationProgress* m_pProgress = nullptr;

    int m_nInsertMode = 0;
    int m_nSplitMode = 0;
    float m_fTolerance = 0.0f;

    // One vertex list per line or polygon of the source list, in source order, with the
    // entity it was loaded from.
    std::vector<std::unique_ptr<CMXVList>> m_VList2Array;
    std::vector<CMXEntity*> m_arrListSource;
    int m_VList2ArrayCount = 0;
    // Indexes into m_VList2Array of the lists that received their first intersection
    // vertex, each once, in the order in which that happened.
    std::vector<int> m_arrResult;

private:
    // 1 when the search ran to its end, 0 when cancelled.
    short FindIntersections(IMXOperationProgress& progress);
    void LoadLists();
    // Compares every segment of list a with every segment of list b.
    void CompareLists(int a, int b);
    // True when the list already has a vertex within 1e-5 of the point in x and y; in split
    // mode an inner vertex found there becomes a split point.
    bool MarkExistingVertex(int nList, double x, double y);
    // Inserts the point as a split point after the item nAfter (the start of the segment
    // being compared) and puts the list into the result array.
    void InsertIntersection(int nList, int nAfter, double x, double y);
    // Puts the list into the result array unless it is there.
    void AddResult(int nList);
    CMXEntity* FindSourceEntity(int nList) const;
    std::unique_ptr<CMXLine> MakeLinePiece(const CMXLine& source, const CMXVList& list, int nFirst, int nLast) const;
    // The new lines of one source line, made from its vertex list.
    std::vector<std::unique_ptr<CMXLine>> NewLinesOf(const CMXLine& source, const CMXVList& list) const;
    // Records that each target has a copy of the source's attribute record: -1 without an
    // attribute engine, else 1.
    short CopyAttributes(const CMXEntity& source, const std::vector<const CMXEntity*>& targets);
    // Replaces the source line by its new lines; false, with nothing changed and the new
    // lines freed, when the data set refuses one of them or does not hold the source.
    bool ReplaceLine(CMXEntity& source, std::vector<std::unique_ptr<CMXLine>> lines, CMXCursorList& before,
                     CMXCursorList& after);

    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXDBEngine* m_pDBEngine = nullptr;
    std::vector<char> m_arrInResult;
};
