// Merging the attribute store of another map file into a data set's store.
#include "Database/MXStoreMerge.h"

#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXOdbcStore.h"
#include "Database/MXSchema.h"
#include "Database/MXValueFit.h"
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Encoding.h"
#include "Platform/MXDate.h"
#include "Vector/Engine/MXStoreLink.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

// The widest field a table in memory has.
constexpr std::int32_t kWidestField = std::numeric_limits<std::int16_t>::max();

bool SameName(const std::string& a, const std::string& b)
{
    return ZrmUpperName(a) == ZrmUpperName(b);
}

std::string MissingFieldMessage(const std::string& table, const std::string& field)
{
    return table + " 테이블 또는 " + field + " 필드가 존재하지 않습니다.";
}

// The refusal of a merge for a value: the table and field it goes to, the value, and why.
std::string RefusalMessage(const std::string& table, const std::string& field, const std::string& value,
                           const std::string& why)
{
    return table + " 테이블의 필드 " + field + "에 가져올 값 '" + value + "'을(를) 온전히 담을 수 없습니다: " + why +
           ".\n가져오지 않았습니다. 지도는 그대로입니다.";
}

std::string MisfitReason(const MXValueMisfit& misfit)
{
    switch (misfit.kind) {
    case MXValueMisfit::Kind::TooLong:
        return "필드의 폭은 " + std::to_string(misfit.width) + "인데 값의 길이는 " + std::to_string(misfit.length) +
               "입니다";
    case MXValueMisfit::Kind::TooManyDecimals:
        return "필드는 소수 " + std::to_string(misfit.width) + "자리까지 담는데 값은 소수 " +
               std::to_string(misfit.length) + "자리입니다";
    case MXValueMisfit::Kind::NotNumber:
        return "숫자 필드인데 값이 숫자가 아닙니다";
    case MXValueMisfit::Kind::NotDate:
        return "날짜 필드인데 값이 YYYY-MM-DD 형식의 날짜가 아니거나 달력에 없는 날짜입니다";
    case MXValueMisfit::Kind::Unencodable:
        return "문자 '" + misfit.character + "'(" + CMXEncoding::CodePointName(misfit.character) + ")는 " +
               misfit.encoding + "로 저장할 수 없습니다";
    default:
        return std::string();
    }
}

