// The map view driven as the operator drives it: painting, zoom and pan with the view
// history, the click dispatch to scripted tools and the end of a tool.
#include "../Vector/EngineTestSupport.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Edit/MXTool.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Answers every click with the result it was given and records the calls.
class ScriptedTool : public CMXTool
{
public:
    // The tool keeps the address passed in pDeleted and writes to it when it dies, so the flag
    // must outlive the tool. With a null pointer the destruction goes unrecorded.
    explicit ScriptedTool(short nResult = MX_TOOL_DONE, bool* pDeleted = nullptr)
        : m_nResult(nResult), m_pDeleted(pDeleted)
    {}
    // Tests hand the tool over to the view, which may destroy it during a click. The flag is how
    // they learn of that without touching a dangling pointer.
    ~ScriptedTool() override
    {
        if (m_pDeleted)
            *m_pDeleted = true;
    }
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override
    {
        ++m_nLeft;
        m_vtLast = vtPoint;
        m_byFlag = byFlag;
        // The count is taken during the call because the view may empty the selection as soon as
        // the result is returned. Reading the list afterwards would show what the view left, not
        // what the tool was given.
        m_nSelectedSeen = select.m_listSelected.GetCount();
        return m_nResult;
    }
    short OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t) override
    {
        ++m_nRight;
        return m_nResult;
    }
    // The comma operator counts the call and then returns 1, whatever the count has reached.
    int RemoveLastVertex() override { return ++m_nRemoved, 1; }
    int GetStep() const override { return m_nStep; }
    void End() override { m_bEnded = true; }

    short m_nResult;
    bool* m_pDeleted;
    int m_nLeft = 0;
    int m_nRight = 0;
    int m_nRemoved = 0;
    int m_nStep = 0;
    // Starts at -1 so that a tool that was never called can be told from one called with an empty
    // selection, which records 0.
    int m_nSelectedSeen = -1;
    // Starts at 0xFF, which differs from the flags 0, 1 and 7 the tests expect, so a match proves
    // that a call wrote it.
    std::uint8_t m_byFlag = 0xFF;
    bool m_bEnded = false;
    CMXVertex m_vtLast;
};

// Takes the place of the frame around the view. The calls the tests check are counted or stored,
// and the answers given back to the view are fixed values or public fields a test can change
// between steps.
class RecordingHost : public IMXViewHost
{
public:
    void SetStatusText(const std::string& text) override { m_strStatus = text; }
    void RedrawIndex() override { ++m_nIndexRedraws; }
    // The 7 is a marker: the flag test expects the creation tool to receive exactly this value,
    // which shows that the view asked the host for it.
    std::uint8_t IsByLayer() override { return 7; }
    void ToolDialog(MXToolDialog dialog, MXDialogAction action) override { m_dialogs.emplace_back(dialog, action); }
    // Lends the tool without passing ownership. The tests point it at a tool on their own stack,
    // so they set it back to null before that tool goes out of scope.
    CMXTool* DialogTool(short) override { return m_pDialogTool; }
    void RemoveNetworkLayer() override { ++m_nNetworkRemoved; }
    void ApplyFrameworkEdits() override { ++m_nFrameworkApplied; }
    bool IsFrameworkConnectionAlive() override { return m_bFrameworkAlive; }

    std::string m_strStatus;
    int m_nIndexRedraws = 0;
    // The order of the calls is kept, and the test for ending a tool compares the whole list, so
    // an extra call or a swapped pair fails it.
    std::vector<std::pair<MXToolDialog, MXDialogAction>> m_dialogs;
    CMXTool* m_pDialogTool = nullptr;
    int m_nNetworkRemoved = 0;
    int m_nFrameworkApplied = 0;
    bool m_bFrameworkAlive = true;
};

// A document of one data set (a cross of two lines over (0, 0)-(100, 100)) in a view of
// 200 x 100 pixels whose window shows (0, 0)-(200, 100): one world unit per pixel.
class ViewTest : public ::testing::Test
{
protected:
    // The view is given the addresses of the document and the host. Both are declared before it,
    // so they are constructed first and destroyed after it; the order of the members must stay
    // that way.
    ViewTest() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(true);
        // A rate of 20 makes one zoom step multiply the window's size by 0.8 inwards and by 1.2
        // outwards. The expected windows in the zoom tests are computed from these two factors.
        MXAppSettings().m_nZoomRate = 20;
        // The settings are shared by the whole process, so the flag is cleared for each test. If
        // it stayed set, ending a tool with edits in the undo history would raise a prompt.
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = AddDataSet({{0, 0}, {100, 100}}, {{0, 100}, {100, 0}});
        // The window has the same 2:1 ratio as the 200 x 100 client, so fitting leaves it alone
        // and pixel (x, y) is world point (x, 100 - y). Most pixel positions in the tests rely on
        // this.
        Window(*m_pDataSet) = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
    }
    // This body runs before the members are destroyed, so the selection drops its line pointers
    // while the document and its lines still exist.
    ~ViewTest() override { m_doc.GetSelect().Reset(); }

    // Builds a data set with one group, one layer and two lines, and adds it to the document. The
    // view window is not set here; the caller does that through Window().
    CMXVectorEngine* AddDataSet(std::initializer_list<std::pair<double, double>> first,
                                std::initializer_list<std::pair<double, double>> second)
    {
        auto* dataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*dataSet, "g");
        CMXSystemLayer* layer = AddLayer(*dataSet, *group, "l");
        // The two lists are copied as views of the caller's arrays, not as new arrays. That is
        // enough here because those arrays live until the call returns.
        for (const auto& points : {first, second}) {
            auto* line = new CMXLine;
            line->m_nLayerId = layer->m_nLayerId;
            for (const auto& [x, y] : points)
                line->AddVertex(x, y, 0);
            // The box is computed after the last vertex is in and before the line goes to the data
            // set, so the data set never receives a line with an outdated extent.
            line->UpdateMBR();
            dataSet->AddEntity(line);
            // The lines are remembered in the order they are added: m_lines[0] is the rising
            // diagonal of the first data set and m_lines[1] the falling one. The pointers are
            // borrowed and nothing in the fixture deletes them.
            m_lines.push_back(line);
        }
        m_doc.GetMapFileSet().Add(dataSet);
        return dataSet;
    }

    // Returns a reference to the live window, so tests both read and overwrite it. Writing through
    // it bypasses the view: no history step is stored and the picture is not marked stale.
    static CMXMBR& Window(CMXVectorEngine& dataSet) { return dataSet.m_mxPriorityList.m_mxViewWindow; }

    static void ExpectWindow(const CMXMBR& window, double x1, double y1, double x2, double y2)
    {
        EXPECT_NEAR(window.m_vtMin.x, x1, 1e-9);
        EXPECT_NEAR(window.m_vtMin.y, y1, 1e-9);
        EXPECT_NEAR(window.m_vtMax.x, x2, 1e-9);
        EXPECT_NEAR(window.m_vtMax.y, y2, 1e-9);
    }

    // Puts a scripted tool in the slot and switches the mode directly, without going through a
    // command. The mode has to match the slot, which the callers get from SlotOfMode or name
    // themselves.
    ScriptedTool* Install(MXToolSlot slot, short nMode, short nResult, bool* pDeleted = nullptr)
    {
        auto tool = std::make_unique<ScriptedTool>(nResult, pDeleted);
        // The raw pointer is fetched before the move, because the unique_ptr is empty afterwards.
        // It is valid until the view drops the tool, so tests that can end the tool also pass
        // pDeleted.
        ScriptedTool* raw = tool.get();
        m_view.SetTool(slot, std::move(tool));
        m_view.m_nMode = nMode;
        return raw;
    }

    CKartoviaDoc m_doc;
    RecordingHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    std::vector<CMXLine*> m_lines;
};

// ---------------------------------------------------------------- painting

