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
class MXReadReport;

// Reads "<LAYER_START>", "$LAYER_ID", the id, "$END", "$LAYER_NAME", the name (as
// UTF-8), "$END" from the selected stream. False at the first keyword that does not
// match; the outputs read before it stay set.
bool ZrmReadLayerHeader(CZrmTextFile& file, std::int32_t& id, std::string& name, int selector);

// Reads a header block into the layer (from the .zrm) or, without a layer, into the
// table (from the .zra). Sections may come in any order, any number of times.
bool ZrmReadHeader(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table);

// Reads the data block of the .zrm into the layer, then that of the .zra into the
// table, each when given. A record that cannot be built, or whose start is damaged, is
// dropped and noted, and reading goes on; a block whose "<DATA>" or "<END>" is not where
// it must be, or a record whose kind is not a kind name, ends the block with false
// (ZrmReadProblem says why). The records read so far stay. The layer keeps its records' blocks in its block store. When
// `totals` is given, the records added to the layer are counted into it (their data
// size and bounds, for CZrmSpatialLayer::SetTotals).
bool ZrmReadData(CZrmTextFile& file, CZrmSpatialLayer* layer, CZrmAttributeTable* table,
                 ZrmLayerTotals* totals = nullptr);

// Why the last reading function of this thread gave false (a header or data block that
// is damaged), in the operator's words, and the line it stands on (0: the line where the
// reading stopped).
const std::string& ZrmReadProblem();
std::int64_t ZrmReadProblemLine();

// Reads one attribute record: "$RECORD", the key and the value line. A row that cannot
// be kept is left out and noted, and gives true: reading goes on.
bool ZrmReadAttributeRow(CZrmTextFile& file, CZrmAttributeTable& table);

// Reads every table of the opened file's .zra into `attributes` as far as it can be
// read; `keep`, when given, says which tables to hold. A row that cannot be kept (a
// record start or a number that is damaged) is left out and noted in `report` with its
// line; damage that ends the reading (a table or block that is broken or cut short) is
// noted where it begins, and the tables and rows read before it stay. A value wider than
// its field widens the field. Nothing is noted when there is no .zra.
void ZrmReadAttributeTablesInPart(CZrmTextFile& file, CZrmAttributeFile& attributes,
                                  const std::function<bool(const std::string&)>& keep, MXReadReport& report);

// Reads every table of the opened file's .zra into `attributes`; `keep`, when given,
// says which tables to hold. True also when there is no .zra. False for a damaged
// file: `problem` then names the file, the line, the table and what is wrong there,
// and `attributes` is emptied.
bool ZrmReadAttributeTables(CZrmTextFile& file, CZrmAttributeFile& attributes,
                            const std::function<bool(const std::string&)>& keep, std::string& problem);

// Where a read in part of the attribute file at the path met its damage first, and what
// it was: "<path>, 줄 <line>: <what>". Empty for a report of no damage.
std::string ZrmDescribeAttributeDamage(const std::string& path, const MXReadReport& report);