// A number as plain digits (an optional '-', no blanks, no zeros that carry nothing),
// when the text is one; a number that reads whole as a double in another form (an
// exponent), as the shortest plain digits that read back as it. Any other text as it
// is, without the blanks around it.
std::string PlainNumberText(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    MXPlainNumber number;
    if (MXParsePlainNumber(text, number))
        return MXFormatPlainNumber(number, static_cast<int>(number.fraction.size()));
    const std::string whole(text);
    char* end = nullptr;
    const double value = std::strtod(whole.c_str(), &end);
    if (whole.empty() || end != whole.c_str() + whole.size() || value != value ||
        value == std::numeric_limits<double>::infinity() || value == -std::numeric_limits<double>::infinity())
        return whole;
    char digits[400];
    const auto written = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return whole;
    return PlainNumberText(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

// The table as the engine keeps it in memory: a map's table, or a table a dBase store
// keeps beside its file; null for any other.
CZrmAttributeTable* TableInMemory(CMXDBEngine& engine, const std::string& table)
{
    const bool bInMemory =
        engine.m_nKind == MX_DBKIND_ZRA || engine.m_nKind == MX_DBKIND_ZRN || MXDbaseHasSideTable(engine, table);
    return bInMemory ? engine.m_zraFile.FindTable(table) : nullptr;
}

// One field of a source table: its name, its type text, and its layout when the source
// keeps the table in memory.
struct SourceField
{
    std::string name;
    std::string type;
    const ZrmFieldDef* layout = nullptr;
};

struct SourceTable
{
    std::string name;
    std::vector<SourceField> fields;
    // The first field holds the entity id: its values are the new ids, not the source's.
    bool bKeyFirst = false;
};

// The table's fields; false, with the message, for a name that cannot be used or a field
// without a type (a date field of a table in memory has its layout instead). False
// without a message when the table's fields cannot be had.
bool DescribeSourceTable(CMXDBEngine& source, const std::string& name, SourceTable& table, std::string& message)
{
    table = SourceTable{name, {}, false};
    const std::unique_ptr<MXStringArray> fields = source.GetFieldNames(name);
    if (!fields)
        return false;
    const CZrmAttributeTable* zra = TableInMemory(source, name);
    for (std::size_t i = 0; i < fields->size(); ++i) {
        SourceField field{(*fields)[i], source.GetFieldType(name, (*fields)[i]), nullptr};
        if (zra && i < static_cast<std::size_t>(zra->GetFieldCount()))
            field.layout = zra->GetField(static_cast<std::int32_t>(i));
        const bool bDate = field.layout && field.layout->m_nType == ZRM_FIELD_DATE;
        // Names come from another file: they must be usable as quoted identifiers.
        if ((field.type.empty() && !bDate) || !CMXOdbcStore::IsValidName(name) ||
            !CMXOdbcStore::IsValidName(field.name)) {
            message = MissingFieldMessage(name, field.name);
            return false;
        }
        table.fields.push_back(std::move(field));
    }
    table.bKeyFirst = !table.fields.empty() && source.HasKeyField(name);
    return true;
}

// Every table of the source; false with the message when one cannot be used.
bool ReadSourceTables(CMXDBEngine& source, std::vector<SourceTable>& tables, std::string& message)
{
    const std::unique_ptr<MXStringArray> names = source.GetTableNames();
    if (!names)
        return true;
    for (const std::string& name : *names) {
        SourceTable table;
        if (DescribeSourceTable(source, name, table, message))
            tables.push_back(std::move(table));
        else if (!message.empty())
            return false;
    }
    return true;
}

// A stored value of a table in memory as text, whole: a number as plain digits.
std::string ValueOfStored(std::string_view stored, const ZrmFieldDef& field)
{
    if (field.m_nType != ZRM_FIELD_NUMERIC)
        return CMXEncoding::FromCp949(stored);
    if (field.m_nDecimals <= 0)
        return PlainNumberText(stored);
    const auto places = static_cast<std::size_t>(std::max(field.m_nWidth - field.m_nDecimals, 0));
    if (stored.empty())
        return std::string();
    return PlainNumberText(std::string(stored.substr(0, std::min(places, stored.size()))) + "." +
                           std::string(stored.substr(std::min(places, stored.size()))));
}

// The entity's row of the source table, one value per field, every value whole (a table
// in memory is read from its stored bytes); numbers as plain digits. False when there is
// no such row.
bool ReadSourceRow(CMXDBEngine& source, const SourceTable& table, int nId, std::vector<std::string>& values)
{
    values.clear();
    const CZrmAttributeTable* layout = nullptr;
    const ZrmAttributeRecord* record = nullptr;
    const int nStored = source.GetStoredRecord(table.name, nId, layout, record);
    if (nStored >= 0) {
        if (!layout || !record)
            return false;
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < layout->GetFieldCount(); ++i) {
            const ZrmFieldDef& field = *layout->GetField(i);
            values.push_back(ValueOfStored(record->StoredValue(offset, field), field));
            offset += std::max<std::int16_t>(field.m_nWidth, 0);
        }
        values.resize(table.fields.size());
        return true;
    }
    const std::unique_ptr<MXStringArray> row =
        source.GetRecordValues(table.name, nId, static_cast<std::int16_t>(table.fields.size()));
    if (!row || row->empty())
        return false;
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const std::string value = i < row->size() ? (*row)[i] : std::string();
        const std::string& type = table.fields[i].type;
        values.push_back(type == "long" || type == "short" || type == "double" ? PlainNumberText(value) : value);
    }
    return true;
}

// Where a target table is kept.
enum class TargetKind
{
    // In memory: a map's table, or one a dBase store keeps beside its file (made so when
    // it is new).
    InMemory,
    // A dBase store's own file: the operator's .dbf, whose fields a merge never changes.
    DbaseFile,
    // A database.
    Database,
};

