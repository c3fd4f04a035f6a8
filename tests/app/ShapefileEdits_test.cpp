// A shapefile map's edits between two saves live in memory over the operator's .dbf, with a
// journal beside the map; nothing of them rests in the system's temporary folder. Each cell
// of the table below is one run of the program under a fault of the temporary folder or of
// the files the program keeps (the folder unusable from the start, no file able to grow
// after the open, everything the program left in it and beside the map removed, a ZRM map
// saved as a shapefile with no room anywhere for a copy), one operator command (copy,
// import, delete, attribute input) and Save: the saved file pair is read back through GDAL,
// row for row, and nothing is left behind.
#include "../Database/DbaseEditsTestSupport.h"
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Database/MXDbaseEdits.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QPushButton>
#include <QTableWidget>

#include <shapefil.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/resource.h>

namespace {

constexpr int kCopy = 30102;
constexpr int kDelete = 30111;
constexpr int kImport = 30003;
constexpr int kAttributeInput = 30703;

// Three lines across the map, at heights 10, 40 and 70, with their rows.
const std::vector<std::pair<double, std::vector<std::string>>>& Lines()
{
    static const std::vector<std::pair<double, std::vector<std::string>>> lines = {
        {10, {"alpha", "가", "1.5"}}, {40, {"beta", "나나", ""}}, {70, {"gamma", "다", "-2.25"}}};
    return lines;
}

// A shapefile of lines (CP949) with the rows given by height; an orphan: one more record in
// the .dbf than the shapes.
bool WriteLines(const std::string& path, const std::vector<std::pair<double, std::vector<std::string>>>& lines,
                const char* orphan = nullptr)
{
    GDALAllRegister();
    GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!file)
        return false;
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "lines", nullptr, wkbLineString, options);
    CSLDestroy(options);
    for (const OgrFieldDefinition& wanted :
         {OgrFieldDefinition{"name", OFTString, 10, 0}, OgrFieldDefinition{"kor", OFTString, 10, 0},
          OgrFieldDefinition{"num", OFTReal, 10, 2}}) {
        OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
        OGR_Fld_SetWidth(field, wanted.width);
        OGR_Fld_SetPrecision(field, wanted.precision);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
    }
    for (const auto& [y, row] : lines) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (int i = 0; i < 3; ++i)
            if (!row[std::size_t(i)].empty())
                OGR_F_SetFieldString(feature, i, row[std::size_t(i)].c_str());
        OGRGeometryH geometry = OGR_G_CreateGeometry(wkbLineString);
        OGR_G_AddPoint_2D(geometry, 10, y);
        OGR_G_AddPoint_2D(geometry, 90, y);
        OGR_F_SetGeometryDirectly(feature, geometry);
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    if (orphan) {
        DBFHandle dbf = DBFOpen(MXReplaceExtension(path, "dbf").c_str(), "rb+");
        if (!dbf)
            return false;
        DBFWriteStringAttribute(dbf, DBFGetRecordCount(dbf), 0, orphan);
        DBFClose(dbf);
    }
    return true;
}

// The same lines as a ZRM text map whose record ids lie near 3,000,000.
void WriteZrmLines(const std::string& path)
{
    std::string map = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                      "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n";
    std::string attributes = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"LINES\"\n$END\n<HEADER>\n"
                             "$ASPATIAL_FIELD_DEF\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\n"
                             "ATTRIB(\"KOR\",STRING, 10, 0, TRUE)\nATTRIB(\"NUM\",NUMERIC, 10, 2, TRUE)\n"
                             "$END\n<END>\n<DATA>\n";
    int nRecord = 2999998;
    for (const auto& [y, row] : Lines()) {
        const std::string id = std::to_string(nRecord++);
        map +=
            "$RECORD " + id + "\nLINESTRING\n2\n10 " + std::to_string(int(y)) + "\n90 " + std::to_string(int(y)) + "\n";
        attributes += "$RECORD " + id + "\n\"" + row[0] + "\", \"" + row[1] + "\", " + row[2] + "\n";
    }
    std::ofstream(path, std::ios::binary) << map << "<END>\n<LAYER_END>\n";
    std::ofstream(MXReplaceExtension(path, "zra"), std::ios::binary)
        << CMXEncoding::ToCp949(attributes + "<END>\n<LAYER_END>\n");
}

