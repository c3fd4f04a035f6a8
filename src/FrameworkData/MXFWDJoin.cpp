/*
 * Joins features across sheet edges, or line pieces inside a sheet, one edge or sheet at a time.
 * Step loads the features into the scratch data set, RunJoin joins them group by group with the
 * edits going to m_pUndo, and MXFWDApplyEditRecords sends that history to the database. The batch
 * loops then log the step and call ClearLoadedEntities, without which the next step would join
 * leftovers as well. The join table functions make, read and write the list of edges that
 * BatchSheetJoin walks.
 */
#include "FrameworkData/MXFWDJoin.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <strings.h>

namespace {

constexpr short kScratchId = 1;
constexpr char kDefaultGroup[] = "default";

std::string Lf(double value)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    return buffer;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<CMXSystemLayer*> LayersOf(const CMXUserLayer& group)
{
    return std::vector<CMXSystemLayer*>(group.m_mxSystemLayerList.begin(), group.m_mxSystemLayerList.end());
}

// Lines at least as long as the join tolerance and polygons of the layer, each UFID once.
void Collect(const CMXSystemLayer& layer, CMXCursorList& lines, CMXCursorList& polygons)
{
    const double dTolerance = CMXJoin::Tolerance();
    std::set<std::string> lineUFIDs;
    std::set<std::string> polygonUFIDs;
    for (CMXEntity* entity : layer.m_mxEntityList) {
        if (entity->GetType() == MX_ENTITY_LINE) {
            auto* line = static_cast<CMXLine*>(entity);
            // The test below reads m_dLength, so it is brought up to date first. A line that is
            // too short does not enter its UFID, so a longer piece with the same UFID can still be
            // taken.
            line->ComputeLength();
            if (line->m_dLength >= dTolerance && lineUFIDs.insert(line->m_strUFID).second)
                lines.AddTail(line);
        } else if (entity->GetType() == MX_ENTITY_POLYGON && polygonUFIDs.insert(entity->m_strUFID).second) {
            polygons.AddTail(entity);
        }
    }
}

// A feature that already runs across the edge was loaded on both sides: it takes no part.
void DropSharedFeatures(CMXCursorList& first, CMXCursorList& second)
{
    // Pairs are matched one to one, whatever their ASCII case: with p, q on one side and Q, r on
    // the other, p and r remain. Only the lists are rebuilt, in their old order; the entities stay
    // in the data set.
    std::vector<CMXEntity*> a(first.begin(), first.end());
    std::vector<CMXEntity*> b(second.begin(), second.end());
    std::vector<char> dropA(a.size(), 0);
    std::vector<char> dropB(b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (!dropB[j] && strcasecmp(a[i]->m_strUFID.c_str(), b[j]->m_strUFID.c_str()) == 0) {
                dropA[i] = dropB[j] = 1;
                break;
            }
    first.RemoveAll();
    second.RemoveAll();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!dropA[i])
            first.AddTail(a[i]);
    for (std::size_t j = 0; j < b.size(); ++j)
        if (!dropB[j])
            second.AddTail(b[j]);
}

} // namespace

std::string MXFWDJoinRow::Key() const
{
    std::string key;
    for (const std::string* text : {&x1, &y1, &x2, &y2}) {
        if (!key.empty())
            key += ' ';
        // Cut, not rounded, so the precision depends on the digits before the point: 200000.123456
        // counts as 200000.123, 1234567.891234 as 1234567.89.
        key += text->substr(0, 10);
    }
    return key;
}

MXFWDJoinRow MXFWDMakeJoinRow(const CMXVertex& a, const CMXVertex& b)
{
    MXFWDJoinRow row{Lf(a.x), Lf(a.y), Lf(b.x), Lf(b.y)};
    // Equal x swaps as well, so a vertical edge from (5,0) to (5,10) becomes 5,10 to 5,0.
    // Comparing the formatted texts makes x values that agree to six decimals equal.
    if (std::strtod(row.x1.c_str(), nullptr) >= std::strtod(row.x2.c_str(), nullptr))
        row = MXFWDJoinRow{row.x2, row.y2, row.x1, row.y1};
    return row;
}

