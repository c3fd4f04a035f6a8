#pragma once
// The layer option table of the multi-format conversion: rows "layer name;U" (a user
// layer, a layer group) or "layer name;S" (a system layer). When rows are given, the
// conversions that honour them write a new data set into which only the named layers
// were copied, with their entities, the symbols and text styles, and the attribute
// tables and records of the source's attribute store.
//
// Table files are text in the program's code page, first line the CF table header.
#include <functional>
#include <set>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXEntity;
class CMXSymbol;
class CMXSystemLayer;
class CMXTextStyle;
class CMXUserLayer;
class CMXVectorEngine;

// The header the option table writer writes; the reader also takes the program's own.
inline constexpr char MX_CF_TABLE_HEADER[] = "## Mirox V2.0 CF Table ##";
inline constexpr char MX_CF_TABLE_HEADER_KARTOVIA[] = "## Kartovia v1.0 CF Table ##";

class CMXLayerOptions
{
public:
    // The rows in order, as entered or read (UTF-8).
    std::vector<std::string> m_arrRows;

    // A row's layer name (the text before its last ';', blanks trimmed) and kind letter
    // (its last character, upper-cased; 0 for an empty row).
    static std::string LayerNameOf(const std::string& row);
    static char KindOf(const std::string& row);

    // 1 loaded (rows replaced by the file's), 0 when the file cannot be read or does not
    // begin with a CF table header (bWrongHeader then tells which).
    short LoadOptionTable(const std::string& path, bool* bWrongHeader = nullptr);
    // 1 written, 0 when the file cannot be written (the previous file then stays).
    short SaveOptionTable(const std::string& path) const;

    // Copies the source's symbol definitions and text styles into the destination
    // (numbered anew there).
    static void CopySymbolsAndTextStyles(CMXVectorEngine& destination, const CMXVectorEngine& source);
    // Copies the layers the rows name, with their entities, from the source into the
    // destination. With both attribute engines, each copied user layer's table is made
    // in the destination engine and every copied entity's record is inserted there under
    // the entity's new id. A layer named by several rows is copied once. A layer whose
    // table the source lacks keeps its entities, without records; m_onWarning hears of
    // it once per layer. False when a table of the source cannot be described (its field
    // types are unknown): the remaining rows are not applied.
    bool ApplyLayerOptions(CMXVectorEngine& source, CMXVectorEngine& destination, CMXDBEngine* sourceAttributes,
                           CMXDBEngine* destinationAttributes);

    // Messages of ApplyLayerOptions that do not stop it.
    std::function<void(const std::string&)> m_onWarning;
    // The message that stopped ApplyLayerOptions.
    std::string m_strError;

    static CMXEntity* CloneEntity(const CMXEntity& entity);
    static CMXSymbol* CloneSymbol(const CMXSymbol& symbol);
    static CMXTextStyle* CloneTextStyle(const CMXTextStyle& style);
    static void CopyUserLayerAttributes(CMXUserLayer& to, const CMXUserLayer& from);
    static void CopySystemLayerAttributes(CMXSystemLayer& to, const CMXSystemLayer& from);

private:
    // The destination's user layer of the name, copied from the source's when missing
    // (with its table). Null when a table could not be made.
    CMXUserLayer* EnsureUserLayer(const CMXUserLayer& sourceLayer, CMXVectorEngine& destination,
                                  CMXDBEngine* sourceAttributes, CMXDBEngine* destinationAttributes, bool& bFailed);
    CMXSystemLayer* EnsureSystemLayer(const CMXSystemLayer& sourceLayer, CMXUserLayer& userLayer,
                                      CMXVectorEngine& destination);
    bool CopyTable(const std::string& table, CMXDBEngine& sourceAttributes, CMXDBEngine& destinationAttributes);
    void CopyLayerEntities(CMXSystemLayer& layer, short nLayerNumber, CMXVectorEngine& source,
                           CMXVectorEngine& destination, CMXDBEngine* sourceAttributes,
                           CMXDBEngine* destinationAttributes);

    std::set<const CMXSystemLayer*> m_copied;
};
