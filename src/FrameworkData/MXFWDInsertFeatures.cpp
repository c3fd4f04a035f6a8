/*
 * Writes the features of the open map, or of a list of map files, into the framework database,
 * using an insert table that gives each layer its class and its field-to-column pairs. A run reads
 * the stored counter, gives every visited entity the next UGID, queues the features and writes
 * them in batches. Then it stores the counter and commits. InsertDataSet does this once and
 * InsertFiles once per file, both through InsertRows and Finish. m_nCounter, m_pending and the
 * current UGID are shared along this path, so StartCounter must come before InsertRows and Finish
 * after it.
 */
#include "FrameworkData/MXFWDInsertFeatures.h"

#include "Database/MXDBEngine.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/Encoding.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <optional>

namespace {

// The opening bracket is deliberately absent: it stays at the head of its token and marks the
// start of an entry, while the closing bracket is dropped like a blank.
constexpr char kSeparators[] = " \t=,\r\n]|";
// In CP949 bytes: 4 prefix + 9 sheet number + 4 layer code + 1 + 15 GUID digits + 1 = 34, so a
// composed UFID fits only with a four-byte layer code.
constexpr std::size_t kUFIDLength = 34;
constexpr char kImageClass[] = "위성및항공영상";
constexpr char kElevationClass[] = "DEM";
// Features per batch of a map-file insert.
constexpr std::size_t kPendingRows = 2000;

// Folds ASCII letters only, whatever the locale, so the bytes of Hangul names are compared as they
// are. The size test comes first because std::equal reads b for the whole length of a.
bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Splits CP949 bytes and converts each token to UTF-8 afterwards. No separator can be the second
// byte of a CP949 character, so a cut never falls inside one. It holds a view only: the bytes must
// outlive it.
class CTokens
{
public:
    explicit CTokens(std::string_view text) : m_text(text) {}

