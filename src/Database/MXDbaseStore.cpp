#include "Database/MXDbaseStore.h"

#include "Database/MXDBEngine.h"
#include "Database/MXDbaseCodePage.h"
#include "Database/MXDbaseEdits.h"
#include "Database/MXDbaseReadHold.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXDbaseValues.h"
#include "Database/MXSchema.h"
#include "Database/MXShapelibReadAhead.h"
#include "Database/MXValueFit.h"
#include "Platform/MXDate.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXTextCompare.h"

#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>

namespace {

constexpr char MSG_UNSUPPORTED_TYPE[] = "지원하지 않는 타입의 속성이 발견되었습니다.";
// Blank records a write may add before the record it writes.
constexpr int kMaxPadding = 1 << 20;

namespace fs = std::filesystem;

// Fields that hold no value the store can read are named once per file and session.
void ReportUnsupportedField(const std::string& path, const std::string& field)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!reported.insert(path).second)
            return;
    }
    MXMessageBox(std::string(MSG_UNSUPPORTED_TYPE) + "\n" + path + " : " + field, std::string(), MXPromptIcon::Warning);
}

// A field's text without the blanks that pad it.
std::string WithoutBlanksAround(const char* text)
{
    std::string_view view = text ? text : "";
    view.remove_prefix(std::min(view.find_first_not_of(' '), view.size()));
    view.remove_suffix(view.size() - std::min(view.find_last_not_of(' ') + 1, view.size()));
    return std::string(view);
}

// Closes the file held for reading when it is this one (see CMXDbaseReadHold).
void DropHeldReading(const std::string& path);

// An open dBase file, closed with the scope: read-only unless the caller writes, so a
// file on a read-only medium or of another user still reads.
class DbfFile
{
public:
    // bReadAhead: the file is read in large blocks (for many records read in a row).
    DbfFile(const std::string& path, bool bWrite, bool bReadAhead = false)
        : m_path(Prepared(path, bWrite)), m_handle(OpenHandle(path, bWrite, bReadAhead)),
          m_codePage(CMXDbaseCodePage::Of(m_handle))
    {}
    ~DbfFile()
    {
        if (m_handle)
            DBFClose(m_handle);
    }
    static DBFHandle OpenHandle(const std::string& path, bool bWrite, bool bReadAhead)
    {
        if (path.empty())
            return nullptr;
        SAHooks hooks;
        SASetupDefaultHooks(&hooks);
        if (!bWrite && bReadAhead)
            hooks = CMXShapelibReadAhead::Hooks(hooks);
        // A store with edits over its file reads and writes them by their name.
        hooks = CMXDbaseEdits::Hooks(hooks);
        return DBFOpenLL(path.c_str(), bWrite ? "rb+" : "rb", &hooks);
    }
    // A file opened for writing is no longer read from a held copy.
    static const std::string& Prepared(const std::string& path, bool bWrite)
    {
        if (bWrite)
            DropHeldReading(path);
        return path;
    }
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;
    explicit operator bool() const { return m_handle != nullptr; }
    DBFHandle Get() const { return m_handle; }
    int FieldCount() const { return DBFGetFieldCount(m_handle); }
    int RecordCount() const { return DBFGetRecordCount(m_handle); }
    std::string FieldName(int field) const
    {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(m_handle, field, name, nullptr, nullptr);
        return m_codePage.ToUtf8(name);
    }

    enum class Kind
    {
        Text,
        Date,
        Logical,
        Integer,
        Real,
        Unsupported
    };
    // The field's own letter and decimals decide, so a wide whole-number field stays
    // whole.
    Kind KindOf(int field) const
    {
        int decimals = 0;
        DBFGetFieldInfo(m_handle, field, nullptr, nullptr, &decimals);
        switch (DBFGetNativeFieldType(m_handle, field)) {
        case 'C':
            return Kind::Text;
        case 'D':
            return Kind::Date;
        case 'L':
            return Kind::Logical;
        case 'N':
        case 'F':
            return decimals > 0 ? Kind::Real : Kind::Integer;
        default:
            return Kind::Unsupported;
        }
    }

    // The type text of a field: numbers are "long" or "double", text, dates (as
    // "YYYY-MM-DD") and logical letters "string". A kind the store cannot read (memo,
    // binary) gives an empty text, reads empty and takes no value; it is reported once
    // per file, never per value.
    std::string TypeText(int field) const
    {
        switch (KindOf(field)) {
        case Kind::Integer:
            return "long";
        case Kind::Real:
            return "double";
        case Kind::Unsupported:
            ReportUnsupportedField(m_path, FieldName(field));
            return std::string();
        default:
            return "string";
        }
    }