bool MXFWDExtractJoinRows(const CMXVectorEngine& dataSet, std::vector<MXFWDJoinRow>& rows,
                          IMXOperationProgress* pProgress)
{
    const CMXSystemLayer* frames = dataSet.FindSystemLayerByName("7334");
    if (!frames)
        frames = dataSet.FindSystemLayerByName("H001");
    // Returns before the clear below, so rows keeps what it held.
    if (!frames)
        return false;
    rows.clear();
    std::set<std::string> keys;
    if (pProgress)
        MXBeginProgress(*pProgress, std::string(), 0, frames->m_mxEntityList.GetCount());
    for (const CMXEntity* frame : frames->m_mxEntityList) {
        // A cancel ends the walk but the result is still true, with the edges found so far.
        if (pProgress && pProgress->CheckCancelButton())
            break;
        if (const CMXVertexList* vertices = MXEntityOutline(*frame))
            for (int j = 0; j + 1 < vertices->m_nCount; ++j) {
                MXFWDJoinRow row = MXFWDMakeJoinRow(vertices->m_arrVertex[j], vertices->m_arrVertex[j + 1]);
                // Neighbouring frames walk a common vertical edge in opposite directions,
                // which gives rows of opposite direction: the edge is known both ways.
                const MXFWDJoinRow reversed{row.x2, row.y2, row.x1, row.y1};
                // Slanted and horizontal edges come out alike from both walks, so the second
                // insert fails; a vertical one is caught by its reversed key. Walked up it is
                // stored as 5,10 to 5,0; walked down it gives 5,0 to 5,10, whose reverse is
                // already there.
                if (keys.count(Lower(reversed.Key())) == 0 && keys.insert(Lower(row.Key())).second)
                    rows.push_back(std::move(row));
            }
        if (pProgress)
            pProgress->OffsetPos(1);
    }
    if (pProgress)
        pProgress->DestroyWindow();
    return true;
}

bool MXFWDParseJoinTable(const std::string& text, std::vector<MXFWDJoinRow>& rows)
{
    std::size_t at = text.find_first_not_of("\r\n");
    if (at == std::string::npos)
        return false;
    const std::size_t end = text.find_first_of("\r\n", at);
    // The line must match to the last character; a blank after the header is enough to refuse the
    // text.
    if (text.substr(at, end == std::string::npos ? std::string::npos : end - at) != MX_FWD_JOIN_TABLE_HEADER)
        return false;
    std::vector<std::string> tokens;
    // With nothing after the header, at is npos, the loop is passed over and the table is valid
    // but empty. A tab is no separator and stays inside a token.
    for (at = end; at != std::string::npos && at < text.size();) {
        at = text.find_first_not_of(" \r\n", at);
        if (at == std::string::npos)
            break;
        const std::size_t stop = text.find_first_of(" \r\n", at);
        tokens.push_back(text.substr(at, stop == std::string::npos ? std::string::npos : stop - at));
        at = stop;
    }
    rows.clear();
    // A last group that is short leaves its missing texts empty: six tokens give two rows, the
    // second without x2 and y2. The order of the x values is not checked here.
    for (std::size_t i = 0; i < tokens.size(); i += 4) {
        MXFWDJoinRow row{tokens[i], {}, {}, {}};
        if (i + 1 < tokens.size())
            row.y1 = tokens[i + 1];
        if (i + 2 < tokens.size())
            row.x2 = tokens[i + 2];
        if (i + 3 < tokens.size())
            row.y2 = tokens[i + 3];
        rows.push_back(std::move(row));
    }
    return true;
}

std::string MXFWDFormatJoinTable(const std::vector<MXFWDJoinRow>& rows)
{
    std::string text = std::string(MX_FWD_JOIN_TABLE_HEADER) + "\r\n\r\n";
    for (const MXFWDJoinRow& row : rows)
        text += row.Text() + "\r\n";
    return text;
}

std::string MXFWDJoinLogEntry(long nIndex, double x1, double y1, double x2, double y2, bool bError)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%sIndex : %6ld \t Range : (%lf,%lf) - (%lf,%lf)\r\n\r\n",
                  bError ? "Error " : "", nIndex, x1, y1, x2, y2);
    return buffer;
}

// The scratch data set as the history sees it: the only data set, always active.
class CMXFWDJoin::CScratch : public IMXDataSetDirectory
{
public:
    explicit CScratch(CMXVectorEngine& dataSet) : m_dataSet(dataSet) {}
    short GetActiveId() const override { return kScratchId; }
    CMXVectorEngine* FindById(short nId) override { return nId == kScratchId ? &m_dataSet : nullptr; }

private:
    CMXVectorEngine& m_dataSet;
};

CMXFWDJoin::CMXFWDJoin()
    : m_pScratch(std::make_unique<CMXVectorEngine>()), m_pSets(std::make_unique<CScratch>(*m_pScratch)),
      m_pUndo(std::make_unique<CMXUndoManager>())
{
    // The send looks up a record's data set by id through CScratch; with another id FindById would
    // give null, and new and deleted features would be passed over.
    m_pScratch->m_nDataSetId = kScratchId;
    m_pScratch->EnsureDefaultLayer();
    m_pUndo->m_pMapFileSet = m_pSets.get();
}

CMXFWDJoin::~CMXFWDJoin()
{
    m_join.Reset();
    m_pUndo->Clear();
}

