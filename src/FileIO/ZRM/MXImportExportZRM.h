#pragma once
// The ZRM bridge between the ZRM records and a data set. This part holds the
// bridge's import table and the printers that write a layer's or table's header,
// records and rows into a text ZRM map; the printers work on the records and the
// text file alone.
#include "FileIO/Common/MXRecordParts.h"
#include "FileIO/ZRM/MXZrmImportTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CZrmTextFile;
class MXReadReport;
class CZrmSpatialFile;
class CZrmSpatialLayer;
class CZrmAttributeFile;
class CZrmAttributeTable;
class ZrmAttributeRecord;
struct ZrmFieldDef;
struct ZrmSpatialRecord;
class CMXDBEngine;
class CMXDBEngineArray;
class CMXEntity;
class CMXPoint;
class CMXLine;
class CMXPolygon;
class CMXSymbol;
class CMXSymbolEntity;
class CMXSystemLayer;
class CMXText;
class CMXUserLayer;
class CMXVectorEngine;

// The pattern names of a region representation: polygons of a layer drawn filled, and of
// a layer drawn as outlines only. A reader that knows no other name fills.
inline constexpr char MX_ZRM_FILL_PATTERN[] = "SOLID100";
inline constexpr char MX_ZRM_NO_FILL_PATTERN[] = "NONE";

// Made by a caller for one read, write or copy. It owns nothing but its import
// table: the data set and the attribute engine belong to the caller.
class CMXImportExportZRM
{
public:
    CMXImportExportZRM() = default;
    virtual ~CMXImportExportZRM() = default;
    CMXImportExportZRM(const CMXImportExportZRM&) = delete;
    CMXImportExportZRM& operator=(const CMXImportExportZRM&) = delete;

    // How many records are read or written between two looks at the operator's Cancel
    // (MXCancelRequested): a read or write that Cancel stops returns false.
    static constexpr int RECORDS_PER_CANCEL_CHECK = 1024;

    // The user layer the reader is filling.
    CMXUserLayer* m_pCurUserLayer = nullptr;
    // The target data set; set by the caller.
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // The attribute engine, or null; set by the caller.
    CMXDBEngine* m_pDBEngine = nullptr;
    // Coordinate dimension of the written layers.
    int m_nDimension = 2;

    // ---- Reading (true on success; a failed read leaves the data set as it was) ----

    // The heap the thread reading the tables takes at its start, for a .zra of the
    // size: twice the file's bytes, at most 24 MB; none for a file under 1 MB, which is
    // read before the room would pay for itself.
    static std::size_t TableThreadHeap(std::uintmax_t nTableFileBytes);

    // The text pair: path of the .zrm; with an attribute engine the .zra tables go
    // into its ZRA file object and the import table places the records.
    bool ReadZrm(const std::string& path);
    // The binary pair: path of the .zrb; with an attribute engine the .zrn tables go
    // into its ZRA file object. False when the .zrb cannot be read whole.
    bool ReadZrb(const std::string& path);
    // The text pair for the conversion dialog: only the layers and tables that an
    // option "name;U" marks are kept (names ignoring case). With bCreateTables the
    // tables are copied into the attribute engine's database; the engine's own ZRA
    // file object is not touched.
    bool ReadZrmSelectedLayers(const std::string& path, bool bCreateTables,
                               const std::vector<std::string>& layerOptions);
    // The text pair, one system layer per ZRM layer (no import table, no progress);
    // then every table is copied into the attribute engine's database, a table made
    // only when it is missing. Needs an attribute engine.
    bool ReadZrmCopyAttributes(const std::string& path);
    // The .zrm alone, without progress. Placement by the import table and contour
    // heights use what the attribute engine already holds, which stays as it is.
    bool ReadZrmGraphics(const std::string& path);

    // Each makes one entity of the record in the data set's active system layer,
    // with the record's id. The line's fixed z applies when it is 0.0 or more; the line
    // is the part of the block at the offset `part` (2 for a LINESTRING's own).
    void ConvertPoint(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer);
    void ConvertLine(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer, double dFixedZ, std::size_t part);
    void ConvertPolygon(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer);
    void ConvertText(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer);
    // "SOLID" 0, "DASH" 1, "DOT" 2, "DASHDOT" 3, "DASHDOTDOT" 4 ignoring case; else 0.
    static int GetLineTypeCode(const std::string& name);

