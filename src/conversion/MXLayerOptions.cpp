/*
 * Keeps a list of layer rows, loads and saves it as a CP949 text file, and applies it by copying
 * the named layers from one data set into another. Applying walks the rows in order, makes the
 * groups, tables and layers the destination lacks, then hands each source layer to
 * CopyLayerEntities. Symbols and text styles have to be in the destination before that, because
 * entities find them there by name. The set m_copied lasts for one run and keeps a layer from
 * being copied twice. A table that cannot be made ends the run, while an entity or record that
 * cannot be copied is passed over.
 */
#include "conversion/MXLayerOptions.h"

#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Platform/Encoding.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace {

// Strips spaces and tabs only. For " a b " the first kept index is 1 and the last is 3, so three
// characters, "a b", come back.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    // For blank text first is npos, and substr would throw on it.
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

// Cutting at the last ';' lets a name hold semicolons itself: "A;B ;U" is cut to "A;B ", and the
// second trim gives "A;B". A row without ';' is a name as a whole.
std::string CMXLayerOptions::LayerNameOf(const std::string& row)
{
    const std::string trimmed = Trimmed(row);
    const std::size_t semicolon = trimmed.rfind(';');
    return Trimmed(semicolon == std::string::npos ? trimmed : trimmed.substr(0, semicolon));
}

// ApplyLayerOptions acts on 'U' and 'S' alone, so a row that ends in another character is passed
// over there.
char CMXLayerOptions::KindOf(const std::string& row)
{
    const std::string trimmed = Trimmed(row);
    if (trimmed.empty())
        return 0;
    const char c = trimmed.back();
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The rows are replaced in the last step, so on either failure the rows held before stay as they
// were.
short CMXLayerOptions::LoadOptionTable(const std::string& path, bool* bWrongHeader)
{
    // Cleared before the file is opened, so 0 with false means unreadable and 0 with true means a
    // wrong header.
    if (bWrongHeader)
        *bWrongHeader = false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Any run of CR and LF ends a line, so empty lines vanish.
    std::vector<std::string> lines;
    // With "H\r\n\r\nA;U" the pieces start at 0, 2, 3, 4 and 5; those at 2, 3 and 4 are empty and
    // dropped, leaving "H" and "A;U". Splitting before decoding works because no trail byte of a
    // CP949 character is CR or LF.
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string::npos ? bytes.size() : end;
        if (stop > start)
            lines.push_back(CMXEncoding::FromCp949(std::string_view(bytes).substr(start, stop - start)));
        start = stop + 1;
    }
    // The test for no lines comes first because front() must not be called on an empty vector; an
    // empty file thus counts as a wrong header.
    if (lines.empty() || (lines.front() != MX_CF_TABLE_HEADER && lines.front() != MX_CF_TABLE_HEADER_KARTOVIA)) {
        if (bWrongHeader)
            *bWrongHeader = true;
        return 0;
    }
    // A file that holds the header alone loads with success and leaves no rows.
    m_arrRows.assign(lines.begin() + 1, lines.end());
    return 1;
}

// The blank line after the header is dropped again on loading. The target path is touched by the
// rename alone, so an earlier failure leaves the previous table in place.
short CMXLayerOptions::SaveOptionTable(const std::string& path) const
{
    std::string text = std::string(MX_CF_TABLE_HEADER) + "\r\n\r\n";
    for (const std::string& row : m_arrRows)
        text += CMXEncoding::ToCp949(row) + "\r\n";
    // Written beside the table and renamed over it once whole.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes what is still buffered, so a failure of the last write, such as a full
        // disk, shows in the test that follows.
        out.close();
        if (!out) {
            std::error_code error;
            std::filesystem::remove(part, error);
            return 0;
        }
    }
    std::error_code error;
    std::filesystem::rename(part, path, error);
    // A failed rename leaves the old table, and the finished part file is removed so that it does
    // not stay beside it.
    if (error) {
        std::filesystem::remove(part, error);
        return 0;
    }
    return 1;
}

// ---- Copies ----