TEST_F(ViewTest, RendersTheMapOnlyWhenDirtyAndOverlaysNeverRender)
{
    // The first draw finds the back picture still dirty, renders it once and clears the mark. The
    // later render counts build on this 1.
    m_view.OnDraw();
    EXPECT_EQ(m_view.RenderCount(), 1);
    EXPECT_EQ(m_view.m_dibBack.IsDirty(), 0);
    // The map without overlays is kept for comparison, so the next steps can show that the
    // highlight and the snap mark were drawn on the client picture and not into the map.
    const QImage map = m_view.m_dibBack.GetImage();

    // Selecting, picking a rectangle and holding a snap point repaint the overlays only.
    CMXSelect& select = m_doc.GetSelect();
    select.m_listSelected.AddTail(m_lines[0]);
    select.m_nSelectState = MX_SELECT_DONE;
    // The red component sits in the low byte, as in a Windows COLORREF, so 0x0000FF is expected on
    // screen as qRgb(255, 0, 0).
    MXAppSettings().m_crSelectColor = 0x0000FF;
    m_doc.GetSnap().m_bFound = 1;
    m_doc.GetSnap().m_vtSnap = CMXVertex(50, 50, 0);
    m_view.Invalidate();
    m_view.OnDraw();
    EXPECT_EQ(m_view.RenderCount(), 1);
    EXPECT_EQ(m_view.m_dibBack.GetImage(), map);
    EXPECT_NE(m_view.ClientImage(), map); // the highlight and the snap mark are on top
    // Pixel (25, 75) is world point (25, 25), which lies on the selected rising diagonal and away
    // from the snap mark at (50, 50). Its colour therefore comes from the highlight.
    EXPECT_EQ(m_view.ClientImage().pixel(25, 75), qRgb(255, 0, 0));

    // The frame's redraw message with the stale flag renders; without it, it only composes.
    m_view.HandleUserMessage(UWM_MX_REFRESH_VIEW, 0, 0);
    m_view.OnDraw();
    EXPECT_EQ(m_view.RenderCount(), 1);
    m_view.HandleUserMessage(UWM_MX_REFRESH_VIEW, 1, 0);
    m_view.OnDraw();
    EXPECT_EQ(m_view.RenderCount(), 2);

    // The window's own paint composes once and shows the client picture.
    const int composed = m_view.ComposeCount();
    m_view.MarkStale();
    const QImage shown = m_view.grab().toImage();
    EXPECT_EQ(m_view.RenderCount(), 3);
    EXPECT_EQ(m_view.ComposeCount(), composed + 1);
    // QImage comparison also takes the pixel format into account, so the grabbed picture is
    // converted to RGB32 first.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), m_view.ClientImage());
}

TEST_F(ViewTest, AnEmptyDocumentIsNotRenderedAndStaysDirty)
{
    // Removes the fixture's data set, leaving the document with no map at all. This also leaves
    // m_pDataSet and m_lines unusable for the rest of the test.
    m_doc.GetMapFileSet().RemoveAll();
    m_view.OnDraw();
    EXPECT_EQ(m_view.RenderCount(), 0);
    // The mark has to survive the draw. If it were cleared here, a data set added later would not
    // be rendered until something else marked the picture stale.
    EXPECT_EQ(m_view.m_dibBack.IsDirty(), 1);
    // With no map to show, the client picture is black even though the fixture has chosen a white
    // background.
    EXPECT_EQ(m_view.ClientImage().pixel(5, 5), qRgb(0, 0, 0));
}

TEST_F(ViewTest, FitsWindowsToTheClientAndKeepsTheMinimumSize)
{
    struct Case
    {
        CMXMBR window;
        double x1, y1, x2, y2;
    };
    // The client is 2:1. A 100 x 100 window keeps its height and grows to 200 wide about x = 50,
    // giving -50 to 150. A 400 x 100 window keeps its width and grows to 200 high about y = 50,
    // giving -50 to 150. A point first becomes 0.001 high and is then widened to 0.002.
    const Case cases[] = {
        {CMXMBR(0, 0, 200, 100), 0, 0, 200, 100},                  // the client's ratio: unchanged
        {CMXMBR(0, 0, 100, 100), -50, 0, 150, 100},                // too high: widened in x
        {CMXMBR(0, 0, 400, 100), 0, -50, 400, 150},                // twice too wide: padded in y only
        {CMXMBR(10, 20, 10, 20), 9.999, 19.9995, 10.001, 20.0005}, // a point: the 0.001 square
    };
    for (const Case& c : cases) {
        // The window is written directly and the picture is not marked stale, yet the next draw
        // must take up the new window. The fitted result is read from m_draw.
        Window(*m_pDataSet) = c.window;
        m_view.OnDraw();
        ExpectWindow(m_view.m_draw.m_mbrWorld, c.x1, c.y1, c.x2, c.y2);
    }
    // The same fit for a tall target of 50 x 100: the width of 100 is kept and the height doubles
    // to 200 about y = 50, which gives -50 to 150.
    const CMXMBR printed = CKartoviaView::FitToRect(CMXMBR(0, 0, 100, 100), QRect(0, 0, 50, 100));
    ExpectWindow(printed, 0, -50, 100, 150);
}

TEST_F(ViewTest, PanDragShiftsThePictureAndMatchesAFullRender)
{
    Window(*m_pDataSet) = CMXMBR(0, 0, 200, 100);
    // A full picture has to exist before the drag, since each later draw shifts the previous
    // picture. Without it the first move would have nothing to shift.
    m_view.OnDraw();
    m_view.OnCommand(MX_ID_VIEW_PAN);
    QTest::mousePress(&m_view, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(m_view.m_bZoomFirstPoint, 1);
    // The steps go right, then further right and up, then back left and down, so the picture is
    // shifted in both directions on both axes and new strips appear on different sides.
    for (QPoint p : {QPoint(113, 50), QPoint(120, 41), QPoint(95, 60)}) {
        m_view.OnMouseMove(p);
        // The grabbed map point stays under the cursor.
        const CMXVertex under = m_view.ClientToWorld(p);
        EXPECT_NEAR(under.x, 100, 1e-9);
        EXPECT_NEAR(under.y, 50, 1e-9);
        // Drawing after each move makes every step a shift of its own. The counts below follow
        // from that: one full render plus three shifted ones, four in all.
        m_view.OnDraw();
    }
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, QPoint(95, 60));
    EXPECT_EQ(m_view.m_bZoomFirstPoint, 0);
    EXPECT_EQ(m_view.RenderCount(), 4);
    EXPECT_EQ(m_view.ShiftedRenderCount(), 3);
    // The cursor went from (100, 50) to (95, 60), 5 pixels left and 10 down. The window moves the
    // opposite way on the screen, which is +5 in x and, as world y points up, +10 in y.
    ExpectWindow(Window(*m_pDataSet), 5, 10, 205, 110);

    // The shifted picture is a fresh render of the same window, up to the pixel that the
    // rasterizer's clipping at the picture's edge may move a line by.
    CKartoviaView fresh(&m_doc);
    fresh.resize(200, 100);
    fresh.OnDraw();
    const QImage& full = fresh.m_dibBack.GetImage();
    const QImage& shifted = m_view.m_dibBack.GetImage();
    // Looks for the colour in the 3 x 3 block around the pixel. The limits are clamped to the
    // picture, so pixels on the border are compared with fewer neighbours.
    auto nearby = [](const QImage& image, int x, int y, QRgb colour) {
        for (int j = std::max(0, y - 1); j <= std::min(image.height() - 1, y + 1); ++j)
            for (int i = std::max(0, x - 1); i <= std::min(image.width() - 1, x + 1); ++i)
                if (image.pixel(i, j) == colour)
                    return true;
        return false;
    };
    int nFar = 0, nInk = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            nInk += full.pixel(x, y) != qRgb(255, 255, 255);
            // The comparison runs both ways: the first half finds ink of the full render that the
            // shifted picture lacks, the second finds ink left over in the shifted picture that
            // should not be there.
            if (!nearby(shifted, x, y, full.pixel(x, y)) || !nearby(full, x, y, shifted.pixel(x, y)))
                ++nFar;
        }
    }
    // Two blank pictures would match perfectly, so enough ink is required. In the window (5,
    // 10)-(205, 110) the rising line covers about 90 columns and the falling one about 85, which
    // is above 150 for lines one pixel wide.
    EXPECT_GT(nInk, 150);
    EXPECT_EQ(nFar, 0);

    // Previous view steps back through the positions of the drag.
    m_view.OnCommand(MX_ID_VIEW_PREVIOUS);
    // The moves passed through (-13, 0) and (-20, -9) before reaching (5, 10). One step back gives
    // (-20, -9), and two more pass (-13, 0) and end at the start.
    ExpectWindow(Window(*m_pDataSet), -20, -9, 180, 91);
    m_view.OnCommand(MX_ID_VIEW_PREVIOUS);
    m_view.OnCommand(MX_ID_VIEW_PREVIOUS);
    ExpectWindow(Window(*m_pDataSet), 0, 0, 200, 100);
    // The flag starts as true, the opposite of what is expected, so a handler that left it
    // untouched would fail the check.
    bool bEnabled = true, bChecked = false;
    ASSERT_TRUE(m_view.OnUpdateCommand(MX_ID_VIEW_PREVIOUS, bEnabled, bChecked));
    EXPECT_FALSE(bEnabled);
}

