#pragma once
// Putting map data into the framework database: the Insert Table that says which layer
// group goes to which framework class and which attribute field to which column, the
// UFIDs given to inserted features, and the runs over the active data set or a list of
// map files. The window side (CMXFWDInsertFeaturesDlg) holds the lists the operator fills
// and shows the progress; everything here works without a window.
#include "FrameworkData/MXSpatialDB.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CMXDBEngine;
class CMXUserLayer;
class CMXVectorEngine;

// Header every Insert Table begins with.
inline constexpr char MX_FWD_INSERT_TABLE_HEADER[] = "## Mirox Framework Data Insert Table ##";
inline constexpr char MX_FWD_UFID_LENGTH_ERROR[] = "UFID 생성 오류!!! - 34자리가 아닌 UFID가 생성 되었음.";

struct CMXFWDAttributeMapping
{
    std::string m_strField;  // field of the map's attribute table of the layer
    std::string m_strColumn; // column of the framework class
};

struct CMXFWDInsertTableEntry
{
    std::string m_strLayer;
    std::string m_strCaption;
    std::string m_strClass;
    std::vector<CMXFWDAttributeMapping> m_arrMapping;
};

// Appends the entries of an Insert Table (the file's bytes, CP949) to the list. The
// header must open the text; the rest of the first line and the second line are free
// text. Tokens are cut at blanks, tabs, '=', ',', CR, LF, ']' and '|'; "[layer" caption
// class opens an entry, every other pair of tokens is a mapping of the open entry. A
// text that ends inside an entry head keeps the entry (with what was read), a half
// mapping is dropped, and a mapping before the first entry ends the reading. The
// number of entries appended; -1 when the text is no Insert Table.
int MXFWDParseInsertTable(std::string_view bytes, std::vector<CMXFWDInsertTableEntry>& entries);

// The map-sheet number of a map file: its name without the folder and the last four
// characters (the extension with its dot).
std::string MXFWDMapSheetNumber(const std::string& path);

// Fifteen upper-case hexadecimal digits of a new random GUID: its last eight bytes
// printed two digits a byte, the first digit dropped.
std::string MXFWDNewGuidDigits();

// The UFID of an inserted feature: organisation code by layer code ("2000" G101, "3000"
// P001, else "1000"), the sheet number cut or left-padded with '0' to nine, the layer
// code, "1", the digits and "0". Widths count CP949 bytes, as the stored UFIDs do.
std::string MXFWDComposeUFID(const std::string& sheetNumber, const std::string& layerCode,
                             const std::string& guidDigits);

// One row of the list of what is to be inserted.
enum class MXFWDInsertRowKind
{
    Layer,
    Image,
    Elevation
};

struct MXFWDInsertRow
{
    MXFWDInsertRowKind kind = MXFWDInsertRowKind::Layer;
    std::string caption;     // column "Class": the entry's caption, "위성및항공영상" or "지형(DEM)"
    std::string layerOrPath; // column "Layer": the user layer's name or the file's path
    CMXUserLayer* pLayer = nullptr;
};

// What a run did, for the operator's message.
struct MXFWDInsertReport
{
    int nWritten = 0; // feature, image and elevation rows written
    // Features, images and elevation files not written: each named in failures, except
    // that the features of a refused layer share one line there.
    int nNotWritten = 0;
    int nVisited = 0; // the counter's advance
    bool bCancelled = false;
    bool bStopped = false; // a failure ended the run (message already shown)
    std::vector<std::string> failures;
    std::vector<std::string> skippedFiles;
    // Files read only in part, not inserted (a part would pass for the whole sheet), each
    // with what was not read.
    std::vector<std::pair<std::string, std::string>> partlyReadFiles;
};

class CMXFWDInsertFeatures
{
public:
    CMXFWDInsertFeatures() = default;
    virtual ~CMXFWDInsertFeatures() = default;
    CMXFWDInsertFeatures(const CMXFWDInsertFeatures&) = delete;
    CMXFWDInsertFeatures& operator=(const CMXFWDInsertFeatures&) = delete;