// The rows of a shapefile as GDAL reads them, each the values of name, kor and num (the
// fields the map was given; a key field a writer adds is not the operator's); sorted.
std::vector<std::vector<std::string>> RowsOf(const OgrTable& table)
{
    std::vector<std::size_t> columns;
    for (const char* wanted : {"name", "kor", "num"})
        for (std::size_t i = 0; i < table.fields.size(); ++i)
            if (QString::fromStdString(table.fields[i].name).compare(wanted, Qt::CaseInsensitive) == 0)
                columns.push_back(i + 1);
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<std::string>& feature : table.features) {
        std::vector<std::string> row;
        for (const std::size_t i : columns)
            row.push_back(i < feature.size() ? NormalisedValue(feature[i]) : "<missing>");
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::vector<std::string>> Expected(std::vector<std::vector<std::string>> rows)
{
    for (auto& row : rows)
        for (std::string& value : row)
            value = NormalisedValue(value);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The files in a folder and below it (what the program left there).
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        files.push_back(it->path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

class ShapefileEdits : public ProgramTest
{
public:
    // The table of faults and commands reaches these from its cases.
    ShapefileEdits()
    {
        const char* tmp = std::getenv("TMPDIR");
        m_savedTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        m_temp = m_dir / "tmp";
        fs::create_directories(m_temp);
        // What the program puts in the temporary folder is looked for in a folder of the
        // test's own.
        ::setenv("TMPDIR", m_temp.c_str(), 1);
        std::signal(SIGXFSZ, SIG_IGN);
    }
    ~ShapefileEdits() override
    {
        LiftFileSizeLimit();
        if (m_savedTmp)
            ::setenv("TMPDIR", m_savedTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // The temporary folder cannot be used at all: its name is that of a file.
    void MakeTempUnusable()
    {
        const fs::path file = m_dir / "tmp-is-a-file";
        std::ofstream(file) << "x";
        ::setenv("TMPDIR", file.c_str(), 1);
    }
    // No file of this program can grow past what it has (a full disk, for every file).
    void LimitFileSize()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
        m_bLimited = true;
        rlimit none = m_savedLimit;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    void LiftFileSizeLimit()
    {
        if (m_bLimited)
            ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
        m_bLimited = false;
    }

    CKartoviaDoc* Open(const std::string& path)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(path)) << path;
        return Document();
    }
    CMXDBEngine* Engine() const
    {
        return Active() ? Document()->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId) : nullptr;
    }
    QDialog* InputDialog() const { return qobject_cast<QDialog*>(m_pFrame->ModelessDialog(273)); }

    // The operator's commands.
    void CopyLineAt(double y)
    {
        Choose(kCopy);
        Click(30, y);
        Click(30, y + 12);
    }
    void DeleteLineAt(double y)
    {
        Choose(kDelete);
        Click(30, y);
        Click(50, y + 15);
    }
    void ImportLine(const std::string& path)
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(path);
        Choose(kImport);
    }
    void TypeName(double y, const std::string& name)
    {
        Choose(kAttributeInput);
        Click(30, y);
        ASSERT_NE(InputDialog(), nullptr);
        ASSERT_TRUE(InputDialog()->isVisible());
        auto* grid = InputDialog()->findChild<QTableWidget*>(QStringLiteral("1364"));
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->item(0, 1), nullptr);
        grid->item(0, 1)->setText(QString::fromStdString(name));
        InputDialog()->findChild<QPushButton*>(QStringLiteral("1"))->click();
        QCoreApplication::processEvents();
    }

    fs::path m_temp;
    std::optional<std::string> m_savedTmp;
    rlimit m_savedLimit{};
    bool m_bLimited = false;
};

struct Fault
{
    const char* what;
    // The map opened is a ZRM map saved as a shapefile before the command.
    bool bZrmSavedAs;
    std::function<void(ShapefileEdits&)> beforeOpen;
    std::function<void(ShapefileEdits&)> afterOpen;
    std::function<void(ShapefileEdits&, const std::string& shp)> beforeSave;
};

struct Command
{
    const char* what;
    // importFolder: where the file to import lies.
    std::function<void(ShapefileEdits&, const std::string& importFolder)> run;
    std::vector<std::vector<std::string>> rows;
    // The rows of the layer saved beside the map as more.shp, where the command makes one.
    std::vector<std::vector<std::string>> moreRows = {};
};

