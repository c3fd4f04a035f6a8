// Connection, transactions, the UGID counter and the class catalogue.
#include "FrameworkData/MXSpatialDB.h"

#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <limits>

namespace {

// The framework database client here is a thin layer over one process-wide session object: each
// CMXSpatialDB member fetches it through Session() and reads or changes its state, so separate
// CMXSpatialDB objects see the same connection, login, UGID and report. Login only stores the
// credentials; Restart uses them to connect and then settles what depends on the connected
// database. Plain reads go through Run, while statements that must stay in the open transaction go
// through RunWrite and last until a commit or abort. Class names are resolved by FindClass first,
// and only the quoted name or the oid it returns enters a statement.
CMXFrameworkSession& Session()
{
    return CMXFrameworkSession::Instance();
}

// The declared type of 면객체.boundary tells an hpolygon store from a polygon store.
bool BoundaryIsHPolygon()
{
    // Without the area class there is no column to inspect, so the store counts as a plain polygon
    // store.
    const auto area = Session().FindClass("면객체");
    if (!area)
        return false;
    const CMXPgResult result =
        Session().Run("SELECT t.typname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t "
                      "ON t.oid = a.atttypid WHERE a.attrelid = $1 AND a.attname = 'boundary' "
                      "AND NOT a.attisdropped",
                      {std::to_string(area->oid)});
    return result.Text(0, "typname") == "hpolygon";
}

std::vector<std::string> Column(const CMXPgResult& result, const char* column)
{
    std::vector<std::string> values;
    for (int i = 0; i < result.RowCount(); ++i)
        values.push_back(result.Text(i, column));
    return values;
}

bool FitsInt(long long value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

// Both values are saved even for a null window, so the destructor can restore them without a
// condition. Scopes must end in reverse order of creation, as local objects do, or an outer window
// would be put back too late.
CMXSpatialDB::CCancelScope::CCancelScope(IMXOperationProgress* pProgress)
    : m_pPrevious(Session().m_pWaitProgress), m_bPreviousStop(Session().m_bStopWanted)
{
    if (pProgress) {
        Session().m_pWaitProgress = pProgress;
        // A stop left over from the enclosing scope would otherwise make Cancelled() true before
        // this window was ever used.
        Session().m_bStopWanted = false;
    }
}

CMXSpatialDB::CCancelScope::~CCancelScope()
{
    Session().m_pWaitProgress = m_pPrevious;
    // The flag of this scope is lost here, so Cancelled() has to be asked while the scope is still
    // alive.
    Session().m_bStopWanted = m_bPreviousStop;
}

bool CMXSpatialDB::CCancelScope::Cancelled()
{
    return Session().m_bStopWanted;
}

bool CMXSpatialDB::Login(const std::string& user, const std::string& password)
{
    if (user.empty())
        return false;
    CMXFrameworkSession& session = Session();
    // Wiped before the assignment, because assigning a longer string may move to a new buffer and
    // leave the old characters in freed memory.
    MXWipeText(session.m_password);
    session.m_user = user;
    session.m_password = password;
    return true;
}

bool CMXSpatialDB::Restart(std::string database)
{
    CMXFrameworkSession& session = Session();
    if (!session.Connect(database)) {
        // A copy, since the hints for the operator are appended to it and LastError must keep the
        // original text.
        std::string text = session.m_lastError;
        // The password is never sent in clear to a network host by default: say what
        // the operator may choose instead.
        const std::string redirect = MXFrameworkAddressFromEnvironment(MXFrameworkServerSetting());
        if (text.find("does not support SSL") != std::string::npos && !redirect.empty())
            text += "\n서버가 암호화(TLS)를 지원하지 않아 접속하지 않았습니다. 환경 변수 PGHOSTADDR(또는 서비스 "
                    "파일의 hostaddr)가 접속을 소켓 대신 TCP 주소 " +
                    redirect + "(으)로 보내므로, 그곳으로는 암호화 없이 비밀번호를 보내지 않습니다.";
        else if (text.find("does not support SSL") != std::string::npos)
            text += "\n서버가 암호화(TLS)를 지원하지 않아 접속하지 않았습니다. 암호화되지 않은 연결에서는 "
                    "비밀번호가 평문으로 전송될 수 있습니다. 그래도 이 서버에 접속하려면 접속 대화상자의 SSL "
                    "Mode에서 prefer를 고르십시오.";
        MXMessageBox(text, "Warning!!", MXPromptIcon::Warning);
        return false;
    }
    // Asked only after Connect has succeeded, as it queries the new connection. A failed Restart
    // returns earlier and leaves the flag of the previous connection in place.
    session.m_bHPolygonStore = BoundaryIsHPolygon();
    // A commit left without an answer on an earlier connection to this database: the
    // server now tells whether it was stored.
    if (const std::string told = session.ResolveUnknownCommits(); !told.empty())
        MXMessageBox(told, "Kartovia", MXPromptIcon::Information);
    return true;
}

bool CMXSpatialDB::Shutdown()
{
    CMXFrameworkSession& session = Session();
    // Taken before Disconnect, which would make the answer false. The result says whether a
    // connection was open; the login is forgotten either way.
    const bool bWasConnected = session.IsConnected();
    session.Disconnect();
    MXWipeText(session.m_password);
    session.m_user.clear();
    return bWasConnected;
}

bool CMXSpatialDB::IsConnected()
{
    return Session().IsConnected();
}

std::string CMXSpatialDB::LastError()
{
    return Session().m_lastError;
}

void CMXSpatialDB::ResetReadReport()
{
    Session().m_readReport = MXFrameworkReadReport();
}

// The reference is to the session's live report: later selections and ResetReadReport change what
// the caller sees through it.
const MXFrameworkReadReport& CMXSpatialDB::GetReadReport()
{
    return Session().m_readReport;
}

const char* MXFrameworkSkipName(MXFrameworkSkip reason)
{
    switch (reason) {
    case MXFrameworkSkip::NullGeometry:
        return "도형 없음(NULL)";
    case MXFrameworkSkip::Empty:
        return "빈 도형(EMPTY)";
    case MXFrameworkSkip::MultiPart:
        return "다중 도형(MULTI)";
    case MXFrameworkSkip::Curved:
        return "곡선 도형(CURVE)";
    case MXFrameworkSkip::ZOrM:
        return "3차원 도형(Z/M)";
    case MXFrameworkSkip::BadCoordinate:
        return "잘못된 좌표(NaN, 무한대, 범위 밖)";
    case MXFrameworkSkip::OtherKind:
        return "다른 종류의 도형";
    default:
        return "읽을 수 없는 도형";
    }
}

long MXFrameworkReadReport::SkippedCount() const
{
    long nCount = 0;
    for (const long n : skipped)
        nCount += n;
    return nCount;
}

std::string MXFrameworkReadReport::Summary() const
{
    std::string text = "객체 " + std::to_string(nRead) + "개를 읽었습니다.";
    if (SkippedCount() > 0) {
        // With 2 rows under NullGeometry and 1 under Curved, the line ends in "3개: 도형 없음(NULL) 2개,
        // 곡선 도형(CURVE) 1개".
        text += "\n건너뛴 행 " + std::to_string(SkippedCount()) + "개:";
        for (std::size_t i = 0; i < skipped.size(); ++i)
            if (skipped[i] > 0)
                text += std::string(" ") + MXFrameworkSkipName(static_cast<MXFrameworkSkip>(i)) + " " +
                        std::to_string(skipped[i]) + "개,";
        // Drops the last comma. A total above zero means at least one reason was written, and the
        // comma is a single byte, so no Korean character is cut.
        text.pop_back();
    }
    // The server's own words for each statement that failed (the same text once).
    std::vector<std::string> shown;
    for (const std::string& error : errors)
        if (std::find(shown.begin(), shown.end(), error) == shown.end())
            shown.push_back(error);
    for (const std::string& error : shown)
        text += "\n서버 오류: " + error;
    return text;
}

bool CMXSpatialDB::IsHPolygonStore()
{
    return Session().m_bHPolygonStore;
}

int CMXSpatialDB::GetCurrentUGID()
{
    return Session().m_nCurrentUGID;
}

void CMXSpatialDB::SetCurrentUGID(int nUGID)
{
    Session().m_nCurrentUGID = nUGID;
}

std::string CMXSpatialDB::GetConnectedDatabaseName()
{
    return Session().m_connectedDatabase;
}

void CMXSpatialDB::SetConnectedDatabaseName(const std::string& name)
{
    Session().m_connectedDatabase = name;
}

bool CMXSpatialDB::CommitTransaction()
{
    return Session().Commit();
}

bool CMXSpatialDB::AbortTransaction()
{
    return Session().Abort();
}

bool CMXSpatialDB::ExecuteAndCommit(const std::string& statement, const std::vector<std::string>& params)
{
    const bool bRan = static_cast<bool>(Session().RunWrite(statement, params));
    // The commit stands first in the condition on purpose: with bRan first, a refused statement
    // would skip the commit and leave the earlier writes of the transaction pending.
    return CommitTransaction() && bRan;
}

// The lock sits in a subquery because PostgreSQL refuses FOR UPDATE beside an aggregate. RunWrite
// is needed too, since a plain read ends its transaction at once and would release the row. A 0
// may be a real counter value, so callers tell failure by pSucceeded.
int CMXSpatialDB::GetMaxSoid(bool* pSucceeded)
{
    // FOR UPDATE holds the counter row until the transaction ends: a second writer waits
    // here and then reads the value this one writes back.
    const CMXPgResult result =
        Session().RunWrite("SELECT max(soid) AS soid FROM (SELECT soid FROM framework_info FOR UPDATE) AS counter");
    const auto soid = result.Integer(0, "soid");
    const bool bOk = soid && FitsInt(*soid);
    if (pSucceeded)
        *pSucceeded = bOk;
    // Only when the statement itself ran; otherwise the server's own text would be overwritten.
    if (!bOk && result)
        Session().RecordError("framework_info", "framework_info has no soid");
    return bOk ? static_cast<int>(*soid) : 0;
}

bool CMXSpatialDB::SetFrameworkSoid(int nValue)
{
    const CMXPgResult result = Session().RunWrite("UPDATE framework_info SET soid = $1", {std::to_string(nValue)});
    // An UPDATE that matches no row is no error for the server, so an empty framework_info is
    // detected by the row count.
    return result && result.AffectedRows() > 0;
}

bool CMXSpatialDB::ResetFrameworkSoid()
{
    long long largest = 0;
    for (const char* table : {"면객체", "선객체", "점객체"}) {
        const auto found = Session().FindClass(table);
        if (!found)
            continue;
        const CMXPgResult result = Session().Run("SELECT max(ugid) AS ugid FROM " + found->quoted);
        // max() over an empty table is NULL and leaves the running maximum alone.
        if (const auto ugid = result.Integer(0, "ugid"))
            largest = std::max(largest, *ugid);
    }
    // The clamp comes before the cast: a ugid of 3000000000 gives 2147483647 instead of a wrapped
    // value. Nothing is committed here.
    return SetFrameworkSoid(static_cast<int>(std::min<long long>(largest, std::numeric_limits<int>::max())));
}

// False has two meanings: with *pFailed false the UFID is taken, with *pFailed true the question
// was not answered.
bool CMXSpatialDB::IsUFIDFree(const std::string& ufid, const std::string& table, bool* pFailed)
{
    std::string name = table;
    name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
    const auto found = Session().FindClass(name);
    CMXPgResult result;
    if (found)
        result = Session().Run("SELECT 1 AS hit FROM " + found->quoted + " WHERE ufid = $1 LIMIT 1", {ufid});
    else if (Session().IsConnected())
        Session().RecordError(name, "no such class");
    if (pFailed)
        *pFailed = !result;
    return result && result.RowCount() == 0;
}

std::string CMXSpatialDB::GetSuperClassName(const std::string& className)
{
    const auto found = Session().FindClass(className);
    if (!found)
        return std::string();
    // A class may inherit from several parents; the lowest inhseqno is the first one declared. A
    // class without a parent and an unknown class both give an empty name.
    const CMXPgResult result = Session().Run(
        "SELECT p.relname FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class p ON p.oid = i.inhparent "
        "WHERE i.inhrelid = $1 ORDER BY i.inhseqno LIMIT 1",
        {std::to_string(found->oid)});
    return result.Text(0, "relname");
}

std::vector<std::string> CMXSpatialDB::GetSubClassNames(const std::string& className)
{
    const auto found = Session().FindClass(className);
    if (!found)
        return {};
    // Catalogue order: the order in which the subclasses were made.
    return Column(Session().Run("SELECT c.relname FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class c "
                                "ON c.oid = i.inhrelid WHERE i.inhparent = $1 ORDER BY c.oid",
                                {std::to_string(found->oid)}),
                  "relname");
}

std::vector<std::string> CMXSpatialDB::GetAttributeNames(const std::string& className)
{
    const auto found = Session().FindClass(className);
    if (!found)
        return {};
    // Positive attnum leaves out system columns such as ctid and xmin; dropped columns keep their
    // catalogue row and must be filtered out. Inherited columns are listed as well.
    return Column(Session().Run("SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = $1 AND attnum > 0 "
                                "AND NOT attisdropped ORDER BY attnum",
                                {std::to_string(found->oid)}),
                  "attname");
}