    // Runs of separators count as one, so a field cannot be left empty: with a caption missing,
    // the class would be taken as the caption. At the end of the text nullopt is returned, also on
    // later calls.
    std::optional<std::string> Next()
    {
        const std::size_t start = m_text.find_first_not_of(kSeparators, m_pos);
        if (start == std::string_view::npos) {
            m_pos = m_text.size();
            return std::nullopt;
        }
        std::size_t stop = m_text.find_first_of(kSeparators, start);
        if (stop == std::string_view::npos)
            stop = m_text.size();
        m_pos = stop;
        return CMXEncoding::FromCp949(m_text.substr(start, stop - start));
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Exactly width bytes: a longer text loses its end, a shorter one is padded at the front. Width 9
// with '0' turns "35612045" into "035612045".
std::string Cp949Fitted(const std::string& utf8, std::size_t width, char pad)
{
    std::string bytes = CMXEncoding::ToCp949(utf8);
    if (bytes.size() > width)
        bytes.resize(width);
    else
        bytes.insert(0, width - bytes.size(), pad);
    return bytes;
}

// The connection's last error is read at the time of the call, so this must run before another
// database call can replace it.
std::string Describe(const std::string& what)
{
    const std::string reason = CMXSpatialDB::LastError();
    return reason.empty() ? what : what + ": " + reason;
}

// The text of the bytes as UTF-8, when they are non-ASCII UTF-8: an Insert Table saved
// in UTF-8 instead of CP949 reads as other characters, and the operator is shown what
// was meant.
std::optional<std::string> Utf8Reading(const std::string& cp949Text)
{
    // Turning the misread text back into CP949 gives the bytes as they stood in the table.
    const std::string bytes = CMXEncoding::ToCp949(cp949Text);
    // ASCII is the same in both encodings and says nothing about which was used.
    if (CMXEncoding::IsAscii(bytes))
        return std::nullopt;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = CMXEncoding::Utf8SequenceLength(std::string_view(bytes).substr(at));
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // A byte of 0x80 or above that starts no sequence of two or more bytes shows that the text
        // is not UTF-8.
        if (lead >= 0x80 && length < 2)
            return std::nullopt;
        at += length;
    }
    return bytes;
}

// Counts the refused features into the report in one go, as InsertRows only tallies them in
// nRefused. The tally is set back to zero, so a second call cannot count them twice.
void ReportRefusedLayer(MXFWDInsertReport& report, const std::string& layerName, const std::string& refusal,
                        int& nRefused)
{
    if (refusal.empty() || nRefused == 0)
        return;
    report.failures.push_back(layerName + " (" + std::to_string(nRefused) + " 개체): " + refusal +
                              " 이 Layer의 개체는 입력하지 않았습니다.");
    report.nNotWritten += nRefused;
    nRefused = 0;
}

} // namespace

// Appends to entries and returns how many were added, or -1 when the first bytes are not the
// expected header. From the third line on, "[A010|Road|RoadClass]" followed by "NAME=RoadName"
// gives one entry: layer A010, caption Road, class RoadClass, with field NAME mapped to column
// RoadName. Line ends are plain separators, so an entry may spread over several lines.
int MXFWDParseInsertTable(std::string_view bytes, std::vector<CMXFWDInsertTableEntry>& entries)
{
    const std::string_view header(MX_FWD_INSERT_TABLE_HEADER);
    if (bytes.substr(0, header.size()) != header)
        return -1;
    // Parsing starts at the third line; the second is free text such as headings.
    std::size_t start = bytes.find('\n');
    if (start != std::string_view::npos)
        start = bytes.find('\n', start + 1);
    // A header without a third line is a valid table with no entries, unlike the -1 of a wrong
    // header.
    if (start == std::string_view::npos)
        return 0;
    CTokens tokens(bytes.substr(start + 1));
    const std::size_t nBefore = entries.size();
    std::optional<CMXFWDInsertTableEntry> open;
    while (auto token = tokens.Next()) {
        if ((*token)[0] == '[') {
            // An entry ends only where the next one begins; the last is stored after the loop.
            if (open)
                entries.push_back(std::move(*open));
            open.emplace();
            open->m_strLayer = token->substr(1);
            // A table that ends inside an entry's heading still keeps that entry, with the missing
            // parts empty. An empty class later makes InsertRows report the layer's features as
            // not written.
            auto caption = tokens.Next();
            if (!caption)
                break;
            open->m_strCaption = *caption;
            auto frameworkClass = tokens.Next();
            if (!frameworkClass)
                break;
            open->m_strClass = *frameworkClass;
            continue;
        }
        // A pair before the first bracket belongs to no layer, and parsing stops there with
        // nothing added.
        if (!open)
            break;
        // Pairs are read as field, then column. A last field without its column is dropped and the
        // entry keeps its earlier pairs.
        auto column = tokens.Next();
        if (!column)
            break;
        open->m_arrMapping.push_back({*token, *column});
    }
    if (open)
        entries.push_back(std::move(*open));
    return static_cast<int>(entries.size() - nBefore);
}

// The file name without its last four characters, which are taken to be a dot and a three-letter
// extension: "maps/35612045.kvs" gives "35612045". A name of four characters or fewer gives an
// empty text. Both kinds of slash are accepted.
std::string MXFWDMapSheetNumber(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    return name;
}

// The last eight bytes of a new UUID make 16 hexadecimal digits, of which the first, holding the
// variant bits, is left out; 15 remain.
std::string MXFWDNewGuidDigits()
{
    const QUuid uuid = QUuid::createUuid();
    char digits[17];
    // Each call writes two digits and a terminator, which the next call overwrites; the last
    // terminator falls on index 16, hence the 17 characters.
    for (int i = 0; i < 8; ++i)
        std::snprintf(digits + 2 * i, 3, "%02X", static_cast<unsigned>(uuid.data4[i]));
    return std::string(digits + 1, 15);
}

// Joins the parts in CP949, where the fixed widths are counted, and converts the result back. The
// layer code is neither padded nor cut, so another length shows in the total, which MakeUFID
// checks.
std::string MXFWDComposeUFID(const std::string& sheetNumber, const std::string& layerCode,
                             const std::string& guidDigits)
{
    const char* organisation = layerCode == "G101" ? "2000" : layerCode == "P001" ? "3000" : "1000";
    const std::string bytes = std::string(organisation) + Cp949Fitted(sheetNumber, 9, '0') +
                              CMXEncoding::ToCp949(layerCode) + "1" + guidDigits + "0";
    return CMXEncoding::FromCp949(bytes);
}

// ---------------------------------------------------------------- the table

bool CMXFWDInsertFeatures::LoadInsertTable(const char* pszPath)
{
    if (!pszPath || !*pszPath)
        return false;
    std::ifstream file(pszPath, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    // Entries are added to those already loaded, and a table that yields none counts as a failure
    // just as a wrong header does.
    return MXFWDParseInsertTable(bytes, m_arrEntry) > 0;
}

// Finds the layer's entry by exact spelling, else by a spelling that differs in case only and can
// belong to no other layer. Null with pAmbiguity untouched means no entry comes near the name;
// when case variants were turned down, the text says why. The pointer leads into m_arrEntry and is
// good only until that list changes.
const CMXFWDInsertTableEntry* CMXFWDInsertFeatures::FindEntry(const std::string& layerName,
                                                              std::string* pAmbiguity) const
{
    // Layers aXb1 and axb1 are two layers: an entry spelled as the layer is spelled is
    // its own, whatever other entries differ from it in case only.
    for (const CMXFWDInsertTableEntry& entry : m_arrEntry)
        if (entry.m_strLayer == layerName)
            return &entry;
    // A table written in another case still serves, as long as it names one layer only
    // and that name is no other layer's of the map: an entry spelled as another layer is
    // that layer's, and lending it would put both layers into one class.
    const CMXFWDInsertTableEntry* found = nullptr;
    // Case variants that are no layer's own name go to spellings and may be lent; those that are
    // another layer's name go to owned and serve the message only.
    std::vector<std::string> spellings;
    std::vector<std::string> owned;
    for (const CMXFWDInsertTableEntry& entry : m_arrEntry) {
        if (!EqualsNoCase(entry.m_strLayer, layerName))
            continue;
        std::vector<std::string>& names =
            m_pDataSet && MXFrameworkUserLayerNamed(*m_pDataSet, entry.m_strLayer) ? owned : spellings;
        if (&names == &spellings && !found)
            found = &entry;
        // Entries repeated in the same spelling count as one name and the first of them is used,
        // so a repetition alone is no ambiguity.
        if (std::find(names.begin(), names.end(), entry.m_strLayer) == names.end())
            names.push_back(entry.m_strLayer);
    }
    const auto listed = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    // An entry spelled as no layer of the map serves one layer only: were several layers
    // without entries of their own to differ from it in case only, each would take it, and
    // their features would all go into its one class.
    const auto hasOwnEntry = [this](const std::string& name) {
        return std::any_of(m_arrEntry.begin(), m_arrEntry.end(),
                           [&name](const CMXFWDInsertTableEntry& entry) { return entry.m_strLayer == name; });
    };
    // With one entry ROAD and the layers Road and road, neither having its own entry, takers holds
    // both names and the entry is refused to both. If road has its own entry, only Road is left
    // and gets ROAD.
    std::vector<std::string> takers;
    if (spellings.size() == 1 && m_pDataSet)
        for (const CMXUserLayer* group : m_pDataSet->m_mxUserLayerList)
            if (group && EqualsNoCase(group->m_pszName, found->m_strLayer) && !hasOwnEntry(group->m_pszName) &&
                std::find(takers.begin(), takers.end(), group->m_pszName) == takers.end())
                takers.push_back(group->m_pszName);
    // Without a data set takers stays empty, and a single spelling is enough.
    if (spellings.size() == 1 && takers.size() <= 1)
        return found;
    // Names in takers at this point mean one spelling wanted by several layers, so that case is
    // told before the one of several spellings.
    if (pAmbiguity && !takers.empty())
        *pAmbiguity = "분류 테이블의 항목 '" + found->m_strLayer + "'은(는) 이 지도에서 대소문자만 다른 Layer 여럿(" +
                      listed(takers) +
                      ")에 해당하여 어느 Layer의 것인지 정할 수 없습니다. 분류 테이블에 Layer 이름을 지도에 "
                      "적힌 그대로 적어 주십시오.";
    else if (pAmbiguity && spellings.size() > 1)
        *pAmbiguity = "분류 테이블에 Layer '" + layerName + "'와(과) 대소문자만 다른 항목이 여럿 있어(" +
                      listed(spellings) +
                      ") 어느 분류로 넣을지 정할 수 없습니다. 분류 테이블의 Layer 이름을 맞추어 주십시오.";
    else if (pAmbiguity && !owned.empty())
        *pAmbiguity = "분류 테이블에 Layer '" + layerName + "'의 항목이 없습니다. 대소문자만 다른 항목(" +
                      listed(owned) +
                      ")은(는) 이 지도에 그 이름 그대로인 Layer가 있어 그 Layer의 것이므로 쓰지 않았습니다. 분류 "
                      "테이블에 Layer '" +
                      layerName + "'의 항목을 넣어 주십시오.";
    return nullptr;
}

// An empty result means the layer has no usable entry. The caption is set only together with a
// class entry, so the caller's text stays as it was otherwise.
std::string CMXFWDInsertFeatures::FindClassForLayer(const CMXUserLayer* pLayer, std::string& caption,
                                                    std::string* pAmbiguity) const
{
    if (!pLayer)
        return {};
    const CMXFWDInsertTableEntry* entry = FindEntry(pLayer->m_pszName, pAmbiguity);
    if (!entry)
        return {};
    caption = entry->m_strCaption;
    return entry->m_strClass;
}

// Checks once per layer that the class and its mapped columns exist. An empty text means no
// objection was found, which includes the case where the server could not be asked.
std::string CMXFWDInsertFeatures::RefusalOfClass(const std::string& layerName, const std::string& frameworkClass)
{
    CMXFrameworkSession& session = CMXFrameworkSession::Instance();
    if (!session.FindClass(frameworkClass)) {
        // Without an answer from the server nothing is known of the class: the writes say
        // what went wrong.
        if (!session.IsConnected() || CMXSpatialDB::CCancelScope::Cancelled())
            return {};
        std::string why = "분류 '" + frameworkClass + "'이(가) DBMS에 없습니다.";
        if (const auto meant = Utf8Reading(frameworkClass))
            why += " 분류 테이블이 CP949가 아닌 UTF-8로 저장된 것 같습니다('" + *meant + "').";
        return why;
    }
    const CMXFWDInsertTableEntry* entry = m_arrEntry.empty() ? nullptr : FindEntry(layerName);
    // Without an entry there are no mapped columns to check.
    if (!entry)
        return {};
    const std::vector<std::string> columns = m_db.GetAttributeNames(frameworkClass);
    for (const CMXFWDAttributeMapping& mapping : entry->m_arrMapping) {
        // The UFID is written from the feature's own UFID, never from a mapping; AttributeColumns
        // leaves it out in the same way.
        if (EqualsNoCase(mapping.m_strColumn, "UFID"))
            continue;
        if (std::none_of(columns.begin(), columns.end(),
                         [&](const std::string& column) { return EqualsNoCase(column, mapping.m_strColumn); })) {
            // A column may seem to be missing only because the connection was lost or the reading
            // cancelled, so both are tested before the table is blamed.
            if (!session.IsConnected() || CMXSpatialDB::CCancelScope::Cancelled())
                return {};
            return "분류 '" + frameworkClass + "'에 열 '" + mapping.m_strColumn + "'이(가) 없습니다.";
        }
    }
    return {};
}

// A UFID already in the attribute database is used again, which keeps the feature's identity.
// Otherwise a new one is composed, and an empty text is returned when that is not 34 bytes long.
std::string CMXFWDInsertFeatures::MakeUFID(const std::string& sheetNumber, const std::string& layerCode, int nId)
{
    // I001 and F101 are the codes InsertRows passes for image and elevation files. Their nId is
    // the running counter and not an entity's number, so a lookup by it could find another
    // object's row.
    if (layerCode != "I001" && layerCode != "F101" && m_pAttributeEngine) {
        std::int16_t nFound = 0;
        std::string stored = m_pAttributeEngine->GetValueByName(nFound, layerCode, nId, "UFID");
        if (nFound && !stored.empty())
            return stored;
    }
    std::string ufid = MXFWDComposeUFID(sheetNumber, layerCode, MXFWDNewGuidDigits());
    return CMXEncoding::Cp949Length(ufid) == kUFIDLength ? ufid : std::string();
}

// The layer's mapped columns with the entity's values, in the order of the table. A layer without
// an entry gives an empty list.
std::vector<std::pair<std::string, std::optional<std::string>>>
CMXFWDInsertFeatures::AttributeColumns(const std::string& layerName, int nEntityId) const
{
    std::vector<std::pair<std::string, std::optional<std::string>>> columns;
    if (const CMXFWDInsertTableEntry* entry = FindEntry(layerName)) {
        for (const CMXFWDAttributeMapping& mapping : entry->m_arrMapping) {
            if (EqualsNoCase(mapping.m_strColumn, "UFID"))
                continue;
            std::string value;
            if (m_pAttributeEngine) {
                std::int16_t nFound = 0;
                value = m_pAttributeEngine->GetValueByName(nFound, layerName, nEntityId, mapping.m_strField);
            }
            // An empty text cannot be told from a value that was not found; both go on as nullopt,
            // not as an empty string.
            columns.emplace_back(mapping.m_strColumn, value.empty() ? std::nullopt : std::optional(value));
        }
    }
    return columns;
}

bool CMXFWDInsertFeatures::InsertAttributeRow(const std::string& ufid, const std::string& layerName, int nEntityId,
                                              const std::string& frameworkClass)
{
    // Without an insert table no attribute rows are written, and that counts as success.
    // WritePending makes the same test.
    if (m_arrEntry.empty())
        return true;
    return m_db.InsertClassRow(frameworkClass, CMXSpatialDB::GetCurrentUGID(), ufid,
                               AttributeColumns(layerName, nEntityId));
}

// Gives the reason for the first text the database cannot hold, or an empty text. Found before
// sending, such a value costs one feature; found by the server, it would refuse the whole batch
// and start the halving in WritePending.
std::string CMXFWDInsertFeatures::UnstorableValues(const Pending& row) const
{
    const CMXFrameworkSession& session = CMXFrameworkSession::Instance();
    if (const std::string why = session.Unstorable(row.ufid); !why.empty())
        return "UFID '" + MXFrameworkShownText(row.ufid) + "'에 " + why;
    if (const std::string why = session.Unstorable(row.className); !why.empty())
        return "분류 '" + MXFrameworkShownText(row.className) + "'에 " + why;
    for (const auto& [column, value] : row.columns)
        if (value)
            if (const std::string why = session.Unstorable(*value); !why.empty())
                return "열 '" + column + "'의 값 '" + MXFrameworkShownText(*value) + "'에 " + why;
    return std::string();
}

// Writes the geometry of one queued feature, for those InsertGeometryRows did not take.
bool CMXFWDInsertFeatures::InsertSingle(const Pending& row)
{
    const CMXEntity& entity = *row.entity;
    // The counter has moved on to the last queued feature by now, and the insert calls below take
    // no UGID, so the row's own must be made current first.
    CMXSpatialDB::SetCurrentUGID(row.nUGID);
    // The casts rely on GetType telling the real class. Types other than polygon and line go in as
    // points, with the last argument marking a symbol.
    switch (entity.GetType()) {
    case MX_ENTITY_POLYGON:
        return CMXSpatialDB::IsHPolygonStore() ? m_db.InsertHPolygon(MX_FWD_HPOLYGON, "면객체", row.className,
                                                                     static_cast<const CMXPolygon&>(entity), row.ufid)
                                               : m_db.InsertPolygon(MX_FWD_POLYGON, "면객체", row.className,
                                                                    static_cast<const CMXPolygon&>(entity), row.ufid);
    case MX_ENTITY_LINE:
        return m_db.InsertPolyline(MX_FWD_POLYLINE, "선객체", row.className, static_cast<const CMXLine&>(entity),
                                   row.ufid);
    default:
        return m_db.InsertPoint(MX_FWD_POINT, "점객체", row.className, entity, row.ufid,
                                entity.GetType() == MX_ENTITY_SYMBOL);
    }
}

// The list is emptied only after WritePending is through, because that works with indices into it,
// also in its nested calls. Refused features leave the list too: they are in the report by then.
void CMXFWDInsertFeatures::FlushPending(MXFWDInsertReport& report)
{
    if (m_pending.empty())
        return;
    std::vector<std::size_t> all(m_pending.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    WritePending(all, report);
    m_pending.clear();
}

void CMXFWDInsertFeatures::WritePending(const std::vector<std::size_t>& indices, MXFWDInsertReport& report)
{
    // A feature is its geometry row and its attribute row: both go in one savepoint, so
    // that a refused attribute row takes its geometry row with it and the other way round.
    CMXFrameworkSession& session = CMXFrameworkSession::Instance();
    // When the savepoint cannot be opened there is nothing to end, so only the reason is taken and
    // the features go the way of a refused batch.
    bool bDone = session.BeginStep();
    std::string reason;
    if (bDone) {
        // Built in the order of indices, so outcomes[k] belongs to the feature at indices[k].
        std::vector<CMXSpatialDB::NewRow> rows;
        rows.reserve(indices.size());
        for (const std::size_t i : indices)
            rows.push_back({m_pending[i].entity, m_pending[i].className, m_pending[i].ufid, m_pending[i].nUGID});
        std::vector<CMXSpatialDB::BatchOutcome> outcomes;
        // The versions are kept also for entities that go with their file: until the
        // commit, they are what an unanswered commit is asked about by.
        bDone = m_db.InsertGeometryRows(rows, outcomes, true);
        // What a batch cannot carry (a line of one vertex, ...) goes on its own.
        for (std::size_t k = 0; bDone && k < indices.size(); ++k)
            if (outcomes[k] != CMXSpatialDB::BatchOutcome::Written)
                bDone = InsertSingle(m_pending[indices[k]]);
        if (bDone && !m_arrEntry.empty()) {
            // Grouped by class because InsertClassRows takes the rows of one class per call. The
            // first class refused stops the rest, as the whole step is undone anyway.
            std::map<std::string, std::vector<CMXSpatialDB::ClassRow>> byClass;
            for (const std::size_t i : indices) {
                const Pending& row = m_pending[i];
                byClass[row.className].push_back({row.nUGID, row.ufid, row.columns});
            }
            for (auto at = byClass.begin(); bDone && at != byClass.end(); ++at)
                bDone = m_db.InsertClassRows(at->first, at->second);
        }
        // Read before EndStep, so that the reason is that of the refused statement.
        if (!bDone)
            reason = CMXSpatialDB::LastError();
        session.EndStep(bDone);
    } else {
        reason = CMXSpatialDB::LastError();
    }
    if (bDone) {
        report.nWritten += static_cast<int>(indices.size());
    }
    if (!bDone) {
        // Rows undone keep no version.
        std::vector<const CMXEntity*> entities;
        for (const std::size_t i : indices)
            entities.push_back(m_pending[i].entity);
        // Forgotten only after EndStep has undone the rows. Features that succeed in a smaller
        // batch get their versions again there.
        session.ForgetRowVersions(entities);
    } else if (!m_bKeepVersions) {
        // The files' entities go with their data sets, once their commit is over.
        for (const std::size_t i : indices)
            m_written.push_back(m_pending[i].entity);
    }
    if (bDone)
        return;
    // Halves are tried again until the refused feature stands alone, so the features the
    // server takes are kept and each refused one is named with its reason. A connection
    // lost or a Cancel ends that: every feature left is named.
    if (indices.size() > 1 && session.IsConnected() && !CMXSpatialDB::CCancelScope::Cancelled()) {
        // Two or more indices always give two halves that are not empty, so the recursion ends.
        // With one bad feature among eight, batches of 8, 4, 2 and 1 fail in turn; the other seven
        // are written in batches of 4, 2 and 1.
        const auto middle = indices.begin() + static_cast<std::ptrdiff_t>(indices.size() / 2);
        WritePending(std::vector<std::size_t>(indices.begin(), middle), report);
        WritePending(std::vector<std::size_t>(middle, indices.end()), report);
        // The nested calls have already counted and named every feature of this batch.
        return;
    }
    for (const std::size_t i : indices) {
        report.failures.push_back(reason.empty() ? m_pending[i].where : m_pending[i].where + ": " + reason);
        ++report.nNotWritten;
    }
}

bool CMXFWDInsertFeatures::InsertImageRow(const char* pszTable, const std::string& ufid, const std::string& path)
{
    // The id follows the table's highest one and is asked for again with each file, since the
    // previous insert may have raised it.
    const int nId = m_db.GetLastImageId(pszTable) + 1;
    return m_db.InsertImage(pszTable, ufid, nId, path);
}

bool CMXFWDInsertFeatures::InsertImageFile(const std::string& ufid, const std::string& path)
{
    return InsertImageRow(kImageClass, ufid, path);
}

bool CMXFWDInsertFeatures::InsertElevationFile(const std::string& ufid, const std::string& path)
{
    return InsertImageRow(kElevationClass, ufid, path);
}

// ---------------------------------------------------------------- runs

bool CMXFWDInsertFeatures::InsertRows(const std::string& sheetNumber, IMXOperationProgress* pProgress,
                                      bool bStepPerEntity, MXFWDInsertReport& report)
{
    // Features are written a few thousand at a time; images one by one, in their turn.
    struct FlushAtEnd
    {
        CMXFWDInsertFeatures& self;
        MXFWDInsertReport& report;
        // Covers the normal end of the run, where fewer than kPendingRows features may still be
        // queued. The cancel path flushes by itself, and an empty queue does nothing.
        ~FlushAtEnd() { self.FlushPending(report); }
    } flushAtEnd{*this, report};
    for (const MXFWDInsertRow& row : m_arrRow) {
        if (row.kind != MXFWDInsertRowKind::Layer) {
            FlushPending(report);
            const bool bImage = row.kind == MXFWDInsertRowKind::Image;
            // The UGID is used up before the outcome is known: from 120, three objects get 121,
            // 122 and 123, and if 122 is refused its number stays unused.
            CMXSpatialDB::SetCurrentUGID(++m_nCounter);
            ++report.nVisited;
            const std::string ufid = MakeUFID(sheetNumber, bImage ? "I001" : "F101", m_nCounter);
            if (bImage ? InsertImageFile(ufid, row.layerOrPath) : InsertElevationFile(ufid, row.layerOrPath)) {
                ++report.nWritten;
            } else {
                report.failures.push_back(Describe(row.layerOrPath));
                ++report.nNotWritten;
            }
            continue;
        }
        // A layer the data set lacks is passed over without a report line. InsertFiles depends on
        // this, as it applies the same row list to every file.
        CMXUserLayer* layer = m_pDataSet ? MXFrameworkUserLayerNamed(*m_pDataSet, row.layerOrPath) : nullptr;
        if (!layer)
            continue;
        std::string caption;
        std::string ambiguity;
        const std::string frameworkClass = FindClassForLayer(layer, caption, &ambiguity);
        // A class the database lacks (or that lacks a mapped column) refuses the whole
        // layer before any of its rows is sent: one line says why and how many.
        const std::string refusal =
            frameworkClass.empty() ? std::string() : RefusalOfClass(layer->m_pszName, frameworkClass);
        int nRefused = 0;
        for (CMXSystemLayer* systemLayer : layer->m_mxSystemLayerList) {
            if (!systemLayer)
                continue;
            for (CMXEntity* entity : systemLayer->m_mxEntityList) {
                // Only InsertDataSet steps the bar here, having counted entities; InsertFiles
                // passes no progress and steps once per file.
                if (bStepPerEntity && pProgress)
                    pProgress->OffsetPos(1);
                if (!entity)
                    continue;
                CMXSpatialDB::SetCurrentUGID(++m_nCounter);
                ++report.nVisited;
                const int nType = entity->GetType();
                // Relies on the point, line, polygon and symbol types lying within this range of
                // values. Other types are visited and use up a UGID, but count neither as written
                // nor as not written.
                if (nType >= MX_ENTITY_POINT && nType <= MX_ENTITY_SYMBOL) {
                    const std::string where = layer->m_pszName + " " + std::to_string(entity->m_nId);
                    const std::string ufid = MakeUFID(sheetNumber, layer->m_pszName, entity->m_nId);
                    // Tested first, so that a refused layer gives one line for all its features
                    // and not one for each.
                    if (!refusal.empty()) {
                        ++nRefused;
                    } else if (ufid.empty()) {
                        report.failures.push_back(where + ": " + MX_FWD_UFID_LENGTH_ERROR);
                        ++report.nNotWritten;
                    } else if (frameworkClass.empty()) {
                        report.failures.push_back(
                            where + ": " +
                            (ambiguity.empty() ? std::string("분류 테이블에 없는 Layer입니다.") : ambiguity));
                        ++report.nNotWritten;
                    } else {
                        // Everything needed for writing and for the report is gathered now, as the
                        // batch is written later, when the loop stands at another feature or
                        // layer.
                        Pending row{entity, frameworkClass,   ufid,          m_nCounter,
                                    where,  layer->m_pszName, entity->m_nId, {}};
                        if (!m_arrEntry.empty())
                            row.columns = AttributeColumns(row.layerName, row.nEntityId);
                        // A value the database cannot hold is named here, before the
                        // feature is sent, and the rest go on.
                        if (const std::string why = UnstorableValues(row); !why.empty()) {
                            report.failures.push_back(where + ": " + why);
                            ++report.nNotWritten;
                        } else {
                            m_pending.push_back(std::move(row));
                        }
                    }
                    if (m_pending.size() >= kPendingRows)
                        FlushPending(report);
                }
                // Looked at after each entity. What was refused so far is reported and what is
                // queued is still handed over, so each point, line, polygon or symbol visited is
                // accounted for; false tells the caller that the run was cut short.
                if (CMXSpatialDB::CCancelScope::Cancelled() ||
                    (bStepPerEntity && pProgress && pProgress->CheckCancelButton())) {
                    ReportRefusedLayer(report, layer->m_pszName, refusal, nRefused);
                    FlushPending(report);
                    return false;
                }
            }
        }
        ReportRefusedLayer(report, layer->m_pszName, refusal, nRefused);
    }
    return true;
}

namespace {

// The counter's start: framework_info's soid (negative counts as 0).
std::optional<int> StartCounter(CMXSpatialDB& db)
{
    // Tells a failed read from a stored 0. Starting at 0 after a failure would hand out UGIDs that
    // are already in use.
    bool bRead = false;
    const int nSoid = db.GetMaxSoid(&bRead);
    if (!bRead)
        return std::nullopt;
    return std::max(nSoid, 0);
}

// Stores the counter and commits the rows with it, in one transaction: the counter's row
// stays locked until then, so no other writer hands out the same UGIDs. A refused commit
// loses the rows of this transaction, so they no longer count as written; nor do those of
// a commit left unanswered, which the next connection to the database settles.
void Finish(CMXSpatialDB& db, int nCounter, int nWrittenBefore, const std::string& mapPath, MXFWDInsertReport& report)
{
    // A counter that could not be stored is treated as a rollback without trying the commit: rows
    // committed without it would have their UGIDs handed out again.
    const MXCommitOutcome outcome = db.SetFrameworkSoid(nCounter) ? CMXFrameworkSession::Instance().CommitWithOutcome()
                                                                  : MXCommitOutcome::RolledBack;
    if (outcome == MXCommitOutcome::Committed)
        return;
    // Names the newest unanswered commit after the map file, so that the operator can tell later
    // which run it was.
    if (outcome == MXCommitOutcome::Unknown && !CMXFrameworkSession::Instance().m_unknownCommits.empty())
        CMXFrameworkSession::Instance().m_unknownCommits.back().what =
            "Insert Features(" + std::filesystem::path(mapPath).filename().string() + ")";
    // Described before AbortTransaction, while the last error is still that of the commit.
    report.failures.push_back(Describe(outcome == MXCommitOutcome::Unknown ? "DBMS에 저장되었는지 확인할 수 없습니다"
                                                                           : "DBMS에 저장할 수 없습니다"));
    db.AbortTransaction();
    // Only this transaction's rows change sides: with 40 written before and 100 now, 60 move to
    // not written and 40 remain.
    report.nNotWritten += report.nWritten - nWrittenBefore;
    report.nWritten = nWrittenBefore;
}

// Chooses the reader by the last three characters of the path, in either case, and returns false
// for other extensions or a failed read. The engine receives the map's attribute data and is owned
// by the caller.
bool ReadMapFile(const std::string& path, CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    std::string extension = path.size() > 4 ? path.substr(path.size() - 3) : std::string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    dataSet.m_pszFilePath = path;
    dataSet.m_nDataSetId = 0;
    if (extension == "zrm")
        return dataSet.ImportZrm(&engine) == MX_RESULT_SUCCESS;
    if (extension == "zrb")
        return dataSet.ImportZrb(&engine) == MX_RESULT_SUCCESS;
    if (extension != "kvs")
        return false;
    // Must stand before the reading starts, as it collects what could not be read. NoteReadInPart
    // stores that with the data set, where InsertFiles asks for it.
    CMXReadReportScope read;
    CMXRecordReader reader;
    if (reader.Open(path) != MX_RESULT_SUCCESS || dataSet.ReadSeed(reader) != MX_RESULT_SUCCESS)
        return false;
    reader.Close();
    dataSet.NoteReadInPart(path, read.Report());
    // Set again after ReadSeed, so that the path and id are those of this file whatever the
    // reading left in them.
    dataSet.m_pszFilePath = path;
    dataSet.m_nDataSetId = 0;
    dataSet.ConnectDatabase(&engine, true);
    return true;
}

constexpr char MSG_NOT_CONNECTED[] = "DBMS에 접근할 수 없습니다.\n";
constexpr char MSG_NO_ENGINE[] = "데이타베이스가 연결되어 있지 않습니다.";

} // namespace

// One transaction for the whole map. bStopped means that nothing was inserted, with the reason
// already shown; bCancelled alone means that the run was cut short and what had been written still
// went to the commit.
MXFWDInsertReport CMXFWDInsertFeatures::InsertDataSet(IMXOperationProgress* pProgress)
{
    MXFWDInsertReport report;
    if (!CMXSpatialDB::IsConnected()) {
        MXMessageBox(MSG_NOT_CONNECTED);
        report.bStopped = true;
        return report;
    }
    if (!m_pAttributeEngine || !m_pDataSet) {
        MXMessageBox(MSG_NO_ENGINE);
        report.bStopped = true;
        return report;
    }
    // Counts the entities of layers only, since images and elevation files do not move the bar.
    int nTotal = 0;
    for (const MXFWDInsertRow& row : m_arrRow)
        if (row.kind == MXFWDInsertRowKind::Layer)
            if (CMXUserLayer* layer = MXFrameworkUserLayerNamed(*m_pDataSet, row.layerOrPath))
                nTotal += layer->GetEntityCount();
    if (pProgress)
        MXBeginProgress(*pProgress, "DBMS에 객체를 입력하고 있습니다.", 0, nTotal);
    {
        // Waits for the server (the counter another user holds, a slow server) answer
        // Cancel too. The commit of what was written comes after.
        const CMXSpatialDB::CCancelScope cancel(pProgress);
        const auto start = StartCounter(m_db);
        if (!start) {
            // The progress window goes first, so that it does not stand over the message.
            if (pProgress)
                pProgress->DestroyWindow();
            // Ends the transaction in which the counter was asked for.
            m_db.AbortTransaction();
            report.bCancelled = CMXSpatialDB::CCancelScope::Cancelled();
            MXMessageBox(report.bCancelled ? std::string("작업을 취소하였습니다.") : std::string(MSG_NOT_CONNECTED));
            report.bStopped = true;
            return report;
        }
        m_nCounter = *start;
        report.bCancelled = !InsertRows(MXFWDMapSheetNumber(m_pDataSet->m_pszFilePath), pProgress, true, report);
    }
    if (pProgress)
        pProgress->DestroyWindow();
    // Runs after a cancel too: it commits the features already written and the counter that covers
    // their UGIDs.
    Finish(m_db, m_nCounter, 0, m_pDataSet->m_pszFilePath, report);
    return report;
}

// Each file is read into its own data set and committed by itself, so a later failure or cancel
// leaves the earlier files stored. The members for data set and engine point at the current file
// meanwhile, and every way out of the loop is a break, so that they are put back at the end.
MXFWDInsertReport CMXFWDInsertFeatures::InsertFiles(const std::vector<std::string>& files,
                                                    IMXOperationProgress* pProgress)
{
    MXFWDInsertReport report;
    CMXVectorEngine* const ownDataSet = m_pDataSet;
    CMXDBEngine* const ownEngine = m_pAttributeEngine;
    // The files' entities go with their data sets: nothing keeps what they saw.
    m_bKeepVersions = false;
    if (pProgress)
        MXBeginProgress(*pProgress, "파일을 Insert 하고 있습니다.", 0, static_cast<int>(files.size()));
    for (const std::string& path : files) {
        auto dataSet = std::make_unique<CMXVectorEngine>();
        auto engine = std::make_unique<CMXDBEngine>();
        if (!ReadMapFile(path, *dataSet, *engine)) {
            report.skippedFiles.push_back(path);
            if (pProgress)
                pProgress->OffsetPos(1);
            continue;
        }
        // A map that was read only in part is left out as a whole and listed with what was
        // missing.
        if (const std::string leftOut = dataSet->ReadInPart(path); !leftOut.empty()) {
            report.partlyReadFiles.emplace_back(path, leftOut);
            if (pProgress)
                pProgress->OffsetPos(1);
            continue;
        }
        m_pDataSet = dataSet.get();
        // The attribute file of a ZRM map is read into the engine without opening a store.
        const bool bAttributes =
            engine->IsOpen() || (engine->m_nKind != MX_DBKIND_ACCESS && engine->GetTableCount() > 0);
        m_pAttributeEngine = bAttributes ? engine.get() : nullptr;
        // The counter is read again for each file, because the previous commit released its row
        // and another user may have raised it since.
        const auto start = CMXSpatialDB::IsConnected() ? StartCounter(m_db) : std::nullopt;
        if (!start || !m_pAttributeEngine) {
            MXMessageBox(start ? MSG_NO_ENGINE : MSG_NOT_CONNECTED);
            report.bStopped = true;
            break;
        }
        m_nCounter = *start;
        // The report runs over all files, so Finish needs this mark to take back only the current
        // file's rows.
        const int nWrittenBefore = report.nWritten;
        bool bStopped = false;
        {
            const CMXSpatialDB::CCancelScope cancel(pProgress);
            InsertRows(MXFWDMapSheetNumber(path), nullptr, false, report);
            // Asked while the scope still exists, and used only after Finish, so that the rows
            // written before a cancel are committed first.
            bStopped = CMXSpatialDB::CCancelScope::Cancelled();
        }
        Finish(m_db, m_nCounter, nWrittenBefore, path, report);
        // m_written holds plain pointers into this file's data set, which is destroyed at the end
        // of the loop's pass. They must be forgotten and cleared before that, but after Finish,
        // which may still need the versions.
        CMXFrameworkSession::Instance().ForgetRowVersions(m_written);
        m_written.clear();
        engine->Close();
        if (bStopped || (pProgress && pProgress->CheckCancelButton())) {
            report.bCancelled = true;
            break;
        }
        if (pProgress)
            pProgress->OffsetPos(1);
    }
    // The last file's data set and engine no longer exist here, so the caller's own must be back
    // before anything else uses the object.
    m_pDataSet = ownDataSet;
    m_pAttributeEngine = ownEngine;
    m_bKeepVersions = true;
    if (pProgress)
        pProgress->DestroyWindow();
    return report;
}
