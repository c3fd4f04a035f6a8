/*
 * Runs the export of a .zrm map file and its .zra attribute file to a shapefile and checks both
 * the result on disk and what the operator is told. A test writes its input as text into a
 * temporary folder, calls MXExportFrameworkShapefiles, then looks at the prompts collected in
 * m_prompts. Where a shapefile is expected, GDAL reads it back as plain strings, so the checks do
 * not rest on the exporter's own code. The inputs are built from shared line lists, and records of
 * the two files belong together by their $RECORD number.
 */
#include "../../TempFolderTest.h"

#include "FileIO/SHP/MXFrameworkShapeExport.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>

#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture object for each test, so the list of prompts starts empty every
// time and the counts below refer to one test only.
class FrameworkShapeExportTest : public CTempFolderTest
{
protected:
    FrameworkShapeExportTest() : CTempFolderTest("kartovia_fwshp_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Every line, the last one included, ends in CR LF. The text is converted to code page 949 as
    // a whole, so Korean names reach the reader as bytes of that code page.
    void WriteText(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        WriteFile(Path(name), CMXEncoding::ToCp949(text));
    }
    // The shapes of the set as GDAL reads them: "WKT|field|field|..." per shape, "-" for
    // a null field; the field names into *pNames.
    std::vector<std::string> ReadBack(const std::string& name, std::vector<std::string>* pNames = nullptr)
    {
        // GDAL can open nothing before its drivers are registered; repeating the call for a later
        // read does no harm.
        GDALAllRegister();
        std::vector<std::string> rows;
        GDALDatasetH ds = GDALOpenEx(Path(name).c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        // A file that cannot be opened gives one recognisable row, so a comparison fails with a
        // readable difference instead of going on with a null dataset. *pNames is left as it was.
        if (!ds)
            return {"(no file)"};
        // The layer and its definition belong to the dataset: they are not released here and must
        // not be used after GDALClose.
        OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
        // The test of pNames sits in the loop condition, so a null pointer means no pass at all.
        // Names are appended; the vector is not cleared first.
        for (int i = 0; pNames && i < OGR_FD_GetFieldCount(defn); ++i)
            pNames->emplace_back(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i)));
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            // Must start as null: if no text is produced, the check below turns it into an empty
            // string, where building a std::string from a null pointer would be undefined.
            char* wkt = nullptr;
            OGR_G_ExportToWkt(OGR_F_GetGeometryRef(feature), &wkt);
            std::string row = wkt ? wkt : "";
            // The text was allocated by GDAL and has to go back through CPLFree. The geometry is
            // only borrowed from the feature and goes with it.
            CPLFree(wkt);
            for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
                row += OGR_F_IsFieldSetAndNotNull(feature, i) ? "|" + std::string(OGR_F_GetFieldAsString(feature, i))
                                                              : std::string("|-");
            rows.push_back(row);
            // Each feature from OGR_L_GetNextFeature is owned by the caller, and it has to be
            // destroyed before the dataset is closed.
            OGR_F_Destroy(feature);
        }
        GDALClose(ds);
        return rows;
    }

    // Takes the place of the operator and keeps each prompt shown, in order. No test here scripts
    // an answer.
    CMXScriptedPrompts m_prompts;
};

// Opens a layer and its header but closes neither, so whatever is appended must supply the "<END>"
// of the header and the final "<LAYER_END>". The layer name becomes part of the output file name.
// It must stay above kMap and kAttributes: these are initialised in order of definition and copy
// it.
const std::vector<std::string> kHeader = {
    "<LAYER_START>", "$LAYER_ID", "1",        "$END", "$LAYER_NAME", "\"도로경계\"",
    "$END",          "<HEADER>",  "$VERSION", "1",    "$END",
};

