// The shapefile commands as an operator uses them: a shapefile opened as a map, a
// folder of shapefiles imported into it, and the map exported as shapefiles by layer
// and kind.
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "DocumentTestSupport.h"
#include "FileIO/SHP/MXShapeFormat.h"
#include "Platform/Encoding.h"
#include "Platform/MXPathUtil.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "app/ChildFrame.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"
#include "view/MXFrameViewHost.h"

#include <QAction>

#include <shapefil.h>

namespace {

// Writes small shapefiles with shapelib, runs them through a real main frame and checks the result
// in the document and on disk. The steps of the test build on one another: three polygons are
// opened as the map, one line is imported into that same map, and the export then has to split the
// four entities by layer and kind. A scripted chooser answers the folder questions, so each path
// must be pushed before its command runs.
class ShapeCommands : public DocumentTest
{
protected:
    ShapeCommands()
    {
        MXInstallMapView();
        MXInstallShapefileHandlers();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
    }
    ~ShapeCommands() override
    {
        // The frame goes while the static view factory is still set; clearing it afterwards leaves
        // none behind for the next test.
        m_frame.reset();
        CChildFrame::SetViewFactory(nullptr);
    }

    // Square polygons with a name and an area in the .dbf.
    void WriteParcels(const std::string& path, int nCount) const
    {
        SHPHandle shp = SHPCreate(path.c_str(), SHPT_POLYGON);
        DBFHandle dbf = DBFCreateEx(MXReplaceExtension(path, "dbf").c_str(), "LDID/121");
        DBFAddField(dbf, "NAME", FTString, 20, 0);
        for (int i = 0; i < nCount; ++i) {
            // Squares are 80 wide at a pitch of 100, so i = 2 spans x 200 to 280 and neighbours
            // never touch. The fifth point repeats the first to close the ring, and the corners
            // run clockwise, as the format wants for an outer ring.
            const double x0 = 100.0 * i;
            double x[5] = {x0, x0, x0 + 80, x0 + 80, x0};
            double y[5] = {0, 80, 80, 0, 0};
            SHPObject* object = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
            SHPWriteObject(shp, -1, object);
            SHPDestroyObject(object);
            // A row belongs to a shape by position alone, so row i is written in the same pass as
            // shape i.
            DBFWriteStringAttribute(dbf, i, 0, CMXEncoding::ToCp949("구역 " + std::to_string(i)).c_str());
        }
        // Shapelib completes the headers on closing, so both handles must be closed before the
        // files are opened as a map.
        SHPClose(shp);
        DBFClose(dbf);
    }

    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace

TEST_F(ShapeCommands, OpenImportFolderAndExportByKind)
{
    WriteParcels(Path("parcel.shp"), 3);
    fs::create_directories(Path("more"));
    SHPHandle arcs = SHPCreate(Path("more/road-center.shp").c_str(), SHPT_ARC);
    double x[2] = {0, 300};
    double y[2] = {100, 100};
    SHPObject* object = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
    SHPWriteObject(arcs, -1, object);
    SHPDestroyObject(object);
    SHPClose(arcs);

    m_frame->m_nOpenMode = 2;
    ASSERT_TRUE(m_frame->OpenDocumentFile(Path("parcel.shp")));
    CKartoviaDoc* document = m_frame->GetOpenDocument();
    CMXVectorEngine* active = document->GetActiveVectorEngine();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetEntityCount(), 3);
    // The .dbf beside the file is the map's attribute engine.
    CMXDBEngine* engine = document->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    std::int16_t nFound = 0;
    // Rows count from zero: row 2 is the third square.
    EXPECT_EQ(engine->GetValueByName(nFound, "parcel", 2, "NAME"), "구역 2");

    m_frame->UpdateCommandUI();
    for (const int id : {MX_ID_SHAPE_IMPORT, MX_ID_SHAPE_EXPORT})
        EXPECT_TRUE(m_frame->CommandAction(id)->isEnabled()) << id;

    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("more"));
    m_frame->OnCommand(MX_ID_SHAPE_IMPORT);
    ASSERT_EQ(chooser.Asked().size(), 1u);
    EXPECT_EQ(chooser.Asked()[0].title.toStdString(), "Select the folder to import shape files");
    // The hyphen of road-center.shp has become an underscore in the layer name.
    EXPECT_NE(active->FindSystemLayerByName("road_center"), nullptr);
    EXPECT_EQ(active->GetEntityCount(), 4);

    fs::create_directories(Path("out"));
    chooser.PushPath(Path("out"));
    m_frame->OnCommand(MX_ID_SHAPE_EXPORT);
    // Asked() keeps the import's question, so the export's is the second, at index 1.
    ASSERT_EQ(chooser.Asked().size(), 2u);
    EXPECT_EQ(chooser.Asked()[1].title.toStdString(), "Select the folder to export shape files");
    for (const char* name : {"out/parcel_polygon.shp", "out/parcel_polygon.dbf", "out/road_center_line.shp"})
        EXPECT_TRUE(fs::exists(Path(name))) << name;
    DBFHandle dbf = DBFOpen(Path("out/parcel_polygon.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 3);
    // The entity id first, then the table's fields.
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 1, 0), 1);
    // NAME was field 0 in the source; the id put in front moves it to field 1.
    EXPECT_EQ(CMXEncoding::FromCp949(DBFReadStringAttribute(dbf, 1, 1)), "구역 1");
    DBFClose(dbf);
}
