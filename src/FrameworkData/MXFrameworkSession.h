#pragma once
// The one connection of the process to the framework database and the values every
// CMXSpatialDB shares. Internal to the framework client: commands use CMXSpatialDB.
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/MXOperationProgress.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMXEntity;
struct pg_conn;
struct pg_result;

// A statement's result; empty when the server refused the statement.
class CMXPgResult
{
public:
    CMXPgResult() = default;
    explicit CMXPgResult(pg_result* result);

    explicit operator bool() const { return m_result != nullptr; }
    int RowCount() const;
    // Rows changed by an insert, update or delete.
    long AffectedRows() const;
    bool IsNull(int nRow, const char* column) const;
    // The text of the named column; empty for null or a missing column.
    std::string Text(int nRow, const char* column) const;
    // The named column as an integer; nullopt for null, a missing column or a value
    // outside int.
    std::optional<long long> Integer(int nRow, const char* column) const;
    // Columns by position, for rows whose layout only the catalogue knows.
    int FieldCount() const;
    // The server's type oid of the column.
    unsigned int FieldType(int nField) const;
    std::string FieldName(int nField) const;
    bool IsNullAt(int nRow, int nField) const;
    std::string TextAt(int nRow, int nField) const;
    // The column's position (-1 when missing), and a value by position without a copy:
    // valid while the result lives, empty for null. For reading many rows.
    int FieldNumber(const char* column) const;
    std::string_view ViewAt(int nRow, int nField) const;

private:
    struct Clear
    {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> m_result;
};

// A class (table) of the database, as its catalogue names it.
struct MXFrameworkClass
{
    unsigned int oid = 0;
    // The name quoted as an identifier, ready for a statement.
    std::string quoted;
};

// The server the connections go to: the host and port kept in the settings (section
// "Framework", values "Host" and "Port"), each left to libpq's environment (PGHOST,
// PGPORT, a service file) when empty. The password is never kept there.
//
// The connection's TLS mode is the value "SSLMode": require (the default: never without
// TLS, so the password never crosses the network in clear), verify-full (TLS with the
// server's certificate checked against its host name) or prefer (TLS when the server
// offers it, else none: a server that asks for the password in clear then gets it).
// A mode weaker than require holds only for the server it was chosen for (the value
// "SSLModeHost", "host:port" as typed, both typed): a connection to any other host, or
// to a host or port left to the environment, that is not the local socket still requires
// TLS.
struct MXFrameworkServer
{
    std::string host;
    std::string port;
    std::string sslMode = "require";
    // "host:port" of the server the operator let go without TLS; empty: none.
    std::string clearTextHost;
};
MXFrameworkServer MXFrameworkServerSetting();
void MXSetFrameworkServerSetting(const MXFrameworkServer& server);
// The TLS modes offered, the default first.
const std::vector<std::string>& MXFrameworkSslModes();
// Whether the mode may send a password without TLS (prefer, allow, disable).
bool MXFrameworkSslModeAllowsClearText(const std::string& mode);
// The key of the server a weaker mode is chosen for: "host:port" as typed; empty when
// the host or the port is left to the environment (no weaker mode holds then).
std::string MXFrameworkServerKey(const MXFrameworkServer& server);
// Whether connections to the server go over the local Unix socket (no network): its
// host, or libpq's (PGHOST, a service), is empty or a socket folder.
bool MXFrameworkGoesOverLocalSocket(const MXFrameworkServer& server);
// The address libpq would take from the environment or a service file (PGHOSTADDR, a
// service's hostaddr) for a server whose hosts are all sockets: the connection then goes
// over TCP to that address, and no weaker TLS mode holds for it. Empty when none applies
// (the program gives hosts on the network their addresses itself).
std::string MXFrameworkAddressFromEnvironment(const MXFrameworkServer& server);
// The TLS mode a connection to the server is made with: the chosen one, except that a
// mode weaker than require becomes require for a network host it was not chosen for.
std::string MXFrameworkEffectiveSslMode(const MXFrameworkServer& server);

// The time limits of every connection, in seconds, from the settings (section
// "Framework"): "ConnectTimeout" (default 10) for making the connection, "StatementTimeout"
// (default 600) for one statement, "LockTimeout" (default 30) for waiting on a row or
// table another user holds. 0 means no limit. A TCP connection also sends keepalives, so
// a server that is gone is noticed within about a minute.
struct MXFrameworkLimits
{
    int nConnectSeconds = 10;
    int nStatementSeconds = 600;
    int nLockSeconds = 30;
};
MXFrameworkLimits MXFrameworkLimitsSetting();

// Looks a host name up: its addresses as numeric text, empty when it has none. Run on a
// thread of its own, never the window's: the connection waits for it as for the server
// (connect limit, Cancel). Null restores the system resolver; tests put one of their own
// in front.
using MXFrameworkResolver = std::function<std::vector<std::string>(const std::string& host)>;
void MXSetFrameworkResolver(MXFrameworkResolver resolver);

// Opens a connection to the database of the set server with that login (password in
// memory only, client encoding UTF8, application name "Kartovia 2.2", the TLS mode and
// time limits of the settings). The connection is made without blocking: it ends at the
// connect limit, and at the Cancel of the progress window (when given) or of the wait
// window that a connection slow to come shows. The hosts of a list are tried one after
// the other, in order, all within the one limit: a name is looked up only when its turn
// comes, just as watched (never inside libpq's connect call), and the connection goes to
// the addresses found while the certificate is still checked against the name.
// The connection is in non-blocking mode:
// what is sent goes out while MXAwaitFrameworkResult waits. Null with the server's
// reason in error when it fails.
pg_conn* MXConnectFramework(const std::string& database, const std::string& user, const std::string& password,
                            std::string& error, IMXOperationProgress* pProgress = nullptr);

// Waits for the answer to what was sent on the connection, sending what is still to go.
// While it waits, the progress window (when given) is asked for Cancel every tenth of a
// second; without one, a wait past half a second shows the wait window (see
// MXSetFrameworkWaitWindow) with its own Cancel. A Cancel (or bStopWanted set already)
// asks the server to stop the statement (bCancelSent set; bStopWanted set when the
// Cancel was the given window's). A wait past the statement limit of the settings (plus
// a few seconds' grace) is cancelled the same way (*pTimedOut set). The request to stop
// goes over a connection of its own, made without blocking: it never holds the program.
// Failed: the connection broke; given up: the server did not answer the cancel within
// three seconds (the caller closes the connection).
enum class MXAwaitOutcome
{
    Ready,
    Failed,
    GivenUp
};
MXAwaitOutcome MXAwaitFrameworkResult(pg_conn* conn, IMXOperationProgress* pProgress, bool& bStopWanted,
                                      bool& bCancelSent, bool* pTimedOut = nullptr);
// What a connection found out of a commit left unknown: stored; not stored (what it sent
// may go again); or, for a commit that only deleted, not done on this server, whose
// deletes go again as they are and find rows another server of the database already
// lost (deleting a row that is gone changes nothing).
enum class MXSettledCommit
{
    Stored,
    NotStored,
    DeletesToSendAgain
};
// How a commit ended. Unknown: the COMMIT was sent and no answer came (the connection
// was given up or broke): the transaction may or may not have been stored.
enum class MXCommitOutcome
{
    Committed,
    RolledBack,
    Unknown
};

class CMXFrameworkSession
{
public:
    static CMXFrameworkSession& Instance();