// Takes the first list by value, so the shared header is extended in a copy and stays unchanged
// for the next use.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Four records, of which three are areas. Record 3 is a multipolygon with a single part, which
// reads back as a plain POLYGON.
const std::vector<std::string> kMap = Joined(kHeader, {
                                                          "$GEOMETRIC_METADATA",
                                                          "MASK(LINESTRING,POLYGON,MULTIPOLYGON)",
                                                          "DIM(2)",
                                                          "BOUND(0.000000, 0.000000, 10.000000, 10.000000)",
                                                          "$END",
                                                          "<END>",
                                                          "<DATA>",
                                                          // An open ring: written closed.
                                                          "$RECORD 1",
                                                          "POLYGON",
                                                          "NUMPARTS 1",
                                                          "3",
                                                          "0.000 0.000",
                                                          "4.000 0.000",
                                                          "4.000 4.000",
                                                          "REGIONGATTR(1)",
                                                          // Another kind: no shape, no row.
                                                          "$RECORD 2",
                                                          "LINESTRING",
                                                          "2",
                                                          "0.000 0.000",
                                                          "1.000 1.000",
                                                          "LINEGATTR(1)",
                                                          "$RECORD 3",
                                                          "MULTIPOLYGON 1",
                                                          "NUMPARTS 1",
                                                          "4",
                                                          "5.000 5.000",
                                                          "6.000 5.000",
                                                          "6.000 6.000",
                                                          "5.000 5.000",
                                                          "REGIONGATTR(1)",
                                                          // No attribute record: an empty row.
                                                          "$RECORD 4",
                                                          "POLYGON",
                                                          "NUMPARTS 1",
                                                          "4",
                                                          "7.000 7.000",
                                                          "8.000 7.000",
                                                          "8.000 8.000",
                                                          "7.000 7.000",
                                                          "REGIONGATTR(1)",
                                                          "<END>",
                                                          "<LAYER_END>",
                                                      });

// Rows exist for records 1 to 3 but not for 4. Row 2 belongs to the line in kMap, so pairing by
// position instead of by number would show up as "길" beside the second area. The date comes last
// in each row, which lets a later test cut it off the end.
const std::vector<std::string> kAttributes = Joined(kHeader, {
                                                                 "$ASPATIAL_FIELD_DEF",
                                                                 "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)",
                                                                 "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)",
                                                                 "ATTRIB(\"AREA\",NUMERIC, 8, 2, TRUE)",
                                                                 "ATTRIB(\"BUILT\",DATE, 8, 0, FALSE)",
                                                                 "$END",
                                                                 "<END>",
                                                                 "<DATA>",
                                                                 "$RECORD 1",
                                                                 "1, \"공원\",   123.45, \"20240131\"",
                                                                 "$RECORD 2",
                                                                 "2, \"길\",     1.00, \"20240131\"",
                                                                 "$RECORD 3",
                                                                 "3, \"강변\",     2.50, \"20240131\"",
                                                                 "<END>",
                                                                 "<LAYER_END>",
                                                             });

TEST_F(FrameworkShapeExportTest, WritesTheFirstLayersKindWithRowsPairedToShapes)
{
    WriteText("a.zrm", kMap);
    WriteText("a.zra", kAttributes);
    MXFrameworkExportNotes told;
    ASSERT_TRUE(MXExportFrameworkShapefiles(Path("a.zrm"), &told));
    // The layout has no date field: the dates of the rows written are named before.
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    // An assertion that stops the test, because the next line indexes the first note.
    ASSERT_EQ(told.notes.size(), 1u);
    // The table holds three dates but the note counts 2: record 2 is a line and is not written,
    // which leaves records 1 and 3, the first having ID 1.
    EXPECT_EQ(told.notes[0], "테이블 도로경계의 필드 BUILT: 2개 (첫째는 객체 ID 1)의 날짜는 이 셰이프 파일에 날짜 "
                             "필드가 없어 저장되지 않습니다.");
    EXPECT_NE(m_prompts.Shown()[0].text.find(told.notes[0]), std::string::npos);
    // The name is the input's stem, an underscore and the layer name, in the folder of the input.
    EXPECT_EQ(told.shapePath, Path("a_도로경계.shp"));

    std::vector<std::string> names;
    const std::vector<std::string> rows = ReadBack("a_도로경계.shp", &names);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "NAME", "AREA"}));
    // Shapefiles store outer rings clockwise, so the points come back in reverse: 0 0, 4 0, 4 4 is
    // read as 0 0, 4 4, 4 0 and the closing 0 0. AREA returns with five decimals although the
    // source declares two.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "POLYGON ((0 0,4 4,4 0,0 0))|1|공원|123.45000",
                        "POLYGON ((5 5,6 6,6 5,5 5))|3|강변|2.50000",
                        "POLYGON ((7 7,8 8,8 7,7 7))|-|-|-",
                    }));
}