// A field of a target table kept in memory, as the merge will leave it.
struct PlannedField
{
    ZrmFieldDef def;
    // Integer places (the whole width of a field without implied decimals) and decimals
    // that the values need; the field's own to start with.
    std::int32_t places = 0;
    std::int32_t decimals = 0;
    bool bNew = false;
    // A value that made the field grow, for the note.
    std::string grownBy;
};

struct TargetPlan
{
    std::string table;
    TargetKind kind = TargetKind::InMemory;
    CZrmAttributeTable* existing = nullptr;
    std::vector<PlannedField> fields;
    // A dBase file: its fields, and the rows as they would be written.
    std::unique_ptr<MXStringArray> fileFields;
    std::vector<MXStringArray> fileRows;
    // Whether the whole-number fields of the existing table hold only whole numbers (a
    // field that takes decimals lays them out again); per field, measured once.
    std::map<std::size_t, bool> wholeNumbersOnly;
    // The source tables that go to this one.
    std::vector<const SourceTable*> sources;
};

std::int32_t FieldOf(const std::vector<PlannedField>& fields, const std::string& name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (SameName(fields[i].def.m_strName, name))
            return static_cast<std::int32_t>(i);
    return -1;
}

// A field for a source field that the target lacks: as the source lays it out, or by its
// type text with the map's default width (widened later by the values).
PlannedField NewField(const SourceField& source)
{
    PlannedField field;
    if (source.layout) {
        field.def.Set(source.name, source.layout->m_nType, source.layout->m_nWidth, source.layout->m_nDecimals,
                      source.layout->m_nFlag);
    } else if (source.type == "string") {
        field.def.Set(source.name, ZRM_FIELD_STRING, 256, 0, 1);
    } else if (source.type == "double") {
        field.def.Set(source.name, ZRM_FIELD_NUMERIC, 9, 2, 1);
    } else {
        field.def.Set(source.name, ZRM_FIELD_NUMERIC, 9, 0, 1);
    }
    field.def.m_strName = ZrmElementName(source.name);
    field.def.m_nWidth = std::max(field.def.m_nWidth, field.def.m_nDecimals);
    field.places = field.def.m_nWidth - field.def.m_nDecimals;
    field.decimals = field.def.m_nDecimals;
    field.bNew = true;
    return field;
}

bool HoldsWholeNumbersOnly(const CZrmAttributeTable& table, std::size_t index)
{
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < index; ++i)
        offset += std::max<std::int16_t>(table.GetField(static_cast<std::int32_t>(i))->m_nWidth, 0);
    const ZrmFieldDef& field = *table.GetField(static_cast<std::int32_t>(index));
    for (std::int32_t r = 0; r < table.GetRecordCount(); ++r) {
        const std::string_view stored = table.GetRecord(r)->StoredValue(offset, field);
        MXPlainNumber number;
        if (!stored.empty() && (!MXParsePlainNumber(stored, number) || !number.fraction.empty() ||
                                stored.find_first_of(".+ ") != std::string_view::npos))
            return false;
    }
    return true;
}

