#include "FrameworkData/MXFWDFeatureInfoTool.h"

#include "Vector/Engine/MXLinkedEntities.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXSelect.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

CMXFrameworkSession& Session()
{
    return CMXFrameworkSession::Instance();
}

bool SameName(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

// The type code of a column by the server's type oid.
int TypeCodeOf(unsigned int oid)
{
    switch (oid) {
    case 20:
    case 21:
    case 23:
        return 1;
    case 700:
        return 2;
    case 701:
    case 1700:
        return 3;
    case 25:
    case 1042:
    case 1043:
        return 4;
    default:
        return 0;
    }
}

int TypeCodeOf(const std::string& typeName)
{
    for (int code = 1; code <= 4; ++code)
        if (SameName(typeName, CMXFWDFeatureInfoTool::AttributeTypeName(code).c_str()))
            return code;
    return 0;
}

// Columns every framework class inherits; setof_ugid and ufid fill their own fields.
constexpr int kInheritedColumns = 4;

} // namespace

CMXFWDFeatureInfoTool::CMXFWDFeatureInfoTool()
{
    m_nMode = MX_MODE_FEATURE_INFO;
}

CMXFWDFeatureInfoTool::~CMXFWDFeatureInfoTool()
{
    m_queue.RemoveAll();
}

short CMXFWDFeatureInfoTool::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    OnPick(select.m_listCandidate);
    return MX_TOOL_NONE;
}

short CMXFWDFeatureInfoTool::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    ShowNext();
    return MX_TOOL_NONE;
}

std::string CMXFWDFeatureInfoTool::ValueText(int nTypeCode, const std::string& serverText)
{
    switch (nTypeCode) {
    case 1:
        return serverText;
    case 2:
    case 3: {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.2f", std::strtod(serverText.c_str(), nullptr));
        return buffer;
    }
    case 4:
        return serverText;
    default:
        return std::string();
    }
}

std::string CMXFWDFeatureInfoTool::AttributeTypeName(int nTypeCode)
{
    static const char* const names[] = {"null", "integer", "float", "double", "string"};
    return nTypeCode >= 0 && nTypeCode <= 4 ? names[nTypeCode] : "null";
}

void CMXFWDFeatureInfoTool::Reset()
{
    m_queue.RemoveAll();
    m_nNext = 0;
    m_pCurrent = nullptr;
}

void CMXFWDFeatureInfoTool::OnPick(CMXCursorList& picked)
{
    Reset();
    if (m_pDialog)
        m_pDialog->Clear();
    bool bFirst = true;
    for (CMXEntity* entity : picked) {
        if (!entity)
            continue;
        if (bFirst)
            ShowFeature(entity);
        else
            m_queue.AddTail(entity);
        bFirst = false;
    }
    m_nNext = 0;
}

void CMXFWDFeatureInfoTool::ShowNext()
{
    if (m_nNext >= m_queue.GetCount()) {
        if (m_pDialog)
            m_pDialog->HideDialog();
        m_pCurrent = nullptr;
        return;
    }
    if (m_pDialog)
        m_pDialog->Clear();
    ShowFeature(m_queue.GetAt(m_nNext++));
    if (m_pDialog)
        m_pDialog->ActivateDialog();
}

void CMXFWDFeatureInfoTool::ShowFeature(CMXEntity* pEntity)
{
    if (!pEntity)
        return;
    m_pCurrent = pEntity;
    MXFWDFeatureInfo info;
    if (const CMXSystemLayer* layer = pEntity->m_pSystemLayer) {
        info.className = layer->m_pszName;
        if (layer->m_pUserLayer)
            info.frameworkClass = layer->m_pUserLayer->m_pszName;
    }
    info.ugid = std::to_string(pEntity->m_nId);
    // A read the server does not answer ends at the wait window's Cancel or at the time
    // limit, and is said; the dialog then shows what the map knows.
    bool bReadFailed = false;
    if (CMXSpatialDB::IsConnected() && !info.className.empty()) {
        const auto table = Session().FindClass(MXFWDTableOfLayer(info.className));
        const CMXPgResult row = table ? Session().Run("SELECT *, xmin::text AS kartovia_row_version FROM " +
                                                          table->quoted + " WHERE ufid = $1 LIMIT 1",
                                                      {pEntity->m_strUFID})
                                      : CMXPgResult();
        bReadFailed = table ? !row : !CMXSpatialDB::IsConnected();
        // The row's version, read with its values: the update finds the row only as it was shown.
        if (row && row.RowCount() > 0)
            info.version = row.Text(0, "kartovia_row_version");
        for (int i = 0; row && row.RowCount() > 0 && i + 1 < row.FieldCount(); ++i) {
            const std::string name = row.FieldName(i);
            const std::string text = row.TextAt(0, i);
            if (SameName(name, "setof_ugid"))
                info.ugid = text;
            else if (SameName(name, "ufid"))
                info.ufid = text;
            else if (i >= kInheritedColumns) {
                // A null value has no usable type: it is shown empty and left out of an update.
                const int code = row.IsNullAt(0, i) ? 0 : TypeCodeOf(row.FieldType(i));
                info.names.push_back(name);
                info.types.push_back(AttributeTypeName(code));
                info.values.push_back(ValueText(code, text));
                info.stored.push_back(text);
            }
        }
    }
    if (m_pDialog)
        m_pDialog->ShowFeature(info);
    if (bReadFailed)
        MXMessageBox("기본지리정보(Framework) DBMS에서 " + info.className + " " + pEntity->m_strUFID +
                         "의 속성을 읽지 못하였습니다.\n" + CMXSpatialDB::LastError(),
                     "Feature Information", MXPromptIcon::Warning);
}

