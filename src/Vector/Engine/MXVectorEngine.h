#pragma once
// One loaded data set: the contents of one map file. It owns its user layers (which
// hold the system layers, which hold the entities), its symbols, text styles, user
// line styles and layer priority list; it keeps the data set's extent, the drawing
// attributes that input tools give new entities, and the counters that number
// everything added to it. Results are MX_RESULT_SUCCESS / MX_RESULT_FAILURE; find
// operations return the object or null.
//
// Entities linked into a system layer belong to the data set. An entity that an
// operation removes or replaces is unlinked, not deleted: it lives on in the undo
// history (CMXUndoManager) until the history is cleared.
#include "Platform/MXPathUtil.h"
#include "Vector/Data/MXLayerPriority.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXEntity;
class CMXMergeProgress;
class CMXRecordReader;
class MXReadReport;
class CMXRecordWriter;
class CMXSystemLayer;

// Version selectors of WriteSeed.
enum MXSeedVersionSelector : short
{
    MX_SEED_VERSION_CURRENT = 0, // "Mirox v2.3 KVS File"
    MX_SEED_VERSION_OLD = 1,     // "Mirox v2.1 KVS File": no user line styles
};

class CMXVectorEngine
{
public:
    CMXVectorEngine() = default;
    // Frees every layer with its entities, the symbols, the styles and the lists.
    ~CMXVectorEngine();
    CMXVectorEngine(const CMXVectorEngine&) = delete;
    CMXVectorEngine& operator=(const CMXVectorEngine&) = delete;

    // ---- Entities (an entity's m_nLayerId names its system layer) ----

    // Gives the entity the next id (taken even when the entity is then refused), links it
    // at the end of its layer and grows the layer's and the data set's extents. Refused
    // when its layer, its symbol (placed symbol) or its text style (text) does not
    // exist; the entity's owner pointer is set only when it is linked.
    int AddEntity(CMXEntity* entity);
    // As AddEntity, keeping the entity's id; grows the user layer's extent as well.
    int InsertEntity(CMXEntity* entity);
    // Unlinks the first entity with the entity's id from its layer (not freed).
    int RemoveEntity(CMXEntity* entity);
    // Unlinks the first entity with the id anywhere in the data set; failure when none.
    int RemoveEntityById(int nId);
    // Puts the new entity in the old one's place in the old one's layer and makes that
    // layer its owner. Returns the old entity, or null when the layer or the old entity
    // is not found. No extent or id is changed.
    CMXEntity* ReplaceEntity(CMXEntity* oldEntity, CMXEntity* newEntity);
    CMXEntity* FindEntityById(int nId) const;
    int GetEntityCount() const;
    // Moves every entity; extents are not recomputed.
    void MoveAll(const CMXVertex& offset);

    // ---- System layers (a layer's m_nUserLayerId names its user layer) ----

    // Gives the layer the next number, appends it to its user layer, grows the extents
    // and puts the number at the front of the priority list.
    int AddSystemLayer(CMXSystemLayer* layer);
    // Appends the layer keeping its number; priority list, extents and modified flag
    // untouched. Failure when its user layer does not exist.
    int AttachSystemLayer(CMXSystemLayer* layer);
    // Takes the layer out of its user layer (to move it to another): its number leaves
    // the priority list, the user layer's extent is recomputed. The layer is not freed.
    int DetachSystemLayer(CMXSystemLayer* layer);
    int DetachSystemLayerById(short nId);
    int DetachSystemLayerByName(const char* pszName);
    // Frees the layer object; the caller has freed its entities first. The active layer
    // is refused with an error line in the command window.
    int DeleteSystemLayer(CMXSystemLayer* layer);
    int DeleteSystemLayerById(short nId);
    int DeleteSystemLayerByName(const char* pszName);
    CMXSystemLayer* FindSystemLayerById(short nId) const;
    // Names compare ignoring the case of A-Z; an empty or null name finds nothing.
    CMXSystemLayer* FindSystemLayerByName(const char* pszName) const;

    // ---- User layers ----

