#pragma once
// Copying framework tables from one database to another, every coordinate converted by
// a Coordal transformation on the way. Which tables and columns, and the type of each
// column, come from a transformation table file. Each database is reached through a
// connection of its own, with its own login; rows go to the output as prepared inserts
// with bound values, committed in batches, and a row the output refuses is logged with
// the server's reason while the copy goes on.
#include <functional>
#include <string>
#include <vector>

class ITransformation;
class IMXOperationProgress;

constexpr char MX_FWD_TRANS_TABLE_HEADER[] = "## Mirox Framework Data Transformation Table ##";

// Column type codes of the transformation table.
enum MXFWDTransType
{
    MX_FWD_TRANS_INTEGER = 1,
    MX_FWD_TRANS_DOUBLE = 2,
    MX_FWD_TRANS_STRING = 4,
    MX_FWD_TRANS_POINT = 0x100,
    MX_FWD_TRANS_POLYLINE = 0x200,
    MX_FWD_TRANS_POLYGON = 0x400,
    MX_FWD_TRANS_HPOLYGON = 0x800
};

struct MXFWDTransColumn
{
    std::string name;
    int nType = MX_FWD_TRANS_STRING;
};

struct CMXFWDTransTable
{
    std::string m_strName;
    std::vector<MXFWDTransColumn> m_ColumnList;
};

// Why a transformation table was refused, and the line (from 1) where.
struct MXFWDTransTableError
{
    int nLine = 0;
    std::string reason;
};

// Reads a transformation table (the whole file): the header's 47 bytes, then tokens from
// the 49th byte on, cut at CR, LF, tab, comma, blank and colon: table name, column
// count, then name and type word per column. Appends the tables; false (nothing
// appended, the reason in *pError) for another header, a count that is missing, not a
// number of at least 1 or larger than the pairs left, a type word not known, or a table
// cut short.
bool MXFWDParseTransTable(const std::string& bytes, std::vector<CMXFWDTransTable>& tables,
                          MXFWDTransTableError* pError = nullptr);

// One database as the copy reaches it.
struct MXFWDTransServer
{
    std::string database;
    std::string user;
    std::string password;
};

// The outcome of a copy.
struct MXFWDTransReport
{
    long nRead = 0;
    long nWritten = 0;
    long nFailed = 0;
    // Rows the output held already (by UFID): copied by an earlier run cut short.
    long nSkipped = 0;
    // Per table with failed rows: where they are logged.
    std::vector<std::string> errorFiles;
    bool bCancelled = false;
};

class CMXFWDTransCopy
{
public:
    enum Result
    {
        Done = 0,
        TargetConnectError, // "Target Database Connect Error"
        SourceOpenError,    // "원본 데이터베이스를 열 수 없습니다."
        NoRecords,          // "변환할 레코드가 없습니다."
        ReadError,          // "%s DB에서 데이터 추출및 변환 중 오류 발생"
        WriteError,         // "%s DB에 데이터 입력 중 오류 발생"
        Cancelled
    };

    // Copies the tables; each coordinate goes through the transformation. With the
    // output's UGID counter M at 1 or more, setof_UGID and UGID columns get M + value +
    // 1. At the end the output's counter covers every UGID it holds. A row of a table
    // with a UFID column that the output holds already is skipped and counted (a rerun
    // after a run cut short copies the rest only, its UGIDs shifted as the first run
    // shifted them).
    Result Run(const MXFWDTransServer& input, const MXFWDTransServer& output,
               const std::vector<CMXFWDTransTable>& tables, ITransformation& transformation,
               IMXOperationProgress* pProgress = nullptr);

    // Rows per commit, and the statement text after which a commit comes at once.
    int m_nBatchRows = 100;
    std::size_t m_nBatchBytes = 1048576;
    // Where failed rows are logged ("<table>.err"); empty: the client's log folder.
    std::string m_strErrorFolder;
    MXFWDTransReport m_report;
    // The server's text of the failure that ended the run.
    std::string m_strError;
    // The table whose reading failed.
    std::string m_strTable;
};