// Makes the planned field room for the value; false with the refusal when it cannot hold
// the value whole.
bool MakeRoom(TargetPlan& plan, std::size_t index, const std::string& value, std::string& message)
{
    PlannedField& field = plan.fields[index];
    const auto refuse = [&](const std::string& why) {
        message = RefusalMessage(plan.table, field.def.m_strName, value, why);
        return false;
    };
    std::int32_t places = field.places;
    std::int32_t decimals = field.decimals;
    if (field.def.m_nType == ZRM_FIELD_STRING) {
        if (MXValueMisfit misfit; !MXCheckEncodable(misfit, value))
            return refuse(MisfitReason(misfit));
        places = std::max<std::int32_t>(places, static_cast<std::int32_t>(CMXEncoding::ToCp949(value).size()));
    } else if (field.def.m_nType == ZRM_FIELD_DATE) {
        if (MXDateDigits(value).empty()) {
            MXValueMisfit misfit;
            misfit.kind = MXValueMisfit::Kind::NotDate;
            return refuse(MisfitReason(misfit));
        }
        places = std::max<std::int32_t>(places, 8);
    } else {
        MXPlainNumber number;
        if (!MXParsePlainNumber(value, number))
            return refuse("숫자 필드인데 값이 숫자가 아닙니다");
        const std::size_t integer = (number.bNegative ? 1 : 0) + std::max<std::size_t>(number.integer.size(), 1);
        places =
            std::max<std::int32_t>(places, static_cast<std::int32_t>(std::min<std::size_t>(integer, kWidestField)));
        const auto fraction = static_cast<std::int32_t>(std::min<std::size_t>(number.fraction.size(), kWidestField));
        // A whole-number field of the target that takes decimals right-aligns its numbers
        // after them: only when every number it holds is a plain whole number.
        if (fraction > decimals && decimals == 0 && !field.bNew && plan.existing) {
            const auto found = plan.wholeNumbersOnly.find(index);
            const bool bWhole = found != plan.wholeNumbersOnly.end()
                                    ? found->second
                                    : (plan.wholeNumbersOnly[index] = HoldsWholeNumbersOnly(*plan.existing, index));
            if (!bWhole)
                return refuse("필드는 소수 없는 숫자를 담는데 값은 소수 " + std::to_string(fraction) + "자리입니다");
        }
        decimals = std::max(decimals, fraction);
    }
    if (places + decimals > kWidestField)
        return refuse("필드의 폭은 " + std::to_string(kWidestField) + "까지인데 값은 그보다 깁니다");
    if ((places > field.places || decimals > field.decimals) && field.grownBy.empty())
        field.grownBy = value;
    field.places = places;
    field.decimals = decimals;
    return true;
}

// The value of the field goes to the target's key field (the entity id), or nowhere.
bool IsKeyValue(const SourceTable& source, std::size_t index)
{
    return index == 0 && source.bKeyFirst;
}

TargetPlan& PlanFor(CMXDBEngine& target, std::vector<TargetPlan>& plans, const std::string& table)
{
    for (TargetPlan& plan : plans)
        if (SameName(plan.table, table))
            return plan;
    TargetPlan plan;
    plan.table = table;
    if (target.m_nKind == MX_DBKIND_ACCESS) {
        plan.kind = TargetKind::Database;
    } else if (target.m_nKind == MX_DBKIND_DBASE && !MXDbaseHasSideTable(target, table) &&
               MXDbaseIsOwnTable(target, table)) {
        plan.kind = TargetKind::DbaseFile;
        plan.fileFields = target.GetFieldNames(table);
    } else {
        plan.kind = TargetKind::InMemory;
        plan.existing = TableInMemory(target, table);
        for (std::int32_t i = 0; plan.existing && i < plan.existing->GetFieldCount(); ++i) {
            PlannedField field;
            field.def = *plan.existing->GetField(i);
            field.places = field.def.m_nWidth - field.def.m_nDecimals;
            field.decimals = field.def.m_nDecimals;
            plan.fields.push_back(std::move(field));
        }
    }
    plans.push_back(std::move(plan));
    return plans.back();
}

// Plans the source table into the target table (kept in memory: the fields it lacks).
void PlanFields(TargetPlan& plan, const SourceTable& source)
{
    if (std::find(plan.sources.begin(), plan.sources.end(), &source) != plan.sources.end())
        return;
    plan.sources.push_back(&source);
    if (plan.kind != TargetKind::InMemory)
        return;
    for (const SourceField& field : source.fields)
        if (FieldOf(plan.fields, field.name) < 0)
            plan.fields.push_back(NewField(field));
}

