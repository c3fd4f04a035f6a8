// Attribute edits as the operator makes them: the attribute input tool on a map opened from
// a shapefile (its .dbf is the store, written at Apply) and on a ZRM map (its .zra tables,
// written by Save). What the file holds after Apply, Undo and Save, read back through GDAL
// for the .dbf and from the .zra text, and what the operator was told.
#include "../Database/DbaseEditsTestSupport.h"
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "AttributeFilesTestSupport.h"
#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <map>

namespace {

constexpr int kEditsAttributeInput = 30703;
constexpr int kEditsUndo = 57643;
constexpr int kEditsRedo = 57644;

// One edit of the grid: the row (field index) and the value typed.
struct GridEdit
{
    int row;
    std::string value;
};

// The shapefile of these tests, as other software writes it (CP949): a first field
// `name` that is no id, a Korean text field, Real(10,2), Real(24,15), Integer(9) and
// Integer64; points at (10,10), (40,30) and (70,50), the second with no value at all.
bool WriteEditsFixture(const std::string& path)
{
    GDALAllRegister();
    GDALDatasetH file = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!file)
        return false;
    char** options = CSLSetNameValue(nullptr, "ENCODING", "CP949");
    OGRLayerH layer = GDALDatasetCreateLayer(file, "edits", nullptr, wkbPoint, options);
    CSLDestroy(options);
    const OgrFieldDefinition fields[] = {
        {"name", OFTString, 12, 0}, {"kor", OFTString, 10, 0}, {"amount", OFTReal, 10, 2},
        {"ratio", OFTReal, 24, 15}, {"cnt", OFTInteger, 9, 0}, {"big", OFTInteger64, 18, 0},
    };
    for (const OgrFieldDefinition& wanted : fields) {
        OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
        OGR_Fld_SetWidth(field, wanted.width);
        OGR_Fld_SetPrecision(field, wanted.precision);
        OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
    }
    const double points[][2] = {{10, 10}, {40, 30}, {70, 50}};
    for (int i = 0; i < 3; ++i) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        if (i == 0) {
            OGR_F_SetFieldString(feature, 0, "alpha");
            OGR_F_SetFieldString(feature, 1, "가나");
            OGR_F_SetFieldDouble(feature, 2, 1.5);
            OGR_F_SetFieldDouble(feature, 3, 0.25);
            OGR_F_SetFieldInteger(feature, 4, 3);
            OGR_F_SetFieldInteger64(feature, 5, 7);
        } else if (i == 2) {
            OGR_F_SetFieldString(feature, 0, "gamma");
            OGR_F_SetFieldString(feature, 1, "다");
            OGR_F_SetFieldDouble(feature, 2, 2.25);
            OGR_F_SetFieldDouble(feature, 3, 1.234567890123);
            OGR_F_SetFieldInteger(feature, 4, 4);
            OGR_F_SetFieldInteger64(feature, 5, 8);
        }
        OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(point, 0, points[i][0], points[i][1]);
        OGR_F_SetGeometryDirectly(feature, point);
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return true;
}

// A ZRM map of three lines (records 7, 8 and 9, at heights 5, 20 and 35) and its .zra:
// NAME C(6) first (no id field), AMOUNT N(7,2), CNT N(9), NOTE C(20); record 8 holds no
// value at all.
constexpr char kZrmMap[] = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n"
                           "<HEADER>\n$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n"
                           "$RECORD 7\nLINESTRING\n2\n0 5\n20 5\n"
                           "$RECORD 8\nLINESTRING\n2\n0 20\n20 20\n"
                           "$RECORD 9\nLINESTRING\n2\n0 35\n20 35\n<END>\n<LAYER_END>\n";

constexpr char kZrmAttributes[] =
    "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n<HEADER>\n$ASPATIAL_FIELD_DEF\n"
    "ATTRIB(\"NAME\",STRING, 6, 0, TRUE)\nATTRIB(\"AMOUNT\",NUMERIC, 7, 2, TRUE)\n"
    "ATTRIB(\"CNT\",NUMERIC, 9, 0, TRUE)\nATTRIB(\"NOTE\",STRING, 20, 0, TRUE)\n$END\n<END>\n<DATA>\n"
    "$RECORD 7\n\"가나다\", 12.50, 3, \"메모\"\n"
    "$RECORD 8\n\"\", , , \"\"\n"
    "$RECORD 9\n\"abc\", 1.00, 5, \"x\"\n<END>\n<LAYER_END>\n";

class AttributeEdits : public ProgramTest
{
protected:
    AttributeEdits() { EXPECT_NE(Start({}), nullptr); }

