/*
 * Finds the geometry rows that a map-sheet frame holds, composes a UFID for them from
 * organisation, sheet, class code and UGID, and writes it to the database. The three public passes
 * differ in table, geometry column and spatial test; UpdateTable does the work for them. A
 * feature's two rows are updated inside one step, and the pass commits once after its loop. The
 * counters are not reset between passes, so they add up over several frames.
 */
#include "FrameworkData/MXFWDInsertUFID.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXMBR.h"

#include <cstdio>
#include <utility>

namespace {

CMXFrameworkSession& Session()
{
    return CMXFrameworkSession::Instance();
}

// The text right-aligned in the width, '0' on its left; nothing when it is wider.
std::optional<std::string> Padded(const std::string& text, std::size_t nWidth)
{
    // The test comes before the subtraction below, which is unsigned and would wrap to a huge
    // count for a text that is too wide.
    if (text.size() > nWidth)
        return std::nullopt;
    return std::string(nWidth - text.size(), '0') + text;
}

std::string Number(double value)
{
    // Two decimals, so the frame is matched to the hundredth of a unit: 200000.126 goes out as
    // 200000.13.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

} // namespace

std::string MXFWDIndexClassCode(const std::string& className)
{
    static const std::pair<const char*, const char*> codes[] = {
        {"도로경계", "A001"},   {"도로중심선", "A002"}, {"철도경계", "A016"}, {"철도중심선", "A017"},
        {"건물", "B001"},       {"문화재", "C031"},     {"하천경계", "E001"}, {"하천중심선", "E002"},
        {"호수저수지", "E005"}, {"해안선", "E008"},     {"등고선", "F001"},   {"행정경계", "G001"},
        {"유역경계", "G004"},   {"기준점", "H002"},     {"지적", "P001"},
    };
    for (const auto& [name, code] : codes)
        if (className == name)
            return code;
    // MXFWDComposeIndexUFID pads this empty code to "0000", so a feature of an unlisted class
    // still gets a UFID.
    return std::string();
}

std::optional<std::string> MXFWDComposeIndexUFID(const std::string& organisation, const std::string& sheet,
                                                 const std::string& classCode, int nUGID)
{
    const auto org = Padded(organisation, 4);
    const auto map = Padded(sheet, 9);
    const auto code = Padded(classCode, 4);
    // The sign is tested first, as the zeros would go in front of a minus. An int has at most ten
    // digits, so the field of 15 holds it.
    const auto ugid = nUGID >= 0 ? Padded(std::to_string(nUGID), 15) : std::nullopt;
    if (!org || !map || !code || !ugid)
        return std::nullopt;
    // 4 + 9 + 4 + 1 + 15 = 33 characters, and the check digit is counted over them. Organisation
    // 1000, sheet 37612058, code A001 and UGID 42 give 1000 037612058 A001 1 000000000000042; the
    // characters less 48 sum to 58, then 13, then 4, so the UFID ends in 4.
    std::string ufid = *org + *map + *code + "1" + *ugid;
    ufid += static_cast<char>('0' + CalcUFIDCheckDigit(ufid));
    return ufid;
}

short CMXFWDInsertUFID::UpdateAreas(const CMXMBR& frame, const std::string& sheet)
{
    // Areas overlapping the frame as well as those inside it.
    return UpdateTable("면객체", "boundary", false, frame, sheet);
}

short CMXFWDInsertUFID::UpdateLines(const CMXMBR& frame, const std::string& sheet)
{
    return UpdateTable("선객체", "path", true, frame, sheet);
}

short CMXFWDInsertUFID::UpdatePoints(const CMXMBR& frame, const std::string& sheet)
{
    // A point on the frame's edge counts as inside.
    return UpdateTable("점객체", "location", false, frame, sheet);
}

short CMXFWDInsertUFID::UpdateTable(const char* table, const char* column, bool bWhollyInside, const CMXMBR& frame,
                                    const std::string& sheet)
{
    CMXFrameworkSession& session = Session();
    const auto geometry = session.FindClass(table);
    if (!geometry) {
        m_strError = std::string(table) + ": " + CMXSpatialDB::LastError();
        return 0;
    }
    const std::string envelope = "ST_MakeEnvelope($1::float8, $2::float8, $3::float8, $4::float8)";
    const CMXPgResult rows = session.Run(
        "SELECT ugid, class_name FROM " + geometry->quoted + " WHERE " +
            (bWhollyInside ? "ST_Contains(" : "ST_Intersects(") + envelope + ", " + column + ") ORDER BY ugid",
        {Number(frame.m_vtMin.x), Number(frame.m_vtMin.y), Number(frame.m_vtMax.x), Number(frame.m_vtMax.y)});
    if (!rows) {
        m_strError = CMXSpatialDB::LastError();
        return 0;
    }
    const int nRows = rows.RowCount();
    if (m_pProgress && nRows > 0)
        MXBeginProgress(*m_pProgress, std::string(), 0, nRows);
    short nResult = 1;
    for (int i = 0; i < nRows; ++i) {
        const auto ugid = rows.Integer(i, "ugid");
        const std::string className = rows.Text(i, "class_name");
        const auto ufid = ugid ? MXFWDComposeIndexUFID(m_strOrganisation, sheet, MXFWDIndexClassCode(className),
                                                       static_cast<int>(*ugid))
                               : std::nullopt;
        if (ufid) {
            const std::string id = std::to_string(*ugid);
            // The attribute row of the feature's own class changes with the geometry row
            // or neither does, so the two stay linked.
            bool bDone = session.BeginStep();
            // A refused BeginStep or first UPDATE skips the rest, yet EndStep still runs and gets
            // the outcome. The geometry row is found by ugid, the attribute row by setof_ugid.
            bDone = bDone && session.Run("UPDATE " + geometry->quoted + " SET ufid = $1 WHERE ugid = $2", {*ufid, id});
            if (bDone)
                if (const auto attributes = session.FindClass(className))
                    bDone = static_cast<bool>(session.Run(
                        "UPDATE " + attributes->quoted + " SET ufid = $1 WHERE setof_ugid = $2", {*ufid, id}));
            session.EndStep(bDone);
            ++(bDone ? m_nUpdated : m_nFailed);
        } else {
            // No UGID, or a part too wide for its field: counted as failed without asking the
            // server.
            ++m_nFailed;
        }
        // Looked at after the feature's step has ended, so a cancel stops between features and the
        // commit below keeps those already done.
        if (m_pProgress && m_pProgress->CheckCancelButton()) {
            nResult = 0;
            break;
        }
        if (m_pProgress)
            m_pProgress->OffsetPos(1);
    }
    CMXSpatialDB().CommitTransaction();
    return nResult;
}