    // Records up to (not including) `record` exist: ids that no entity of the file holds
    // any more (the further parts of multi-part records take ids after the file's
    // records) stand as blank records marked deleted. Refused beyond kMaxPadding.
    bool PadTo(int record)
    {
        const int count = RecordCount();
        if (record - count > kMaxPadding)
            return false;
        if (record <= count)
            return true;
        const std::vector<char> blanks(static_cast<std::size_t>(std::max(m_handle->nRecordLength, 1)), ' ');
        for (int r = count; r < record; ++r)
            if (!DBFWriteTuple(m_handle, r, const_cast<char*>(blanks.data())) || !DBFMarkRecordDeleted(m_handle, r, 1))
                return false;
        return true;
    }

    // The record's bytes, its deletion flag first; false (bytes empty) when the file has
    // no such record.
    bool ReadTuple(int record, std::string& bytes) const
    {
        bytes.clear();
        const char* tuple = record >= 0 && record < RecordCount() ? DBFReadTuple(m_handle, record) : nullptr;
        if (!tuple)
            return false;
        bytes.assign(tuple, static_cast<std::size_t>(std::max(m_handle->nRecordLength, 0)));
        return true;
    }

    bool HasRecord(int record) const
    {
        return record >= 0 && record < RecordCount() && !DBFIsRecordDeleted(m_handle, record);
    }

    std::string Read(int record, int field) const
    {
        char buffer[64];
        const Kind kind = KindOf(field);
        // A number without a value reads as none, not as 0.
        if ((kind == Kind::Integer || kind == Kind::Real) && DBFIsAttributeNULL(m_handle, record, field))
            return std::string();
        switch (kind) {
        case Kind::Text: {
            const char* text = DBFReadStringAttribute(m_handle, record, field);
            return text ? m_codePage.ToUtf8(text) : std::string();
        }
        case Kind::Date: {
            // Eight digits read as a date, a day the calendar lacks too; anything else (a
            // foreign writer's text) as it stands, so that nothing read is lost. Blanks
            // and zeros are no date.
            const char* text = DBFReadStringAttribute(m_handle, record, field);
            const std::string stored = WithoutBlanksAround(text);
            if (stored.find_first_not_of('0') == std::string::npos)
                return std::string();
            const std::string digits = MXDateDigitsAsWritten(stored);
            return digits.empty() ? m_codePage.ToUtf8(stored) : MXDashedDate(digits);
        }
        case Kind::Logical: {
            const char* text = DBFReadLogicalAttribute(m_handle, record, field);
            return text && std::strchr("TtYyFfNn", text[0]) && text[0] ? std::string(1, text[0]) : std::string();
        }
        case Kind::Integer: {
            // Read as digits, never through a machine integer: a whole number of any width
            // the field declares keeps every one. A text that is no whole number (another
            // writer's) reads as it stands.
            const char* text = DBFReadStringAttribute(m_handle, record, field);
            MXPlainNumber number;
            if (text && MXParsePlainNumber(text, number) && number.fraction.empty())
                return MXFormatPlainNumber(number, 0);
            return m_codePage.ToUtf8(WithoutBlanksAround(text));
        }
        case Kind::Real: {
            // Six decimals, or as many as the field stores when it stores more: nothing
            // of the value is cut. Read from the digits where they are a plain number, so
            // a value of more digits than a double holds keeps every one.
            int decimals = 0;
            DBFGetFieldInfo(m_handle, field, nullptr, nullptr, &decimals);
            const int shown = std::clamp(decimals, 6, 15);
            const char* text = DBFReadStringAttribute(m_handle, record, field);
            MXPlainNumber number;
            if (text && MXParsePlainNumber(text, number) && number.fraction.size() <= std::size_t(shown))
                return MXFormatPlainNumber(number, shown);
            std::snprintf(buffer, sizeof buffer, "%.*f", shown, DBFReadDoubleAttribute(m_handle, record, field));
            return buffer;
        }
        default:
            TypeText(field);
            return std::string();
        }
    }

    int Width(int field) const
    {
        int width = 0;
        DBFGetFieldInfo(m_handle, field, nullptr, &width, nullptr);
        return width;
    }
    int Decimals(int field) const
    {
        int decimals = 0;
        DBFGetFieldInfo(m_handle, field, nullptr, nullptr, &decimals);
        return decimals;
    }