    CKartoviaDoc* Open(const std::string& name)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(Path(name))) << name;
        return Document();
    }
    QDialog* InputDialog() const { return qobject_cast<QDialog*>(m_pFrame->ModelessDialog(273)); }
    QTableWidget* Grid() const { return InputDialog()->findChild<QTableWidget*>(QStringLiteral("1364")); }
    // Starts the attribute input tool and clicks the entity at the point: the dialog
    // shows its record.
    void Pick(double x, double y)
    {
        Choose(kEditsAttributeInput);
        Click(x, y);
        ASSERT_NE(InputDialog(), nullptr);
        ASSERT_TRUE(InputDialog()->isVisible());
    }
    // Types the values into the grid's value column and presses Apply; what the operator
    // was told.
    std::vector<std::string> TypeAndApply(const std::vector<GridEdit>& edits)
    {
        m_prompts.Clear();
        for (const GridEdit& edit : edits) {
            QTableWidgetItem* cell = Grid()->item(edit.row, 1);
            EXPECT_NE(cell, nullptr) << edit.row;
            if (!cell)
                continue;
            EXPECT_TRUE(cell->flags() & Qt::ItemIsEditable) << "row " << edit.row << " is edited as any";
            cell->setText(QString::fromStdString(edit.value));
        }
        InputDialog()->findChild<QPushButton*>(QStringLiteral("1"))->click();
        QCoreApplication::processEvents();
        return m_prompts.ShownTexts();
    }
    std::string LayerShown() const
    {
        return InputDialog()->findChild<QLineEdit*>(QStringLiteral("1057"))->text().toStdString();
    }
    CMXDBEngine* Engine() const { return Document()->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId); }
    // A shapefile map's rows as its store holds them between saves: the store's own copy of
    // the .dbf (the operator's file changes only with Save), read through GDAL, without
    // the shapes.
    std::vector<std::vector<std::string>> StoredRows() const
    {
        return RowsWithoutShapes(ReadOgrStoreTable(Engine()->DbaseFile()));
    }
    static std::vector<std::vector<std::string>> RowsWithoutShapes(const OgrTable& table)
    {
        std::vector<std::vector<std::string>> rows;
        for (const std::vector<std::string>& feature : table.features)
            rows.emplace_back(feature.begin() + 1, feature.end());
        return rows;
    }
};

} // namespace