class ShapefileEditsTable : public ShapefileEdits
{
public:
    void RunCell(const Fault& fault, const Command& command, int nCell)
    {
        SCOPED_TRACE(std::string(fault.what) + " x " + command.what);
        const fs::path folder = m_dir / ("cell" + std::to_string(nCell));
        fs::create_directories(folder);
        const std::string shp = (folder / "lines.shp").string();
        const std::string map = fault.bZrmSavedAs ? (folder / "lines.zrm").string() : shp;
        if (fault.bZrmSavedAs)
            WriteZrmLines(map);
        else
            ASSERT_TRUE(WriteLines(shp, Lines()));
        // A file imported from elsewhere: its layer is saved beside the map as a file of its own.
        const fs::path elsewhere = m_dir / ("elsewhere" + std::to_string(nCell));
        fs::create_directories(elsewhere);
        ASSERT_TRUE(WriteLines((elsewhere / "more.shp").string(), {{90, {"delta", "라", "7"}}}));
        ::setenv("TMPDIR", m_temp.c_str(), 1);
        if (fault.beforeOpen)
            fault.beforeOpen(*this);
        ASSERT_NE(Start({}), nullptr);
        ASSERT_NE(Open(map), nullptr);
        ASSERT_NE(Engine(), nullptr);
        if (fault.afterOpen)
            fault.afterOpen(*this);
        if (fault.bZrmSavedAs) {
            // The program's Save As keeps a map in its own format; the file set converts.
            ASSERT_EQ(Document()->GetMapFileSet().SaveActiveAs(shp, &Document()->GetDBEngines(), 0),
                      MX_RESULT_SUCCESS);
            ASSERT_EQ(Active()->m_pszFilePath, shp);
            ASSERT_EQ(RowsOf(ReadOgrTable(shp)), Expected({Lines()[0].second, Lines()[1].second, Lines()[2].second}))
                << "Save As";
        }
        m_prompts.Clear();
        command.run(*this, elsewhere.string());
        ASSERT_EQ(Engine()->m_nKind, MX_DBKIND_DBASE);
        // The edits cost what they change: no copy of the file, no blank records up to an id.
        if (const CMXDbaseEdits* edits = Engine()->DbaseEdits())
            EXPECT_LE(edits->HeldBytes(), 4 * CMXDbaseEdits::kPageSize);
        if (fault.beforeSave)
            fault.beforeSave(*this, shp);
        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        // Save asks nothing; a layer of its own is saved beside the map, and the operator
        // is told where.
        std::vector<std::string> told;
        if (!command.moreRows.empty())
            told.push_back(shp + "\n셰이프 파일에는 레이어 하나만 담기므로 다른 레이어는 옆의 파일에 저장했습니다:\n" +
                           (folder / "more.shp").string());
        EXPECT_EQ(m_prompts.ShownTexts(), told) << "Save";
        EXPECT_EQ(Active()->m_bModified, 0) << "saved";
        EXPECT_EQ(RowsOf(ReadOgrTable(shp)), Expected(command.rows)) << "GDAL after Save";
        if (!command.moreRows.empty())
            EXPECT_EQ(RowsOf(ReadOgrTable((folder / "more.shp").string())), Expected(command.moreRows))
                << "the imported layer's file, GDAL after Save";
        Stop();
        ::setenv("TMPDIR", m_temp.c_str(), 1);
        EXPECT_EQ(FilesIn(m_temp), std::vector<std::string>()) << "the temporary folder";
        // Beside the map: the map's own files, nothing of the program's.
        for (const std::string& name : FilesIn(folder)) {
            const std::string extension = MXPathExtension(name);
            EXPECT_TRUE(name.find('/') == std::string::npos && name[0] != '.' &&
                        std::string("shp shx dbf cpg prj zrm zra").find(extension) != std::string::npos)
                << "left beside the map: " << name;
        }
    }
};

} // namespace

TEST_F(ShapefileEditsTable, EveryRowIsSavedWholeWhateverBecameOfTheTemporaryFolder)
{
    const auto row = [](std::size_t i) { return Lines()[i].second; };
    const std::vector<Fault> faults = {
        {"temporary folder unusable at the open", false, [](ShapefileEdits& t) { t.MakeTempUnusable(); }, nullptr,
         nullptr},
        {"no file can grow after the open", false, nullptr, [](ShapefileEdits& t) { t.LimitFileSize(); },
         [](ShapefileEdits& t, const std::string&) { t.LiftFileSizeLimit(); }},
        {"what the program keeps removed before Save", false, nullptr, nullptr,
         [](ShapefileEdits& t, const std::string& shp) {
             std::error_code ec;
             for (const auto& entry : fs::directory_iterator(t.m_temp, ec))
                 fs::remove_all(entry.path(), ec);
             fs::remove(CMXDbaseEdits::JournalOf(MXReplaceExtension(shp, "dbf")), ec);
         }},
        {"ZRM map saved as a shapefile with no temporary folder", true, nullptr,
         [](ShapefileEdits& t) { t.MakeTempUnusable(); }, nullptr},
    };
    const std::vector<Command> commands = {
        {"copy", [](ShapefileEdits& t, const std::string&) { t.CopyLineAt(10); }, {row(0), row(1), row(2), row(0)}},
        {"import",
         [](ShapefileEdits& t, const std::string& importFolder) { t.ImportLine(importFolder + "/more.shp"); },
         {row(0), row(1), row(2)},
         {{"delta", "라", "7"}}},
        {"delete", [](ShapefileEdits& t, const std::string&) { t.DeleteLineAt(40); }, {row(0), row(2)}},
        {"attribute input",
         [](ShapefileEdits& t, const std::string&) { t.TypeName(70, "changed"); },
         {row(0), row(1), {"changed", "다", "-2.25"}}},
    };
    int nCell = 0;
    for (const Fault& fault : faults)
        for (const Command& command : commands)
            RunCell(fault, command, nCell++);
}