TEST_F(ViewTest, RubberBandsAreDrawnInXorOnTheClientPictureWithoutRendering)
{
    m_view.OnDraw();
    // A deep copy is taken because the band is drawn straight into the client picture and the old
    // pixels are needed afterwards.
    const QImage before = m_view.ClientImage().copy();
    m_view.OnCommand(MX_ID_VIEW_ZOOM_WINDOW);
    // The band starts at x = 150, to the right of the cross, which ends at x = 100. The background
    // there is plain white, so XOR turns it black and drawing the band again restores it.
    m_view.OnLButtonDown({}, QPoint(150, 10), Qt::LeftButton);
    m_view.OnMouseMove(QPoint(180, 40));
    EXPECT_EQ(m_view.ClientImage().pixel(165, 40), qRgb(0, 0, 0)); // the band's lower edge
    m_view.OnMouseMove(QPoint(170, 30));
    // Pixel (175, 40) was on the lower edge of the first band, which ran from x = 150 to 180. The
    // new band ends at (170, 30), so only erasing the old one can restore this pixel.
    EXPECT_EQ(m_view.ClientImage().pixel(175, 40), before.pixel(175, 40)); // the old band is gone
    EXPECT_EQ(m_view.ClientImage().pixel(160, 30), qRgb(0, 0, 0));
    EXPECT_EQ(m_view.RenderCount(), 1);
    // Still one composition: moving the band changes pixels in the existing client picture and
    // does not build it again.
    EXPECT_EQ(m_view.ComposeCount(), 1);

    // The middle button pans in any mode and leaves the zoom mode as it was.
    m_view.OnMButtonDown(QPoint(100, 50));
    m_view.OnMouseMove(QPoint(90, 55));
    m_view.OnMButtonUp(QPoint(90, 55));
    // The cursor moved 10 pixels left and 5 down, so the window moves by +10 in x and +5 in y.
    ExpectWindow(Window(*m_pDataSet), 10, 5, 210, 105);
    EXPECT_EQ(m_view.m_nZoomMode, MX_ZOOM_WINDOW);
    EXPECT_FALSE(m_view.m_bMiddlePan);
}

// ---------------------------------------------------------------- zoom and history

