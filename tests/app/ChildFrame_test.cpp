#include "app/ChildFrame.h"

#include "Control/MXFileDialog.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "UiTestSupport.h"
#include "app/KartoviaApp.h"
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"

#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

class ChildFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MXApp().SetDocumentOpener([this](const std::string& path, bool) {
            m_opened.push_back(path);
            return true;
        });
        m_frame.show();
    }
    void TearDown() override
    {
        // The hooks outlive a test, while the lambdas in them refer to the fixture or to locals of
        // the test body. They are cleared here, before the members are destroyed, so that no later
        // window calls into a dead object.
        MXApp().SetDocumentOpener(nullptr);
        CChildFrame::SetViewFactory(nullptr);
        CChildFrame::SetDocumentCloser(nullptr);
    }

    // Declared before the frame, so the profile is in place when CMainFrame is built and goes away
    // after it.
    CTestProfile m_profile;
    CMainFrame m_frame;
    std::vector<std::string> m_opened;
};

TEST_F(ChildFrameTest, FirstWindowOpensMaximizedAndASecondWaitsHidden)
{
    QLabel* view = nullptr;
    CChildFrame::SetViewFactory([&view](CChildFrame&) { return view = new QLabel("map"); });
    CChildFrame* first = m_frame.CreateChildFrame();
    EXPECT_EQ(first->View(), view);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isMaximized());

    CChildFrame* second = m_frame.CreateChildFrame();
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(second->isMaximized());
    EXPECT_EQ(m_frame.ChildFrameCount(), 2);

    // Closing a map window gives the frame its plain title back.
    m_frame.setWindowTitle("Kartovia 1.0 (공개버전) [DB : a.mdb]");
    // The second window goes first, so that the first is the last one left when it closes. close()
    // alone does not free the child; the count drops to 0 only after the delete below.
    delete second;
    EXPECT_EQ(m_frame.ChildFrameCount(), 1);
    first->close();
    EXPECT_EQ(m_frame.windowTitle(), "Kartovia 1.0 (공개버전)");
    delete first;
    EXPECT_EQ(m_frame.ChildFrameCount(), 0);
    EXPECT_EQ(m_frame.CurrentMenuId(), MX_IDR_MAINFRAME);
}

TEST_F(ChildFrameTest, OpenPicksTheBranchByLoweredExtension)
{
    CChildFrame* child = m_frame.CreateChildFrame();
    CMXScriptedFileChooser chooser;
    // Upper-case endings in both paths show that the branch ignores case, while the path passed on
    // keeps its spelling. The three answers serve the three rounds of the loop, and the cancelled
    // one must add nothing to m_opened.
    chooser.PushPath("/maps/A.SDM");
    chooser.PushPath("/maps/b.ZRM");
    chooser.PushCancel();
    for (int i = 0; i < 3; ++i)
        m_frame.OnCommand(MX_ID_FILE_OPEN);

    ASSERT_EQ(chooser.Asked().size(), 3u);
    const MXFileRequest& request = chooser.Asked().front();
    EXPECT_EQ(request.kind, MXFileRequest::OpenFile);
    EXPECT_EQ(request.defaultExtension, "zrm");
    // The first entry, shown first, lists every map form, the seed form included.
    EXPECT_EQ(request.nameFilters,
              MXConvertFileFilter("Map Files (*.zrm;*.zrb;*.dxf;*.shp;*.kvs)|*.zrm;*.zrb;*.dxf;*.shp;*.kvs|"
                                  "Mirox Files (*.kvs)|*.kvs|Elevation Grids (*.sdm)|*.sdm||"));
    // The elevation grid does not go to the document; the map does, in open mode 2.
    EXPECT_EQ(m_opened, std::vector<std::string>{"/maps/b.ZRM"});
    EXPECT_EQ(m_frame.m_nOpenMode, 2);
    delete child;
}

TEST_F(ChildFrameTest, AnElevationGridOpensWithTheReferenceLegendOrTheOperatorsTable)
{
    QTemporaryDir dir;
    const std::string grid = dir.filePath("a.sdm").toStdString();
    std::ofstream(grid) << "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 10\n1 2\n3 4\n";
    const std::string notGrid = dir.filePath("b.sdm").toStdString();
    std::ofstream(notGrid) << "text\n";
    CMXScriptedPrompts prompts;

    // No table of the operator's: the program's own legend is written beside the
    // profile and serves.
    MXAppSettings().LegendTablePath.reset();
    EXPECT_TRUE(m_frame.OpenElevationGrid(grid));
    EXPECT_TRUE(prompts.ShownTexts().empty());
    EXPECT_EQ(m_frame.ElevationModel().m_bLoaded, 1);
    CMXLegendTable reference;
    MXAddReferenceLegendClasses(reference);
    // Compared with a freshly filled table rather than a fixed number, so the check follows the
    // reference classes if they change.
    EXPECT_EQ(m_frame.ElevationLegend().GetCount(), reference.GetCount());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(MXReferenceLegendTablePath())));

    // The operator's table, once the legend is read again.
    CMXLegendTable table;
    table.Add(CMXLegendItem(0, 10, "low", 0xFF0000));
    const std::string legend = dir.filePath("legend.tbl").toStdString();
    ASSERT_EQ(table.Save(legend), 1);
    MXAppSettings().LegendTablePath = legend;
    // Emptied so that the single class counted afterwards comes from the operator's file and is
    // not left over from the first opening.
    m_frame.ElevationLegend().RemoveAll();
    EXPECT_TRUE(m_frame.OpenElevationGrid(grid));
    EXPECT_TRUE(prompts.ShownTexts().empty());
    EXPECT_EQ(m_frame.ElevationLegend().GetCount(), 1);

    // A file that is no grid empties the model; the legend stays.
    EXPECT_FALSE(m_frame.OpenElevationGrid(notGrid));
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"올바른 형식의 파일이 아닙니다."});
    EXPECT_EQ(m_frame.ElevationModel().m_bLoaded, 0);
    EXPECT_EQ(m_frame.ElevationLegend().GetCount(), 1);

    // A chosen table that is gone is reported and nothing is opened.
    MXAppSettings().LegendTablePath = dir.filePath("gone.tbl").toStdString();
    m_frame.ElevationLegend().RemoveAll();
    prompts.Clear();
    EXPECT_FALSE(m_frame.OpenElevationGrid(grid));
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"테이블 파일을 열수 없습니다."});
    EXPECT_EQ(m_frame.ElevationModel().m_bLoaded, 0);
    MXAppSettings().LegendTablePath.reset();
}

TEST_F(ChildFrameTest, NewStopsWhenTheMapStaysOpen)
{
    CChildFrame* child = m_frame.CreateChildFrame();
    int asked = 0;
    // The closer returns true and reports the refusal through m_bCloseRefused alone, so the frame
    // has to look at that flag before it goes on to ask for a file.
    CChildFrame::SetDocumentCloser([&] {
        ++asked;
        m_frame.m_bCloseRefused = true;
        return true;
    });
    CMXScriptedFileChooser chooser;
    m_frame.OnCommand(MX_ID_FILE_NEW);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(chooser.Asked().empty());
    delete child;
}

} // namespace