void CMXFWDJoin::ClearLoadedEntities()
{
    // The join and the history go first, since they refer to the entities destroyed below.
    m_join.Reset();
    m_pUndo->Clear();
    for (CMXUserLayer* group : m_pScratch->m_mxUserLayerList) {
        if (group->m_pszName == kDefaultGroup)
            continue;
        for (CMXSystemLayer* layer : LayersOf(*group)) {
            // A copy, because RemoveEntity changes the list while it is being walked.
            const std::vector<CMXEntity*> entities(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
            for (CMXEntity* entity : entities) {
                m_pScratch->RemoveEntity(entity);
                MXDestroyEntity(entity);
            }
        }
    }
}

void CMXFWDJoin::WriteLog(long nIndex, double x1, double y1, double x2, double y2, bool bError) const
{
    if (m_strLogPath.empty())
        return;
    // Binary mode keeps the CR LF pairs as they are on any platform. The file is closed again
    // after the entry, so the log is complete up to the last finished step.
    std::ofstream log(m_strLogPath, std::ios::binary | std::ios::app);
    if (log)
        log << MXFWDJoinLogEntry(nIndex, x1, y1, x2, y2, bError);
}

void CMXFWDJoin::RunJoin(Mode mode)
{
    const std::vector<CMXUserLayer*> groups(m_pScratch->m_mxUserLayerList.begin(), m_pScratch->m_mxUserLayerList.end());
    for (CMXUserLayer* group : groups) {
        if (group->m_pszName == kDefaultGroup)
            continue;
        m_join.Reset();
        const std::vector<CMXSystemLayer*> layers = LayersOf(*group);
        if (layers.empty())
            continue;
        // The class layer holds one side, its "_FRAME" layer the other.
        if (mode == SheetJoin && layers.size() != 2)
            continue;
        m_join.SetTarget(m_pScratch.get(), nullptr, m_pUndo.get());
        Collect(*layers[0], m_join.m_listLineA, m_join.m_listPolygonA);
        if (mode == SheetJoin)
            Collect(*layers[1], m_join.m_listLineB, m_join.m_listPolygonB);
        m_join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, layers.back());
        if (mode == SheetJoin) {
            // Both sides are needed to join across the edge. What CrossJoinLines hands back
            // replaces both lists as side A, so that JoinLines works on those lines and not on the
            // ones first collected.
            if (m_join.m_listLineA.GetCount() > 0 && m_join.m_listLineB.GetCount() > 0) {
                DropSharedFeatures(m_join.m_listLineA, m_join.m_listLineB);
                CMXCursorList handedBack;
                m_join.CrossJoinLines(handedBack);
                m_join.m_listLineA.RemoveAll();
                m_join.m_listLineB.RemoveAll();
                m_join.m_listLineA.AppendList(handedBack);
                m_join.JoinLines();
            }
            m_join.SetMode(MX_JOIN_BY_TERRAIN, 1, 0, layers.back());
            if (m_join.m_listPolygonA.GetCount() > 0 && m_join.m_listPolygonB.GetCount() > 0) {
                DropSharedFeatures(m_join.m_listPolygonA, m_join.m_listPolygonB);
                CMXCursorList handedBack;
                m_join.CrossJoinPolygons(handedBack);
                m_join.m_listPolygonA.RemoveAll();
                m_join.m_listPolygonB.RemoveAll();
                m_join.m_listPolygonA.AppendList(handedBack);
                m_join.JoinPolygons();
            }
        } else if (m_join.m_listLineA.GetCount() > 1) {
            // A single line has nothing to meet, hence more than one. Polygons are not joined
            // inside a sheet; BatchInnerJoin loads lines alone.
            m_join.JoinLines();
        }
        if (!m_join.m_arrChains.empty())
            m_join.CreateJoinedEntities();
        m_join.Reset();
    }
}