    // Gives the layer the next number and appends it; the modified flag is not set.
    int AddUserLayer(CMXUserLayer* layer);
    int AttachUserLayer(CMXUserLayer* layer);
    // Frees the user layer with its system layers and their entities. The user layer
    // holding the active layer is refused with an error line in the command window.
    int DeleteUserLayer(CMXUserLayer* layer);
    int DeleteUserLayerById(short nId);
    int DeleteUserLayerByName(const char* pszName);
    CMXUserLayer* FindUserLayerById(short nId) const;
    CMXUserLayer* FindUserLayerByName(const char* pszName) const;
    // Makes sure of user layer "default" with system layer "0" (made when missing).
    bool EnsureDefaultLayer();

    // ---- Symbols, text styles and user line styles ----
    // The add operations take the object over; the remove operations unlink it and hand
    // it back to the caller, who then owns it.

    int AddSymbol(CMXSymbol* symbol);
    int RemoveSymbol(CMXSymbol* symbol);
    int RemoveSymbolById(std::uint16_t nId);
    int RemoveSymbolByName(std::string& name);
    CMXSymbol* FindSymbolById(std::uint16_t nId) const;
    // Lower-cases the caller's name in place (callers go on with the lower-cased form),
    // then finds the first symbol whose name matches ignoring the case of A-Z.
    CMXSymbol* FindSymbolByName(std::string& name) const;

    int AddTextStyle(CMXTextStyle* style);
    int RemoveTextStyle(CMXTextStyle* style);
    int RemoveTextStyleById(short nId);
    int RemoveTextStyleByName(const char* pszName);
    CMXTextStyle* FindTextStyleById(short nId) const;
    CMXTextStyle* FindTextStyleByName(const char* pszName) const;
    CMXTextStyle* FindTextStyleByNameNoCase(const char* pszName) const;
    // Font name exactly, height and width exactly equal.
    CMXTextStyle* FindTextStyleByFont(const char* pszFontName, double dHeight, double dWidth) const;
    short GetNextTextStyleId() const { return m_nNextTextStyleId; }

    int AddUserLineStyle(CMXUserLineStyle* style);
    // Success also when the style is not in the list (then nothing changes).
    int RemoveUserLineStyle(CMXUserLineStyle* style);
    CMXUserLineStyle* FindUserLineStyleById(std::uint16_t nId) const;
    // Lower-cases the caller's name in place, as FindSymbolByName.
    CMXUserLineStyle* FindUserLineStyleByName(std::string& name) const;

    // The operator's removals: the definition leaves its list but is kept until the data
    // set goes, since open dialogs, the active-layer toolbar and the renderer's caches
    // (keyed by address) may still hold it. Failure when it is not in the list.
    int DeleteSymbol(CMXSymbol* symbol);
    int DeleteTextStyle(CMXTextStyle* style);
    int DeleteUserLineStyle(CMXUserLineStyle* style);

    // ---- The data set as a whole ----

    // Null (or empty) removes the description; each change sets modified.
    void SetDescription(const char* pszDescription);
    // Extent = union of the extents of all system layers (empty when there are none).
    void RecalcExtent();
    void SetModified() { m_bModified = 1; }
    // Each existing layer's number once: listed numbers keep their order, missing layers
    // follow in layer order.
    void CheckLayerPriority();

    // ---- Seed files ----

    // Reads the data-set part of a seed file (identifier, header, layers, symbols, text
    // styles, user line styles, entities) at the reader's position and leaves the reader
    // after it. A file that is not a seed file, or is damaged or truncated, gives
    // MX_RESULT_FAILURE and leaves the data set exactly as it was.
    int ReadSeed(CMXRecordReader& reader);
    // Gives the data set the layers, styles, symbols and layer priority of a seed file,
    // without its entities. MX_RESULT_NOT_SEED_FILE for a file that is not a seed file,
    // MX_RESULT_FAILURE for one that cannot be read (the data set then is as it was).
    int LoadSeedFile(const std::string& path);
    // Writes the data-set part in the version the selector names. Selector 1 gives every
    // entity with a user line style (line type above 4) line type 0, in memory too,
    // since that version has none. MX_RESULT_FAILURE for another selector or when a
    // write failed; the modified flag is cleared on success.
    int WriteSeed(CMXRecordWriter& writer, short nVersionSelector);

