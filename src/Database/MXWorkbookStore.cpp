/*
 * Looks up rows of XLS and XLSX workbooks by key through GDAL, read-only. Open takes a dataset,
 * and the first question about a sheet makes FindSheet read it whole into memory with its rows
 * indexed by the key column; later questions are answered from that copy. Close drops the copies
 * and the dataset together, and Open calls it first, so one object can serve several workbooks in
 * turn.
 */
#include "Database/MXWorkbookStore.h"

#include "Platform/MXGdalLibrary.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Matched exactly, case included. A sheet without this column still reports its columns, but no
// row of it can be found.
constexpr char kKeyColumn[] = "ID";

bool IsDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The cell's text as a number, when all of it is one.
bool AsNumber(const std::string& text, double& value)
{
    // strtod consumes nothing of an empty text and stops at its end, which the test below would
    // take for a number.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// While one lives, the first row of every sheet read names its columns, even when all its
// cells look like data (text in every cell): the readers of both formats take their own
// setting, which this thread alone sees.
class HeaderRowsForced
{
public:
    explicit HeaderRowsForced(const MXGdalApi& gdal) : m_gdal(gdal)
    {
        for (const char* setting : kSettings)
            m_gdal.CPLSetThreadLocalConfigOption(setting, "FORCE");
    }
    // Null removes this thread's setting. Two of these must not overlap on a thread, as the first
    // to end would lift the setting for the other.
    ~HeaderRowsForced()
    {
        for (const char* setting : kSettings)
            m_gdal.CPLSetThreadLocalConfigOption(setting, nullptr);
    }
    HeaderRowsForced(const HeaderRowsForced&) = delete;
    HeaderRowsForced& operator=(const HeaderRowsForced&) = delete;

private:
    static constexpr const char* kSettings[] = {"OGR_XLS_HEADERS", "OGR_XLSX_HEADERS"};
    const MXGdalApi& m_gdal;
};

std::string SheetName(const std::string& sheet)
{
    if (!sheet.empty() && sheet.back() == '$')
        return sheet.substr(0, sheet.size() - 1);
    return sheet;
}

} // namespace

CMXWorkbookStore::~CMXWorkbookStore()
{
    Close();
}

int CMXWorkbookStore::Open(const std::string& path)
{
    Close();
    // Without GDAL no workbook can be read: the store stays closed.
    const MXGdalApi* api = MXGdal();
    if (api == nullptr)
        return 0;
    const MXGdalApi& gdal = *api;
    gdal.GDALAllRegister();
    static const char* const kDrivers[] = {"XLSX", "XLS", nullptr};
    static const char* const kOptions[] = {"HEADERS=FORCE", "FIELD_TYPES=AUTO", nullptr};
    const HeaderRowsForced forced(gdal);
    m_hDataset = gdal.GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, kDrivers, kOptions, nullptr);
    return m_hDataset ? 1 : 0;
}

void CMXWorkbookStore::Close()
{
    m_sheets.clear();
    if (m_hDataset)
        MXGdal()->GDALClose(static_cast<GDALDatasetH>(m_hDataset));
    m_hDataset = nullptr;
}

// Sheets are held by pointer, so the result stays good while others are added, until Close clears
// them. A name not found is not remembered and is asked of GDAL again.
CMXWorkbookStore::Sheet* CMXWorkbookStore::FindSheet(const std::string& sheet)
{
    if (!m_hDataset)
        return nullptr;
    // An open workbook means GDAL is loaded.
    const MXGdalApi& gdal = *MXGdal();
    const std::string name = SheetName(sheet);
    const auto found = m_sheets.find(name);
    if (found != m_sheets.end())
        return found->second.get();
    // The readers look at their header setting when they first read a sheet.
    const HeaderRowsForced forced(gdal);
    OGRLayerH layer = gdal.GDALDatasetGetLayerByName(static_cast<GDALDatasetH>(m_hDataset), name.c_str());
    if (!layer)
        return nullptr;
    auto read = std::make_unique<Sheet>();
    OGRFeatureDefnH definition = gdal.OGR_L_GetLayerDefn(layer);
    const int nColumns = gdal.OGR_FD_GetFieldCount(definition);
    int nKey = -1;
    for (int i = 0; i < nColumns; ++i) {
        read->m_columns.emplace_back(gdal.OGR_Fld_GetNameRef(gdal.OGR_FD_GetFieldDefn(definition, i)));
        if (read->m_columns.back() == kKeyColumn && nKey < 0)
            nKey = i;
    }
    gdal.OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = gdal.OGR_L_GetNextFeature(layer)) {
        MXStringArray row;
        row.reserve(std::size_t(nColumns));
        for (int i = 0; i < nColumns; ++i)
            row.emplace_back(gdal.OGR_F_IsFieldSetAndNotNull(feature, i) ? gdal.OGR_F_GetFieldAsString(feature, i)
                                                                         : "");
        // The feature is the caller's to free and its strings go with it, so the row has to have
        // copied them by now.
        gdal.OGR_F_Destroy(feature);
        const std::size_t nRow = read->m_rows.size();
        if (nKey >= 0) {
            // A reference into the row, so both indexes must be filled before the row is moved
            // away below.
            const std::string& key = row[std::size_t(nKey)];
            read->m_byText.emplace(key, nRow);
            double number = 0.0;
            if (AsNumber(key, number))
                read->m_byNumber.emplace(number, nRow);
        }
        read->m_rows.push_back(std::move(row));
    }
    Sheet* result = read.get();
    m_sheets.emplace(name, std::move(read));
    return result;
}

int CMXWorkbookStore::GetFieldCount(const std::string& sheet)
{
    const Sheet* found = FindSheet(sheet);
    return found ? static_cast<int>(found->m_columns.size()) : 0;
}

bool CMXWorkbookStore::HasColumn(const std::string& sheet, const std::string& name)
{
    const Sheet* found = FindSheet(sheet);
    return found && std::find(found->m_columns.begin(), found->m_columns.end(), name) != found->m_columns.end();
}

// Null means no such sheet or row. Otherwise there is one value per name, in the order of `names`,
// and a column the sheet lacks gives an empty text just as an empty cell does.
std::unique_ptr<MXStringArray> CMXWorkbookStore::GetValuesByFieldNames(const std::string& sheet, const std::string& key,
                                                                       const MXStringArray& names)
{
    const Sheet* found = FindSheet(sheet);
    if (!found)
        return nullptr;
    std::size_t nRow = 0;
    // A key of digits alone is compared as a number, so '7' finds a cell reading '7.0' or '007';
    // '-7' or 'A7' must match the cell's text exactly.
    if (IsDigits(key)) {
        const auto it = found->m_byNumber.find(std::strtod(key.c_str(), nullptr));
        if (it == found->m_byNumber.end())
            return nullptr;
        nRow = it->second;
    } else {
        const auto it = found->m_byText.find(key);
        if (it == found->m_byText.end())
            return nullptr;
        nRow = it->second;
    }
    const MXStringArray& row = found->m_rows[nRow];
    auto values = std::make_unique<MXStringArray>();
    values->reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string value;
        // The first column of that name wins. Each row was filled with one text per column, so c
        // is in range for the row too.
        for (std::size_t c = 0; c < found->m_columns.size(); ++c)
            if (found->m_columns[c] == names[i]) {
                value = row[c];
                break;
            }
        values->push_back(std::move(value));
    }
    return values;
}