    // ---- Writing (false when the write was abandoned or failed; the files on disk
    // are then as they were) ----

    // Text pair or binary pair by the path's extension ("zrb" binary); one ZRM layer
    // per user layer, system layers of another name get a layer of their own.
    bool WriteZrm(const std::string& path, int nDimension);
    // As WriteZrm, but every entity goes to its user layer's ZRM layer, and the
    // tables hold exactly the engine's fields, each record keyed by its row's id.
    bool ExportZrm(const std::string& path, int nDimension);
    // As ExportZrm, with each user layer's table taken from the engine of the list
    // whose file is named like the user layer; those tables get the "ID" field and
    // the records of WriteZrm. A user layer without such an engine is left out.
    bool ExportZrmPerDatabase(const std::string& path, const std::vector<CMXDBEngine*>& engines, int nDimension);
    // The first engine whose file name without folder and extension equals the name,
    // ignoring case; null when none does.
    static CMXDBEngine* FindDatabaseByFileName(const std::vector<CMXDBEngine*>& engines,
                                               const std::string& userLayerName);
    // Writes every data set of the list, in order, as one ZRM text pair: one layer
    // per user layer (the first of a name receives the records of every user layer
    // of that name), one table per user layer that an engine of the array holds a
    // table for (the first such engine). Every entity gets a new id, counted from 0
    // across the whole list, in memory too; its attribute row is read by its old id
    // and written under the new one. False when a field type is unknown (reported)
    // or the files could not be written; the files on disk are then as they were.
    bool WriteSetAsOneZrm(const std::list<CMXVectorEngine*>& dataSets, const std::string& path,
                          const CMXDBEngineArray* engines, int nDimension);
    // The binary pair with the attribute records streamed to the .zrn one by one;
    // one ZRM layer per user layer.
    bool WriteZrbStreaming(const std::string& path, int nDimension);
    // Whether the files a save to the path writes (the .zrm or .zrb and, with attributes,
    // the .zra or .zrn) already hold the map: the data set was read from them whole or
    // saved to them, nothing was edited since (the data set unmodified, its attribute
    // tables as they were) and each file stands on disk as it stood then. WriteZrm and
    // WriteZrbStreaming then write nothing: the files keep their bytes, whatever program
    // wrote them.
    bool HoldsMapUnchanged(const std::string& path, bool bAttributes) const;

    // Append the entity's record (and its representation when new) to the layer.
    void WritePoint(const CMXPoint* entity, CZrmSpatialLayer* layer);
    void WriteLine(const CMXLine* entity, CZrmSpatialLayer* layer);
    void WritePolygon(const CMXPolygon* entity, CZrmSpatialLayer* layer);
    void WriteText(CMXText* entity, CZrmSpatialLayer* layer);
    void WriteSymbol(const CMXSymbolEntity* entity, CZrmSpatialLayer* layer);
    // The same records with x, y and z (z rounded too), for 3D layers. Only the text
    // pair holds them: the binary writer refuses a 3D layer.
    void WritePoint3D(const CMXPoint* entity, CZrmSpatialLayer* layer);
    void WriteLine3D(const CMXLine* entity, CZrmSpatialLayer* layer);
    void WritePolygon3D(const CMXPolygon* entity, CZrmSpatialLayer* layer);
    void WriteText3D(CMXText* entity, CZrmSpatialLayer* layer);
    void WriteSymbol3D(const CMXSymbolEntity* entity, CZrmSpatialLayer* layer);
    // The name of a built-in line type 0..4; the buffer is left as it is for others.
    static void GetLineTypeName(std::string& buffer, int nLineType);
    // The attribute engine's table named exactly like the user layer, or "".
    std::string GetTableName(const std::string& userLayerName) const;

    // ---- Copying attributes into a database ----

    // Copies every table of the .zrn into the attribute engine's database.
    void ImportZrnToDatabase(const std::string& path);
    // Copies every table of the attribute engine's database (kind 0) into a ZRM
    // attribute file: the .zra of the path's base name, or the .zrn when the path
    // ends in "zrb". Tables without rows are left out. False when nothing was
    // written (another kind, an unknown column type, a failed write).
    bool ExportDatabaseToZrmAttributes(const std::string& path);