void CMXFWDFeatureInfoTool::UpdateAttributes()
{
    if (!m_pDialog)
        return;
    const MXFWDFeatureInfo info = m_pDialog->ShownFeature();
    if (info.names.empty() || info.className.empty()) {
        MXMessageBox("Table is not existed");
        return;
    }
    const auto table = Session().FindClass(MXFWDTableOfLayer(info.className));
    if (!table) {
        MXMessageBox("Table is not existed");
        return;
    }
    // Only the values the operator changed are written, each a bound parameter the server
    // converts to its column's type (a text that is no number is refused for a numeric
    // column): another operator's change of another column stays as it is.
    std::string assignments;
    // The row as written comes back: its new version and the values as stored, so that a
    // later update from the same dialog starts from them.
    std::string returning = "xmin::text AS kartovia_row_version";
    std::vector<std::string> params;
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < info.names.size() && i < info.values.size() && i < info.types.size(); ++i) {
        const int code = TypeCodeOf(info.types[i]);
        if (code == 0)
            continue;
        const std::string stored = i < info.stored.size() ? info.stored[i] : std::string();
        if (info.values[i] == ValueText(code, stored))
            continue;
        char* quoted = PQescapeIdentifier(Session().Connection(), info.names[i].c_str(), info.names[i].size());
        if (!quoted)
            continue;
        params.push_back(info.values[i]);
        assignments += (assignments.empty() ? "" : ", ") + std::string(quoted) + " = $" + std::to_string(params.size());
        returning += ", " + std::string(quoted) + "::text AS kartovia_value_" + std::to_string(written.size());
        written.push_back(i);
        PQfreemem(quoted);
    }
    if (params.empty())
        return;
    // The row must still be the one shown: its version, when it was read with one.
    params.push_back(info.ufid);
    std::string condition = "ufid = $" + std::to_string(params.size());
    if (!info.version.empty()) {
        params.push_back(info.version);
        condition += " AND xmin = $" + std::to_string(params.size()) + "::xid";
    }
    const std::string feature = info.className + " " + info.ufid;
    const CMXPgResult result = Session().RunWrite(
        "UPDATE " + table->quoted + " SET " + assignments + " WHERE " + condition + " RETURNING " + returning, params);
    const long nUpdated = result ? result.RowCount() : 0;
    // The update alone is in the transaction: one that was refused (a lock another user
    // holds, a value the column does not take) or found no row changed nothing, and its
    // transaction is rolled back, never committed.
    bool bCommitted = false;
    const std::string refusal = CMXSpatialDB::LastError();
    if (result && nUpdated > 0)
        bCommitted = m_db.CommitTransaction();
    else
        m_db.AbortTransaction();
    if (result && nUpdated > 0 && bCommitted) {
        MXFWDFeatureInfo now = info;
        now.version = result.Text(0, "kartovia_row_version");
        for (std::size_t k = 0; k < written.size(); ++k) {
            const std::size_t i = written[k];
            if (now.stored.size() <= i)
                now.stored.resize(i + 1);
            now.stored[i] = result.Text(0, ("kartovia_value_" + std::to_string(k)).c_str());
            now.values[i] = ValueText(TypeCodeOf(now.types[i]), now.stored[i]);
        }
        m_pDialog->TakeWrittenRow(now);
        // Stored here, but the wait for a standby was cancelled: it may not have it yet.
        if (const std::string note = Session().m_commitNote; !note.empty())
            MXMessageBox(note, "Feature Information", MXPromptIcon::Information);
        return;
    }
    if (result && nUpdated == 0) {
        const CMXPgResult still =
            Session().Run("SELECT 1 AS hit FROM " + table->quoted + " WHERE ufid = $1 LIMIT 1", {info.ufid});
        const char* why = still && still.RowCount() > 0 ? "다른 사용자가 바꾸었습니다" : "다른 사용자가 지웠습니다";
        MXAppendFrameworkLog("errlog.txt", feature + " : " + why);
        MXMessageBox("기본지리정보(Framework) DBMS에 속성을 반영하지 못하였습니다.\n" + feature + ": " + why +
                         "\n객체를 다시 선택하여 지금의 값을 읽은 뒤 고치십시오.",
                     "Feature Information", MXPromptIcon::Warning);
        return;
    }
    if (!result || !bCommitted)
        MXMessageBox("기본지리정보(Framework) DBMS에 속성을 반영하지 못하였습니다.\n" +
                         (result ? CMXSpatialDB::LastError() : refusal),
                     "Feature Information", MXPromptIcon::Warning);
}

bool CMXFWDFeatureInfoTool::DropUnlinked(const CMXLinkedEntities& linked)
{
    if ((!m_pCurrent || linked.Has(m_pCurrent)) && linked.HasAll(m_queue))
        return false;
    Reset();
    if (m_pDialog)
        m_pDialog->Clear();
    return true;
}
