// The Images dialog: its list of the engine's images, the active image and the
// placement of images by their world files.
#include "ImageEngine/ui/MXImageDlg.h"

#include "../../TempFolderTest.h"
#include "../RasterFixtures.h"
#include "ImageEngine/MXImgEngine.h"
#include "Platform/Prompt.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the dialog goes first, while the engine it was given
// is still alive.
class ImageDlgTest : public CTempFolderTest
{
protected:
    ImageDlgTest() : CTempFolderTest("kartovia_imagedlg_")
    {
        // Messages the dialog sends end here and are answered with 0, so the tests need no window
        // to receive them.
        m_dialog.m_fnSend = [](int, std::uintptr_t, std::intptr_t) { return 0; };
        m_dialog.SetImgEngine(&m_engine);
    }

    // Writes a 40 x 20 raster into the test's folder and returns its full path. A failed write is
    // only an EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
    std::string Image(const std::string& name, int nBits = 8)
    {
        RasterFixture f;
        f.nWidth = 40;
        f.nHeight = 20;
        f.nBits = nBits;
        const std::string path = (m_dir / name).string();
        EXPECT_TRUE(WriteRasterFixture(path, f));
        return path;
    }
    std::vector<std::string> ActiveColumn() const
    {
        std::vector<std::string> column;
        for (int i = 0; i < m_dialog.List()->topLevelItemCount(); ++i)
            column.push_back(m_dialog.List()->topLevelItem(i)->text(1).toStdString());
        return column;
    }
    void Select(int nRow)
    {
        m_dialog.List()->clearSelection();
        m_dialog.List()->topLevelItem(nRow)->setSelected(true);
    }
    // The buttons carry their control id in decimal as the object name; an id without a button
    // gives null.
    QPushButton* Button(int id) const { return m_dialog.findChild<QPushButton*>(QString::number(id)); }

    CMXScriptedPrompts m_prompts;
    CMXImgEngine m_engine;
    CMXImageDlg m_dialog;
};

} // namespace

TEST_F(ImageDlgTest, TheFirstImageLoadedIsActiveUntilItIsUnloaded)
{
    const std::string missing = (m_dir / "missing.tif").string();
    // The missing file sits between good ones to show that one failure neither stops the rest nor
    // leaves a row behind: four paths give three rows and one message.
    m_dialog.LoadFiles({Image("a.tif"), missing, Image("b.tif"), Image("c.tif")});
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{missing + " 파일을 표시할 수 없습니다!"}));
    EXPECT_EQ(ActiveColumn(), (std::vector<std::string>{"Active", "", ""}));
    m_dialog.LoadFiles({Image("d.tif")});
    EXPECT_EQ(ActiveColumn(), (std::vector<std::string>{"Active", "", "", ""}));
    Select(2);
    Button(CMXImageDlg::IDC_SET_ACTIVE)->click();
    EXPECT_EQ(ActiveColumn(), (std::vector<std::string>{"", "", "Active", ""}));
    EXPECT_EQ(m_engine.GetActiveImage(), m_engine.GetImage(2));
    // Row 2 is still selected from the step before, so this unloads the active image. Four rows
    // become three, and image 0 takes over as the active one.
    Button(CMXImageDlg::IDC_UNLOAD)->click();
    EXPECT_EQ(ActiveColumn(), (std::vector<std::string>{"Active", "", ""}));
    EXPECT_EQ(m_engine.GetActiveImage(), m_engine.GetImage(0));
    // The check box shows and hides the image.
    m_dialog.List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(m_engine.GetImage(1)->IsShown());
    for (int i = 0; i < 3; ++i) {
        Select(0);
        Button(CMXImageDlg::IDC_UNLOAD)->click();
    }
    EXPECT_EQ(m_dialog.List()->topLevelItemCount(), 0);
    m_dialog.List()->clearSelection();
    // The text about the missing file has to go, or the comparison below would see two messages.
    m_prompts.Clear();
    Button(CMXImageDlg::IDC_UNLOAD)->click();
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"선택된 파일이 없습니다."}));
}

TEST_F(ImageDlgTest, SwitchColorIsForBilevelImagesOnly)
{
    m_dialog.LoadFiles({Image("scan.tif", 1), Image("grey.tif", 8)});
    Select(0);
    EXPECT_TRUE(Button(CMXImageDlg::IDC_SWITCH_COLOR)->isEnabled());
    Button(CMXImageDlg::IDC_SWITCH_COLOR)->click();
    EXPECT_TRUE(m_engine.GetImage(0)->IsColorSwitched());
    Select(1);
    EXPECT_FALSE(Button(CMXImageDlg::IDC_SWITCH_COLOR)->isEnabled());
}

TEST_F(ImageDlgTest, AWorldFilePlacesTheImageNorthUpOrRotated)
{
    const struct
    {
        const char* name;
        // C and F locate the centre of the upper-left pixel, so the corner lies half a pixel back
        // along both axes. North: 1001 - 2/2 = 1000 and 4998.5 + 3/2 = 5000. Turned: 201 - 2/2 =
        // 200 and 99 - 2/2 = 98. The two texts also differ in their separators, newlines and
        // spaces.
        const char* world; // A D B E C F
        // Map points of the corners: upper left, upper right (40, 0), lower left (0, 20).
        double ul[2], ur[2], ll[2];
    } cases[] = {
        {"north.tif", "2\n0\n0\n-3\n1001\n4998.5\n", {1000, 5000}, {1080, 5000}, {1000, 4940}},
        // Columns run along (A, D), rows along (B, E).
        {"turned.tif", "0 2 2 0 201 99", {200, 98}, {200, 178}, {240, 98}},
    };
    for (const auto& c : cases) {
        const std::string path = Image(c.name);
        // The world file must exist before LoadFiles, which places the image. Cutting three
        // characters relies on the three-letter extension.
        WriteFile(path.substr(0, path.size() - 3) + "tfw", c.world);
        m_dialog.LoadFiles({path});
        // Looked up by path, since the image of the earlier case is still in the engine.
        const CMXImage* image = m_engine.FindImage(path);
        ASSERT_NE(image, nullptr);
        const MXPixelTransform& t = image->GetPixelTransform();
        const double corners[3][2] = {{0, 0}, {40, 0}, {0, 20}};
        const double* expected[3] = {c.ul, c.ur, c.ll};
        for (int i = 0; i < 3; ++i) {
            double x = 0, y = 0;
            t.ToMap(corners[i][0], corners[i][1], x, y);
            EXPECT_NEAR(x, expected[i][0], 1e-9) << c.name << " corner " << i;
            EXPECT_NEAR(y, expected[i][1], 1e-9) << c.name << " corner " << i;
        }
        // Nothing was resampled or written.
        EXPECT_EQ(image->m_bTempCopy, 0);
    }
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

TEST_F(ImageDlgTest, AWorldFileWithoutSixNumbersIsReported)
{
    const std::string path = Image("short.tif");
    const std::string world = path.substr(0, path.size() - 3) + "tfw";
    // Five numbers: F is missing.
    WriteFile(world, "2 0 0 -3 1001");
    m_dialog.LoadFiles({path});
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the message has to begin
    // with the world file's path; the rest of its wording is left open.
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind(world, 0), 0u);
    // The image keeps the paper-size placement of its own tags.
    EXPECT_DOUBLE_EQ(m_engine.FindImage(path)->m_mbrExtent.m_vtMin.x, 0.0);
}