    CMXMBR m_mxMBR;
    // Path of the data set's file; empty when none.
    std::string m_pszFilePath;
    std::uint32_t m_crLineColor = 255;
    std::uint32_t m_crFillColor = 0x7D7D7D;
    short m_nActiveLayerId = 0;
    int m_nLineType = 0;
    int m_nLineWidth = 1;
    short m_nReserved = 0;
    // Holds the attribute store binding; empty when none.
    std::string m_pszDescription;
    // The map's coordinate system as a shapefile's .prj gives it (WKT); empty while
    // unknown. Files that hold one take it from here (shapefile .prj, GeoTIFF).
    std::string m_strCoordinateSystem;
    // Files read into the data set only in part (its own file, or one imported into it),
    // with what reading left out of each, in the operator's words: writing over such a
    // file loses that, so no save does it without asking.
    std::map<std::string, std::string> m_filesReadInPart;
    // What reading left out of the file, or empty when it was read whole.
    std::string ReadInPart(const std::string& path) const;
    // Whether the path names the file this data set was read from.
    bool IsOwnFile(const std::string& path) const;
    // The file now holds what the data set holds (it was written over).
    void ForgetReadInPart(const std::string& path);
    // Notes what a read of the file left out, as the report of that read tells it
    // (nothing for a whole read): a save then asks before writing over the file.
    void NoteReadInPart(const std::string& path, const MXReadReport& report);
    // The map files the data set was last read from whole or saved to, each as it stood
    // on disk then, and the edit marks of its attribute tables then: while the files
    // stand so and nothing was edited, they hold what the data set holds, and a save
    // leaves them as they are (a file another program wrote keeps its bytes).
    std::vector<MXFileStamp> m_filesAsRead;
    std::vector<std::uint64_t> m_tableMarksAsRead;
    // Version of the seed file last read into the data set; 0.0 before any.
    int m_nVersionMajor = 0;
    int m_nVersionMinor = 0;
    CMXUserLayerList m_mxUserLayerList;
    CMXSymbolList m_mxSymbolList;
    CMXTextStyleList m_mxTextStyleList;
    CMXLayerPriorityList m_mxPriorityList;
    std::uint8_t m_bModified = 0;
    std::uint8_t m_bVisible = 1;
    short m_nDataSetId = 0;
    std::uint32_t m_nNextEntityId = 0;
    CMXUserLineStyleList m_mxUserLineStyleList;
    short m_nNextSystemLayerId = 0;
    short m_nNextUserLayerId = 0;
    std::uint16_t m_nNextSymbolId = 0;
    short m_nNextTextStyleId = 0;
    std::uint16_t m_nNextLineStyleId = MX_FIRST_USER_LINE_STYLE;
    // Definitions the operator removed (DeleteSymbol and the others), owned here.
    std::vector<std::unique_ptr<CMXSymbol>> m_removedSymbols;
    std::vector<std::unique_ptr<CMXTextStyle>> m_removedTextStyles;
    std::vector<std::unique_ptr<CMXUserLineStyle>> m_removedUserLineStyles;

    // ---- Attribute store (the binding record in the description: store path ";" driver) ----