    // Whether the connection is open and still alive: a connection the server has ended
    // is noticed here (without a round trip) and released.
    bool IsConnected();
    // Opens a connection with the kept login and checks that the database holds the
    // framework tables and PostGIS; on success it replaces the current one. On failure
    // the current connection stays; LastError names what is missing or the server's text.
    bool Connect(const std::string& database);
    void Disconnect();

    // Runs one statement with its values bound. Outside a transaction it runs on its own
    // (a read ends its transaction at once); inside one it runs in a savepoint, so a
    // refused statement is undone alone and the transaction goes on. The refusal is
    // recorded in LastError and the error log.
    CMXPgResult Run(const std::string& statement, const std::vector<std::string>& params = {});
    // As Run, for a statement that changes data: it opens the transaction when none is
    // open. The transaction ends with Commit or Abort.
    CMXPgResult RunWrite(const std::string& statement, const std::vector<std::string>& params = {});
    // Writes rows with COPY (copy: "COPY table (columns) FROM STDIN"; rows in its text
    // form, one line each) in a savepoint of the write transaction, as RunWrite runs a
    // statement, and then runs the statement `then` in the same savepoint (values written
    // in it, none bound; empty: none): what it reads of the copied rows carries the version
    // they got. The number of rows copied and then's result; nullopt when the server
    // refused (recorded as RunWrite records it), or when it takes no COPY into the table (a
    // row-security policy): then *pNoCopy is set, nothing is recorded and the caller writes
    // the rows another way.
    // A refusal the server ties to a line of the rows (a statement time-out or a trigger's
    // refusal while it took that row) names the row's feature, as fnRowName (line from 1)
    // gives it, never the line's data.
    // before: statements run in the savepoint ahead of the COPY (empty: none), such as the
    // making of a temporary table the rows go to; a login that may make none (no TEMP
    // privilege) counts as a table that takes no COPY.
    std::optional<long> CopyWrite(const std::string& copy, const std::string& rows, const std::string& then,
                                  CMXPgResult& thenResult, bool* pNoCopy,
                                  const std::function<std::string(long nLine)>& fnRowName = {},
                                  const std::string& before = {});
    // The line of the COPY's rows (from 1) the last refusal names; nullopt when it names none.
    std::optional<long> RefusedCopyLine() const;
    // The SQLSTATE of the last refusal; empty when the last statement went through.
    const std::string& LastSqlState() const { return m_lastSqlState; }
    // Whether the login may make temporary tables in the database (the TEMP privilege):
    // asked of the server once per connection, without trying (a refused try would leave
    // an error in the server's log at every large send).
    bool MayMakeTemporaryTables();
    // Runs one SELECT in a read-only transaction (or a read-only step of the open one):
    // whatever it calls, it cannot change data, and an open transaction stays writable
    // afterwards. Anything but a SELECT is refused unrun.
    CMXPgResult RunReadOnly(const std::string& statement, const std::vector<std::string>& params = {});
    // Opens the transaction of a write when none is open.
    bool BeginWrite();
    bool InTransaction() const;
    // End the open transaction (nothing to do without one). A refused commit rolls back.
    // A commit left without an answer is remembered (its transaction id): the next
    // connection to the same database says whether it was stored (ResolveUnknownCommits).
    bool Commit();
    MXCommitOutcome CommitWithOutcome();
    bool Abort();
    // Begins a savepoint for work of several steps (large objects), opening the
    // transaction when none is open; EndStep releases it or rolls back to it.
    bool BeginStep();
    void EndStep(bool bKeep);