CMXEntity* CMXLayerOptions::CloneEntity(const CMXEntity& entity)
{
    // Types outside the range from point to arc give null, which callers take as an entity to
    // leave out.
    const int nType = entity.GetType();
    if (nType < MX_ENTITY_POINT || nType > MX_ENTITY_ARC)
        return nullptr;
    // Ownership passes to the caller, who must add the clone to a container or delete it.
    return entity.Clone().release();
}

// The caller owns the new symbol. Elements that CloneEntity refuses are left out, and the symbol's
// number is not carried over.
CMXSymbol* CMXLayerOptions::CloneSymbol(const CMXSymbol& symbol)
{
    auto* copy = new CMXSymbol;
    copy->m_vtOrigin = symbol.m_vtOrigin;
    copy->SetName(symbol.m_pszName.c_str());
    copy->SetDescription(symbol.m_pszDescription.c_str());
    for (CMXEntity* element : symbol.m_mxEntityList)
        if (CMXEntity* clone = CloneEntity(*element))
            copy->AddEntity(clone);
    // Set after the elements were added, so that the source's rectangle is the one that stands.
    copy->m_mxMBR = symbol.m_mxMBR;
    return copy;
}

// The style's number is not copied, which is why CopyLayerEntities looks for styles by name.
CMXTextStyle* CMXLayerOptions::CloneTextStyle(const CMXTextStyle& style)
{
    auto* copy = new CMXTextStyle;
    copy->m_dHeight = style.m_dHeight;
    copy->m_dWidth = style.m_dWidth;
    copy->SetFontName(style.m_pszFontName.c_str());
    copy->SetStyleName(style.m_pszStyleName.c_str());
    return copy;
}

// The layer's number and its list of system layers are not copied: the target keeps its own place
// in its data set.
void CMXLayerOptions::CopyUserLayerAttributes(CMXUserLayer& to, const CMXUserLayer& from)
{
    to.m_crLineColor = from.m_crLineColor;
    to.m_crFillColor = from.m_crFillColor;
    to.m_nLineType = from.m_nLineType;
    to.m_nLineWidth = from.m_nLineWidth;
    to.SetDescription(from.m_pszDescription.c_str());
    to.SetName(from.m_pszName.c_str());
}

// The owning group's number is left out on purpose of the copy; EnsureSystemLayer sets it to the
// destination group's.
void CMXLayerOptions::CopySystemLayerAttributes(CMXSystemLayer& to, const CMXSystemLayer& from)
{
    to.m_bIndexView = from.m_bIndexView;
    to.m_bOn = from.m_bOn;
    to.m_byFlags = from.m_byFlags;
    to.m_crLineColor = from.m_crLineColor;
    to.m_crFillColor = from.m_crFillColor;
    to.m_nLineType = from.m_nLineType;
    to.m_nLineWidth = from.m_nLineWidth;
    to.SetDescription(from.m_pszDescription.c_str());
    to.SetName(from.m_pszName.c_str());
}

// Has to run before ApplyLayerOptions on the same pair, or symbol entities find no symbol of their
// name and get number -1.
void CMXLayerOptions::CopySymbolsAndTextStyles(CMXVectorEngine& destination, const CMXVectorEngine& source)
{
    for (CMXSymbol* symbol : source.m_mxSymbolList)
        destination.AddSymbol(CloneSymbol(*symbol));
    for (int i = 0; i < source.m_mxTextStyleList.GetCount(); ++i)
        destination.AddTextStyle(CloneTextStyle(*source.m_mxTextStyleList.GetAt(i)));
}

// ---- Applying the rows ----

bool CMXLayerOptions::CopyTable(const std::string& table, CMXDBEngine& sourceAttributes,
                                CMXDBEngine& destinationAttributes)
{
    // Having nothing to make counts as success. Rows that name the same group again come here with
    // the table already there.
    if (sourceAttributes.GetFieldCount(table) <= 0 || destinationAttributes.TableExists(table))
        return true;
    const std::unique_ptr<MXStringArray> names = sourceAttributes.GetFieldNames(table);
    if (!names)
        return true;
    MXStringArray types;
    // Names and types run in step, index by index. A missing type stops the copy before anything
    // is created in the destination.
    for (const std::string& name : *names) {
        std::string type = sourceAttributes.GetFieldType(table, name);
        if (type.empty()) {
            m_strError = table + " 테이블 또는 " + name + " 필드가 존재하지 않습니다.";
            return false;
        }
        types.push_back(std::move(type));
    }
    if (!destinationAttributes.CreateTable(table, *names, types)) {
        m_strError = table + " 테이블을 만들 수 없습니다.";
        return false;
    }
    return true;
}