    // Empty until ReadImportTable.
    CMXZrmImportTable m_ImportTable;

    // Appends the rows of the table file to m_ImportTable (which is not emptied
    // first): 1 when the file was read, 0 otherwise.
    int ReadImportTable(const std::string& path);

    // The header block of a spatial layer on the graphic stream. False when either
    // is missing, the file is not open for writing, or a name cannot be printed so
    // that it reads back (the written file is then not kept).
    static bool WriteLayerHeader(const CZrmSpatialLayer* layer, CZrmTextFile* file);
    // The header block of an attribute table on the attribute stream.
    static bool WriteTableHeader(const CZrmAttributeTable* table, CZrmTextFile* file);
    // Every record of a 2D (WriteRecords) or 3D (WriteRecords3D) layer. A record
    // without a geometry block of that dimension is left out with a message (it
    // could not be read back) and the result is false. True for a missing layer.
    static bool WriteRecords(const CZrmSpatialLayer* layer, CZrmTextFile* file);
    static bool WriteRecords3D(const CZrmSpatialLayer* layer, CZrmTextFile* file);
    // Every record of a table, or one given record, on the attribute stream. True for
    // a missing table or record.
    static bool WriteAttributeRows(const CZrmAttributeTable* table, CZrmTextFile* file);
    static bool WriteAttributeRow(const CZrmAttributeTable* table, const ZrmAttributeRecord* record,
                                  CZrmTextFile* file);

    // Parses the .zrm into `spatial` and, when `attributes` is given, the .zra into
    // it (emptied first). Layers and tables that `keep` refuses are dropped. False when
    // the .zrm cannot be opened or the attribute file is broken; both are then empty.
    // With `attributeReport` a damaged attribute file does not fail the map: the tables
    // hold what could be read, and the report says what was left out, where and why.
    bool ParseTextMap(const std::string& path, CZrmSpatialFile& spatial, CZrmAttributeFile* attributes,
                      const std::function<bool(const std::string&)>& keep, MXReadReport* attributeReport = nullptr);

private:
    struct ReadState;
    // The files of the pair at the path that a save writes, in order: the graphic file,
    // then with attributes the attribute file.
    static std::vector<std::string> PairFiles(const std::string& path, bool bAttributes);
    // Notes the files of the pair at the path that exist as holding the data set and its
    // attribute tables as they are now (HoldsMapUnchanged).
    void NoteFilesHoldMap(const std::string& path, bool bAttributes);
    // Marks the map at the path as read in part for its attribute file, as the report
    // tells, and gives the engine the open's warning naming the file and what was left out.
    void NoteAttributesReadInPart(const std::string& path, const std::string& zraPath, const MXReadReport& report);
    // One database table per ZRM table (blanks in the name become '_'), made when the
    // engine lacks it; one row per record, keyed by the record key.
    void CopyTablesIntoDatabase(const CZrmAttributeFile& file);
    // Turns the parsed layers into entities; the data set is touched only here. Each
    // record's geometry is released once it is converted.
    // False when Cancel stopped the conversion (the entities made so far stay).
    bool ConvertLayers(CZrmSpatialFile& spatial, bool bUseImportTable, bool bProgress);
    void ConvertRecord(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer, double dFixedZ, ReadState& state);
    CMXUserLayer* FindOrAddUserLayer(const std::string& name);
    CMXSystemLayer* FindOrAddSystemLayer(const std::string& name, const std::string& description, bool bFill,
                                         bool bByLayer);
    // Makes the record's system layer the active one; false when none could be made.
    bool PlaceRecord(const ZrmSpatialRecord& record, const CZrmSpatialLayer& layer, bool bUseImportTable,
                     bool bCodeTrimmed);
    // Adds the entity with the record's id, drawn by layer or in its own style; the
    // entity is freed when refused.
    bool AddConverted(CMXEntity* entity, std::int32_t nRecordId, bool bByLayer);

