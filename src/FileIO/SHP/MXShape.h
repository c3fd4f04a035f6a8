#pragma once
// Moves map data between a data set and ESRI shapefiles (.shp geometry, .shx index,
// .dbf attributes): reads one shapefile into one layer, writes a shapefile data set
// back, writes the first layer to a new shapefile, writes a whole data set as one
// shapefile set per user layer and entity kind, and converts the coordinates of a
// shapefile file to file.
//
// Made on the stack by a caller for one operation. Every write goes to files beside
// the targets that replace them only once they are whole: a failed write leaves the
// previous files as they were. The n-th .dbf row always belongs to the n-th shape.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <shapefil.h>

class CMXDBEngine;
class CMXEntity;
class CMXPolygon;
class CMXShapeTypeTable;
struct MXValueMisfit;
class CMXShapefileSet;
class CMXSystemLayer;
class CMXVectorEngine;
class CMXVertex;
class CMXVertexList;
class ITransformation;

// Shape type codes of the shapefile format.
enum MXShapeType : int
{
    MX_SHAPE_NULL = 0,
    MX_SHAPE_POINT = 1,
    MX_SHAPE_ARC = 3,
    MX_SHAPE_POLYGON = 5,
    MX_SHAPE_MULTIPOINT = 8,
    MX_SHAPE_POINTZ = 11,
    MX_SHAPE_ARCZ = 13,
    MX_SHAPE_POLYGONZ = 15,
    MX_SHAPE_MULTIPOINTZ = 18,
    MX_SHAPE_MULTIPOINTM = 28,
    MX_SHAPE_MULTIPATCH = 31,
};

class CMXShape
{
public:
    CMXShape();
    ~CMXShape();
    CMXShape(const CMXShape&) = delete;
    CMXShape& operator=(const CMXShape&) = delete;

    // ---- Shapefiles (results 1 or 0) ----

    // Reads the shapefile into the layer named after the file's title ('-' as '_'),
    // made when missing. 0 when the file does not open or its type is refused.
    int Import(const std::string& path);
    // Writes the first system layer of the first user layer back to the path, one
    // record per entity and per record without geometry the layer holds (a null shape),
    // by id (an id that neither holds leaves no record), and rebuilds the .dbf
    // when its records would no longer pair with the shapes. A
    // shapefile holds one layer: every other layer holding entities is written beside
    // it as a shapefile set of its own, named after the layer (see WriteFurtherLayers).
    int Save(const std::string& path);
    // Writes the first system layer of the first user layer to a new shapefile at the
    // path with a .dbf of the layer's attribute rows beside it; other layers as Save.
    int ExportLayer(const std::string& path);
    // Writes every entity into one shapefile set per user layer and kind in the folder
    // ("<layer>_point.shp", "_line", "_polygon", "_insert", "_text", "_circle",
    // "_ellipse", "_arc"); the attribute engine is optional.
    int ExportByKind(const std::string& folder);

    // Converts the shapefile's coordinates into a shapefile of the same name in
    // m_strOutputFolder. A record that cannot be read, or with a point the object
    // refuses, becomes a null shape, so the records stay paired with the source's
    // .dbf; refused points are counted and reported. 0 when nothing was written.
    int TransformFile(const std::string& sourcePath, ITransformation* transformation);
    int GetRefusedPointCount() const { return m_nRefusedPoints; }

    // ---- Shape writers: append one shape, coordinates rounded to m_nDecimalPlace ----
    bool WritePoint(SHPHandle hSHP, CMXVertex vertex) const;
    bool WritePointZ(SHPHandle hSHP, CMXVertex vertex) const;
    bool WriteArc(SHPHandle hSHP, CMXVertexList vertices) const;
    bool WriteArcZ(SHPHandle hSHP, CMXVertexList vertices) const;
    bool WritePolygon(SHPHandle hSHP, const CMXPolygon& polygon) const;
    bool WritePolygonZ(SHPHandle hSHP, const CMXPolygon& polygon) const;

    // ---- Attribute files ----