    // The class of that name in the catalogue (tables visible on the search path).
    std::optional<MXFrameworkClass> FindClass(const std::string& name);

    // Why the text cannot be stored as it is in the database of the open connection, for
    // the operator: a NUL byte, bytes that are no UTF-8 (text of another code page), a
    // byte the map's reading could not convert (kept as its stand-in), or a character
    // the server's encoding lacks. Empty when it can. Asks the server nothing.
    std::string Unstorable(std::string_view text) const;

    // Records a failure: kept for LastError and appended to the error log.
    void RecordError(const std::string& what, const std::string& message);
    // What to tell of a class or statement that could not be reached: the lost
    // connection when the server went away, else the reason given.
    std::string Unreachable(const std::string& why) const;

    // While set, a statement waiting for the server asks the progress window for Cancel
    // (and keeps the window alive); a Cancel asks the server to stop the statement, and
    // when the server does not answer that either within a few seconds the connection is
    // given up. The statement then fails as cancelled.
    IMXOperationProgress* m_pWaitProgress = nullptr;
    // The operator pressed Cancel while m_pWaitProgress was watched: later waits of the
    // same work are cancelled at once. Cleared with m_pWaitProgress.
    bool m_bStopWanted = false;

    // Row versions (the server's xmin) of geometry rows, kept by the entity that was read
    // from the row or written to it: an update or delete of the row must find it as that
    // entity saw it. Reading the row again gives the new entity its own version and never
    // touches the one an older entity (or an edit record holding it) keeps. Versions noted
    // inside a transaction count once it is committed. nullopt forgets.
    void NoteRowVersion(const CMXEntity* entity, const std::string& table, const std::string& ufid,
                        std::optional<std::uint32_t> version);
    // Room for the versions of so many rows about to be noted (a batch's).
    void ExpectRowVersions(std::size_t nRows);
    // The version the entity saw of the row of that table and UFID; nullopt when it saw
    // none (or saw another row).
    std::optional<std::uint32_t> RowVersion(const CMXEntity* entity, const std::string& table,
                                            const std::string& ufid) const;
    // Forgets what the entities saw (they are about to be freed).
    void ForgetRowVersions(const std::vector<const CMXEntity*>& entities);
    // A geometry row the open transaction deleted: should its commit go unanswered, the
    // rows being gone from a server tells that what it did is there.
    void NoteDeletedRow(const std::string& table, const std::string& ufid);
    // How many versions are kept (for the tests of their release).
    std::size_t KeptRowVersions() const { return m_versions.size(); }

    pg_conn* Connection() const { return m_pConn; }
    // Statements sent to the server since the program started (each a round trip):
    // what the tests of batching count.
    std::size_t RoundTrips() const { return m_nRoundTrips; }

