#pragma once
// The attribute auto insertion: one field of the records of every entity of a system
// layer is filled in one run - from a text or a symbol lying on the entity, from a
// value computed from the entity itself, or with a fixed text - as the operator sets
// it up field by field, or as an "Attribute Define Table" file lists it. The same
// object joins the rows of a workbook's sheets to entities through label texts, and
// copies river names and flow attributes from river centre lines.
//
// Problems met during a run become log lines; the table, workbook and river runs
// write them to an error file (a path's file name lower-cased, its last three
// characters replaced by "err").
//
// Every value goes into its row through one attribute writer (CMXAttributeWriter): stored
// whole or the row refused, never cut. A refused row is a log line and is counted; the
// closing line of a run says how many rows were stored and how many were not, and says
// the run is complete only when every row was stored. What a run wrote is one step of the
// edit history.
#include "Database/MXWorkbookStore.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMXAttributeWriter;
class CMXDBEngine;
class CMXDBEngineArray;
class CMXUndoManager;
class CMXEntity;
class CMXLine;
class CMXPolygon;
class CMXSystemLayer;
class CMXUserLayer;
class CMXVectorEngine;
class CMXVertex;

enum MXInsertType : int
{
    MX_INSERT_NONE = 0,
    MX_INSERT_OTHER_TEXT = 1,
    MX_INSERT_OTHER_SYMBOL = 2,
    MX_INSERT_SELF = 3,
    MX_INSERT_FIXED = 4,
};

// The type texts of the field list and of define tables (case-sensitive).
inline constexpr const char* MX_INSERT_TYPE_TEXTS[] = {"NONE", "OTHER_TEXT", "OTHER_SYMBOL", "SELF", "FIXED"};

// The computed-value keywords, in the order they are matched.
inline constexpr const char* MX_SELF_KEYWORDS[] = {"MX_ANGLE",
                                                   "MX_AREA",
                                                   "MX_WIDTH",
                                                   "MX_LENGTH",
                                                   "MX_LAYERCODE",
                                                   "MX_ZVALUE(symbol)",
                                                   "MX_ZVALUE(contourLine)",
                                                   "MX_ROAD(startPoint)",
                                                   "MX_ROAD(endPoint)"};

// One row of a define table: group layer (shown, not used), system layer, field,
// insert type text and insert value text.
struct MXDefineTableRow
{
    std::string m_strGroup;
    std::string m_strLayer;
    std::string m_strField;
    std::string m_strType;
    std::string m_strValue;
};

// One field of the user-defined run.
struct MXFieldInsert
{
    std::string m_strField;
    std::string m_strType;
    std::string m_strValue;
};

// Reads a define table: 1 read, 0 the file cannot be opened, -1 its first non-empty
// line does not contain "Attribute Define Table". A row is four words (group, layer,
// field, type; split on blanks, CR and LF) and its value: the rest of the line after the
// type (the next line's when the type ends its line), blanks inside kept, and without
// the double quotes around it when it has them. A last row may be incomplete.
int MXReadDefineTable(const std::string& path, std::vector<MXDefineTableRow>& rows);
// The error file of a path: its file name lower-cased (the folder as it is), the last
// three characters replaced by "err".
std::string MXErrorFilePath(const std::string& path);
// The insert type of a text; unknown texts are MX_INSERT_NONE.
int MXParseInsertType(const std::string& text);

class CMXDBAttributeAutoInsertion
{
public:
    CMXDBAttributeAutoInsertion();
    ~CMXDBAttributeAutoInsertion();
    CMXDBAttributeAutoInsertion(const CMXDBAttributeAutoInsertion&) = delete;
    CMXDBAttributeAutoInsertion& operator=(const CMXDBAttributeAutoInsertion&) = delete;

    // ---- Filling one field ----
    int ParseInsertType(const std::string& text) { return m_nInsertType = MXParseInsertType(text); }
    // Fills the field of every entity of the layer by the current insert type.
    void InsertFieldValues(const std::string& value, const std::string& field, CMXSystemLayer* layer);
    // Fills the fields of every entity of the layer, each by its own insert type: each
    // entity's row takes the values it has in one write, whole or not at all, and counts
    // as one stored or refused row. A field the table lacks refuses every row of the layer.
    void InsertRowValues(CMXSystemLayer* layer, const std::vector<MXFieldInsert>& inserts);