// Checks one row against the plan, making room in the fields kept in memory; false with
// the refusal.
bool PlanRow(TargetPlan& plan, const SourceTable& source, const std::vector<std::string>& values, std::string& message)
{
    if (plan.kind == TargetKind::Database)
        return true;
    if (plan.kind == TargetKind::DbaseFile) {
        MXStringArray row(plan.fileFields ? plan.fileFields->size() : 0);
        for (std::size_t i = 0; i < source.fields.size() && i < values.size(); ++i) {
            if (IsKeyValue(source, i) || values[i].empty())
                continue;
            std::size_t at = row.size();
            for (std::size_t j = 0; j < row.size(); ++j)
                if (SameName((*plan.fileFields)[j], source.fields[i].name))
                    at = j;
            if (at == row.size()) {
                message = RefusalMessage(plan.table, source.fields[i].name, values[i],
                                         "지도 자체의 속성 파일에 이 필드가 없고, 가져오기는 그 파일의 필드를 바꾸지 "
                                         "않습니다");
                return false;
            }
            row[at] = values[i];
        }
        plan.fileRows.push_back(std::move(row));
        return true;
    }
    for (std::size_t i = 0; i < source.fields.size() && i < values.size(); ++i) {
        if (IsKeyValue(source, i) || values[i].empty())
            continue;
        const std::int32_t index = FieldOf(plan.fields, source.fields[i].name);
        if (index < 0)
            continue;
        // The target's key field holds the entity ids: a value of the source's field of
        // that name that is not its key is the operator's, and has no place there.
        if (index == 0 && plan.fields[0].def.m_strName == "ID") {
            message = RefusalMessage(plan.table, plan.fields[0].def.m_strName, values[i],
                                     "이 필드에는 지도의 객체 번호가 들어갑니다");
            return false;
        }
        if (!MakeRoom(plan, static_cast<std::size_t>(index), values[i], message))
            return false;
    }
    return true;
}

std::string LayoutText(std::int32_t width, std::int32_t decimals)
{
    return std::to_string(width) + (decimals > 0 ? ", 소수 " + std::to_string(decimals) + "자리" : "");
}

// Carries out a plan that passed every check.
bool Apply(CMXDBEngine& target, const TargetPlan& plan, std::vector<std::string>& notes)
{
    if (plan.kind == TargetKind::DbaseFile)
        return true;
    if (plan.kind == TargetKind::Database) {
        for (const SourceTable* source : plan.sources) {
            if (target.TableExists(plan.table)) {
                const std::unique_ptr<MXStringArray> names = target.GetFieldNames(plan.table);
                for (const SourceField& field : source->fields) {
                    const bool bHas = names && std::any_of(names->begin(), names->end(), [&](const std::string& n) {
                                          return CMXOdbcStore::IsValidName(n) && SameName(n, field.name);
                                      });
                    if (!bHas && target.AddField(plan.table, field.name, field.type) != 1)
                        return false;
                }
                continue;
            }
            CMXSchemaTable schema;
            schema.SetName(plan.table);
            // A table of the database keys its rows by the entity id in its first field: a
            // source table without one (a .zra whose first field is the operator's) gets it.
            const bool bNamedId = std::any_of(source->fields.begin(), source->fields.end(),
                                              [](const SourceField& field) { return SameName(field.name, "ID"); });
            if (!source->bKeyFirst && !bNamedId)
                schema.AddField("long", "ID");
            for (const SourceField& field : source->fields)
                schema.AddField(field.type, field.name);
            if (target.CreateTableFromSchema(schema) != 1)
                return false;
        }
        return true;
    }
    CZrmAttributeTable* table = plan.existing;
    if (!table) {
        table = target.m_zraFile.AddTable(plan.table, target.m_zraFile.GetTableCount() + 1);
        if (!table)
            return false;
    }
    for (std::size_t i = 0; i < plan.fields.size(); ++i) {
        const PlannedField& field = plan.fields[i];
        const std::int32_t width = std::max<std::int32_t>(field.places + field.decimals, field.def.m_nWidth);
        if (field.bNew) {
            ZrmFieldDef def = field.def;
            def.m_nWidth = static_cast<std::int16_t>(width);
            def.m_nDecimals = static_cast<std::int16_t>(field.decimals);
            if (table->AddField(def) < 0)
                return false;
            if (plan.existing)
                notes.push_back(plan.table + " 테이블: 가져온 지도의 필드 " + def.m_strName + "을(를) 더했습니다 (폭 " +
                                LayoutText(width, field.decimals) + ")");
            continue;
        }
        if (width == field.def.m_nWidth && field.decimals == field.def.m_nDecimals)
            continue;
        if (!table->WidenField(static_cast<std::int32_t>(i), static_cast<std::int16_t>(width),
                               static_cast<std::int16_t>(field.decimals)))
            return false;
        notes.push_back(plan.table + " 테이블: 가져온 값 '" + field.grownBy + "'을(를) 자르지 않도록 필드 " +
                        field.def.m_strName + "의 폭을 " + LayoutText(field.def.m_nWidth, field.def.m_nDecimals) +
                        "에서 " + LayoutText(width, field.decimals) + "(으)로 넓혔습니다");
    }
    return true;
}

} // namespace