    // Creates the .dbf with the fields of the table named after the path (CP949 text).
    int CreateAttributeFile(const std::string& dbfPath);
    // The same with the table named after the attribute engine's own file.
    int CreateAttributeFileFromEngine(const std::string& dbfPath);
    // Adds the table's fields to the open .dbf; the "id" field is left out.
    int DefineAttributeFields(const std::string& table);
    // Writes the entity's row of the table named after the path into the record of the
    // open .dbf; a missing row gives empty (NULL) values.
    int WriteAttributeRecord(const std::string& path, long nEntityId, int nRecordIndex);
    // Opens a .dbf for update, noting its field and record counts.
    int OpenAttributeFile(const std::string& dbfPath);
    // Reads a record of the open .dbf and inserts it as the entity's row of the table. A
    // row the table cannot hold whole is refused (0), the value named in misfit.
    int ImportAttributeRecord(const std::string& table, int nRecordIndex, long nEntityId, MXValueMisfit& misfit);
    void CloseAttributeFile();

    // The table that belongs to a .shp or .dbf path: its title without a kind suffix
    // ("_point", "_line", ... compared exactly).
    static std::string TableNameOf(const std::string& path);
    // The file name made from a layer name: separators, control characters and a
    // name of dots become '_', so the file stays in its folder.
    static std::string SafeFileName(const std::string& layerName);

    int m_nRecordCount = 0;
    int m_nFieldCount = 0;
    // The data set (not owned).
    CMXVectorEngine* m_pVectorEngine = nullptr;
    // The import or export table handed over by the caller (not owned); kept for the
    // callers, no operation consults it: shape types follow from files and entities.
    const CMXShapeTypeTable* m_pShapeTypeTable = nullptr;
    // The attribute engine (not owned); may be null.
    CMXDBEngine* m_pDBEngine = nullptr;
    // Output folder of TransformFile.
    std::string m_strOutputFolder;
    // The shapefiles the last ExportByKind wrote (the .shp path; its .shx and .dbf beside
    // it) with their record counts, by file name.
    std::vector<std::pair<std::string, int>> m_arrExportedFiles;
    // What the last export named before writing as values and field names its .dbf
    // files cannot hold whole (texts cut, numbers left empty or rounded, values of a
    // date field kept as text, names shortened), one line each, as the question gave them.
    std::vector<std::string> m_arrValueNotes;
    // The operator declined the question of what the export could not write whole, or
    // what it would leave out: nothing was written.
    bool m_bDeclined = false;
    // Places that written coordinates are rounded to (the program's setting).
    int m_nDecimalPlace = 5;
    DBFHandle m_hDBF = nullptr;
    SHPHandle m_hSHP = nullptr;