    // Whether Write stores the value whole in the field; misfit says why not, counting
    // bytes in the file's own code page.
    bool Fits(int field, const std::string& value, MXValueMisfit& misfit) const
    {
        misfit = MXValueMisfit();
        misfit.field = FieldName(field);
        misfit.width = Width(field);
        misfit.value = value;
        if (value.empty())
            return true;
        // What the field would hold, measured when it does not fit.
        std::string stored = value;
        switch (KindOf(field)) {
        case Kind::Text:
            // A character the file's code page has no code for is refused, never written
            // as another.
            if (!MXCheckEncodable(misfit, value, m_codePage.Name(),
                                  [this](std::string_view text) { return m_codePage.FirstUnwritable(text); }))
                return false;
            if (static_cast<int>(m_codePage.FromUtf8(value).size()) > misfit.width)
                misfit.kind = MXValueMisfit::Kind::TooLong;
            break;
        case Kind::Date:
            stored = MXDateDigits(value);
            if (stored.empty()) {
                misfit.kind = MXValueMisfit::Kind::NotDate;
                stored = value;
            } else if (static_cast<int>(stored.size()) > misfit.width) {
                misfit.kind = MXValueMisfit::Kind::TooLong;
            }
            break;
        case Kind::Logical:
            if (value.size() != 1 || !std::strchr("TtYyFfNn", value[0]))
                misfit.kind = MXValueMisfit::Kind::NotNumber;
            break;
        case Kind::Integer:
        case Kind::Real: {
            MXPlainNumber number;
            const int decimals = KindOf(field) == Kind::Real ? Decimals(field) : 0;
            if (!MXParsePlainNumber(value, number)) {
                misfit.kind = MXValueMisfit::Kind::NotNumber;
            } else if (number.fraction.size() > static_cast<std::size_t>(decimals)) {
                misfit.kind = MXValueMisfit::Kind::TooManyDecimals;
                misfit.width = decimals;
                misfit.length = static_cast<int>(number.fraction.size());
                return false;
            } else {
                stored = MXFormatPlainNumber(number, decimals);
                if (static_cast<int>(stored.size()) > misfit.width)
                    misfit.kind = MXValueMisfit::Kind::TooLong;
            }
            break;
        }
        default:
            break;
        }
        if (misfit)
            MXMeasureMisfit(misfit, stored, m_codePage.Name(),
                            [this](std::string_view text) { return m_codePage.FromUtf8(text); });
        return !misfit;
    }

    // Writes the value by the field's kind; no value leaves a number, a date or a
    // logical field without one (never 0). A number is written from its own digits,
    // right-aligned, with the field's decimals: Fits tells beforehand whether it fits.
    bool Write(int record, int field, const std::string& value)
    {
        if (record < 0 || record > RecordCount())
            return false;
        const Kind kind = KindOf(field);
        if (value.empty() && kind != Kind::Text)
            return kind == Kind::Unsupported || DBFWriteNULLAttribute(m_handle, record, field) != 0;
        switch (kind) {
        case Kind::Text:
            return DBFWriteStringAttribute(m_handle, record, field, m_codePage.FromUtf8(value).c_str()) != 0;
        case Kind::Date: {
            std::string digits = MXDateDigits(value);
            return !digits.empty() && DBFWriteAttributeDirectly(m_handle, record, field, digits.data()) != 0;
        }
        case Kind::Logical:
            return DBFWriteLogicalAttribute(m_handle, record, field, value[0]) != 0;
        case Kind::Integer:
        case Kind::Real: {
            MXPlainNumber number;
            const int width = Width(field);
            if (!MXParsePlainNumber(value, number))
                return false;
            const std::string text = MXFormatPlainNumber(number, kind == Kind::Real ? Decimals(field) : 0);
            if (static_cast<int>(text.size()) > width)
                return false;
            std::string bytes(static_cast<std::size_t>(width) - text.size(), ' ');
            bytes += text;
            return DBFWriteAttributeDirectly(m_handle, record, field, bytes.data()) != 0;
        }
        default:
            return false;
        }
    }

    // A new record's field: nothing in it, a number too (never 0).
    bool WriteEmpty(int record, int field)
    {
        if (record < 0 || record > RecordCount())
            return false;
        switch (KindOf(field)) {
        case Kind::Text:
            return DBFWriteStringAttribute(m_handle, record, field, "") != 0;
        case Kind::Unsupported:
            return true;
        default:
            return DBFWriteNULLAttribute(m_handle, record, field) != 0;
        }
    }