CMXDBEngine* MXOpenStoreToRead(const std::string& path, const std::string& driver)
{
    auto engine = std::make_unique<CMXDBEngine>();
    const int nKind = MXStorageKindOfType(driver);
    engine->m_nKind = nKind < 0 ? MX_DBKIND_ACCESS : nKind;
    if (engine->Open(path, driver, false) != 1)
        return nullptr;
    return engine.release();
}

bool MXMergeStoreTables(CMXDBEngine& source, CMXDBEngine& target, const std::vector<MXStoreRowCopy>& rows,
                        std::string& message, std::vector<std::string>& notes)
{
    message.clear();
    std::vector<SourceTable> tables;
    if (!ReadSourceTables(source, tables, message))
        return false;
    // Each source table goes to the target table its rows name, or to one of its own name.
    std::vector<TargetPlan> plans;
    const auto targetOf = [&](const SourceTable& table) {
        for (const MXStoreRowCopy& row : rows)
            if (SameName(row.sourceTable, table.name))
                return row.targetTable;
        return table.name;
    };
    for (const SourceTable& table : tables) {
        TargetPlan& plan = PlanFor(target, plans, targetOf(table));
        PlanFields(plan, table);
        // A database makes its fields by type text: a field without one cannot be made.
        for (const SourceField& field : table.fields)
            if (plan.kind == TargetKind::Database && field.type.empty()) {
                message = MissingFieldMessage(table.name, field.name);
                return false;
            }
        // A field the tables in memory would take is named in CP949, as their file is.
        for (const PlannedField& field : plan.fields)
            if (field.bNew)
                if (message = MXUnwritableNameMessage(plan.table, field.def.m_strName); !message.empty())
                    return false;
    }
    // Every value of every row is checked before anything changes.
    std::vector<std::string> values;
    for (const MXStoreRowCopy& row : rows) {
        const auto table = std::find_if(tables.begin(), tables.end(),
                                        [&](const SourceTable& t) { return SameName(t.name, row.sourceTable); });
        if (table == tables.end() || !ReadSourceRow(source, *table, row.nSourceId, values))
            continue;
        TargetPlan& plan = PlanFor(target, plans, row.targetTable);
        PlanFields(plan, *table);
        if (!PlanRow(plan, *table, values, message))
            return false;
    }
    for (TargetPlan& plan : plans) {
        if (plan.kind != TargetKind::DbaseFile || plan.fileRows.empty())
            continue;
        MXValueMisfit misfit;
        std::size_t nRow = 0;
        if (!target.DbaseRowsFit(plan.fileRows, misfit, nRow)) {
            message = misfit ? RefusalMessage(plan.table, misfit.field, misfit.value, MisfitReason(misfit))
                             : plan.table + " 테이블의 속성 파일을 열 수 없습니다.";
            return false;
        }
    }
    for (const TargetPlan& plan : plans)
        if (!Apply(target, plan, notes)) {
            message = MissingFieldMessage(plan.table, std::string());
            return false;
        }
    return true;
}

