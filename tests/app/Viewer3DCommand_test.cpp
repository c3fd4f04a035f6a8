// View → 3D Viewer in the running program: the viewer opens on the active layer over the
// part of the map the view shows, or, where the display offers no OpenGL, says so.
#include "ProgramTestSupport.h"
#include "Utility/ui/MXOpenGLWnd.h"
#include "view/MXViewer3DDlg.h"

namespace {

class Viewer3DCommand : public ProgramTest
{
protected:
    Viewer3DCommand()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
    }
};

TEST_F(Viewer3DCommand, OpensOnTheActiveLayerAndTheViewsWindow)
{
    if (!CMXOpenGLWnd::IsAvailable())
        GTEST_SKIP() << "no OpenGL on this display";
    CModalDialogCloser closer;
    CMXSystemLayer* layer = nullptr;
    CMXMBR box;
    QImage frame;
    closer.Answer([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CMXViewer3DDlg*>(widget);
        if (!dialog) {
            widget->close();
            return;
        }
        layer = dialog->Preview()->m_pLayer;
        box = dialog->Preview()->m_mbrBox;
        frame = dialog->Preview()->grabFramebuffer();
        dialog->reject();
    });
    Choose(33230);
    QTRY_VERIFY(!frame.isNull());
    EXPECT_EQ(layer, Active()->FindSystemLayerByName("B"));
    EXPECT_EQ(box.m_vtMin, View()->m_draw.m_mbrWorld.m_vtMin);
    EXPECT_EQ(box.m_vtMax, View()->m_draw.m_mbrWorld.m_vtMax);
    // The background is the map's (black), the lines of layer B show on it.
    EXPECT_EQ(frame.pixel(1, 1) & 0xFFFFFF, 0u);
    bool bDrawn = false;
    for (int y = 0; y < frame.height() && !bDrawn; ++y)
        for (int x = 0; x < frame.width() && !bDrawn; ++x)
            bDrawn = (frame.pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(bDrawn);
}

TEST_F(Viewer3DCommand, WithoutOpenGLSaysSoAndOpensNothing)
{
    if (CMXOpenGLWnd::IsAvailable())
        GTEST_SKIP() << "this display has OpenGL";
    CModalDialogCloser closer;
    Choose(33230);
    EXPECT_TRUE(closer.Seen().isEmpty());
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"OpenGL을 사용할 수 없어 3D Viewer를 열 수 없습니다."});
}

} // namespace