// The table is looked after even when the layer is already there. bFailed is set but not cleared
// here, so the caller starts it as false; a null result goes with bFailed true.
CMXUserLayer* CMXLayerOptions::EnsureUserLayer(const CMXUserLayer& sourceLayer, CMXVectorEngine& destination,
                                               CMXDBEngine* sourceAttributes, CMXDBEngine* destinationAttributes,
                                               bool& bFailed)
{
    CMXUserLayer* layer = destination.FindUserLayerByName(sourceLayer.m_pszName.c_str());
    if (!layer) {
        layer = new CMXUserLayer;
        CopyUserLayerAttributes(*layer, sourceLayer);
        destination.AddUserLayer(layer);
    }
    if (sourceAttributes && destinationAttributes &&
        !CopyTable(sourceLayer.m_pszName, *sourceAttributes, *destinationAttributes)) {
        bFailed = true;
        return nullptr;
    }
    return layer;
}

// An existing layer is taken by its name alone; its group is not compared with userLayer.
CMXSystemLayer* CMXLayerOptions::EnsureSystemLayer(const CMXSystemLayer& sourceLayer, CMXUserLayer& userLayer,
                                                   CMXVectorEngine& destination)
{
    if (CMXSystemLayer* layer = destination.FindSystemLayerByName(sourceLayer.m_pszName.c_str()))
        return layer;
    auto* layer = new CMXSystemLayer;
    CopySystemLayerAttributes(*layer, sourceLayer);
    // This is the group's number in the destination; the source's number would mean nothing there.
    layer->m_nUserLayerId = userLayer.m_nLayerId;
    // A refused layer is still owned here and is deleted; null tells the caller to leave its
    // entities out.
    if (destination.AddSystemLayer(layer) != MX_RESULT_SUCCESS) {
        delete layer;
        return nullptr;
    }
    return layer;
}

void CMXLayerOptions::CopyLayerEntities(CMXSystemLayer& layer, short nLayerNumber, CMXVectorEngine& source,
                                        CMXVectorEngine& destination, CMXDBEngine* sourceAttributes,
                                        CMXDBEngine* destinationAttributes)
{
    // A layer is copied once, however many rows name it (directly or by its group).
    if (!m_copied.insert(&layer).second)
        return;
    // The table bears the group's name, so the system layers of one group share it.
    const std::string table = layer.m_pUserLayer ? layer.m_pUserLayer->m_pszName : std::string();
    std::int16_t nFieldCount = -1;
    if (sourceAttributes) {
        // -1 stands for no table and brings the warning; 0 is a table without fields and brings
        // neither warning nor records.
        nFieldCount = sourceAttributes->TableExists(table) ? sourceAttributes->GetFieldCount(table) : -1;
        // The entities are kept even when their records are not there to copy.
        if (nFieldCount < 0 && layer.m_mxEntityList.GetCount() > 0 && m_onWarning)
            m_onWarning("[" + layer.m_pszName + "] 레이어의 속성 테이블 " + table +
                        "이(가) 없어 속성 없이 복사합니다.");
    }
    for (CMXEntity* entity : layer.m_mxEntityList) {
        CMXEntity* copy = CloneEntity(*entity);
        if (!copy)
            continue;
        if (copy->GetType() == MX_ENTITY_SYMBOL) {
            auto* symbolEntity = static_cast<CMXSymbolEntity*>(copy);
            // The cast reads the number as unsigned 16-bit: a stored -25536 looks up symbol 40000.
            const CMXSymbol* symbol = source.FindSymbolById(static_cast<std::uint16_t>(symbolEntity->m_nSymbolId));
            std::string name = symbol ? symbol->m_pszName : std::string();
            const CMXSymbol* target = symbol ? destination.FindSymbolByName(name) : nullptr;
            // Numbers differ between the two data sets, so the name links them; -1 marks a symbol
            // not found on either side.
            symbolEntity->m_nSymbolId = target ? target->m_nSymbolId : std::int16_t(-1);
        } else if (copy->GetType() == MX_ENTITY_TEXT) {
            auto* text = static_cast<CMXText*>(copy);
            const CMXTextStyle* style = source.FindTextStyleById(text->m_nTextStyleId);
            const CMXTextStyle* target =
                style ? destination.FindTextStyleByNameNoCase(style->m_pszStyleName.c_str()) : nullptr;
            // Unlike a symbol, a text without a matching style keeps the number it had.
            if (target)
                text->m_nTextStyleId = target->m_nTextStyleId;
        }
        copy->m_nLayerId = nLayerNumber;
        if (destination.AddEntity(copy) != MX_RESULT_SUCCESS) {
            delete copy;
            continue;
        }
        // The record is read under the source entity's number and stored under the copy's, so it
        // must wait until the copy was added.
        if (sourceAttributes && destinationAttributes && nFieldCount > 0)
            if (const auto values = sourceAttributes->GetRecordValues(table, entity->m_nId, nFieldCount);
                values && !values->empty()) {
                // A record the destination cannot hold whole is not stored; the entity is
                // kept without it, and the operator hears which value and why.
                MXValueMisfit misfit;
                if (!destinationAttributes->InsertRecord(table, copy->m_nId, *values, misfit) && m_onWarning)
                    m_onWarning("[" + layer.m_pszName + "] 객체 " + std::to_string(entity->m_nId) +
                                "의 속성을 옮기지 못했습니다." + (misfit ? " " + MXMisfitMessage(table, misfit) : ""));
            }
    }
}