    // A row a transaction wrote, with the version (xmin) it gave the row.
    struct WrittenRow
    {
        std::string table;
        std::string ufid;
        std::uint32_t version = 0;
    };
    // The commits whose outcome is unknown, until a connection to their database tells.
    struct UnknownCommit
    {
        // The database's identity (see m_identity) and how it is named to the operator.
        std::string identity;
        std::string label;
        // The mark the transaction wrote beside its edits (a random token in the table of
        // commit marks): a server that holds it has the commit, whatever was done to the
        // rows since; one that lacks it (and is not finishing it) does not. Empty: the
        // login could write no mark, and the server's word on the id, its timeline and
        // WAL position and the rows as the commit left them must agree instead.
        std::string token;
        std::string xid;
        // The server's timeline and WAL insert position just before the COMMIT went out;
        // empty when the login may not read them.
        std::string timeline;
        std::string walPosition;
        // The rows the transaction wrote, as it left them: a server that holds one of them
        // so has the commit.
        std::vector<WrittenRow> rows;
        // The geometry rows it deleted (version 0): when it wrote none, a server without
        // any of them holds what it did, and one with them may be sent the deletes again
        // (deleting rows already gone changes nothing).
        std::vector<WrittenRow> deleted;
        // Whose commit it was, for the operator ("지도 'a.kvs'"); empty: not said.
        std::string what;
        // The line last told of it on the open connection: a commit still pending is told
        // once, not at every send.
        std::string told;
        // The open connection's server lacks its mark and is not finishing it: not stored
        // there (another server of the database may still have it). Cleared at connect.
        bool bNotHere = false;
        // The open connection's server is still finishing it: nothing may go again there
        // until it has. Cleared at connect.
        bool bFinishingHere = false;
        // The edit history the commit was sent from (not owned; only compared).
        const void* pOwner = nullptr;
        // Told what became of it, once a connection has found out (the send that made it
        // lets its history go or keeps it).
        std::function<void(MXSettledCommit)> fnResolved;
    };
    std::vector<UnknownCommit> m_unknownCommits;
    // On a connection to the database of unknown commits (by whatever route: the host's
    // name, its address or the local socket): asks the server whether they were stored;
    // the text to tell the operator, empty when there is nothing new to tell. A commit
    // with its mark is stored where the mark is found, whatever other users did to its
    // rows since; where the mark is missing and the server is not finishing the commit,
    // it is not stored on that server: for good (sent again as it is) where the server
    // also carries on from where the commit left (its timeline, its WAL past the commit's
    // position) and says the transaction was rolled back, else with bNotHere set (the send
    // asks whether to send it again there: another server of the database, the one it went
    // to, may still hold it). Without a mark, a commit is
    // stored only where its rows are found as it left them on a server that carries on
    // from where the commit left (its timeline, its WAL past the commit's position) and
    // says the transaction committed, and not stored where that server rolled it back. A
    // commit that only deleted is settled on any server of the database: stored where its
    // rows are gone, to be sent again where they are still there.
    std::string ResolveUnknownCommits();
    // Lets go of the history's unknown commit without a word from a server: the operator
    // chose to send it again to the server of the open connection, or to let it go.
    void ReleaseUnknownCommit(const void* pOwner);
    // The identity of the database of the open connection, read at connect: the server's
    // system identifier and the database's name, so that every route to the same database
    // is known as one (without the right to read the identifier: the server reached, by
    // host and port). m_identityLabel names it for the operator.
    std::string m_identity;
    std::string m_identityLabel;
    bool m_bSystemIdentity = false;
    // Whether the login may read the server's WAL position and timeline.
    bool m_bReadsWal = false;
    // Whether every commit writes its mark: the database has the table of commit marks
    // (kartovia_commit_marks) and the login may write it; else whether the login may make
    // the table (the first commit that writes does).
    bool m_bMarks = false;
    bool m_bMayMakeMarks = false;
    // What the last commit that succeeded had to say besides (the server cancelled its
    // wait for a standby at the operator's Cancel: stored here, perhaps not yet there).
    std::string m_commitNote;