// True does not mean that a shapefile was made: both calls here return it without writing one, and
// only the prompt tells the operator about the missing table.
TEST_F(FrameworkShapeExportTest, AMissingAttributeFileIsToldAndAFolderRowDoesNothing)
{
    WriteText("b.zrm", kMap);
    EXPECT_TRUE(MXExportFrameworkShapefiles(Path("b.zrm")));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].text, Path("b") + " 파일 속성 정보가 존재하지 않습니다.");
    EXPECT_TRUE(MXExportFrameworkShapefiles(m_dir.string()));
    // Still 1, since prompts add up over both calls: the folder produced none of its own.
    EXPECT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Path("b_도로경계.shp")));
}

TEST_F(FrameworkShapeExportTest, AMultipointKeepsEveryPoint)
{
    // A point layer with a multipoint of three points: the file holds multipoints, the
    // single point as one of one point.
    WriteText("c.zrm", Joined(kHeader, {
                                           "$GEOMETRIC_METADATA",
                                           "MASK(POINT,MULTIPOINT)",
                                           "DIM(2)",
                                           "BOUND(0.000000, 0.000000, 10.000000, 10.000000)",
                                           "$END",
                                           "<END>",
                                           "<DATA>",
                                           "$RECORD 1",
                                           "POINT",
                                           "1.000 2.000",
                                           "SYMBOLGATTR(1)",
                                           "$RECORD 2",
                                           "MULTIPOINT 3",
                                           "3.000 4.000",
                                           "5.000 6.000",
                                           "7.000 8.000",
                                           "SYMBOLGATTR(1)",
                                           "<END>",
                                           "<LAYER_END>",
                                       }));
    // Without dates in its rows the table holds nothing the file cannot: nothing is asked.
    std::vector<std::string> withoutDates = kAttributes;
    // Cuts from the match to the end of the line, so a row ending in 123.45, "20240131" now ends
    // in 123.45, "". The definition of BUILT does not match and stays, so the field is still
    // declared but empty in each row.
    for (std::string& line : withoutDates)
        if (const std::size_t at = line.find(", \"20240131\""); at != std::string::npos)
            line.replace(at, line.size() - at, ", \"\"");
    WriteText("c.zra", withoutDates);
    ASSERT_TRUE(MXExportFrameworkShapefiles(Path("c.zrm")));
    EXPECT_TRUE(m_prompts.Shown().empty());

    // Attribute row 3 has no shape in this map and therefore leaves no trace in the result.
    EXPECT_EQ(ReadBack("c_도로경계.shp"),
              (std::vector<std::string>{"MULTIPOINT (1 2)|1|공원|123.45000", "MULTIPOINT (3 4,5 6,7 8)|2|길|1.00000"}));
}

} // namespace

// An attribute file the reader cannot take is named with what stopped it, not only as a
// failed open: the operator must know which file to mend and where.
TEST_F(FrameworkShapeExportTest, AnUnreadableAttributeFileIsNamedWithItsReason)
{
    // The map is the same one that exports well in the first test, so the failure can only come
    // from the table.
    WriteText("d.zrm", kMap);
    WriteText("d.zra", Joined(kHeader, {"$ASPATIAL_FIELD_DEF", "ATTRIB(\"ID\",NUMERIC, -40000, 0, TRUE)", "$END",
                                        "<END>", "<DATA>", "$RECORD 1", "1", "<END>", "<LAYER_END>"}));
    // Unlike a missing attribute file, which returns true, one that exists but cannot be read
    // makes the export fail.
    EXPECT_FALSE(MXExportFrameworkShapefiles(Path("d.zrm")));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string& text = m_prompts.Shown()[0].text;
    EXPECT_NE(text.find(Path("d.zrm")), std::string::npos) << text;
    // The refused value itself has to appear in the message, so the operator can search the file
    // for it.
    EXPECT_NE(text.find("-40000"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(Path("d_도로경계.shp")));
}