    // Reads the file and appends its entries; false when it cannot be read, is no Insert
    // Table or holds no entry (entries read before stay).
    bool LoadInsertTable(const char* pszPath);
    // The class of the layer's entry and its caption: the first entry spelled as the layer
    // is; without one, the entry whose name differs from the layer's in case only, when
    // one name does, no layer of the data set is spelled as that entry (the entry is that
    // layer's then) and no other layer without an entry of its own differs from it in case
    // only (both would take it). Empty, and the caption untouched, when there is none;
    // *pAmbiguity then says why when names differ from the layer's in case only.
    std::string FindClassForLayer(const CMXUserLayer* pLayer, std::string& caption,
                                  std::string* pAmbiguity = nullptr) const;
    // The stored UFID of the entity when the attribute table of the layer code has one,
    // else a new one (images "I001" and elevation files "F101" always get a new one).
    // Empty when the composed UFID is not 34 bytes long (a layer code of another length).
    std::string MakeUFID(const std::string& sheetNumber, const std::string& layerCode, int nId);
    // The attribute row of the feature in its framework class, from the mappings of the
    // first entry of the layer; nothing when the table is empty. Values are bound; the
    // class and the columns are checked against the database's catalogue.
    bool InsertAttributeRow(const std::string& ufid, const std::string& layerName, int nEntityId,
                            const std::string& frameworkClass);
    bool InsertImageFile(const std::string& ufid, const std::string& path);
    bool InsertElevationFile(const std::string& ufid, const std::string& path);

    // The active data set (m_pDataSet with m_pAttributeEngine) into the database, by the
    // rows. Messages for an unconnected client or a missing attribute engine are shown
    // and nothing is written.
    MXFWDInsertReport InsertDataSet(IMXOperationProgress* pProgress);
    // Every map file of the list, each read afresh; files that cannot be read are passed
    // over and reported. The dialog's data set and engine are in force again afterwards.
    MXFWDInsertReport InsertFiles(const std::vector<std::string>& files, IMXOperationProgress* pProgress);

    std::vector<CMXFWDInsertTableEntry> m_arrEntry;
    std::vector<MXFWDInsertRow> m_arrRow;
    CMXSpatialDB m_db;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXDBEngine* m_pAttributeEngine = nullptr;

private:
    const CMXFWDInsertTableEntry* FindEntry(const std::string& layerName, std::string* pAmbiguity = nullptr) const;
    // Writes the rows of one data set; false when the operator cancelled.
    bool InsertRows(const std::string& sheetNumber, IMXOperationProgress* pProgress, bool bStepPerEntity,
                    MXFWDInsertReport& report);
    bool InsertImageRow(const char* pszTable, const std::string& ufid, const std::string& path);
    // The mapped attribute columns of the entity's row in the map's attribute table.
    std::vector<std::pair<std::string, std::optional<std::string>>> AttributeColumns(const std::string& layerName,
                                                                                     int nEntityId) const;

    // A feature waiting for its batch.
    struct Pending
    {
        const CMXEntity* entity = nullptr;
        std::string className;
        std::string ufid;
        int nUGID = 0;
        std::string where; // layer and entity id, for the report
        std::string layerName;
        int nEntityId = 0;
        // The mapped attribute columns (none without an Insert Table).
        std::vector<std::pair<std::string, std::optional<std::string>>> columns;
    };
    // Why the feature's values cannot be stored as they are (its UFID, class or an
    // attribute value): empty when they can.
    std::string UnstorableValues(const Pending& row) const;
    bool InsertSingle(const Pending& row);
    // Writes the waiting features: each feature's geometry row and attribute row are kept
    // together or not at all.
    void FlushPending(MXFWDInsertReport& report);
    // Writes the waiting features of the indices in one savepoint; a refused part is
    // undone and written again in halves, down to the single feature that is refused.
    void WritePending(const std::vector<std::size_t>& indices, MXFWDInsertReport& report);
    // Why the layer's rows cannot go to the class: it is not in the database or lacks a
    // mapped column. Empty when they can.
    std::string RefusalOfClass(const std::string& layerName, const std::string& frameworkClass);

    int m_nCounter = 0;
    std::vector<Pending> m_pending;
    // Whether the entities written stay (the open map) and keep their rows' versions.
    bool m_bKeepVersions = true;
    // Otherwise the entities written in the file's transaction, whose versions are
    // forgotten once it is committed.
    std::vector<const CMXEntity*> m_written;
};