TEST_F(AttributeEdits, ShapefileMapEditsAreStoredWholeOrRefusedAndUndoGivesBackTheRecord)
{
    ASSERT_TRUE(WriteEditsFixture(Path("edits.shp")));
    const OgrTable source = ReadOgrTable(Path("edits.shp"));
    ASSERT_EQ(source.features.size(), 3u);
    ASSERT_NE(Open("edits.shp"), nullptr);
    ASSERT_EQ(Engine()->m_nKind, MX_DBKIND_DBASE);

    const struct
    {
        const char* what;
        double x, y;
        std::size_t nFeature;
        std::vector<GridEdit> edits;
        bool bStored;
        std::vector<std::string> told;          // parts of the one message (beside the layer name)
        std::map<std::size_t, std::string> row; // the values GDAL reads then, by field index
    } cases[] = {
        // Refused whole: the other field of the same edit is not written either.
        {"text longer than its field",
         10,
         10,
         0,
         {{0, "abcdefghijklmnopqrst"}, {4, "9"}},
         false,
         {"'name'", "12", "20", "abcdefghijklmnopqrst"},
         {}},
        {"Korean text longer than its field",
         10,
         10,
         0,
         {{1, "가나다라마바사아자차"}},
         false,
         {"'kor'", "10", "20"},
         {}},
        {"number longer than its field",
         10,
         10,
         0,
         {{2, "-123456789.25"}},
         false,
         {"'amount'", "10", "13", "-123456789.25"},
         {}},
        {"more decimals than the field keeps", 10, 10, 0, {{2, "1.255"}}, false, {"'amount'", "2", "3"}, {}},
        {"not a number", 10, 10, 0, {{4, "many"}}, false, {"'cnt'", "many"}, {}},
        // The row without values: one text given, every number stays without a value.
        {"one field of a row without values", 40, 30, 1, {{0, "delta"}}, true, {}, {{0, "delta"}}},
        {"untouched row", 70, 50, 2, {}, true, {}, {}},
        {"numbers that fit, a wide whole number",
         70,
         50,
         2,
         {{2, "-12345.75"}, {5, "123456789012345678"}},
         true,
         {},
         {{2, "-12345.75"}, {5, "123456789012345678"}}},
    };
    OgrTable expected = source;
    const std::string original = ReadFile(Path("edits.dbf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = StoreFileBytes(Engine()->DbaseFile());
        Active()->m_bModified = 0;
        Pick(c.x, c.y);
        const std::vector<std::string> told = TypeAndApply(c.edits);
        std::vector<std::string> parts = c.told;
        if (!parts.empty())
            parts.push_back(LayerShown());
        ExpectTold(told, parts);
        // A refused row stays on screen with what was typed, to be corrected.
        EXPECT_EQ(InputDialog()->isVisible(), !c.bStored);
        if (!c.bStored) {
            for (const GridEdit& edit : c.edits)
                EXPECT_EQ(Grid()->item(edit.row, 1)->text().toStdString(), edit.value);
        }

        for (const auto& [field, value] : c.row)
            expected.features[c.nFeature][field + 1] = value;
        EXPECT_EQ(StoredRows(), RowsWithoutShapes(expected)) << "after Apply";
        EXPECT_EQ(ReadFile(Path("edits.dbf")), original) << "the operator's file waits for Save";
        const bool bChanged = StoreFileBytes(Engine()->DbaseFile()) != before;
        EXPECT_EQ(bChanged, !c.row.empty()) << "nothing else is written";
        EXPECT_EQ(Active()->m_bModified != 0, c.bStored && bChanged) << "a stored row marks the map edited";
        if (!bChanged)
            continue;
        // Undo gives the record back byte for byte; Redo writes the edit again.
        Choose(kEditsUndo);
        EXPECT_EQ(StoreFileBytes(Engine()->DbaseFile()), before) << "after Undo";
        Choose(kEditsRedo);
        EXPECT_EQ(StoredRows(), RowsWithoutShapes(expected)) << "after Redo";
    }
    // The row without values keeps none for its numbers.
    EXPECT_EQ(expected.features[1], (std::vector<std::string>{source.features[1][0], "delta", "", "", "", "", ""}));

    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    const OgrTable saved = ReadOgrTable(Path("edits.shp"));
    EXPECT_EQ(saved.fields, source.fields);
    EXPECT_EQ(saved.features, expected.features) << "after Save";
}

TEST_F(AttributeEdits, ADbaseFirstFieldThatIsNoIdIsShownAndEdited)
{
    ASSERT_TRUE(WriteEditsFixture(Path("edits.shp")));
    const OgrTable source = ReadOgrTable(Path("edits.shp"));
    ASSERT_NE(Open("edits.shp"), nullptr);
    Pick(70, 50);
    ASSERT_GE(Grid()->rowCount(), 6);
    EXPECT_EQ(Grid()->item(0, 0)->text().toStdString(), "name");
    EXPECT_EQ(Grid()->item(0, 1)->text().toStdString(), "gamma") << "the field's value, not the entity id";
    EXPECT_EQ(Grid()->item(1, 1)->text().toStdString(), "다");
    EXPECT_EQ(InputDialog()->findChild<QLineEdit*>(QStringLiteral("1054"))->text().toStdString(), "2");

    ExpectTold(TypeAndApply({{0, "omega"}}), {});
    OgrTable expected = source;
    expected.features[2][1] = "omega";
    EXPECT_EQ(StoredRows(), RowsWithoutShapes(expected));
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(ReadOgrTable(Path("edits.shp")).features, expected.features);
    Pick(70, 50);
    EXPECT_EQ(Grid()->item(0, 1)->text().toStdString(), "omega");
}

// Two windows of the map: the input dialog filled by the tool of one window applies its
// record while the other window is active, and closes with the window it was started from.
TEST_F(AttributeEdits, TheInputDialogAppliesFromAnyWindowOfTheMapAndClosesWithItsOwn)
{
    ASSERT_TRUE(WriteEditsFixture(Path("edits.shp")));
    const OgrTable source = ReadOgrTable(Path("edits.shp"));
    ASSERT_NE(Open("edits.shp"), nullptr);
    Choose(MX_ID_WINDOW_NEW);
    ASSERT_EQ(m_pFrame->ChildFrames().size(), 2u);
    const auto activate = [this](std::size_t i) {
        CChildFrame* child = m_pFrame->ChildFrames().at(i);
        child->mdiArea()->setActiveSubWindow(child);
        QCoreApplication::processEvents();
        return child;
    };
    activate(1);
    Pick(70, 50);
    activate(0);
    ExpectTold(TypeAndApply({{0, "omega"}}), {});
    OgrTable expected = source;
    expected.features[2][1] = "omega";
    EXPECT_EQ(StoredRows(), RowsWithoutShapes(expected));
    EXPECT_FALSE(InputDialog()->isVisible());

    CChildFrame* second = activate(1);
    Pick(70, 50);
    ASSERT_TRUE(second->close());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(InputDialog()->isVisible()) << "the dialog closed with its window";
    // The remaining window's tool goes on.
    activate(0);
    Pick(10, 10);
    ExpectTold(TypeAndApply({{0, "zeta"}}), {});
    expected.features[0][1] = "zeta";
    EXPECT_EQ(StoredRows(), RowsWithoutShapes(expected));
}

TEST_F(AttributeEdits, ZrmMapEditsWidenTheirFieldsOrAreRefusedAndSaveKeepsThemWhole)
{
    std::ofstream(Path("sheet.zrm"), std::ios::binary) << kZrmMap;
    std::ofstream(Path("sheet.zra"), std::ios::binary) << CMXEncoding::ToCp949(kZrmAttributes);
    ASSERT_NE(Open("sheet.zrm"), nullptr);
    CMXDBEngine* engine = Engine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->m_nKind, MX_DBKIND_ZRA);
    const auto row = [&](int nId) {
        const auto values = engine->GetRecordValues("ROAD", nId, 4);
        return values ? *values : std::vector<std::string>{"<no table>"};
    };
    std::map<int, std::vector<std::string>> expected = {
        {7, {"가나다", "12.50", "3", "메모"}}, {8, {"", "", "", ""}}, {9, {"abc", "1.00", "5", "x"}}};
    for (const auto& [nId, values] : expected)
        ExpectSameValues(row(nId), values, "as read, record " + std::to_string(nId));

    const struct
    {
        const char* what;
        double x, y;
        int nId;
        std::vector<GridEdit> edits;
        std::vector<std::string> told;
        std::map<std::size_t, std::string> row;
    } cases[] = {
        {"text longer than its field", 10, 5, 7, {{0, "가나다라마바"}}, {}, {{0, "가나다라마바"}}},
        {"number wider than its field", 10, 5, 7, {{1, "123456.78"}}, {}, {{1, "123456.78"}}},
        {"more decimals than its field", 10, 35, 9, {{1, "1.255"}}, {}, {{1, "1.255"}}},
        {"not a number", 10, 35, 9, {{2, "abc"}, {3, "y"}}, {"'CNT'", "abc"}, {}},
        {"one field of a row without values", 10, 20, 8, {{3, "memo"}}, {}, {{3, "memo"}}},
        {"untouched row", 10, 35, 9, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = row(c.nId);
        Active()->m_bModified = 0;
        Pick(c.x, c.y);
        EXPECT_EQ(Grid()->item(0, 0)->text().toStdString(), "NAME");
        std::vector<std::string> parts = c.told;
        if (!parts.empty())
            parts.push_back(LayerShown());
        ExpectTold(TypeAndApply(c.edits), parts);
        EXPECT_EQ(InputDialog()->isVisible(), !c.told.empty()) << "a refused row stays on screen";
        for (const auto& [field, value] : c.row)
            expected[c.nId][field] = value;
        ExpectSameValues(row(c.nId), expected[c.nId], "after Apply");
        EXPECT_EQ(Active()->m_bModified != 0, !c.row.empty());
        if (c.row.empty())
            continue;
        Choose(kEditsUndo);
        ExpectSameValues(row(c.nId), before, "after Undo");
        Choose(kEditsRedo);
        ExpectSameValues(row(c.nId), expected[c.nId], "after Redo");
    }

    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    std::string zra = CMXEncoding::FromCp949(ReadFile(Path("sheet.zra")));
    zra.erase(std::remove(zra.begin(), zra.end(), '\r'), zra.end());
    // The map's table is written with its own fields: no "ID" is put before them, each
    // row keyed by its entity's id.
    EXPECT_EQ(zra.find("ATTRIB(\"ID\",NUMERIC"), std::string::npos);
    for (const auto& [nId, values] : expected) {
        const std::vector<std::string> saved = ZraValues(zra, nId);
        ASSERT_FALSE(saved.empty());
        ExpectSameValues(saved, values, "saved record " + std::to_string(nId));
    }
    EXPECT_GE(ZraFieldWidth(zra, "NAME"), 12) << "the field holds its widest value";
}

// An edit that widened its fields, undone: the .zra a Save writes then is the one a Save
// wrote before the edit, byte for byte (the fields' widths and every other row as they
// were), and Redo widens them again.
TEST_F(AttributeEdits, UndoOfAZrmEditThatWidenedItsFieldsGivesBackTheSameFile)
{
    std::ofstream(Path("sheet.zrm"), std::ios::binary) << kZrmMap;
    std::ofstream(Path("sheet.zra"), std::ios::binary) << CMXEncoding::ToCp949(kZrmAttributes);
    ASSERT_NE(Open("sheet.zrm"), nullptr);
    const auto save = [&] {
        m_prompts.Clear();
        Choose(MX_ID_FILE_SAVE);
        EXPECT_TRUE(m_prompts.ShownTexts().empty());
        return ReadFile(Path("sheet.zra"));
    };
    // An unedited Save leaves a file another program wrote as it was: the map is first
    // brought to the form this program writes, which the Save after Undo must give back.
    Active()->m_bModified = 1;
    const std::string before = save();
    const struct
    {
        const char* what;
        double x, y;
        std::vector<GridEdit> edits;
    } cases[] = {
        {"one field of a row with values", 10, 5, {{0, "가나다라마바"}}},
        {"two fields of a row without values", 10, 20, {{0, "abcdefghij"}, {1, "-1234567.125"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pick(c.x, c.y);
        ExpectTold(TypeAndApply(c.edits), {});
        Choose(kEditsUndo);
        const std::string undone = save();
        EXPECT_EQ(undone, before) << "Save after Undo: the .zra as it was";
        std::string zra = CMXEncoding::FromCp949(undone);
        EXPECT_EQ(ZraFieldWidth(zra, "NAME"), 6);
        EXPECT_EQ(ZraFieldWidth(zra, "AMOUNT"), 7);
    }
    // Redo after Undo gives the edit and its widths back.
    Pick(10, 20);
    ExpectTold(TypeAndApply({{0, "abcdefghij"}, {1, "-1234567.125"}}), {});
    Choose(kEditsUndo);
    Choose(kEditsRedo);
    std::string zra = CMXEncoding::FromCp949(save());
    zra.erase(std::remove(zra.begin(), zra.end(), '\r'), zra.end());
    EXPECT_EQ(ZraFieldWidth(zra, "NAME"), 10);
    EXPECT_GT(ZraFieldWidth(zra, "AMOUNT"), 7);
    std::vector<std::string> saved = ZraValues(zra, 8);
    // The map's own table is written as read: no ID field in front of its four.
    ASSERT_EQ(saved.size(), 4u);
    ExpectSameValues(saved, {"abcdefghij", "-1234567.125", "", ""}, "redone");
}

TEST_F(AttributeEdits, ALineDrawnIntoAShapefileMapGetsARowWithoutValues)
{
    // Two lines with an operator's id, a length and a name, as other software writes them.
    {
        GDALAllRegister();
        GDALDatasetH file =
            GDALCreate(GDALGetDriverByName("ESRI Shapefile"), Path("lines.shp").c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(file, "lines", nullptr, wkbLineString, nullptr);
        const OgrFieldDefinition fields[] = {
            {"id", OFTInteger, 9, 0}, {"len", OFTReal, 12, 3}, {"NAME", OFTString, 10, 0}};
        for (const OgrFieldDefinition& wanted : fields) {
            OGRFieldDefnH field = OGR_Fld_Create(wanted.name.c_str(), wanted.type);
            OGR_Fld_SetWidth(field, wanted.width);
            OGR_Fld_SetPrecision(field, wanted.precision);
            OGR_L_CreateField(layer, field, TRUE);
            OGR_Fld_Destroy(field);
        }
        for (int i = 0; i < 2; ++i) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGR_F_SetFieldInteger(feature, 0, 100 + i);
            OGR_F_SetFieldDouble(feature, 1, 14.142);
            OGR_F_SetFieldString(feature, 2, ("line " + std::to_string(i)).c_str());
            OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
            OGR_G_AddPoint_2D(line, 10.0 * i, 0);
            OGR_G_AddPoint_2D(line, 10.0 * i + 5, 10);
            OGR_F_SetGeometryDirectly(feature, line);
            EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
    }
    const OgrTable source = ReadOgrTable(Path("lines.shp"));
    ASSERT_NE(Open("lines.shp"), nullptr);
    Choose(30404);
    Click(2, 1);
    Click(12, 2);
    Click(12, 9);
    Click(12, 9, Qt::RightButton);
    ASSERT_EQ(Active()->GetEntityCount(), 3);
    Choose(MX_ID_FILE_SAVE);
    const OgrTable saved = ReadOgrTable(Path("lines.shp"));
    ASSERT_EQ(saved.features.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(saved.features[i], source.features[i]);
    EXPECT_EQ(std::vector<std::string>(saved.features[2].begin() + 1, saved.features[2].end()),
              (std::vector<std::string>{"", "", ""}))
        << "no 0 where nobody gave a value";
}