// With "ROAD;U" followed by "LANE;S", where LANE lies in ROAD, the second row finds LANE in the
// destination and CopyLayerEntities returns at once. Rows that name a layer the source lacks are
// passed over.
bool CMXLayerOptions::ApplyLayerOptions(CMXVectorEngine& source, CMXVectorEngine& destination,
                                        CMXDBEngine* sourceAttributes, CMXDBEngine* destinationAttributes)
{
    m_copied.clear();
    m_strError.clear();
    // Without a source store there are no records to bring, so the destination store is left alone
    // as well.
    if (!sourceAttributes)
        destinationAttributes = nullptr;
    for (const std::string& row : m_arrRows) {
        const std::string name = LayerNameOf(row);
        const char kind = KindOf(row);
        bool bFailed = false;
        if (kind == 'U') {
            CMXUserLayer* sourceGroup = source.FindUserLayerByName(name.c_str());
            if (!sourceGroup)
                continue;
            CMXUserLayer* group =
                EnsureUserLayer(*sourceGroup, destination, sourceAttributes, destinationAttributes, bFailed);
            // Must come before the group is used: it is null exactly when bFailed is set.
            if (bFailed)
                return false;
            for (CMXSystemLayer* layer : sourceGroup->m_mxSystemLayerList)
                if (CMXSystemLayer* target = EnsureSystemLayer(*layer, *group, destination))
                    CopyLayerEntities(*layer, target->m_nLayerId, source, destination, sourceAttributes,
                                      destinationAttributes);
        } else if (kind == 'S') {
            CMXSystemLayer* layer = source.FindSystemLayerByName(name.c_str());
            if (!layer || !layer->m_pUserLayer)
                continue;
            // When the layer is already there, its group and table are not looked at again.
            CMXSystemLayer* target = destination.FindSystemLayerByName(name.c_str());
            if (!target) {
                CMXUserLayer* group = EnsureUserLayer(*layer->m_pUserLayer, destination, sourceAttributes,
                                                      destinationAttributes, bFailed);
                if (bFailed)
                    return false;
                target = EnsureSystemLayer(*layer, *group, destination);
            }
            if (target)
                CopyLayerEntities(*layer, target->m_nLayerId, source, destination, sourceAttributes,
                                  destinationAttributes);
        }
    }
    return true;
}
