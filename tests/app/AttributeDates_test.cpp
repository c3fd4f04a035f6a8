// Dates in a map's attribute tables as the operator meets them: a ZRM map exported from a
// shapefile with a Date field shows, edits and saves its dates through 속성 입력, field add
// lists them and takes a new field beside them; a date too wide for its field is refused
// with the message every refusal gives. And a shapefile map saved unedited keeps its .dbf
// byte for byte, its header's date included.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr int kDatesAttributeInput = 30703;
constexpr int kDatesTableFieldAdd = 32979;
constexpr int kDatesUndo = 57643;
constexpr int kDatesRedo = 57644;

// The text of a .zra (UTF-8, line ends without '\r').
std::string ZraText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text = CMXEncoding::FromCp949(std::string(std::istreambuf_iterator<char>(in), {}));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The line of values of a record of a .zra.
std::string ZraRecordLine(const std::string& zra, int nRecord)
{
    const std::string head = "$RECORD " + std::to_string(nRecord) + "\n";
    const std::size_t at = zra.find(head);
    if (at == std::string::npos)
        return "<no record>";
    const std::size_t start = at + head.size();
    return zra.substr(start, zra.find('\n', start) - start);
}

// A ZRM map of one line (record 5) whose table has a DATE field of six places, narrower
// than a date.
constexpr char kNarrowMap[] = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"SITE\"\n$END\n"
                              "<HEADER>\n$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n"
                              "$RECORD 5\nLINESTRING\n2\n0 5\n20 5\n<END>\n<LAYER_END>\n";
constexpr char kNarrowAttributes[] =
    "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"SITE\"\n$END\n<HEADER>\n$ASPATIAL_FIELD_DEF\n"
    "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\nATTRIB(\"DAY\",DATE, 6, 0, TRUE)\n"
    "$END\n<END>\n<DATA>\n$RECORD 5\n5, \"old\", \"\"\n<END>\n<LAYER_END>\n";

class AttributeDates : public ProgramTest
{
protected:
    AttributeDates() { EXPECT_NE(Start({}), nullptr); }

    CKartoviaDoc* Open(const std::string& name)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(Path(name))) << name;
        return Document();
    }
    QDialog* InputDialog() const { return qobject_cast<QDialog*>(m_pFrame->ModelessDialog(273)); }
    QTableWidget* Grid() const { return InputDialog()->findChild<QTableWidget*>(QStringLiteral("1364")); }
    // Starts 속성 입력 and clicks the entity at the point; what the operator was told.
    std::vector<std::string> Pick(double x, double y)
    {
        m_prompts.Clear();
        Choose(kDatesAttributeInput);
        Click(x, y);
        return m_prompts.ShownTexts();
    }
    // The grid row of the field, -1 when the grid has none.
    int Row(const std::string& field) const
    {
        for (int i = 0; i < Grid()->rowCount(); ++i)
            if (Grid()->item(i, 0) && Grid()->item(i, 0)->text().toStdString() == field)
                return i;
        return -1;
    }
    std::string Shown(const std::string& field) const
    {
        const int row = Row(field);
        return row < 0 ? "<no row>" : Grid()->item(row, 1)->text().toStdString();
    }
    // Types the value into the field's row and presses Apply; what the operator was told.
    std::vector<std::string> TypeAndApply(const std::string& field, const std::string& value)
    {
        m_prompts.Clear();
        const int row = Row(field);
        EXPECT_GE(row, 0) << field;
        if (row >= 0)
            Grid()->item(row, 1)->setText(QString::fromStdString(value));
        InputDialog()->findChild<QPushButton*>(QStringLiteral("1"))->click();
        QCoreApplication::processEvents();
        return m_prompts.ShownTexts();
    }
    CMXDBEngine* Engine() const { return Document()->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId); }
    std::string Value(const std::string& table, int nId, const std::string& field) const
    {
        std::int16_t nFound = 0;
        return Engine()->GetValueByName(nFound, table, nId, field);
    }

    CMXScriptedFileChooser m_chooser;
};

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += text + "\n";
    return joined;
}

} // namespace