// A .dbf with a record past the shapes (named at the open, which makes the file read in
// part): a copy of the last line takes that line's row, never the orphan record whose number
// its id has, and costs no more than the page it changes. Save keeps the file and offers
// Save As; the new pair holds every row of the map and no orphan.
TEST_F(ShapefileEdits, CopyTakesItsSourcesRowWhateverRecordsTheFileHasPastTheShapes)
{
    const std::string shp = Path("lines.shp");
    ASSERT_TRUE(WriteLines(shp, Lines(), "orphan"));
    const std::string dbfBefore = ReadFile(MXReplaceExtension(shp, "dbf"));
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(shp), nullptr);
    CopyLineAt(70);
    TypeName(40, "beta2");
    ASSERT_NE(Engine()->DbaseEdits(), nullptr);
    EXPECT_LE(Engine()->DbaseEdits()->HeldBytes(), 4 * CMXDbaseEdits::kPageSize);
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    const std::string other = Path("lines2.shp");
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(other);
        Choose(MX_ID_FILE_SAVE);
    }
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("다른 이름으로 저장하시겠습니까"), std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_EQ(ReadFile(MXReplaceExtension(shp, "dbf")), dbfBefore) << "the file read in part is kept";
    EXPECT_EQ(RowsOf(ReadOgrTable(other)),
              Expected({Lines()[0].second, {"beta2", "나나", ""}, Lines()[2].second, Lines()[2].second}));
}

// A save that changes only rows writes the .dbf as the store reads it: every byte of the
// file the operator had stays, but the changed record's (and the header's date).
TEST_F(ShapefileEdits, ASaveOfChangedRowsKeepsEveryOtherByteOfTheFile)
{
    const std::string shp = Path("lines.shp");
    ASSERT_TRUE(WriteLines(shp, Lines()));
    const std::string dbf = MXReplaceExtension(shp, "dbf");
    const std::string before = ReadFile(dbf);
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(shp), nullptr);
    TypeName(40, "beta2");
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>());
    const std::string after = ReadFile(dbf);
    ASSERT_EQ(after.size(), before.size());
    const std::size_t nHeader = std::size_t(std::uint8_t(before[8])) | std::size_t(std::uint8_t(before[9])) << 8;
    const std::size_t nRecord = std::size_t(std::uint8_t(before[10])) | std::size_t(std::uint8_t(before[11])) << 8;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && (i < 1 || i > 3))
            changed.push_back(i);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), nHeader + nRecord) << "before the second record";
    EXPECT_LT(changed.back(), nHeader + 2 * nRecord) << "past the second record";
    EXPECT_EQ(RowsOf(ReadOgrTable(shp)), Expected({Lines()[0].second, {"beta2", "나나", ""}, Lines()[2].second}));
}

// The map open in the window opened again: the save its question offers comes first, and
// the map read anew holds what that save wrote, so a later save keeps it.
TEST_F(ShapefileEdits, OpeningTheOpenMapAgainReadsWhatItsSaveWrote)
{
    const std::string shp = Path("lines.shp");
    ASSERT_TRUE(WriteLines(shp, Lines()));
    ASSERT_NE(Start({}), nullptr);
    ASSERT_NE(Open(shp), nullptr);
    TypeName(40, "beta2");
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    ASSERT_NE(Open(shp), nullptr);
    EXPECT_EQ(m_prompts.Shown().size(), 1u) << "the save question";
    EXPECT_EQ(RowsOf(ReadOgrTable(shp)), Expected({Lines()[0].second, {"beta2", "나나", ""}, Lines()[2].second}));
    TypeName(70, "gamma2");
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>());
    EXPECT_EQ(RowsOf(ReadOgrTable(shp)),
              Expected({Lines()[0].second, {"beta2", "나나", ""}, {"gamma2", "다", "-2.25"}}));
}