    // Writes the values into the record (each pair: a field and its value), made (every
    // other field empty) when the file has none there. Each value that differs from what
    // the record holds is checked first; one that does not fit is named in misfit and
    // nothing is written.
    bool WriteFields(int record, const std::vector<std::pair<int, std::string>>& values, MXValueMisfit& misfit)
    {
        misfit = MXValueMisfit();
        if (record < 0 || record - RecordCount() > kMaxPadding)
            return false;
        const bool bHad = HasRecord(record);
        std::vector<const std::pair<int, std::string>*> changed;
        for (const auto& value : values) {
            if (value.first < 0 || value.first >= FieldCount())
                return false;
            if (bHad && Read(record, value.first) == value.second)
                continue;
            if (!Fits(value.first, value.second, misfit))
                return false;
            changed.push_back(&value);
        }
        if (bHad && changed.empty())
            return true;
        if (!PadTo(record))
            return false;
        if (!bHad) {
            for (int i = 0; i < FieldCount(); ++i)
                if (!WriteEmpty(record, i))
                    return false;
            DBFMarkRecordDeleted(m_handle, record, 0);
        }
        for (const auto* value : changed)
            if (!Write(record, value->first, value->second))
                return false;
        return true;
    }

    // The pairs of the fields from `first` on, values[i] for field i (none: empty).
    std::vector<std::pair<int, std::string>> FieldsFrom(int first, const std::vector<std::string>& values) const
    {
        std::vector<std::pair<int, std::string>> pairs;
        for (int i = first; i < FieldCount(); ++i)
            pairs.emplace_back(i, static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)]
                                                                              : std::string());
        return pairs;
    }

    // The message about a name with a character the code page cannot hold; empty when
    // it holds the whole name.
    std::string UnwritableName(const std::string& name) const
    {
        return MXUnwritableNameMessage(fs::path(m_path).stem().string(), name, m_codePage.Name(),
                                       [this](std::string_view text) { return m_codePage.FirstUnwritable(text); });
    }

    // Why a field of the name and type cannot be added; empty when it can.
    std::string RefusalOfNewField(const std::string& name, const std::string& type) const
    {
        const std::string encoded = m_codePage.FromUtf8(name);
        if (encoded.empty())
            return "필드 이름이 비어 있습니다.";
        if (encoded.size() > XBASE_FLDNAME_LEN_WRITE)
            return "필드 이름 '" + name + "'은(는) " + std::to_string(encoded.size()) +
                   "바이트입니다. dBase 파일의 필드 이름은 " + std::to_string(XBASE_FLDNAME_LEN_WRITE) +
                   "바이트까지입니다.";
        if (std::string why = UnwritableName(name); !why.empty())
            return why;
        if (m_codePage.ToUtf8(encoded) != name)
            return "필드 이름 '" + name + "'에는 이 dBase 파일의 문자 코드(" + m_codePage.Name() +
                   ")로 쓸 수 없는 문자가 있습니다.";
        for (int i = 0; i < FieldCount(); ++i)
            if (MXSameTextIgnoringCase(FieldName(i), name))
                return "필드 '" + FieldName(i) + "'이(가) 이미 있습니다.";
        if (!NewFieldOf(type))
            return "dBase 파일은 '" + type + "' 유형의 필드를 만들 수 없습니다.";
        return std::string();
    }

    // The dBase field a type text makes: "string" text of 255, "long" a whole number of
    // 64 places, "short" one of 6 (a 16-bit value with its sign), "double" a number of 16
    // with the decimals of the setting.
    struct NewField
    {
        DBFFieldType type;
        int width;
        int decimals;
    };
    static std::optional<NewField> NewFieldOf(const std::string& type)
    {
        auto is = [&](const char* text) { return MXSameTextIgnoringCase(type, text); };
        if (is("string"))
            return NewField{FTString, 255, 0};
        if (is("long"))
            return NewField{FTInteger, 64, 0};
        if (is("short"))
            return NewField{FTInteger, 6, 0};
        if (is("double")) {
            const int decimals = MXProfile::GetProfileInt("Application", "Setting_DecimalPlace", 5);
            return NewField{FTDouble, 16, std::clamp(decimals, 0, 15)};
        }
        if (is("date"))
            return NewField{FTDate, 8, 0};
        return std::nullopt;
    }

    // True when the file has the field afterwards.
    bool AddField(const std::string& name, const std::string& type)
    {
        const std::optional<NewField> field = NewFieldOf(type);
        if (!field)
            return false;
        const int before = FieldCount();
        return DBFAddField(m_handle, m_codePage.FromUtf8(name).c_str(), field->type, field->width, field->decimals) >=
                   0 &&
               FieldCount() == before + 1;
    }