    // What an attribute table gives a .dbf, read once per table.
    struct FieldColumn
    {
        int nTableIndex = 0;
        std::string name;
        std::string type; // "string", "long", "short", "double", "date" (a dBase date field)
        int nWidth = 0;
        int nDecimals = 0;
        int nDbfIndex = -1;
    };
    struct TableSchema
    {
        bool bKnown = false;
        int nFieldCount = 0;
        // A column of the operator's own named "id": it is written as the ID column, in
        // place of the entity number.
        bool bOwnId = false;
        // The table is the dBase store's own file: column n reads field nTableIndex of it.
        bool bFileTable = false;
        std::vector<FieldColumn> columns;
    };

private:
    const TableSchema& SchemaOf(const std::string& table);
    // The message about the first column name of the table's schema (read before) that
    // the written .dbf's CP949 cannot hold (layer, name, character); empty when none. A
    // field is never named with a character replaced: such an export is refused.
    std::string UnwritableColumnName(const std::string& table);
    // Widens the columns of the table's schema (read before) so that the rows of the ids
    // fit them whole, before any row is written: no field is widened over the written
    // records later. The notes name the values no .dbf field holds whole (a text over 254
    // bytes or with a character CP949 lacks, a number over 32 characters, a number with
    // more decimals than its field, which is rounded), with how many. A date column with
    // a value that names no day of the calendar (six digits, a text) becomes a text
    // column that keeps every value as it stands, and is named too.
    std::vector<std::string> FitColumnsToRows(const std::string& table, const std::vector<long>& ids);
    // FitColumnsToRows, asking the operator whether to go on when a value or a field name
    // (beside the lead columns named) cannot be held whole (the path names the file);
    // false when they stop, or (told) when a column name cannot be written.
    bool FitColumnsOrAsk(const std::string& table, const std::vector<long>& ids, const std::string& path,
                         const std::vector<std::string>& moreNotes,
                         const std::vector<std::string>& leadNames = std::vector<std::string>());
    // Asks whether to go on when the notes name values that cannot be held whole; true
    // without notes. The notes join m_arrValueNotes; declined, m_bDeclined is set.
    bool ConfirmValuesCut(const std::string& path, const std::vector<std::string>& notes);
    // The names of the lead columns AddLeadColumns adds.
    static std::vector<std::string> LeadColumnNames(bool bText, bool bEntityId);
    // The notes naming the columns of the table's schema (read before) that are written
    // under another name beside the lead columns: too long for dBase, or the same as
    // another's.
    std::vector<std::string> ColumnNameNotes(const std::string& table, const std::vector<std::string>& leadNames);
    // The note naming the texts of a set's TEXT column over 254 bytes; none without.
    static std::vector<std::string> LeadTextNotes(const std::vector<CMXEntity*>& entities, bool bText);
    // Adds the columns of the schema to the open .dbf after nFirstIndex columns, under
    // names none of the file's fields shares (MXDbaseFieldNames); false when one could
    // not be added.
    bool AddColumns(DBFHandle hDBF, const TableSchema& schema, int nFirstIndex = 0) const;
    // Writes the entity's row into the record (NULL values for a missing row).
    void WriteRow(DBFHandle hDBF, const std::string& table, const TableSchema& schema, long nEntityId, int nRecord,
                  int nFirstIndex = 0) const;
    // The columns an export writes before the table's: "ID" (the entity id; left out
    // when the table has an id column of its own) and, for a set of texts, "TEXT",
    // "HEIGHT" (of the text's style) and "ANGLE" (whole degrees). The number of columns
    // added, or -1 when one could not be added.
    int AddLeadColumns(DBFHandle hDBF, bool bText, bool bEntityId = true) const;
    // The lead columns of a record: the id, and the text's columns from the entity (empty
    // without one: a record without geometry).
    void WriteLeadColumns(DBFHandle hDBF, int nRecord, long nId, const CMXEntity* entity, bool bText,
                          bool bEntityId = true) const;
    // The shape of an entity in a file of the given type; false for a kind the file
    // cannot hold or one that writes nothing.
    bool WriteEntity(SHPHandle hSHP, int nFileType, const CMXEntity& entity) const;
    // One record of the entity and the further parts that share its record (lines or
    // polygons of a multi-part record read from a shapefile): one shape of all parts.
    bool WriteRecord(SHPHandle hSHP, int nFileType, const CMXEntity& entity,
                     const std::vector<CMXEntity*>& furtherParts) const;
    // The records the entities make in one file, in order (MXGroupRecordParts).
    std::vector<std::pair<CMXEntity*, std::vector<CMXEntity*>>>
    GroupRecords(const std::vector<CMXEntity*>& entities) const;
    // One record of a file: an entity with the further parts of its record, or (entity
    // null) a record without geometry of that id, written as a null shape with its row.
    struct FileRecord
    {
        CMXEntity* entity = nullptr;
        std::vector<CMXEntity*> further;
        int nId = 0;
    };
    // The entities' records in order with the records without geometry put back in
    // their places: each before the first entity's record of a larger id.
    std::vector<FileRecord> FileRecords(const std::vector<CMXEntity*>& entities,
                                        const std::vector<int>& shapelessIds) const;
    bool WriteParts(SHPHandle hSHP, int nType, const std::vector<const CMXVertexList*>& parts) const;
    // Save: one record per written entity (see Save).
    int SaveLayer(const std::string& path);
    // After a save that wrote the dBase store's rows anew: where each entity's row lies in
    // the written file (entity id -> record, for ids that are not their record).
    std::map<int, int> RecordsOfSavedRows(const std::vector<FileRecord>& byRecord) const;
    // The layer Save and ExportLayer write to their path: the first system layer of
    // the first user layer (an empty layer when there is none).
    CMXSystemLayer* FirstWrittenLayer() const;
    // Writes the layer into a new set at the path, not yet committed: one record per
    // shape with the lead columns and the layer's rows. Null, told, when a file could
    // not be made; nSkipped counts the entities the file's type cannot hold.
    std::unique_ptr<CMXShapefileSet> WriteLayerSet(CMXSystemLayer& layer, const std::string& path, int& nSkipped);
    // Writes every layer other than the first that holds entities beside the path,
    // each into "<layer>.shp" with its .dbf, not yet committed. A file of that name
    // that no earlier save of this map wrote is replaced only when the operator says
    // so. False (told; nothing written) when the operator keeps such a file or a set
    // could not be made.
    bool WriteFurtherLayers(const CMXSystemLayer* first, const std::string& path,
                            std::vector<std::unique_ptr<CMXShapefileSet>>& sets, int& nSkipped);
    // Commits the further sets once the first layer's file is in place; false, told,
    // when one could not be moved. The operator is told where layers went the first
    // time a file is written for them.
    bool CommitFurtherLayers(const std::string& path, std::vector<std::unique_ptr<CMXShapefileSet>>& sets);
    // The table holding the rows of the layer: the one named like the user layer, else
    // the one named after the attribute engine's file.
    std::string TableForLayer(const std::string& userLayerName);