    // A new, unopened engine for this data set's file: .kvs an Access store (.mdb),
    // .zrm a ZRA file (.zra), .shp a dBase file (.dbf); null for any other file.
    CMXDBEngine* CreateDatabaseEngine();
    // Binds the engine by its kind (1 ZRA, 2 dBase, any other the Access store).
    bool ConnectDatabase(CMXDBEngine* engine, bool bInPlace);
    // Opens the store named after the data set, or else the one the binding record
    // names, on a working copy (".dbk") unless bInPlace. A record naming a missing
    // store is dropped.
    bool ConnectAccessDatabase(CMXDBEngine* engine, bool bInPlace);
    bool ConnectZraDatabase(CMXDBEngine* engine);
    bool ConnectDbaseDatabase(CMXDBEngine* engine);
    // Creates an empty store at the engine's path when no file is there; failure when
    // it cannot be made (a store that exists is never replaced).
    int CreateEmptyDatabase(CMXDBEngine* engine);
    int CreateEmptyDatabaseAt(CMXDBEngine* engine, const std::string& path);
    // The data-set part of the seed file, then (when it was written) the store
    // write-back of SaveStoreBack.
    int WriteSeedWithDatabase(CMXRecordWriter& writer, CMXDBEngine* engine);
    // Brings the engine's tables in line with the edit history and, for a store used
    // through a working copy, copies the working copy over the store (beside, then
    // renamed) and opens the engine on the working copy again.
    // When the store is an Access file, which is never written, the operator is
    // offered a new SQLite store beside it; taken, it becomes the bound store.
    int SaveStoreBack(CMXDBEngine* engine);
    // Loads the data set from its .zrm (.zrb) path with the .zra (.zrn) attributes.
    int ImportZrm(CMXDBEngine* engine);
    int ImportZrb(CMXDBEngine* engine);

    // ---- Merging another map file into this data set ----

    // Reads a seed file (.kvs) or a ZRM text map (.zrm) into a temporary data set and
    // copies it in: text styles, symbols and user line styles that have no match here
    // (with the numbers inside them translated), missing layer groups and layers by name,
    // every entity with a new id and translated numbers and, with the engine, the
    // attribute tables and fields of the file's store and each entity's row under its new
    // id. The seed merge reads the store beside the file (".mdb"), the ZRM merge the
    // ".zra" beside it. The data set's own file is refused. MX_RESULT_FAILURE when the
    // file cannot be read or a table of its store cannot be made here; the data set and
    // its store are then as they were.
    int MergeSeedFile(const std::string& path, CMXDBEngine* engine);
    int MergeZrmFile(const std::string& path, CMXDBEngine* engine);
    // The seed merge for a worker thread: it writes its phase and percentage into the
    // progress and stops before the next item once the progress is cancelled. A merge
    // that is cancelled or fails leaves the data set and its store as they were
    // (MX_RESULT_FAILURE; a reason to show is left in the progress, as no message is
    // shown from the worker). Nothing else may touch the data set while it runs.
    int MergeSeedFileWithProgress(const std::string& path, CMXMergeProgress& progress, CMXDBEngine* engine);
    // Runs a merge that reads a file into this data set through another reader (a ZRM
    // map, a drawing, a shapefile) on a worker thread: the reader hears the progress's
    // Cancel at its looks at it (MXCancelRequested) and gives up; what it added is then
    // given back and the result is MX_RESULT_FAILURE, as after a reading that failed (a
    // file read in part that the operator did not want, CMXPartReadQuestion). The prompts
    // of the reading travel back in the progress. A reading that has returned is kept,
    // Cancel or not.
    int MergeByReader(const std::function<int()>& read, CMXMergeProgress& progress);
    // Makes the layer groups and layers of the source that are missing here; a layer that
    // sits in another group here gets a line in "ImportLog.txt" of the current folder
    // (appended). True when no line was written.
    bool MergeLayersFrom(const CMXVectorEngine& source);
    // A new by-layer system layer of the name in the layer group of the name (made when
    // missing), both with the line type, width and colour.
    CMXSystemLayer* AddLayerPair(const char* pszName, int nLineType, int nLineWidth, std::uint32_t crColor);
    // The layer group of the n-th standard code in drawing order (0 to 102); null otherwise.
    CMXUserLayer* FindUserLayerByOrdinal(int n) const;

    // ---- Opening and exporting by extension ----