private:
    std::string m_path;
    DBFHandle m_handle;
    CMXDbaseCodePage m_codePage;
};

// The file held for reading on this thread, opened at its first read.
struct HeldReading
{
    std::string path;
    std::unique_ptr<DbfFile> file;
    int nHolds = 0;
};

HeldReading& Held()
{
    thread_local HeldReading held;
    return held;
}

void DropHeldReading(const std::string& path)
{
    HeldReading& held = Held();
    if (held.file && held.path == path)
        held.file.reset();
}

// The held file when the path is the one held and it opens; null otherwise.
const DbfFile* HeldFile(const std::string& path)
{
    HeldReading& held = Held();
    if (held.nHolds == 0 || held.path != path)
        return nullptr;
    if (!held.file)
        held.file = std::make_unique<DbfFile>(path, false, true);
    return *held.file ? held.file.get() : nullptr;
}

} // namespace

std::string CMXDbaseStore::ResolveTable(const std::string& table) const
{
    if (m_strPath.empty() || table.empty())
        return std::string();
    std::error_code ec;
    const fs::path store = fs::weakly_canonical(fs::path(m_strPath), ec);
    if (ec)
        return std::string();
    fs::path candidate(table);
    if (candidate.is_relative())
        candidate = store.parent_path() / candidate;
    if (!candidate.has_extension())
        candidate += ".dbf";
    candidate = fs::weakly_canonical(candidate, ec);
    if (ec || candidate.parent_path() != store.parent_path())
        return std::string();
    return candidate.string();
}

std::unique_ptr<CMXDbaseStore::Strings> CMXDbaseStore::GetTableNames() const
{
    auto names = std::make_unique<Strings>();
    if (m_strPath.empty())
        return names;
    DbfFile file(m_strPath, false);
    if (file)
        names->push_back(fs::path(m_strPath).stem().string());
    return names;
}

int CMXDbaseStore::TableExists(const std::string& table) const
{
    if (table != m_strPath)
        return 0;
    DbfFile file(m_strPath, false);
    return file ? 1 : 0;
}

int CMXDbaseStore::CreateTable(const Strings& names, const Strings& types)
{
    if (names.size() != types.size())
        return 0;
    DbfFile file(m_strPath, true);
    if (!file)
        return 0;
    for (const std::string& name : names)
        if (!file.UnwritableName(name).empty())
            return 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        file.AddField(names[i], types[i]);
    return 1;
}

int CMXDbaseStore::CreateTableFromSchema(const CMXSchemaTable& table)
{
    DbfFile file(m_strPath, true);
    if (!file)
        return 0;
    for (std::int16_t i = 0; i < table.GetFieldCount(); ++i)
        file.AddField(table.GetFieldName(i), table.GetFieldType(i));
    return 1;
}

int CMXDbaseStore::AddField(const std::string& field, const std::string& type)
{
    DbfFile file(m_strPath, true);
    return file && file.RefusalOfNewField(field, type).empty() && file.AddField(field, type) ? 1 : 0;
}

std::string CMXDbaseStore::CheckNewField(const std::string& field, const std::string& type) const
{
    DbfFile file(m_strPath, false);
    if (!file)
        return m_strPath + ": 파일을 열 수 없습니다.";
    return file.RefusalOfNewField(field, type);
}

std::string CMXDbaseStore::CheckFieldName(const std::string& field) const
{
    DbfFile file(m_strPath, false);
    return file ? file.UnwritableName(field) : std::string();
}

std::string CMXDbaseStore::CodePageName() const
{
    DbfFile file(m_strPath, false);
    return file ? CMXDbaseCodePage::Of(file.Get()).Name() : std::string("CP949");
}

bool CMXDbaseStore::ReadFileHead(std::string& head, std::uint64_t& size) const
{
    head.clear();
    char fixed[32];
    if (!MXReadStoreFile(m_strPath, 0, fixed, sizeof fixed))
        return false;
    const std::size_t length =
        static_cast<unsigned char>(fixed[8]) | (static_cast<std::size_t>(static_cast<unsigned char>(fixed[9])) << 8);
    if (length < sizeof fixed)
        return false;
    head.resize(length);
    if (!MXReadStoreFile(m_strPath, 0, head.data(), length)) {
        head.clear();
        return false;
    }
    return MXStoreFileSize(m_strPath, size);
}

