#pragma once
// The ZRM bridge between the ZRM records and a data set. This part holds the
// bridge's import table and the printers that write a layer's or table's header,
// records and rows into a text ZRM map; the printers work on the records and the
// text file alone.
#include "FileIO/ZRM/MXZrmImportTable.h"

#include <cstdint>
#include <string>

class CZrmTextFile;
class CZrmSpatialLayer;
class CZrmAttributeTable;
class ZrmAttributeRecord;

class CMXImportExportZRM
{
public:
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
};

// Writes the lines that open a layer block on the selected stream: "<LAYER_START>",
// "$LAYER_ID", the id, "$END", "$LAYER_NAME", the quoted name, "$END". A name that
// holds a double quote or a line end is refused with a message.
bool ZrmWriteLayerStart(CZrmTextFile& file, std::int32_t id, const std::string& name, int selector);