bool MXCopyStoreRow(CMXDBEngine& source, const std::string& sourceTable, CMXDBEngine& target,
                    const std::string& targetTable, int nSourceId, int nNewId)
{
    SourceTable table;
    std::string message;
    std::vector<std::string> values;
    if (!DescribeSourceTable(source, sourceTable, table, message) || table.fields.empty() ||
        !ReadSourceRow(source, table, nSourceId, values))
        return false;
    // A dBase file's own table: the row is written whole, field by field of the file, or
    // not at all.
    if (target.m_nKind == MX_DBKIND_DBASE && target.IsDbaseFileTable(targetTable)) {
        const std::unique_ptr<MXStringArray> names = target.GetFieldNames(targetTable);
        if (!names)
            return false;
        MXStringArray row(names->size());
        for (std::size_t i = 0; i < table.fields.size(); ++i)
            for (std::size_t j = 0; j < names->size() && !IsKeyValue(table, i); ++j)
                if (SameName((*names)[j], table.fields[i].name))
                    row[j] = values[i];
        MXValueMisfit misfit;
        return target.WriteEntityRow(targetTable, nNewId, *names, MXStringArray(names->size()), row, misfit) == 1;
    }
    // A database's row is written whole in one statement: the key field takes the new id,
    // every other field its value found by name, and a field without a value stays
    // without one (never 0 or a blank).
    if (target.m_nKind == MX_DBKIND_ACCESS) {
        const std::unique_ptr<MXStringArray> names = target.GetFieldNames(targetTable);
        if (!names || names->empty())
            return false;
        const bool bKeyed = target.HasKeyField(targetTable);
        MXStringArray types;
        MXStringArray row(names->size());
        for (const std::string& name : *names)
            types.push_back(target.GetFieldType(targetTable, name));
        if (bKeyed)
            row[0] = std::to_string(nNewId);
        for (std::size_t i = 0; i < table.fields.size(); ++i)
            for (std::size_t j = bKeyed ? 1 : 0; j < names->size() && !IsKeyValue(table, i); ++j)
                if (SameName((*names)[j], table.fields[i].name))
                    row[j] = values[i];
        MXValueMisfit misfit;
        return target.WriteEntityRow(targetTable, nNewId, *names, types, row, misfit) == 1;
    }
    if (target.InsertEmptyRecord(targetTable, nNewId) != 1)
        return false;
    // The key field takes the new id; every other field its value, found by name, since
    // the target table may order its fields otherwise.
    const std::unique_ptr<MXStringArray> targetFields = target.GetFieldNames(targetTable);
    const std::string targetKey = targetFields && !targetFields->empty() && target.HasKeyField(targetTable)
                                      ? targetFields->front()
                                      : std::string();
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (IsKeyValue(table, i) || values[i].empty() ||
            (!targetKey.empty() && SameName(table.fields[i].name, targetKey)))
            continue;
        target.UpdateValue(targetTable, table.fields[i].name, values[i], nNewId);
    }
    return true;
}

bool MXCopyMapRowsIntoNewStore(CMXDBEngine& source, CMXDBEngine& target,
                               const std::vector<std::pair<std::string, int>>& entities, std::string& message)
{
    message.clear();
    // Each entity's row, or the row its store names for it.
    std::map<std::string, SourceTable> tables;
    std::vector<MXStoreRowCopy> rows;
    std::vector<int> newIds;
    std::vector<std::string> values;
    for (const auto& [tableName, nId] : entities) {
        auto table = tables.find(tableName);
        if (table == tables.end()) {
            SourceTable described;
            if (!DescribeSourceTable(source, tableName, described, message) && !message.empty())
                return false;
            table = tables.emplace(tableName, std::move(described)).first;
        }
        if (table->second.fields.empty())
            continue;
        int nSourceId = nId;
        if (!ReadSourceRow(source, table->second, nSourceId, values)) {
            nSourceId = source.RowSourceOf(nId);
            if (nSourceId < 0 || !ReadSourceRow(source, table->second, nSourceId, values))
                continue;
        }
        rows.push_back({tableName, tableName, nSourceId});
        newIds.push_back(nId);
    }
    std::vector<std::string> notes;
    if (!MXMergeStoreTables(source, target, rows, message, notes))
        return false;
    // One transaction: a store of many rows is written at once.
    target.BeginTrans();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!MXCopyStoreRow(source, rows[i].sourceTable, target, rows[i].targetTable, rows[i].nSourceId, newIds[i])) {
            target.Rollback();
            const std::string why = target.GetLastError();
            message = rows[i].targetTable + " 테이블에 객체 " + std::to_string(newIds[i]) +
                      "의 속성을 쓰지 못했습니다" + (why.empty() ? std::string(".") : ": " + why);
            return false;
        }
    if (target.CommitTrans() != 1) {
        message = target.GetLastError();
        return false;
    }
    return true;
}