int CMXDbaseStore::TakeBackLastField(const std::string& field, const std::string& head, std::uint64_t size)
{
    {
        DbfFile file(m_strPath, true);
        if (!file || file.FieldCount() == 0 || !MXSameTextIgnoringCase(file.FieldName(file.FieldCount() - 1), field) ||
            !DBFDeleteField(file.Get(), file.FieldCount() - 1))
            return 0;
    }
    if (head.empty())
        return 1;
    // The library writes a header of its own making and leaves the file's old end: the
    // header as it was read and the file cut to its old size make it what it was, byte
    // for byte.
    return MXWriteStoreFile(m_strPath, 0, head.data(), head.size()) && MXResizeStoreFile(m_strPath, size) ? 1 : 0;
}

int CMXDbaseStore::RenameField() const
{
    DbfFile file(m_strPath, false);
    return file ? 1 : 0;
}

std::int16_t CMXDbaseStore::GetFieldCount() const
{
    DbfFile file(m_strPath, false);
    return file ? static_cast<std::int16_t>(file.FieldCount()) : 0;
}

std::unique_ptr<CMXDbaseStore::Strings> CMXDbaseStore::GetFieldNames() const
{
    DbfFile file(m_strPath, false);
    if (!file)
        return nullptr;
    auto names = std::make_unique<Strings>();
    for (int i = 0; i < file.FieldCount(); ++i)
        names->push_back(file.FieldName(i));
    return names;
}

std::string CMXDbaseStore::GetFieldType(const std::string& field) const
{
    DbfFile file(m_strPath, false);
    if (!file)
        return std::string();
    for (int i = 0; i < file.FieldCount(); ++i)
        if (file.FieldName(i) == field)
            return file.TypeText(i);
    return std::string();
}

std::string CMXDbaseStore::GetFieldTypeAt(const std::string& field, std::int16_t nIndex) const
{
    DbfFile file(m_strPath, false);
    if (!file || nIndex < 0 || nIndex >= file.FieldCount() || file.FieldName(nIndex) != field)
        return std::string();
    return file.TypeText(nIndex);
}

int CMXDbaseStore::GetFieldDecimals(const std::string& field) const
{
    DbfFile file(m_strPath, false);
    for (int i = 0; file && i < file.FieldCount(); ++i)
        if (file.FieldName(i) == field) {
            int decimals = 0;
            DBFGetFieldInfo(file.Get(), i, nullptr, nullptr, &decimals);
            return decimals;
        }
    return -1;
}

int CMXDbaseStore::GetRecordCount() const
{
    DbfFile file(m_strPath, false);
    return file ? file.RecordCount() : -1;
}

int CMXDbaseStore::InsertRecord(int nId, const Strings& values, MXValueMisfit& misfit)
{
    misfit = MXValueMisfit();
    DbfFile file(m_strPath, true);
    if (!file || nId < 0)
        return 0;
    // The file has no id field: a list that begins with the id drops it.
    const auto fieldCount = static_cast<std::size_t>(file.FieldCount());
    if (values.size() != fieldCount && values.size() != fieldCount + 1)
        return 0;
    const Strings row(values.end() - static_cast<std::ptrdiff_t>(fieldCount), values.end());
    return Settle(file.WriteFields(RecordToWrite(nId, file.RecordCount()), file.FieldsFrom(0, row), misfit));
}

int CMXDbaseStore::InsertEmptyRecord(int nId)
{
    DbfFile file(m_strPath, true);
    if (!file || nId < 0)
        return 0;
    // A save may have written the entity's row to another record.
    nId = RecordToWrite(nId, file.RecordCount());
    if (!file.PadTo(nId))
        return Settle(false);
    for (int i = 0; i < file.FieldCount(); ++i)
        if (!file.WriteEmpty(nId, i))
            return Settle(false);
    return Settle(true);
}

int CMXDbaseStore::InsertRecordByFields(const Strings& values)
{
    DbfFile file(m_strPath, true);
    if (!file || values.empty())
        return 0;
    const long id = std::atol(values[0].c_str());
    if (id < 0 || id > std::numeric_limits<int>::max())
        return 0;
    // The id names the entity; its row may lie in another record.
    MXValueMisfit misfit;
    return Settle(
        file.WriteFields(RecordToWrite(static_cast<int>(id), file.RecordCount()), file.FieldsFrom(1, values), misfit));
}

int CMXDbaseStore::WriteRow(int nId, const Strings& values, MXValueMisfit& misfit)
{
    misfit = MXValueMisfit();
    DbfFile file(m_strPath, true);
    if (!file || nId < 0)
        return 0;
    return Settle(file.WriteFields(RecordToWrite(nId, file.RecordCount()), file.FieldsFrom(0, values), misfit));
}