    // ---- Computed values and spatial tests ----
    std::string ComputeSelfValue(const CMXEntity& entity, const std::string& keyword);
    bool IsPointOnEntity(const CMXEntity& entity, const CMXVertex& point) const;
    // The width of the road polygon the line runs in: at least 2.5; -1 when the road
    // user layer does not exist or the line has fewer than two vertices.
    double ComputeRoadWidth(const CMXLine& line);
    bool LineTouchesPolygon(const CMXLine& line, const CMXPolygon& polygon) const;
    // The length of the probe across the line's middle segment between the two edges of
    // the polygon it crosses; -1 when it crosses more or fewer, misses the polygon, or
    // the middle segment has no length.
    double MeasureWidthAcross(const CMXLine& line, const CMXPolygon& polygon) const;

    // ---- Runs ----
    // The user-defined run on one layer (no error file).
    void RunUserDefined(CMXSystemLayer* layer, const std::vector<MXFieldInsert>& fields);
    // The define-table run; progress(done, total) once per row, rowsDone() after the last
    // (the progress window closes there). Writes the error file of the data set's path
    // and shows the closing message.
    void RunDefineTable(const std::vector<MXDefineTableRow>& rows, const std::function<void(int, int)>& progress = {},
                        const std::function<void()>& rowsDone = {});
    // The workbook run: 0 when the workbook cannot be opened (a message was shown).
    int RunExcel(const std::string& workbookPath);
    void InsertFromExcelLayer(CMXUserLayer& userLayer, const std::string& table, const std::string& sheet,
                              CMXSystemLayer* labelLayer);
    int InsertExcelRecord(const std::string& table, int nEntityId, const std::string& sheet, const std::string& label,
                          const MXStringArray& fieldNames);

    // ---- River attributes ----
    // River polygons of "E001" and "E003" take "이름" of the centre line (layer "2115")
    // inside them; flow lines of "E010" take "이름", "별칭" and "하천코드" of the centre line
    // they match end to end. Records are updated in place; the messages go to the log,
    // which is written to the data set's error file.
    void OnCopyRiverNames();
    void OnCopyFlow();
    void CopyRiverName(const CMXPolygon& polygon, CMXSystemLayer& centreLines);
    const CMXEntity* ChooseNameSource(const std::vector<const CMXEntity*>& candidates, const CMXPolygon& polygon);
    void CopyNameField(const CMXPolygon& polygon, const CMXEntity& centreLine);
    void MatchFlowLine(const CMXLine& flowLine, CMXSystemLayer& centreLines);
    void CopyFlowFields(const CMXLine& flowLine, const CMXEntity& centreLine);

    // 1 written, 0 not ("File을 생성할수 없습니다" was shown).
    int WriteErrorLog(const std::string& path);

    CMXDBEngine* m_pDBEngine = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // The document's engines and edit history (not owned): with them a run is a step that
    // Undo takes back.
    const CMXDBEngineArray* m_pDBEngines = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    std::string m_strRoadUserLayer;
    CMXWorkbookStore m_workbook;
    int m_nInsertType = MX_INSERT_NONE;
    bool m_bRemoveBlanks = false;
    // Metres: how near a vertex of a line a point must be to lie on the line.
    float m_fThreshold = 0.01f;
    std::vector<std::string> m_log;
    // Rows (one per entity and run step) of the last run stored whole, and rows refused
    // (a value that does not fit, a field the table does not have, a label without a row
    // of the workbook), with the operator's message of each refusal.
    int m_nStored = 0;
    int m_nRefused = 0;
    std::vector<std::string> m_refusals;

private:
    // The table of the entity: its user layer's name (empty without one).
    static std::string TableOf(const CMXEntity& entity);
    // Writes the values of the fields into the entity's row (made when it has none); a
    // refusal is logged and counted. True when the row holds them.
    bool StoreValues(const std::string& table, int nId, const MXStringArray& fields, const MXStringArray& values);
    bool HasRecord(const std::string& table, int nId);
    bool HasField(const std::string& table, const std::string& field);
    // Empties the log and the counts.
    void StartRun();
    // Ends the run's step of the history, writes the error file and tells the closing
    // line: the message for a complete run, or what was stored and what was not.
    void FinishRun(const std::string& errorSourcePath, const char* pszDoneMessage, bool bErrorFile = true);
    CMXAttributeWriter& Writer();

    std::unique_ptr<CMXAttributeWriter> m_pWriter;
};