TEST_F(AttributeDates, ZrmMapFromAShapefileShowsEditsListsAndSavesItsDates)
{
    // road.shp: record 0 (0,0)-(10,10) opened 2024-03-15, record 1 of two parts opened
    // 1999-12-31, record 2 without a date.
    fs::create_directories(Path("src"));
    ASSERT_TRUE(WriteRoadFixture(Path("src/road.shp")));
    ASSERT_NE(Open("src/road.shp"), nullptr);
    m_chooser.PushPath(Path("road.zrm"));
    Choose(MX_ID_FILE_EXPORT);
    ASSERT_NE(Open("road.zrm"), nullptr);
    ASSERT_EQ(Engine()->m_nKind, MX_DBKIND_ZRA);
    EXPECT_NE(ZraText(Path("road.zra")).find("ATTRIB(\"OPENED\",DATE, 8"), std::string::npos);

    // The record shows with its date, no message.
    const std::vector<std::string> told = Pick(25, 25);
    EXPECT_TRUE(told.empty()) << Joined(told);
    ASSERT_TRUE(InputDialog()->isVisible());
    EXPECT_EQ(Shown("OPENED"), "1999-12-31");
    EXPECT_EQ(Shown("ROADNAME"), "둘째 길");

    // Edited through the grid; Undo gives the old date back, Redo the new.
    EXPECT_TRUE(TypeAndApply("OPENED", "2025-12-16").empty());
    EXPECT_FALSE(InputDialog()->isVisible());
    EXPECT_EQ(Value("ROAD", 1, "OPENED"), "2025-12-16");
    Choose(kDatesUndo);
    EXPECT_EQ(Value("ROAD", 1, "OPENED"), "1999-12-31");
    Choose(kDatesRedo);
    EXPECT_EQ(Value("ROAD", 1, "OPENED"), "2025-12-16");
    // Given as YYYYMMDD on another record, it reads back the same way.
    EXPECT_TRUE(Pick(1, 1).empty());
    EXPECT_EQ(Shown("OPENED"), "2024-03-15");
    EXPECT_TRUE(TypeAndApply("OPENED", "20260101").empty());
    EXPECT_EQ(Value("ROAD", 0, "OPENED"), "2026-01-01");
    // No date at all is refused, naming the field.
    Pick(1, 1);
    const std::vector<std::string> refused = TypeAndApply("OPENED", "지난해");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("'OPENED'"), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find("YYYY-MM-DD"), std::string::npos) << refused[0];
    EXPECT_TRUE(InputDialog()->isVisible()) << "a refused row stays on screen";
    EXPECT_EQ(Value("ROAD", 0, "OPENED"), "2026-01-01");

    // Field add lists every field with its type, the date too, and adds a field beside
    // them with every value kept.
    CModalDialogCloser closer;
    std::vector<std::string> listed;
    closer.Inspect([&](QWidget* dialog) {
        if (auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("1010")))
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed.push_back(list->topLevelItem(i)->text(0).toStdString() + " " +
                                 list->topLevelItem(i)->text(1).toStdString());
    });
    closer.Answer([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("1120"))->setText("NOTE");
        dialog->findChild<QComboBox*>(QStringLiteral("1015"))->setCurrentText("string");
        dialog->findChild<QPushButton*>(QStringLiteral("1012"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    m_prompts.Clear();
    Choose(kDatesTableFieldAdd);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << Joined(m_prompts.ShownTexts());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "OPENED date"), listed.end()) << Joined(listed);
    EXPECT_EQ(listed.back(), "KIND string") << "every field is listed, those after the date too";
    const std::unique_ptr<MXStringArray> fields = Engine()->GetFieldNames("ROAD");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->back(), "NOTE");
    EXPECT_EQ(Value("ROAD", 1, "OPENED"), "2025-12-16");

    // Save writes the dates as the field holds them; the untouched ones as they were.
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << Joined(m_prompts.ShownTexts());
    const std::string zra = ZraText(Path("road.zra"));
    EXPECT_NE(zra.find("ATTRIB(\"OPENED\",DATE, 8"), std::string::npos);
    EXPECT_NE(ZraRecordLine(zra, 0).find("20260101"), std::string::npos) << ZraRecordLine(zra, 0);
    EXPECT_NE(ZraRecordLine(zra, 1).find("20251216"), std::string::npos) << ZraRecordLine(zra, 1);
    EXPECT_EQ(ZraRecordLine(zra, 1).find("19991231"), std::string::npos) << ZraRecordLine(zra, 1);
    Choose(MX_ID_FILE_CLOSE);
    ASSERT_NE(Open("road.zrm"), nullptr);
    EXPECT_EQ(Value("ROAD", 1, "OPENED"), "2025-12-16");
    EXPECT_EQ(Value("ROAD", 2, "OPENED"), "");
}