int CMXDbaseStore::WriteFields(int nId, const std::vector<int>& fields, const Strings& values, MXValueMisfit& misfit,
                               std::string* pBefore, std::string* pAfter)
{
    misfit = MXValueMisfit();
    DbfFile file(m_strPath, true);
    if (!file || nId < 0 || fields.size() != values.size())
        return 0;
    std::vector<std::pair<int, std::string>> pairs;
    for (std::size_t i = 0; i < fields.size(); ++i)
        pairs.emplace_back(fields[i], values[i]);
    const int record = RecordToWrite(nId, file.RecordCount());
    if (pBefore)
        file.ReadTuple(record, *pBefore);
    if (!Settle(file.WriteFields(record, pairs, misfit)))
        return 0;
    if (pAfter)
        file.ReadTuple(record, *pAfter);
    return 1;
}

bool CMXDbaseStore::CanHold(const std::string& field, const std::string& value, MXValueMisfit& misfit) const
{
    misfit = MXValueMisfit();
    DbfFile file(m_strPath, false);
    for (int i = 0; file && i < file.FieldCount(); ++i)
        if (MXSameTextIgnoringCase(file.FieldName(i), field))
            return file.Fits(i, value, misfit);
    return false;
}

bool CMXDbaseStore::RowsFit(const std::vector<Strings>& rows, MXValueMisfit& misfit, std::size_t& nRow) const
{
    misfit = MXValueMisfit();
    nRow = 0;
    DbfFile file(m_strPath, false);
    if (!file)
        return false;
    for (; nRow < rows.size(); ++nRow)
        for (int i = 0; i < file.FieldCount() && static_cast<std::size_t>(i) < rows[nRow].size(); ++i)
            if (!file.Fits(i, rows[nRow][static_cast<std::size_t>(i)], misfit))
                return false;
    return true;
}

bool CMXDbaseStore::ReadRecordBytes(int nId, std::string& bytes) const
{
    bytes.clear();
    DbfFile file(m_strPath, false);
    return file && file.ReadTuple(RecordOf(nId), bytes);
}

int CMXDbaseStore::WriteRecordBytes(int nId, const std::string& bytes)
{
    nId = RecordOf(nId);
    DbfFile file(m_strPath, true);
    if (!file || nId < 0 || nId > file.RecordCount() ||
        bytes.size() != static_cast<std::size_t>(std::max(file.Get()->nRecordLength, 0)))
        return 0;
    std::string copy = bytes;
    if (!DBFWriteTuple(file.Get(), nId, copy.data()))
        return 0;
    // The tuple's first byte is the record's deletion flag, which the library keeps apart.
    return DBFMarkRecordDeleted(file.Get(), nId, bytes[0] == '*' ? 1 : 0) ? 1 : 0;
}

int CMXDbaseStore::UpdateValue(const std::string& field, const std::string& value, int nId)
{
    nId = RecordOf(nId);
    DbfFile file(m_strPath, true);
    if (!file || !file.HasRecord(nId))
        return 0;
    // Every field is the operator's, the first too; a value its field cannot hold whole is
    // refused, never cut.
    std::vector<std::pair<int, std::string>> matched;
    for (int i = 0; i < file.FieldCount(); ++i)
        if (MXSameTextIgnoringCase(file.FieldName(i), field))
            matched.emplace_back(i, value);
    MXValueMisfit misfit;
    return !matched.empty() && file.WriteFields(nId, matched, misfit) ? 1 : 0;
}

int CMXDbaseStore::DeleteRecord(int nId)
{
    DbfFile file(m_strPath, true);
    // A further part of a multi-part record leaves the record to the others.
    if (file && RecordOf(nId) != nId)
        return 1;
    if (!file || !file.HasRecord(nId))
        return 0;
    return DBFMarkRecordDeleted(file.Get(), nId, 1) ? 1 : 0;
}