    // Where the entities of a system layer go: WriteZrm's layer of the system
    // layer's name, or the user layer's layer (ExportZrm, and per database).
    enum class MapLayout
    {
        BySystemLayer,
        ByUserLayer,
        PerDatabase
    };
    static std::string TableNameIn(CMXDBEngine* engine, const std::string& userLayerName);
    bool WriteMap(const std::string& path, int nDimension, MapLayout layout, bool bAttributes,
                  const std::vector<CMXDBEngine*>* engines);
    // One written table per user layer with attributes; with deferred rows the
    // table holds only its fields, and `entities` the entities whose rows it gets.
    struct TableSource
    {
        CZrmAttributeTable* table = nullptr;
        CMXDBEngine* engine = nullptr;
        std::string engineTable;
        bool bIdAdded = false;
        std::vector<const CMXEntity*> entities;
    };
    // Builds the whole map in memory: false when a field type is unknown (reported).
    // With `deferred` the attribute rows are not built: each kept table's source is
    // listed there, in table order, for PrintDeferredTable.
    // Widens the fields of a table printed row by row, before its header is printed, so
    // that every row's values fit whole.
    void WidenToHoldRows(TableSource& source, bool bKeyFromRow);
    bool BuildMap(CZrmSpatialFile& spatial, CZrmAttributeFile* attributes, MapLayout layout,
                  const std::vector<CMXDBEngine*>* engines, std::vector<TableSource>* deferred = nullptr);
    // Prints the table with its rows made one at a time from its engine.
    bool PrintDeferredTable(CZrmTextFile& file, TableSource& source, bool bKeyFromRow);
    bool WriteEntity(CMXEntity* entity, CZrmSpatialLayer* layer);
    bool WriteEntity3D(CMXEntity* entity, CZrmSpatialLayer* layer);
    // The records a system layer's entities make: the parts of a multi-part line (a
    // shapefile's record, a ZRM record read back) go into one record.
    static std::vector<MXRecordParts> RecordsOf(const std::vector<CMXEntity*>& entities, const CMXDBEngine* engine);
    // Writes a record: one entity, or the parts of a line as one MULTILINESTRING.
    void WriteRecordParts(const MXRecordParts& parts, CZrmSpatialLayer* layer);
    void ReportUnwritable();
    // With bWiden a field too narrow for the entity's value is widened first (the table
    // is still in memory, not yet written).
    void AddAttributeRecord(CZrmAttributeTable& table, CMXDBEngine& engine, const std::string& engineTable,
                            const CMXEntity& entity, bool bIdAdded, bool bKeyFromRow, bool bWiden = false);

    // The symbol a point representation names: the data set's own of that name, or one
    // made without a drawing (the map keeps only the name; such a symbol is drawn as a
    // dot) so that the name, size and colour come back on a save. Null for a
    // representation without a name.
    CMXSymbol* SymbolOfRepresent(const std::string& name);
    // What the read of the layer's points could not keep, noted for the open's report.
    void NotePointRepresentsNotKept(const CZrmSpatialLayer& layer);
    // Says which symbols the read made and how many points were placed with each.
    void TellMadeSymbols() const;

    std::int64_t m_nMaxIdRead = -1;
    std::int64_t m_nUnwritable = 0;
    // Per read: the symbols made for representation names (by number) with the points
    // placed with each, in the order made; the point representations the records of the
    // layer being converted use; its points whose representation names no symbol.
    std::vector<std::pair<std::int16_t, std::int64_t>> m_madeSymbols;
    std::set<std::int32_t> m_usedPointRepresents;
    std::int64_t m_nNamelessPoints = 0;
};

// Writes the lines that open a layer block on the selected stream: "<LAYER_START>",
// "$LAYER_ID", the id, "$END", "$LAYER_NAME", the quoted name, "$END". A name that
// holds a double quote or a line end is refused with a message.
bool ZrmWriteLayerStart(CZrmTextFile& file, std::int32_t id, const std::string& name, int selector);
// Appends a value, given as its CP949 bytes, as a .zra value line holds it: line ends
// made blanks, text (and dates) in double quotes with its quotes doubled and its blanks
// kept, numbers bare without trailing blanks.
void ZrmAppendValueText(std::string& line, std::string_view cp949, const ZrmFieldDef& field);