TEST_F(ViewTest, ZoomModesWheelAndWholeMap)
{
    // Zoom in and out by the zoom rate about the clicked point.
    const int indexRedraws = m_host.m_nIndexRedraws;
    m_view.OnCommand(MX_ID_VIEW_ZOOM_IN);
    m_view.DispatchClick(CMXVertex(50, 50, 0), false, false);
    // The 200 x 100 window shrinks to 160 x 80 and is centred on the click: 50 - 80 = -30 to 130
    // in x, 50 - 40 = 10 to 90 in y.
    ExpectWindow(Window(*m_pDataSet), -30, 10, 130, 90);
    m_view.m_nZoomMode = MX_ZOOM_OUT;
    m_view.DispatchClick(CMXVertex(0, 0, 0), false, false);
    // Zooming out multiplies the present 160 x 80 by 1.2, giving 192 x 96 about (0, 0). Out is not
    // the inverse of in, since 0.8 x 1.2 is 0.96.
    ExpectWindow(Window(*m_pDataSet), -96, -48, 96, 48);
    // Each of the two zooms redraws the index map once.
    EXPECT_EQ(m_host.m_nIndexRedraws, indexRedraws + 2);

    // Zooming in never goes below 0.001 and keeps the window's ratio there.
    m_view.m_nZoomMode = MX_ZOOM_IN;
    // Eighty steps of 0.8 would shrink the 192 wide window to a few millionths, far below the
    // limit, so the loop is certain to reach it.
    for (int i = 0; i < 80; ++i)
        m_view.ZoomAt(CMXVertex(5, 5, 0));
    // This is a reference to the live window, so its values have to be checked before the next
    // zoom changes them.
    const CMXMBR& small = Window(*m_pDataSet);
    EXPECT_NEAR(small.GetWidth(), 0.002, 1e-12);
    EXPECT_NEAR(small.GetHeight(), 0.001, 1e-12);

    // A zoom window in either order; corners closer than 0.001 give the 0.001 square.
    m_view.OnCommand(MX_ID_VIEW_ZOOM_WINDOW);
    m_view.ZoomAt(CMXVertex(80, 10, 0));
    EXPECT_EQ(m_view.m_bZoomFirstPoint, 1);
    m_view.ZoomAt(CMXVertex(20, 70, 0));
    // The corners (80, 10) and (20, 70) are sorted into minimum and maximum. The stored window
    // stays 60 x 60 and is not fitted to the 2:1 client here; the fit happens when drawing.
    ExpectWindow(Window(*m_pDataSet), 20, 10, 80, 70);
    m_view.ZoomAt(CMXVertex(1, 1, 0));
    m_view.ZoomAt(CMXVertex(1.0004, 30, 0));
    // The corners are 29 apart in y but just 0.0004 in x. One axis below 0.001 is enough to
    // replace the whole window by the small square about the middle point (1.0002, 15.5).
    ExpectWindow(Window(*m_pDataSet), 1.0002 - 0.0005, 15.5 - 0.0005, 1.0002 + 0.0005, 15.5 + 0.0005);

    // The right button leaves the zoom mode and reaches no tool.
    ScriptedTool* tool = Install(MXToolSlot::Creation, MX_MODE_POLYLINE, MX_TOOL_DONE);
    // The view is still in the zoom window mode at this point. The click is used up by leaving
    // that mode, which is why the installed tool sees nothing.
    m_view.OnRButtonDown({}, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(m_view.m_nZoomMode, MX_ZOOM_NONE);
    EXPECT_EQ(tool->m_nRight, 0);

    // The wheel zooms about the centre of the view and keeps the zoom mode.
    Window(*m_pDataSet) = CMXMBR(0, 0, 200, 100);
    m_view.m_nZoomMode = MX_ZOOM_WINDOW;
    // Cleared first, so the 1 found after the wheel event must have been set by the view while
    // handling it.
    tool->m_nState = 0;
    // The cursor is put at (10, 10), away from the middle, to show that its position is ignored:
    // 200 x 100 becomes 160 x 80 about (100, 50). A delta of 120 is one wheel notch.
    QWheelEvent wheel(QPointF(10, 10), m_view.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&m_view, &wheel);
    ExpectWindow(Window(*m_pDataSet), 20, 10, 180, 90);
    EXPECT_EQ(m_view.m_nZoomMode, MX_ZOOM_WINDOW);
    EXPECT_EQ(tool->m_nState, 1);
    m_view.OnMouseWheel(-120);
    // One notch back multiplies 160 x 80 by 1.2 to 192 x 96 about the same centre: 100 - 96 = 4 to
    // 196 and 50 - 48 = 2 to 98.
    ExpectWindow(Window(*m_pDataSet), 4, 2, 196, 98);

    // Whole map: the extent of all entities plus 2 %; nothing at all gives (0, 0)-(1000, 1000).
    m_view.OnCommand(MX_ID_VIEW_ZOOM_ALL);
    ExpectWindow(Window(*m_pDataSet), -2, -2, 102, 102);
    EXPECT_EQ(m_view.m_nZoomMode, MX_ZOOM_NONE);
    CKartoviaDoc empty;
    // The data set exists but holds no entities, which is a different case from a document without
    // data sets. The 2 % margin is still added: 20 on each side of 0 to 1000.
    empty.GetMapFileSet().Add(new CMXVectorEngine);
    CKartoviaView emptyView(&empty);
    emptyView.resize(100, 100);
    emptyView.ZoomAll();
    ExpectWindow(Window(*empty.GetActiveVectorEngine()), -20, -20, 1020, 1020);
}

TEST_F(ViewTest, PreviousViewGivesEveryDataSetItsOwnWindow)
{
    CMXVectorEngine* second = AddDataSet({{500, 500}, {600, 600}}, {{500, 600}, {600, 500}});
    // The second data set starts in a different place from the first. Without that, a history that
    // stored one window for all of them would pass unnoticed.
    Window(*second) = CMXMBR(500, 500, 700, 600);
    m_view.m_nZoomMode = MX_ZOOM_IN;
    m_view.ZoomAt(CMXVertex(50, 50, 0));
    m_view.ZoomAt(CMXVertex(60, 40, 0));
    m_view.m_nZoomMode = MX_ZOOM_NONE;
    // A zoom gives both data sets the same window. The second step makes 160 x 80 into 128 x 64
    // about (60, 40), hence the half sizes 64 and 32.
    ExpectWindow(Window(*second), 60 - 64, 40 - 32, 60 + 64, 40 + 32);

    m_view.PreviousView();
    ExpectWindow(Window(*m_pDataSet), 50 - 80, 50 - 40, 50 + 80, 50 + 40);
    ExpectWindow(Window(*second), 50 - 80, 50 - 40, 50 + 80, 50 + 40);
    m_view.PreviousView();
    // The last step back separates the windows again: each data set returns to the one it had
    // before the first zoom.
    ExpectWindow(Window(*m_pDataSet), 0, 0, 200, 100);
    ExpectWindow(Window(*second), 500, 500, 700, 600);

    // Ten steps are kept whatever the number of data sets.
    for (int i = 0; i < 12; ++i)
        m_view.ZoomAll();
    EXPECT_EQ(m_view.m_viewHistory.GetCount(), 10);

    // Backspace with an empty command line is the previous view while no creation tool runs.
    const int before = m_view.m_viewHistory.GetCount();
    QTest::keyClick(&m_view, Qt::Key_Backspace);
    EXPECT_EQ(m_view.m_viewHistory.GetCount(), before - 1);
    // The same key now goes to the creation tool, which is asked to drop its last vertex, and the
    // history must keep its length.
    ScriptedTool* creation = Install(MXToolSlot::Creation, MX_MODE_POLYGON, MX_TOOL_DONE);
    QTest::keyClick(&m_view, Qt::Key_Backspace);
    EXPECT_EQ(creation->m_nRemoved, 1);
    EXPECT_EQ(m_view.m_viewHistory.GetCount(), before - 1);
}

// ---------------------------------------------------------------- click dispatch

enum Expect : int
{
    kNone = 0,
    // The matching button handler of the tool ran exactly once. Without this bit the click must
    // not have reached the tool.
    kCalled = 1,
    // The selection was emptied and set to PICKING, ready for the next pick. It excludes kReset,
    // which expects the same empty list but another state.
    kRestart = 2,
    // The back picture was marked dirty, so the next draw renders the map again. It is independent
    // of kRepaint: some rows mark the picture without asking for a paint.
    kStale = 4,
    // The view was invalidated at least once during the click. This is not checked in rows with
    // kEnd.
    kRepaint = 8,
    // The mode went back to MX_MODE_NONE and the view destroyed the tool.
    kEnd = 16,
    // The selection was emptied and left IDLE, so no new pick is started.
    kReset = 32,
};

// One click and its full expected outcome. Bits missing from nExpect are checked too: a row with
// kCalled | kRestart | kStale also demands that no repaint was asked for and that the tool did not
// end. A new row therefore has to list each effect.
struct DispatchCase
{
    bool bRight;
    short nMode;
    // The state is forced on the selection right before the click, so a row tests how the result
    // is handled and not how the entity was picked.
    int nState;
    short nResult;
    int nExpect;
};

// What the view must do with each mode's result, by selection state. The scripted tools
// add no undo record: an input tool's call that adds none only took a point, and the map
// is composed again with the shape so far over it, not rendered again.
const DispatchCase kDispatchCases[] = {
    {false, MX_MODE_POLYLINE, 1, MX_TOOL_DONE, kCalled | kRepaint},
    {false, MX_MODE_POINT, 1, MX_TOOL_CHANGED, kCalled | kRepaint},
    {false, MX_MODE_TEXT, 1, MX_TOOL_REDRAW, kCalled | kRepaint},
    {false, MX_MODE_LINE, 1, MX_TOOL_NONE, kCalled},
    {false, MX_MODE_CUTFILL_FILL, 1, MX_TOOL_DONE, kCalled},
    {false, MX_MODE_CUTFILL_FILL, 1, MX_TOOL_REDRAW, kCalled | kStale | kRepaint},
    {false, MX_MODE_MOVE, 1, MX_TOOL_CHANGED, kNone},
    {false, MX_MODE_MOVE, 3, MX_TOOL_CHANGED, kCalled | kRestart | kStale},
    {false, MX_MODE_MOVE, 4, MX_TOOL_NONE, kCalled | kRestart},
    {false, MX_MODE_COPY_PARALLEL, 4, MX_TOOL_REDRAW, kCalled | kStale | kRepaint | kRestart},
    {false, MX_MODE_DELETE, 3, MX_TOOL_DONE, kCalled},
    {false, MX_MODE_TRIM, 4, MX_TOOL_CHANGED, kCalled | kRestart | kStale | kRepaint},
    {false, MX_MODE_EXTEND, 3, MX_TOOL_REDRAW, kCalled | kRestart | kStale | kRepaint},
    {false, MX_MODE_BREAK, 3, MX_TOOL_NONE, kCalled | kRestart},
    {false, MX_MODE_EXPLODE, 3, MX_TOOL_RESET, kCalled | kReset | kStale | kRepaint},
    {false, MX_MODE_EXPLODE, 4, MX_TOOL_DONE, kCalled | kRepaint},
    {false, MX_MODE_JOIN, 3, MX_TOOL_REDRAW, kCalled | kRestart | kRepaint},
    {false, MX_MODE_JOIN, 4, MX_TOOL_REDRAW, kCalled | kRestart | kRepaint},
    {false, MX_MODE_JOIN, 4, MX_TOOL_DONE, kCalled | kRestart | kRepaint},
    {false, MX_MODE_INTERSECTION_CHECK, 4, MX_TOOL_NONE, kCalled | kRestart},
    {false, MX_MODE_LINE_CLOSING, 3, MX_TOOL_CHANGED, kCalled | kRestart},
    {false, MX_MODE_LINE_CLOSING, 4, MX_TOOL_NONE, kCalled | kRestart},
    {false, MX_MODE_CHANGE_ENTITY, 3, MX_TOOL_CHANGED, kCalled | kRestart | kStale | kRepaint},
    {false, MX_MODE_VERTEX_DELETE, 4, MX_TOOL_CHANGED, kCalled | kRestart},
    {false, MX_MODE_VERTEX_MOVE, 3, MX_TOOL_REDRAW, kCalled | kRestart | kStale | kRepaint},
    {false, MX_MODE_CHANGE_HEIGHT, 3, MX_TOOL_CHANGED, kCalled | kRestart | kRepaint},
    {false, MX_MODE_HOLE_POLYGON, 4, MX_TOOL_REDRAW, kCalled | kStale | kRepaint},
    {false, MX_MODE_HOLE_POLYGON, 4, MX_TOOL_NONE, kCalled | kRestart},
    {false, MX_MODE_INTERSECTION_CHECK, 3, MX_TOOL_CHANGED, kCalled | kRestart},
    {false, MX_MODE_DISTANCE, 1, MX_TOOL_CHANGED, kCalled | kRepaint},
    {false, MX_MODE_CLASSIFICATION, 3, MX_TOOL_CHANGED, kCalled | kRepaint | kEnd},
    {false, MX_MODE_CLASSIFICATION, 4, MX_TOOL_NONE, kCalled | kRestart},
    {false, MX_MODE_SEPARATE, 4, MX_TOOL_CHANGED, kNone},
    {false, MX_MODE_SEPARATE, 3, MX_TOOL_CHANGED, kCalled | kRestart | kStale | kRepaint},
    {false, MX_MODE_ACRE_EDIT, 3, MX_TOOL_CHANGED, kNone},
    {false, MX_MODE_ATTRIBUTE_INPUT, 4, MX_TOOL_DONE, kCalled | kRestart},
    {false, MX_MODE_ATTRIBUTE_COPY, 3, MX_TOOL_DONE, kCalled | kStale | kRepaint | kRestart},
    {true, MX_MODE_POLYGON, 1, MX_TOOL_FINISHED, kCalled | kEnd},
    {true, MX_MODE_POLYGON, 1, MX_TOOL_CHANGED, kCalled | kRepaint},
    {true, MX_MODE_CUTFILL_CUT, 1, MX_TOOL_REDRAW, kCalled | kStale | kRepaint},
    {true, MX_MODE_CUTFILL_CUT, 1, MX_TOOL_FINISHED, kCalled | kEnd},
    {true, MX_MODE_ROTATE, 1, MX_TOOL_NONE, kCalled | kRestart | kRepaint},
    {true, MX_MODE_ROTATE, 1, MX_TOOL_CHANGED, kCalled},
    {true, MX_MODE_EXTEND, 1, MX_TOOL_CHANGED, kCalled | kRestart | kRepaint},
    {true, MX_MODE_VERTEX_INSERT, 1, MX_TOOL_NONE, kCalled | kRestart},
    {true, MX_MODE_CHANGE_TEXT, 1, MX_TOOL_NONE, kCalled},
    {true, MX_MODE_ATTRIBUTE_COPY, 1, MX_TOOL_DONE, kCalled | kReset | kRepaint},
    {true, MX_MODE_NETWORK_DISPLAY, 1, MX_TOOL_DONE, kCalled | kStale | kRepaint},
};

TEST_F(ViewTest, DispatchHandlesEveryResultByModeAndSelectionState)
{
    CMXSelect& select = m_doc.GetSelect();
    for (const DispatchCase& c : kDispatchCases) {
        SCOPED_TRACE(::testing::Message() << (c.bRight ? "right" : "left") << " mode " << c.nMode << " state "
                                          << c.nState << " result " << c.nResult);
        m_view.EndCurrentTool();
        bool bDeleted = false;
        // Used by modes that have no slot. It lives on the stack and is lent through the host, so
        // the view must not delete it.
        ScriptedTool dialogTool(c.nResult);
        ScriptedTool* tool = &dialogTool;
        const MXToolSlot slot = CKartoviaView::SlotOfMode(c.nMode);
        // SlotOfMode returns Count for modes whose tool the view does not own. Those get their
        // tool from the host, and just the mode is set here.
        if (slot == MXToolSlot::Count) {
            m_host.m_pDialogTool = &dialogTool;
            m_view.m_nMode = c.nMode;
        } else {
            tool = Install(slot, c.nMode, c.nResult, &bDeleted);
        }
        select.m_nShape = 1;
        select.m_nSelectState = c.nState;
        select.m_bMultiPick = 0;
        // One entity is selected in each row, so an empty list after the click proves that the
        // view emptied it.
        select.m_listSelected.AddTail(m_lines[0]);
        // The picture is marked clean without drawing, so a dirty mark after the click comes from
        // the click alone. The invalidate count is saved next for the same reason.
        m_view.m_dibBack.SetDirty(0);
        const int invalidated = m_view.InvalidateCount();

        if (c.bRight)
            m_view.OnRButtonDown({}, QPoint(30, 30), Qt::RightButton);
        else
            m_view.OnLButtonDown({}, QPoint(30, 30), Qt::LeftButton);

        const bool bEnded = m_view.m_nMode == MX_MODE_NONE;
        // When the click has ended and destroyed the tool, the raw pointer dangles and its
        // counters cannot be read. For those rows the deletion flag is checked further down
        // instead.
        if (!bEnded || !bDeleted) {
            EXPECT_EQ(c.bRight ? tool->m_nRight : tool->m_nLeft, (c.nExpect & kCalled) ? 1 : 0);
        }
        const bool bEmptied = select.m_listSelected.GetCount() == 0;
        // An empty list and the PICKING state are required together. A list emptied by a reset or
        // by ending the tool leaves the state IDLE and does not count as a restart.
        EXPECT_EQ(bEmptied && select.m_nSelectState == MX_SELECT_PICKING, (c.nExpect & kRestart) != 0);
        EXPECT_EQ(m_view.m_dibBack.IsDirty() != 0, (c.nExpect & kStale) != 0);
        // Ended rows are left out because the table does not say whether ending the tool repaints.
        if (!(c.nExpect & kEnd)) {
            EXPECT_EQ(m_view.InvalidateCount() > invalidated, (c.nExpect & kRepaint) != 0);
        }
        EXPECT_EQ(bEnded, (c.nExpect & kEnd) != 0);
        if (c.nExpect & kEnd) {
            EXPECT_TRUE(bDeleted);
        }
        if (c.nExpect & kReset) {
            EXPECT_TRUE(bEmptied && select.m_nSelectState == MX_SELECT_IDLE);
        }
        // The tool is ended while the stack tool is still alive. The host's pointer is then
        // cleared before the loop body closes, so it never refers to a destroyed tool.
        m_view.EndCurrentTool();
        m_host.m_pDialogTool = nullptr;
    }
}

TEST_F(ViewTest, ToolsGetTheirFlagsAndTheSnappedPoint)
{
    ScriptedTool* creation = Install(MXToolSlot::Creation, MX_MODE_LINE, MX_TOOL_DONE);
    m_doc.GetSnap().m_bFound = 1;
    // The snap point differs from the clicked pixel in x, y and even z, so the coordinates the
    // tool records show which of the two it was given.
    m_doc.GetSnap().m_vtSnap = CMXVertex(12, 34, 5);
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(creation->m_byFlag, 7); // the active-layer toolbar's by-layer flag
    EXPECT_EQ(creation->m_vtLast.x, 12);
    EXPECT_EQ(creation->m_vtLast.z, 5);
    // The snap is used up by the click. If it stayed set, the next click would land on the same
    // point again.
    EXPECT_EQ(m_doc.GetSnap().m_bFound, 0);

    // A point typed into the command window reaches the vertex tool as typed.
    m_view.EndCurrentTool();
    ScriptedTool* vertex = Install(MXToolSlot::Vertex, MX_MODE_VERTEX_INSERT, MX_TOOL_DONE);
    m_doc.GetSelect().m_nSelectState = MX_SELECT_PICKED;
    const CMXVertex typed(3, 4, 0);
    // The message carries the address of the point in its integer parameter. It is handled before
    // the call returns, so a local variable is enough.
    m_view.HandleUserMessage(UWM_MX_TYPED_POINT, reinterpret_cast<std::uintptr_t>(&typed), 0);
    EXPECT_EQ(vertex->m_byFlag, 1);
    EXPECT_EQ(vertex->m_vtLast.y, 4);
    // The first call may have changed the state, so it is set again and the mouse click starts
    // from the same state as the typed point. The two then differ in the flag: 1 for typed, 0 for
    // clicked.
    m_doc.GetSelect().m_nSelectState = MX_SELECT_PICKED;
    m_view.OnLButtonDown({}, QPoint(3, 4), Qt::LeftButton);
    EXPECT_EQ(vertex->m_byFlag, 0);
}

TEST_F(ViewTest, BothButtonsTogetherSnapAndNeverReachTheTool)
{
    ScriptedTool* creation = Install(MXToolSlot::Creation, MX_MODE_LINE, MX_TOOL_DONE);
    // The last argument is the set of buttons held down, and with both in it the click counts as a
    // snap. Both handlers are tried because either button may be the second to go down.
    m_view.OnLButtonDown({}, QPoint(100, 50), Qt::LeftButton | Qt::RightButton);
    m_view.OnRButtonDown({}, QPoint(100, 50), Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(creation->m_nLeft, 0);
    EXPECT_EQ(creation->m_nRight, 0);
    // The pick rectangle is the pixel +-4 (one world unit per pixel here).
    ExpectWindow(m_doc.GetSnap().m_mbrPick, 96, 46, 104, 54);
    m_doc.GetSnap().m_nSnapType = MX_SNAP_INTERSECT;
    m_view.OnLButtonDown({}, QPoint(20, 20), Qt::LeftButton | Qt::RightButton);
    // Searching for intersections uses a wider rectangle of 7 pixels each way. Pixel (20, 20) is
    // world (20, 80), which gives 13 to 27 and 73 to 87.
    ExpectWindow(m_doc.GetSnap().m_mbrPick, 13, 73, 27, 87);
}

TEST_F(ViewTest, CtrlPicksCollectAndThePlainClickActsOnAll)
{
    CMXSelect& select = m_doc.GetSelect();
    ScriptedTool* edit = Install(MXToolSlot::Edit, MX_MODE_MOVE, MX_TOOL_DONE);
    select.m_nShape = 1;
    select.m_nSelectState = MX_SELECT_PICKING;
    m_view.OnLButtonDown(Qt::ControlModifier, QPoint(50, 50), Qt::LeftButton);
    EXPECT_EQ(select.m_bMultiPick, 1);

    // Collected entities: a Ctrl+click picks again and stops before the tool.
    select.m_nSelectState = MX_SELECT_DONE;
    select.m_listSelected.AddTail(m_lines[0]);
    select.m_listSelected.AddTail(m_lines[1]);
    edit->m_nLeft = 0;
    m_view.OnLButtonDown(Qt::ControlModifier, QPoint(60, 60), Qt::LeftButton);
    EXPECT_EQ(edit->m_nLeft, 0);
    // The count is read back and not assumed to be 2, since the Ctrl+click picks again and may
    // change the list. What matters is that the tool later sees the same number.
    const int nCollected = select.m_listSelected.GetCount();
    EXPECT_GE(nCollected, 2);
    // A click without Ctrl reaches the tool with everything collected.
    m_view.OnLButtonDown({}, QPoint(70, 70), Qt::LeftButton);
    EXPECT_EQ(edit->m_nLeft, 1);
    // Compared with the number recorded during the call, because the list may already be empty
    // when the click returns.
    EXPECT_EQ(edit->m_nSelectedSeen, nCollected);
    // The right button with Ctrl steps candidates, without it starts the pick again.
    select.m_nSelectState = MX_SELECT_DONE;
    select.m_bMultiPick = 1;
    m_view.OnRButtonDown({}, QPoint(70, 70), Qt::RightButton);
    EXPECT_EQ(select.m_nSelectState, MX_SELECT_PICKING);
}

TEST_F(ViewTest, CollectingModesTakeAPlainPickAndKeepCtrlPicking)
{
    CMXSelect& select = m_doc.GetSelect();
    for (const short nMode : {MX_MODE_JOIN, MX_MODE_INTERSECTION_CHECK, MX_MODE_LINE_CLOSING}) {
        SCOPED_TRACE(nMode);
        m_view.EndCurrentTool();
        ScriptedTool dialogTool;
        ScriptedTool* tool = &dialogTool;
        const MXToolSlot slot = CKartoviaView::SlotOfMode(nMode);
        if (slot == MXToolSlot::Count) {
            m_host.m_pDialogTool = &dialogTool;
            m_view.m_nMode = nMode;
        } else {
            tool = Install(slot, nMode, MX_TOOL_DONE);
        }
        // Restart comes after the tool is in place and puts the selection into the picking state,
        // so each mode begins with an empty list.
        select.Restart();
        select.m_nShape = 1;
        select.m_bMultiPick = 0;
        // A plain click on the first line (world (10, 10)) is handed over at once ...
        m_view.OnLButtonDown({}, QPoint(10, 90), Qt::LeftButton);
        EXPECT_EQ(tool->m_nLeft, 1);
        EXPECT_EQ(tool->m_nSelectedSeen, 1);
        // The selection is already waiting for the next pick: the tool's result restarted it,
        // which is why the Ctrl+click below collects one entity and not two.
        EXPECT_EQ(select.m_nSelectState, MX_SELECT_PICKING);
        // ... and a Ctrl+click on the second line (world (10, 90)) still collects.
        m_view.OnLButtonDown(Qt::ControlModifier, QPoint(10, 10), Qt::LeftButton);
        EXPECT_EQ(select.m_nSelectState, MX_SELECT_DONE);
        EXPECT_EQ(select.m_listSelected.GetCount(), 1);
        EXPECT_EQ(tool->m_nLeft, 1);
        // World point (150, 50) is clear of both lines. The click picks nothing new and still
        // hands over the one collected entity.
        m_view.OnLButtonDown({}, QPoint(150, 50), Qt::LeftButton);
        EXPECT_EQ(tool->m_nLeft, 2);
        EXPECT_EQ(tool->m_nSelectedSeen, 1);
        m_host.m_pDialogTool = nullptr;
    }
}

TEST_F(ViewTest, TheSecondPressOfADoubleClickIsDispatchedOnce)
{
    ScriptedTool* distance = Install(CKartoviaView::SlotOfMode(MX_MODE_DISTANCE), MX_MODE_DISTANCE, MX_TOOL_DONE);
    // What the window system delivers for a double click: the second press comes before
    // the double click itself.
    QTest::mousePress(&m_view, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mousePress(&m_view, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseDClick(&m_view, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, QPoint(40, 40));
    // The two presses account for both calls. The double click event that follows the second press
    // adds none, or the tool would have counted three.
    EXPECT_EQ(distance->m_nLeft, 2);
    // A double click whose press never reached the view still acts as the click.
    QTest::mouseDClick(&m_view, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(distance->m_nLeft, 3);
}

TEST_F(ViewTest, OnlyFenceModesActOnTheRectanglesSecondCorner)
{
    struct Case
    {
        short nMode;
        // True when the second corner alone hands the entities to the tool. False when the
        // rectangle just completes the selection and the tool waits for another click.
        bool bActs;
    };
    const Case cases[] = {
        {MX_MODE_MAKE_POLYGON, true},  {MX_MODE_INTERSECTION_CHECK, true},
        {MX_MODE_CHANGE_HEIGHT, true}, {MX_MODE_CONTOUR_INTERPOLATION, true},
        {MX_MODE_JOIN, true},          {MX_MODE_HOLE_POLYGON, true},
        {MX_MODE_CHANGE_ENTITY, true}, {MX_MODE_CHANGE_TEXT, true},
        {MX_MODE_LINE_CLOSING, true},  {MX_MODE_DELETE, false},
        {MX_MODE_EXTEND, false},       {MX_MODE_COPY, false},
        {MX_MODE_SEPARATE, false},
    };
    CMXSelect& select = m_doc.GetSelect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        m_view.EndCurrentTool();
        ScriptedTool dialogTool;
        ScriptedTool* tool = &dialogTool;
        const MXToolSlot slot = CKartoviaView::SlotOfMode(c.nMode);
        if (slot == MXToolSlot::Count) {
            m_host.m_pDialogTool = &dialogTool;
            m_view.m_nMode = c.nMode;
        } else {
            tool = Install(slot, c.nMode, MX_TOOL_DONE);
        }
        select.Restart();
        // Shape 2 picks by a rectangle given by two corner clicks.
        select.m_nShape = 2;
        // A rectangle around the whole cross: (-5, -5)-(105, 105) in the world.
        m_view.OnLButtonDown({}, QPoint(-5, 105), Qt::LeftButton);
        EXPECT_EQ(tool->m_nLeft, 0);
        m_view.OnLButtonDown({}, QPoint(105, -5), Qt::LeftButton);
        // The state must be DONE in the modes that act as well as in those that do not. If the
        // rectangle had not completed, a count of 0 would say nothing, so the loop stops here.
        ASSERT_EQ(select.m_nSelectState, MX_SELECT_DONE);
        EXPECT_EQ(tool->m_nLeft, c.bActs ? 1 : 0);
        m_host.m_pDialogTool = nullptr;
    }
}

TEST_F(ViewTest, CursorFollowsZoomModeToolStepAndPickShape)
{
    struct Case
    {
        int nZoomMode;
        short nMode;
        int nStep;
        int nState;
        int nShape;
        int nCursor;
    };
    // A zoom mode wins over the tool, as the first row shows with a line tool installed. Otherwise
    // the tool's step can decide (TRIM gives 226 at step 0 and 236 at step 1), and for MOVE the
    // pick shape does: 231, 233, 229 and 232 for shapes 1 to 4.
    const Case cases[] = {
        {MX_ZOOM_IN, MX_MODE_LINE, 0, 1, 1, 238},
        {MX_ZOOM_OUT, MX_MODE_NONE, 0, 2, 1, 240},
        {MX_ZOOM_WINDOW, MX_MODE_NONE, 0, 1, 1, 239},
        {MX_ZOOM_PAN, MX_MODE_NONE, 0, 1, 1, 1111},
        {0, MX_MODE_ENTITY_INFO, 0, 2, 1, 228},
        {0, MX_MODE_TRIM, 0, 2, 1, 226},
        {0, MX_MODE_TRIM, 1, 2, 1, 236},
        {0, MX_MODE_BREAK, 1, 2, 1, 235},
        {0, MX_MODE_EXPLODE, 1, 2, 1, 0},
        {0, MX_MODE_POINT, 0, 1, 1, 266},
        {0, MX_MODE_CUTFILL_CUT, 0, 2, 2, 266},
        {0, MX_MODE_MOVE, 0, 2, 1, 231},
        {0, MX_MODE_MOVE, 0, 2, 2, 233},
        {0, MX_MODE_MOVE, 0, 2, 3, 229},
        {0, MX_MODE_MOVE, 0, 2, 4, 232},
        {0, MX_MODE_ROTATE_ABOUT, 1, 4, 1, 1110},
        {0, MX_MODE_ROTATE_ABOUT, 0, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.nMode << " zoom " << c.nZoomMode);
        m_view.EndCurrentTool();
        const MXToolSlot slot = CKartoviaView::SlotOfMode(c.nMode);
        // The step can be set only where a slot holds a scripted tool. For other modes the nStep
        // column has no effect.
        if (slot != MXToolSlot::Count)
            Install(slot, c.nMode, MX_TOOL_DONE)->m_nStep = c.nStep;
        // Repeats what Install did for modes with a slot and is needed for those without one.
        m_view.m_nMode = c.nMode;
        m_view.m_nZoomMode = c.nZoomMode;
        m_doc.GetSelect().m_nSelectState = c.nState;
        m_doc.GetSelect().m_nShape = c.nShape;
        EXPECT_EQ(m_view.CursorResource(), c.nCursor);
    }
    m_view.EndCurrentTool();
    m_view.OnCommand(MX_ID_VIEW_ZOOM_OUT);
    bool bEnabled = false, bChecked = false;
    ASSERT_TRUE(m_view.OnUpdateCommand(MX_ID_VIEW_ZOOM_OUT, bEnabled, bChecked));
    EXPECT_TRUE(bEnabled && bChecked);
    // Both flags are still true from the call before, so a false bChecked here must have been
    // written by the handler.
    ASSERT_TRUE(m_view.OnUpdateCommand(MX_ID_VIEW_ZOOM_IN, bEnabled, bChecked));
    EXPECT_FALSE(bChecked);
}

// ---------------------------------------------------------------- ending a tool

TEST_F(ViewTest, EndingAToolFreesItsSlotClosesItsDialogsAndLeavesMode255)
{
    using D = MXToolDialog;
    using A = MXDialogAction;
    struct Case
    {
        short nMode;
        // The exact calls expected on the host, in order. An empty list means that no dialog may
        // be touched.
        std::vector<std::pair<D, A>> dialogs;
        // Whether ending the tool leaves the map picture to be rendered again. In this table that
        // holds for REVERSE_DIRECTION and HOLE_POLYGON.
        bool bStale;
    };
    const Case cases[] = {
        {MX_MODE_POLYLINE, {{D::CircleInput, A::Hide}}, false},
        {MX_MODE_SYMBOL, {{D::SymbolInput, A::Hide}}, false},
        {MX_MODE_TEXT, {{D::TextInput, A::Hide}}, false},
        {MX_MODE_CUTFILL_LINE, {{D::CutFill, A::Hide}}, false},
        {MX_MODE_COPY_MIRROR, {{D::DistanceSetting, A::Hide}}, false},
        {MX_MODE_RESIZE, {{D::Resize, A::Hide}}, false},
        {MX_MODE_ROTATE_ABOUT, {{D::Rotate, A::Hide}}, false},
        {MX_MODE_TRIM, {}, false},
        {MX_MODE_JOIN, {{D::Join, A::Destroy}}, false},
        {MX_MODE_REVERSE_DIRECTION, {}, true},
        {MX_MODE_CHANGE_ENTITY, {{D::ChangeEntity, A::Disable}}, false},
        {MX_MODE_HOLE_POLYGON, {{D::HolePolygon, A::Hide}}, true},
        {MX_MODE_DISTANCE, {{D::DistanceResult, A::Clear}}, false},
        {MX_MODE_AREA_POLYGON, {{D::AreaResult, A::StoreFields}}, false},
        {MX_MODE_VECTORIZE, {{D::VectorizingStepBar, A::Destroy}}, false},
        {MX_MODE_AGGREGATION, {}, false},
        {MX_MODE_ENTITY_INFO, {{D::EntityInfoPane, A::Reset}}, false},
        {MX_MODE_NETWORK_VIEW, {{D::NetworkOrder, A::Hide}}, false},
        {MX_MODE_ATTRIBUTE_INPUT, {{D::AttributeInput, A::Clear}}, false},
        {MX_MODE_ATTRIBUTE_AUTO_OUTPUT, {{D::AttributeAutoOutput, A::Destroy}}, false},
        {MX_MODE_WARPING, {{D::Warping, A::EndPicking}}, false},
    };
    CMXSelect& select = m_doc.GetSelect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        bool bDeleted = false;
        const MXToolSlot slot = CKartoviaView::SlotOfMode(c.nMode);
        if (slot != MXToolSlot::Count)
            Install(slot, c.nMode, MX_TOOL_DONE, &bDeleted);
        m_view.m_nMode = c.nMode;
        // This and the next lines set each field to something other than its value after the end,
        // so the checks below show that EndCurrentTool really resets it. The draw mode is given
        // the same value in each row, whatever the tool's mode.
        m_view.m_draw.m_nViewMode = MX_MODE_REVERSE_DIRECTION;
        m_view.m_nZoomMode = MX_ZOOM_IN;
        select.m_nSelectState = MX_SELECT_DONE;
        select.m_bAllFiles = 1;
        select.m_bEdgePickOnly = 1;
        m_view.m_dibBack.SetDirty(0);
        // Cleared right before the call under test, so the calls recorded for the previous row do
        // not count.
        m_host.m_dialogs.clear();

        m_view.EndCurrentTool();

        EXPECT_EQ(m_host.m_dialogs, c.dialogs);
        // The tool must be gone exactly when the mode has a slot; for the rest no tool was
        // installed and the flag stays false.
        EXPECT_EQ(bDeleted, slot != MXToolSlot::Count);
        if (slot != MXToolSlot::Count) {
            EXPECT_EQ(m_view.Tool(slot), nullptr);
        }
        EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
        EXPECT_EQ(m_view.m_draw.m_nViewMode, MX_MODE_NONE);
        EXPECT_EQ(m_view.m_nZoomMode, MX_ZOOM_NONE);
        EXPECT_EQ(select.m_nSelectState, MX_SELECT_IDLE);
        EXPECT_EQ(select.m_bAllFiles, 0);
        EXPECT_EQ(m_view.m_dibBack.IsDirty() != 0, c.bStale);
        // The edge pick flag is set in each row but checked in this mode alone; for the others the
        // test makes no statement.
        if (c.nMode == MX_MODE_HOLE_POLYGON) {
            EXPECT_EQ(select.m_bEdgePickOnly, 0);
        }
    }
    // The count runs over the whole table: exactly one of the modes removes the network layer when
    // it ends.
    EXPECT_EQ(m_host.m_nNetworkRemoved, 1);

    // A dialog closing ends the tool and returns to plain selection.
    Install(MXToolSlot::Edit, MX_MODE_MOVE, MX_TOOL_DONE);
    m_view.HandleUserMessage(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    EXPECT_EQ(m_view.Tool(MXToolSlot::Edit), nullptr);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
    // The closed dialog leaves the selection PICKING, whereas EndCurrentTool on its own leaves it
    // IDLE, as checked in the loop.
    EXPECT_EQ(select.m_nSelectState, MX_SELECT_PICKING);
}

TEST_F(ViewTest, EndingAToolOrModifyFeaturesAsksToSendEditsToTheFrameworkDatabase)
{
    // Answers prompts from a queue and keeps what was shown. An answer has to be pushed before the
    // call that raises the prompt.
    CMXScriptedPrompts prompts;
    MXAppSettings().m_bFrameworkConnected = true;
    // The connection flag alone is not enough: with an empty undo history there is no question.
    m_view.EndCurrentTool();
    EXPECT_TRUE(prompts.Shown().empty()); // nothing to send

    CMXLine* line = new CMXLine;
    line->m_nLayerId = m_lines[0]->m_nLayerId;
    line->AddVertex(1, 1, 0);
    line->AddVertex(2, 2, 0);
    m_pDataSet->AddEntity(line);
    CMXCursorList added;
    added.AddTail(line);
    // The record is what makes the view ask. The line is already in the data set, so the history
    // and the map agree.
    m_doc.GetUndoManager().AddRecord(1, &added, MX_MODE_LINE);
    ASSERT_TRUE(m_doc.GetUndoManager().CanUndo());
    prompts.Push(MXPromptAnswer::Cancel);
    m_view.EndCurrentTool();
    // Cancel sends nothing and leaves the undo record in place, so ending the tool once more asks
    // the same question again.
    EXPECT_EQ(m_host.m_nFrameworkApplied, 0);
    prompts.Push(MXPromptAnswer::Ok);
    m_view.EndCurrentTool();
    EXPECT_EQ(m_host.m_nFrameworkApplied, 1);
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].text, "현재까지의 작업이 DBMS에 모두 업데이트 됩니다. 계속하시겠습니까?");
    EXPECT_EQ(prompts.Shown()[0].caption, "Warning!!");
    // "Modify Features..." asks the same question while the history holds records.
    prompts.Push(MXPromptAnswer::Ok);
    m_view.OnCommand(33078);
    // The recording host just counts the request and does not clear the history, so the records
    // are still there and the command asks a third time.
    EXPECT_EQ(m_host.m_nFrameworkApplied, 2);
    EXPECT_EQ(prompts.Shown().size(), 3u);
    // A connection the server ended since (the flag still set): said so and offered to
    // connect again; No sends nothing and keeps the history.
    m_host.m_bFrameworkAlive = false;
    prompts.Push(MXPromptAnswer::No);
    m_view.OnCommand(33078);
    // The count stays at 2: with the connection gone, the view asks about connecting again and
    // does not send the edits.
    EXPECT_EQ(m_host.m_nFrameworkApplied, 2);
    ASSERT_EQ(prompts.Shown().size(), 4u);
    EXPECT_NE(prompts.Shown()[3].text.find("연결이 끊어져 편집 내용을 보내지 않았습니다"), std::string::npos)
        << prompts.Shown()[3].text;
    EXPECT_NE(prompts.Shown()[3].text.find("다시 접속하시겠습니까?"), std::string::npos);
    EXPECT_TRUE(m_doc.GetUndoManager().CanUndo());
    m_host.m_bFrameworkAlive = true;
    // The settings outlive this test, so the flag is put back and later code does not find a
    // connection that was never there.
    MXAppSettings().m_bFrameworkConnected = false;
}

TEST_F(ViewTest, MouseMoveShowsCoordinatesAndZoomToRectangleMessage)
{
    MXAppSettings().SetDecimalPlace(2);
    m_view.OnMouseMove(QPoint(30, 20));
    // Pixel (30, 20) is world (30, 80), printed with the two decimals set above and without a
    // height.
    EXPECT_EQ(m_host.m_strStatus, "30.00, 80.00");
    m_doc.GetSnap().m_bFound = 1;
    m_doc.GetSnap().m_vtSnap = CMXVertex(1, 2, 3);
    m_view.OnMouseMove(QPoint(40, 40));
    // While a snap point is held, its coordinates replace those of the cursor at (40, 40), and the
    // height is shown as a third value.
    EXPECT_EQ(m_host.m_strStatus, "1.00, 2.00, 3.00");
    // The fixture does not set the number of decimals, so the test has to put it back itself or
    // later tests would print with two.
    MXAppSettings().SetDecimalPlace(5);

    const CMXMBR target(10, 10, 30, 20);
    m_view.HandleUserMessage(UWM_MX_ZOOM_TO_RECT, reinterpret_cast<std::uintptr_t>(&target), 0);
    ExpectWindow(Window(*m_pDataSet), 10, 10, 30, 20);
    EXPECT_EQ(m_view.m_nZoomMode, MX_ZOOM_NONE);
    // Zooming to the rectangle stores one step, so the previous view can undo it. The mouse moves
    // before it stored none.
    EXPECT_EQ(m_view.m_viewHistory.GetCount(), 1);
}

} // namespace