    // Fills this empty data set from the file at the path, by its extension.
    short OpenByExtension(const std::string& path, CMXDBEngine* engine);
    // About how much new memory opening the file at the path will take, for the program
    // to take it in ahead of the read; 0 for a small file, or a kind not worth it.
    static std::size_t ExpectedOpenMemory(const std::string& path);
    // The priority list becomes the named layers in the given order, then every other
    // layer in layer order.
    void ApplyPriorityNames(const std::vector<std::string>& names);
    // Writes an exchange copy of the data set, by the path's extension.
    int ExportByExtension(const std::string& path, CMXDBEngine* engine);
    // Exports through the installed CAD exchange: a DWG drawing, or the exchange's
    // other file type. 1 / 5 (without an exchange: a message and 5).
    int ExportDwg(const std::string& path);
    int ExportCadDrawing(const std::string& path);
    // Exports a DGN file built on the seed DGN file with the level table. 1 / 5.
    int ExportDgn(const std::string& path, const std::string& seedFilePath, const std::string& levelTablePath);

    // ---- Shapefiles (defined with the shapefile exchange) ----

    // Imports one .shp into this data set; the .dbf rows go to the data set's
    // attribute engine (found in the array, or made, bound and added). 1.
    int ImportShapefile(const std::string& path, CMXDBEngineArray* engines);
    // As ImportShapefile, for a .shp opened as a map: an engine that cannot be bound
    // is dropped and 5 returned without reading.
    int LoadShapefile(const std::string& path, CMXDBEngineArray* engines);
    // Imports every .shp of the folder; needs the data set's attribute engine. 1 / 5.
    int ImportShapeFolder(const std::string& folder, CMXDBEngineArray* engines);
    // Imports every .shp of the folder, each with a dBase engine of its own. 1.
    int ImportShapeFolderWithEngines(const std::string& folder, CMXDBEngineArray* engines);

private:
    // The entity's rectangle (and length or area) for the data set: a placed symbol from
    // its symbol, a text from its style (stored in the text). False when the symbol or
    // style does not exist.
    bool PrepareEntity(CMXEntity& entity);
    // What a failed seed read must undo.
    struct SeedSnapshot;
    SeedSnapshot TakeSnapshot() const;
    void Restore(const SeedSnapshot& snapshot);

    // The seed sections. Each reads at the reader's position into the data set and gives
    // MX_RESULT_FAILURE when its part is not all there; ReadSeed and LoadSeedFile undo
    // what a failed read added.
    int ReadIdentifier(CMXRecordReader& reader);
    int ReadHeader(CMXRecordReader& reader);
    int ReadLayers(CMXRecordReader& reader);
    int ReadSymbols(CMXRecordReader& reader);
    // Text styles in the older, current or flagged layout.
    int ReadTextStylesOld(CMXRecordReader& reader);
    int ReadTextStyles(CMXRecordReader& reader);
    int ReadTextStylesWithFlag(CMXRecordReader& reader);
    // User line styles with strokes in the 16-bit or the double form.
    int ReadUserLineStylesOld(CMXRecordReader& reader);
    int ReadUserLineStyles(CMXRecordReader& reader);
    // Entities of the system layers of the user layers from the index on (those read
    // from the file), by position.
    int ReadEntities(CMXRecordReader& reader, int nFirstUserLayer);
    // Header, layers, symbols, styles and entities after the identifier, in the forms
    // of the version read.
    int ReadSections(CMXRecordReader& reader);
    int ReadTextStylesInLayout(CMXRecordReader& reader, int nLayout);

    void WriteIdentifier(CMXRecordWriter& writer, short nVersionSelector) const;
    void WriteHeader(CMXRecordWriter& writer) const;
    void WriteLayers(CMXRecordWriter& writer) const;
    void WriteSymbols(CMXRecordWriter& writer) const;
    void WriteTextStylesOld(CMXRecordWriter& writer) const;
    void WriteTextStyles(CMXRecordWriter& writer) const;
    void WriteUserLineStyles(CMXRecordWriter& writer) const;
    void WriteEntities(CMXRecordWriter& writer) const;
    // Line type 0 for every entity drawn with a user line style.
    void DropUserLineTypes();

    // Frees every entity and empties every extent (a template keeps only its layers).
    void MakeTemplate();
};