int CMXDbaseStore::CopyRecords(const std::vector<std::pair<int, int>>& pairs)
{
    DbfFile file(m_strPath, true);
    if (!file)
        return 0;
    int nCopied = 0;
    std::vector<char> tuple;
    for (const auto& [nId, nSourceId] : pairs) {
        const int nFrom = RecordOf(nSourceId);
        if (nId < 0 || !file.HasRecord(nFrom) || file.HasRecord(RecordOf(nId)))
            continue;
        const char* bytes = DBFReadTuple(file.Get(), nFrom);
        if (!bytes)
            continue;
        tuple.assign(bytes, bytes + std::max(file.Get()->nRecordLength, 0));
        const int nTo = RecordToWrite(nId, file.RecordCount());
        if (Settle(nTo >= 0 && file.PadTo(nTo) && DBFWriteTuple(file.Get(), nTo, tuple.data()) &&
                   DBFMarkRecordDeleted(file.Get(), nTo, 0)))
            ++nCopied;
    }
    return nCopied;
}

std::unique_ptr<CMXDbaseStore::Strings> CMXDbaseStore::GetRecordValues(int nId) const
{
    nId = RecordOf(nId);
    const auto read = [nId](const DbfFile& file) {
        auto values = std::make_unique<Strings>();
        if (!file.HasRecord(nId))
            return values;
        for (int i = 0; i < file.FieldCount(); ++i)
            values->push_back(file.Read(nId, i));
        return values;
    };
    if (const DbfFile* held = HeldFile(m_strPath))
        return read(*held);
    DbfFile file(m_strPath, false);
    if (!file)
        return nullptr;
    return read(file);
}

std::string CMXDbaseStore::GetValueByIndex(std::int16_t& nFound, int nId, std::int16_t nIndex) const
{
    nFound = 0;
    nId = RecordOf(nId);
    DbfFile file(m_strPath, false);
    if (!file || !file.HasRecord(nId) || nIndex < 0 || nIndex >= file.FieldCount())
        return std::string();
    nFound = 1;
    return file.Read(nId, nIndex);
}

std::string CMXDbaseStore::GetValueByName(std::int16_t& nFound, const std::string& table, int nId,
                                          const std::string& field) const
{
    nFound = 0;
    nId = RecordOf(nId);
    DbfFile file(ResolveTable(table), false);
    if (!file || !file.HasRecord(nId))
        return std::string();
    for (int i = 0; i < file.FieldCount(); ++i)
        if (MXSameTextIgnoringCase(file.FieldName(i), field)) {
            nFound = 1;
            return file.Read(nId, i);
        }
    return std::string();
}

int CMXDbaseStore::RecordOf(int nId) const
{
    if (m_pSharedRecords)
        if (const auto it = m_pSharedRecords->find(nId); it != m_pSharedRecords->end())
            return it->second;
    // A record of the file past those of the entities read from it (an orphan row) is
    // no later entity's, whatever its id.
    return m_nOwnedRecords >= 0 && nId >= m_nOwnedRecords ? -1 : nId;
}

int CMXDbaseStore::RecordToWrite(int nId, int nRecordCount)
{
    const int nRecord = RecordOf(nId);
    m_nNewRowOf = -1;
    if (nRecord >= 0 || !m_pSharedRecords || nId < 0)
        return nRecord < 0 ? nId : nRecord;
    // A new row goes after the last record the file holds, whatever the entity's id.
    (*m_pSharedRecords)[nId] = nRecordCount;
    m_nNewRowOf = nId;
    return nRecordCount;
}

int CMXDbaseStore::Settle(bool bWritten)
{
    // A new record that was not written is no entity's.
    if (!bWritten && m_nNewRowOf >= 0 && m_pSharedRecords)
        m_pSharedRecords->erase(m_nNewRowOf);
    m_nNewRowOf = -1;
    return bWritten ? 1 : 0;
}

bool MXDbaseFieldInfo(const CMXDBEngine& engine, const std::string& table, const std::string& field, char& type,
                      int& width, int& decimals)
{
    if (engine.m_nKind != MX_DBKIND_DBASE || MXDbaseHasSideTable(engine, table))
        return false;
    DbfFile file(engine.DbaseFile(), false);
    for (int i = 0; file && i < file.FieldCount(); ++i)
        if (file.FieldName(i) == field) {
            DBFGetFieldInfo(file.Get(), i, nullptr, &width, &decimals);
            type = DBFGetNativeFieldType(file.Get(), i);
            return true;
        }
    return false;
}

CMXDbaseReadHold::CMXDbaseReadHold(const std::string& path)
{
    HeldReading& held = Held();
    if (path.empty() || (held.nHolds > 0 && held.path != path))
        return;
    held.path = path;
    ++held.nHolds;
    m_bHeld = true;
}

CMXDbaseReadHold::~CMXDbaseReadHold()
{
    HeldReading& held = Held();
    if (m_bHeld && --held.nHolds == 0) {
        held.file.reset();
        held.path.clear();
    }
}