TEST_F(AttributeDates, ADateTooWideForItsFieldIsRefusedAndSaveKeepsTheRow)
{
    std::ofstream(Path("site.zrm"), std::ios::binary) << kNarrowMap;
    std::ofstream(Path("site.zra"), std::ios::binary) << kNarrowAttributes;
    ASSERT_NE(Open("site.zrm"), nullptr);
    ASSERT_TRUE(Pick(10, 5).empty());
    EXPECT_EQ(Shown("DAY"), "");
    Active()->m_bModified = 0;
    const std::vector<std::string> told = TypeAndApply("DAY", "2025-12-16");
    ASSERT_EQ(told.size(), 1u);
    for (const char* part : {"'SITE'", "'DAY'", "폭이 6바이트", "2025-12-16", "CP949로 8바이트", "6자까지만"})
        EXPECT_NE(told[0].find(part), std::string::npos) << "'" << part << "' in: " << told[0];
    EXPECT_TRUE(InputDialog()->isVisible());
    EXPECT_EQ(Value("SITE", 5, "DAY"), "");
    EXPECT_EQ(Active()->m_bModified, 0) << "nothing was stored";

    // The rest of the row is stored once the date is taken back.
    Grid()->item(Row("DAY"), 1)->setText(QString());
    EXPECT_TRUE(TypeAndApply("NAME", "new").empty());
    EXPECT_EQ(Value("SITE", 5, "NAME"), "new");
    Choose(MX_ID_FILE_SAVE);
    const std::string zra = ZraText(Path("site.zra"));
    EXPECT_NE(zra.find("ATTRIB(\"DAY\",DATE, 6"), std::string::npos) << zra;
    EXPECT_NE(ZraRecordLine(zra, 5).find("\"new\""), std::string::npos) << ZraRecordLine(zra, 5);
    EXPECT_EQ(ZraRecordLine(zra, 5).find("2025"), std::string::npos) << ZraRecordLine(zra, 5);
}

TEST_F(AttributeDates, AnUneditedSaveOfAShapefileMapKeepsItsDbfByteForByte)
{
    // Written by GDAL (its header dated today), with a record of two parts, which the save
    // writes again as one record.
    fs::create_directories(Path("map"));
    ASSERT_TRUE(WriteRoadFixture(Path("map/road.shp")));
    const std::string before = ReadFile(Path("map/road.dbf"));
    ASSERT_GT(before.size(), 32u);
    struct stat read
    {
    };
    ASSERT_EQ(::stat(Path("map/road.dbf").c_str(), &read), 0);
    ASSERT_NE(Open("map/road.shp"), nullptr);
    Active()->m_bModified = 1;
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << Joined(m_prompts.ShownTexts());
    struct stat saved
    {
    };
    ASSERT_EQ(::stat(Path("map/road.dbf").c_str(), &saved), 0);
    EXPECT_NE(saved.st_ino, read.st_ino) << "the save wrote the .dbf anew";
    const std::string after = ReadFile(Path("map/road.dbf"));
    EXPECT_EQ(after.substr(1, 3), before.substr(1, 3)) << "the header's last-update date";
    EXPECT_TRUE(after == before) << "the .dbf differs from the one read";
}