    std::string m_user;
    std::string m_password;
    bool m_bHPolygonStore = false;
    int m_nCurrentUGID = 0;
    std::string m_connectedDatabase;
    // The server setting the open connection was made with.
    MXFrameworkServer m_connectedServer;
    std::string m_lastError;
    // What the selections read since the caller last reset it.
    MXFrameworkReadReport m_readReport;
    // Column names of classes by oid, as the catalogue spells them (kept per connection).
    std::map<unsigned int, std::vector<std::string>> m_columns;

private:
    CMXFrameworkSession() = default;
    ~CMXFrameworkSession();
    // Runs a statement inside the open transaction, in a savepoint.
    CMXPgResult RunInStep(const std::string& statement, const std::vector<std::string>& params);
    // Runs transaction control.
    bool RunControl(const char* statement);
    // Releases a connection the server has ended.
    void DropIfLost();
    // Waits for the server's answer to what was sent, watching m_pWaitProgress; false
    // when the connection was lost or given up.
    bool AwaitResult();
    // Collects the result of one statement sent (the last of several); null on failure.
    pg_result* TakeResult(std::string& error);
    // Keeps the server's code and context of a refused statement (for the lock waits).
    void NoteRefusal(const pg_result* result);
    // The refusal said for the operator: a lock wait names the feature and who holds it,
    // as far as the server tells; during a write (bWrite) any other refusal is said in
    // Korean (RefusalText). Otherwise the server's error as it is.
    std::string Explained(const std::string& statement, const std::string& error, bool bWrite);
    // The last refusal of the server in Korean: what it means, the UFID the server names,
    // and the server's own words (never the data it was given) in brackets.
    std::string RefusalText() const;
    // The UFID of the row a refusal's detail shows, by the position of the ufid column in
    // the refused table (m_lastRowUfid; empty when it shows none).
    void FindRefusedRowUfid();
    // Whether statements now run for a write (a transaction that may write, not a
    // read-only step): their refusals are said in Korean.
    bool Writing() const { return InTransaction() && !m_bReadOnlyStep; }
    // Whether a value bound to a statement holds a NUL byte, which would end it there:
    // the statement is refused unsent (recorded as a refusal is).
    bool RefuseCutValues(const std::string& statement, const std::vector<std::string>& params);
    // Who holds the lock of a row whose xmax is that (a transaction id or a MultiXact), by
    // user, application and address; several holders apart by "; ". Empty when not
    // known for certain.
    std::string LockHolders(const std::string& xmax, unsigned int relation);
    // Closes a connection given up (the server did not answer even the cancel).
    void GiveUp();

    std::size_t m_nRoundTrips = 0;
    std::string m_lastSqlState;
    std::string m_lastContext;
    std::string m_lastPrimary;
    std::string m_lastDetail;
    // The table the last refusal names, and the UFID of the row its detail shows
    // ("Failing row contains (...)"), found by the table's columns.
    std::string m_lastTable;
    std::string m_lastRowUfid;
    bool m_bReadOnlyStep = false;
    // Whether the login may make temporary tables; unknown until first asked.
    std::optional<bool> m_bTemporaryTables;
    bool m_bExplaining = false;

    // The connection was lost (not closed by the program) since the last connect.
    bool m_bLost = false;
    bool m_bCancelled = false;
    // The last wait ran out of time (the program cancelled it).
    bool m_bTimedOut = false;
    // The database of the open connection, and the encoding the server keeps text in.
    std::string m_database;
    std::string m_serverEncoding;

    pg_conn* m_pConn = nullptr;
    std::map<std::string, MXFrameworkClass> m_classes;
    struct SeenRow
    {
        std::string table;
        std::string ufid;
        std::optional<std::uint32_t> version;
    };
    std::unordered_map<const CMXEntity*, SeenRow> m_versions;
    std::unordered_map<const CMXEntity*, SeenRow> m_pendingVersions;
    std::vector<WrittenRow> m_pendingDeleted;
};

// The per-user folder of the framework client's logs ($XDG_STATE_HOME/Kartovia, by
// default ~/.local/state/Kartovia), made when missing.
std::string MXFrameworkLogFolder();
// Appends the line and CR LF to the named log of that folder.
void MXAppendFrameworkLog(const std::string& fileName, const std::string& line);
// Overwrites the text's bytes before it is released (the password).
void MXWipeText(std::string& text);
// The text as the operator is shown it: its characters, with a NUL as \0 and every byte
// that is no part of UTF-8 as \xHH.
std::string MXFrameworkShownText(std::string_view text);
// A text array literal of the server ({"a","b"}): every element double-quoted, '"' and '\\'
// escaped, for a list bound as one parameter.
std::string MXFrameworkTextArray(const std::vector<std::string>& elements);
// Whether a column of this server type (pg_type oid) has its text copied from one attribute
// row to the next; others (times, large objects) are left to their defaults in the new row.
bool MXFrameworkCopiesColumnType(unsigned int oid);