// SheetJoin needs pRow and ignores sheetKey; InnerJoin is the other way round. What was loaded
// stays in the scratch data set on either result, for the caller to clear.
bool CMXFWDJoin::Step(Mode mode, const std::string& sheetKey, const MXFWDJoinRow* pRow)
{
    CMXSpatialDB db;
    CMXVectorEngine* scratch = m_pScratch.get();
    bool bLoaded = true;
    if (mode == SheetJoin) {
        double x1 = std::strtod(pRow->x1.c_str(), nullptr);
        double y1 = std::strtod(pRow->y1.c_str(), nullptr);
        double x2 = std::strtod(pRow->x2.c_str(), nullptr);
        double y2 = std::strtod(pRow->y2.c_str(), nullptr);
        // The longer extent, in whole units, decides which way the edge is moved; a tie counts as
        // vertical. For (100,50) to (2300,50), dx is 2200 and dy 0, so it moves in y: first to
        // 50.5, then to 49.5.
        const long dx = static_cast<long>(std::fabs(x2 - x1));
        const long dy = static_cast<long>(std::fabs(y2 - y1));
        // Half a unit beside the edge: the features there belong to one side only.
        const double sx = dx > dy ? 0.0 : 0.5;
        const double sy = dx > dy ? 0.5 : 0.0;
        x1 += sx, y1 += sy, x2 += sx, y2 += sy;
        bLoaded =
            db.SelectAreasCrossingLine(scratch, x1, y1, x2, y2) && db.SelectLinesCrossingLine(scratch, x1, y1, x2, y2);
        x1 -= 2 * sx, y1 -= 2 * sy, x2 -= 2 * sx, y2 -= 2 * sy;
        bLoaded = bLoaded && db.SelectFrameAreasCrossingLine(scratch, x1, y1, x2, y2) &&
                  db.SelectFrameLinesCrossingLine(scratch, x1, y1, x2, y2);
    } else {
        bLoaded = db.SelectLinesByUFID(scratch, sheetKey);
    }
    // A refused query ends the step before RunJoin, so an edge with one side partly loaded is not
    // joined.
    if (!bLoaded) {
        db.AbortTransaction();
        return false;
    }
    RunJoin(mode);
    // An empty history counts as sent, so an edge with nothing to join is a success. False can
    // also follow a commit, when some features were skipped, so a failed step may have stored part
    // of its work.
    const bool bSent = MXFWDApplyEditRecords(*m_pUndo);
    // The step's scratch history is freed with its entities: a send of it whose answer
    // was lost is only told at the next connection, never taken back.
    MXFWDForgetUnknownSend(*m_pUndo);
    return bSent;
}

bool CMXFWDJoin::BatchSheetJoin(const std::vector<MXFWDJoinRow>& rows, IMXOperationProgress* pProgress)
{
    m_nSteps = m_nFailedSteps = 0;
    if (pProgress)
        MXBeginProgress(*pProgress, std::string(), 0, static_cast<int>(rows.size()));
    bool bCompleted = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Asked between steps: what earlier edges stored stays stored, and the edge not begun is
        // neither logged nor counted.
        if (pProgress && pProgress->CheckCancelButton()) {
            bCompleted = false;
            break;
        }
        const MXFWDJoinRow& row = rows[i];
        const bool bDone = Step(SheetJoin, std::string(), &row);
        // The range logged is the edge shifted to its negative side.
        double x1 = std::strtod(row.x1.c_str(), nullptr);
        double y1 = std::strtod(row.y1.c_str(), nullptr);
        double x2 = std::strtod(row.x2.c_str(), nullptr);
        double y2 = std::strtod(row.y2.c_str(), nullptr);
        // The same whole-unit test as in Step, so the logged range is the second of its two lines:
        // 49.5 for an edge at y 50.
        const bool bHorizontal = static_cast<long>(std::fabs(x2 - x1)) > static_cast<long>(std::fabs(y2 - y1));
        (bHorizontal ? y1 : x1) -= 0.5;
        (bHorizontal ? y2 : x2) -= 0.5;
        WriteLog(static_cast<long>(i), x1, y1, x2, y2, !bDone);
        ClearLoadedEntities();
        ++m_nSteps;
        m_nFailedSteps += bDone ? 0 : 1;
        if (pProgress)
            pProgress->OffsetPos(1);
    }
    if (pProgress)
        pProgress->DestroyWindow();
    ClearLoadedEntities();
    return bCompleted;
}

bool CMXFWDJoin::BatchInnerJoin(IMXOperationProgress* pProgress)
{
    m_nSteps = m_nFailedSteps = 0;
    CMXSpatialDB db;
    std::vector<std::string> keys;
    // False here means the sheet list could not be read, so the result alone does not tell a
    // cancel from a failed query.
    if (db.GetUFIDPrefixes("선객체", keys) < 0)
        return false;
    if (pProgress)
        MXBeginProgress(*pProgress, std::string(), 0, static_cast<int>(keys.size()));
    bool bCompleted = true;
    for (const std::string& key : keys) {
        if (pProgress && pProgress->CheckCancelButton()) {
            bCompleted = false;
            break;
        }
        const bool bDone = Step(InnerJoin, key, nullptr);
        // The last nine characters of a 13-character key are the sheet: 1000037612058 gives
        // 037612058, logged as 37612058. atol stops at the first character that is no digit, so a
        // sheet that starts with a letter is logged as 0.
        const std::string index = key.size() > 9 ? key.substr(key.size() - 9) : key;
        WriteLog(std::atol(index.c_str()), 0, 0, 0, 0, !bDone);
        ClearLoadedEntities();
        ++m_nSteps;
        m_nFailedSteps += bDone ? 0 : 1;
        if (pProgress)
            pProgress->OffsetPos(1);
    }
    if (pProgress)
        pProgress->DestroyWindow();
    ClearLoadedEntities();
    return bCompleted;
}