    // Inserts the .dbf rows of the imported records as the rows of their entities,
    // when the attribute engine is not the dBase store of that .dbf itself (which learns
    // how many of its records the nShapeRecords records of the .shp stand for). A table
    // of the .dbf's fields is made when missing.
    void ImportRows(const std::string& path, const std::string& table,
                    const std::vector<std::pair<int, int>>& recordIds, int nShapeRecords);

    std::map<std::string, TableSchema> m_schemas;
    int m_nRefusedPoints = 0;
    // The arrays of the shape being written, kept from one record to the next.
    struct ShapeScratch
    {
        std::vector<double> x, y, z, m;
        std::vector<int> starts, types;
    };
    std::unique_ptr<ShapeScratch> m_pScratch;

    // The dBase store's own file, read record by record while an export writes its rows:
    // a field whose bytes are already what the row's conversion would write (same field
    // definition, text that converts back to itself, numbers and dates as the writer
    // formats them) is copied as it stands; any other field is converted as before.
    struct RowSource
    {
        DBFHandle hDBF = nullptr;
        // Text other than ASCII is copied only from a CP949 file (the export's own).
        bool bCp949 = false;
        // Numbers with decimals are copied only where the C library writes a '.'.
        bool bPointDecimal = false;
        // One field's bytes, and which columns of the row were copied.
        std::vector<char> field;
        std::vector<bool> copied;
    };
    // Scratch of the const row writer, as m_pScratch.
    mutable RowSource m_rowSource;
    // Opens the store's file as the row source while an export writes rows (closed at the
    // end of the scope); nothing for an attribute engine of another kind.
    class RowSourceScope
    {
    public:
        explicit RowSourceScope(CMXShape& shape);
        ~RowSourceScope();
        RowSourceScope(const RowSourceScope&) = delete;
        RowSourceScope& operator=(const RowSourceScope&) = delete;

    private:
        CMXShape& m_shape;
        bool m_bOpened = false;
    };
    // Writes the fields of the entity's row that can be copied from the row source, noting
    // them in m_rowSource.copied; true when every column was copied.
    bool CopyRowFields(DBFHandle hDBF, const TableSchema& schema, long nEntityId, int nRecord, int nFirstIndex) const;
};

// The shape type an entity kind writes (1 point, 3 arc, 5 polygon), before the Z test;
// 0 for a kind that writes nothing.
int MXShapeTypeOfEntity(const CMXEntity& entity);
// Whether the entity's first coordinate has a non-zero z (circles, ellipses and arcs: never).
bool MXShapeEntityHasZ(const CMXEntity& entity);

// The vertex ranges [first, last) of a shape record's parts, empty parts left out. Part
// starts are checked against the vertex count: a record without part starts (a point,
// or a polygon of no parts) is one part of all its vertices.
std::vector<std::pair<int, int>> MXShapePartRanges(const SHPObject& shape);
// Whether every coordinate of the record may be kept: finite and within the coordinate
// limit (x, y, and z of the Z types).
bool MXShapeHasUsableCoordinates(const SHPObject& shape);
// Appends a null shape, which keeps a record's place.
bool MXWriteNullShape(SHPHandle hSHP);
// Why the .shx beside a shapefile cannot be opened: a header that claims more than the
// file holds (shapelib would first try to read every record it claims), or a file too
// short for its header. Empty when it can be, or when there is none.
std::string MXShapeIndexProblem(const std::string& shpPath);
