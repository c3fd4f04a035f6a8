#pragma once
// Reading a text ZRM map block by block. A caller reads one layer block at a time:
// ZrmReadLayerHeader, then adds the layer or table with the id and name read, then
// ZrmReadHeader and ZrmReadData, then one more ReadToken for the block's
// "<LAYER_END>", until ZrmReadLayerHeader fails. The data blocks do not keep the
// bounds and data sizes: the caller brings them up to date after each block (from
// the totals ZrmReadData gathers, or by computing them).
#include <cstdint>
#include <functional>
#include <string>

class CZrmTextFile;
class CZrmAttributeFile;
class CZrmSpatialLayer;
class CZrmAttributeTable;
struct ZrmLayerTotals;

// Reads "<LAYER_START>", "$LAYER_ID", the id, "$END", "$LAYER_NAME", the name (as
// UTF-8), "$END" from the selected stream. False at the first keyword that does not
// match; the outputs read before it stay set.
bool ZrmReadLayerHeader(CZrmTextFile& file, std::int32_t& id, std::string& name, int selector);

// Reads a header block into the layer (from the .zrm) or, without a layer, into the
// table (from the .zra). Sections may come in any order, any number of times.
bool ZrmReadHeader(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table);

// Reads the data block of the .zrm into the layer, then that of the .zra into the
// table, each when given. A record that cannot be built is dropped and reading goes
// on; a record whose kind is not a kind name ends the block with false. The records
// read so far stay. The layer keeps its records' blocks in its block store. When
// `totals` is given, the records added to the layer are counted into it (their data
// size and bounds, for CZrmSpatialLayer::SetTotals).
bool ZrmReadData(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table,
                 ZrmLayerTotals* totals = nullptr);

// Reads one attribute record: "$RECORD", the key and the value line.
bool ZrmReadAttributeRow(CZrmTextFile& file, CZrmAttributeTable& table);

// Reads every table of the opened file's .zra into `attributes`; `keep`, when given,
// says which tables to hold. True also when there is no .zra. False for a damaged
// file: `problem` then names the file, the line, the table and what is wrong there,
// and `attributes` is emptied.
bool ZrmReadAttributeTables(CZrmTextFile& file, CZrmAttributeFile& attributes,
                            const std::function<bool(const std::string&)>& keep, std::string& problem);
