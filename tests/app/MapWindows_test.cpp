// Several windows of one map (보기 → 새 창): an edit, an undo or a redo made in any of them is
// drawn by every one, each from what is in the map now. The history frees what it alone
// held when the map is saved; a window that still drew from its own record of the layers
// would draw freed objects (the sanitizer build stops the test there).
#include "CommandWindowLines.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QAction>
#include <QMdiArea>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kMove = 30107;
constexpr int kDelete = 30111;
constexpr int kSave = 57603;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

class MapWindows : public ProgramTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        ASSERT_NE(Start({Path("a.kvs")}), nullptr);
        m_pFrame->resize(900, 700);
        m_pFrame->show();
        QCoreApplication::processEvents();
    }

    // Opens windows of the map (보기 → New Window) until there are n; each has drawn the map.
    void OpenWindows(std::size_t n)
    {
        for (std::size_t i = m_pFrame->ChildFrames().size(); i < n; ++i) {
            QAction* action = m_pFrame->CommandAction(MX_ID_WINDOW_NEW);
            ASSERT_NE(action, nullptr);
            ASSERT_TRUE(action->isEnabled());
            action->trigger();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(m_pFrame->ChildFrames().size(), n);
        for (CChildFrame* child : m_pFrame->ChildFrames()) {
            child->resize(500, 380);
            Window(child)->repaint();
        }
    }
    static CKartoviaView* Window(CChildFrame* child) { return qobject_cast<CKartoviaView*>(child->View()); }
    CKartoviaView* Window(std::size_t i) const { return Window(m_pFrame->ChildFrames().at(i)); }
    void Activate(std::size_t i)
    {
        CChildFrame* child = m_pFrame->ChildFrames().at(i);
        child->mdiArea()->setActiveSubWindow(child);
        QCoreApplication::processEvents();
        ASSERT_EQ(View(), Window(child));
    }
    // Two clicks of the active window's tool at map points.
    void ClickTwice(double x1, double y1, double x2, double y2)
    {
        Click(x1, y1);
        Click(x2, y2);
    }
    // Every window paints as it does when the window system asks it to, and shows what a render of
    // the whole map in it shows.
    void ExpectEveryWindowDrawsTheMapAsItIs(const std::string& step)
    {
        SCOPED_TRACE(step);
        for (std::size_t i = 0; i < m_pFrame->ChildFrames().size(); ++i) {
            CKartoviaView* window = Window(i);
            window->OnDraw();
            const QImage shown = window->m_dibBack.GetImage().copy();
            window->MarkStale();
            window->OnDraw();
            EXPECT_EQ(DifferentPixels(shown, window->m_dibBack.GetImage()), 0) << "window " << i;
        }
    }
    static int DifferentPixels(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    int TimesSaid(const QString& line) const { return int(PrintedCommandLines(*m_pFrame).count(line)); }
    // Whether layer "B" holds a line from (x1, y1) to (x2, y2), to within a pixel (a move
    // lands on the pixel clicked).
    bool HasLineAt(double x1, double y1, double x2, double y2) const
    {
        for (const CMXEntity* entity : Active()->FindSystemLayerByName("B")->m_mxEntityList)
            if (const auto* line = dynamic_cast<const CMXLine*>(entity); line && line->m_mxVertices.m_nCount == 2) {
                const CMXVertex& a = line->m_mxVertices.m_arrVertex[0];
                const CMXVertex& b = line->m_mxVertices.m_arrVertex[1];
                if (std::abs(a.x - x1) < 1 && std::abs(a.y - y1) < 1 && std::abs(b.x - x2) < 1 &&
                    std::abs(b.y - y2) < 1)
                    return true;
            }
        return false;
    }
};

} // namespace

// A line moved in the second window, the map saved (the history lets go of the line's old
// version), the main window resized: the first window draws the map as it now is, moved
// line and all, and the move is told once.
TEST_F(MapWindows, AMoveInTheSecondWindowSavedAndResizedIsDrawnByTheFirstFromTheMapAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(2));
    Activate(1);
    Choose(kMove);
    ClickTwice(40, 50, 40, 30);
    ASSERT_TRUE(HasLineAt(20, 30, 80, 30));
    EXPECT_EQ(TimesSaid("이동 - 객체 1개 변경하였습니다."), 1);
    Choose(kSave);
    ASSERT_FALSE(Document()->GetUndoManager().CanUndo());
    m_pFrame->resize(m_pFrame->width() + 130, m_pFrame->height() + 70);
    QCoreApplication::processEvents();
    ExpectEveryWindowDrawsTheMapAsItIs("after the resize");
    // The first window shows the line where it went, not where it was.
    CKartoviaView* first = Window(std::size_t(0));
    const QImage& picture = first->m_dibBack.GetImage();
    const QRgb background = picture.pixel(first->m_draw.WorldToDevice(CMXVertex(40, 40, 0)));
    // The pixels a line at height y may take in the column of x = 40.
    const auto drawnNear = [&](double y) {
        const QPoint top = first->m_draw.WorldToDevice(CMXVertex(40, y + 1.5, 0));
        const QPoint bottom = first->m_draw.WorldToDevice(CMXVertex(40, y - 1.5, 0));
        int n = 0;
        for (int row = top.y(); row <= bottom.y(); ++row)
            n += picture.pixel(top.x(), row) != background;
        return n;
    };
    EXPECT_GT(drawnNear(30), 0);
    EXPECT_EQ(drawnNear(50), 0);
}

// Three windows: moves, deletes, undo and redo made in one window and another, saves in
// between, and resizes; after every step each window draws what the map holds.
TEST_F(MapWindows, EditsUndoAndRedoInAnyOfThreeWindowsAreDrawnByEvery)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(3));
    enum class Act
    {
        Move,
        Delete,
        Undo,
        Redo,
        Save,
        Resize,
    };
    const struct
    {
        std::size_t nWindow;
        Act act;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    } steps[] = {
        {2, Act::Move, 60, 70, 75, 70},   // the upright line to x = 75
        {0, Act::Delete, 40, 50, 40, 50}, // the level line
        {1, Act::Undo},
        {2, Act::Redo},
        {0, Act::Save},
        {1, Act::Resize},
        {1, Act::Undo},                 // nothing to undo after the save
        {1, Act::Move, 75, 30, 90, 30}, // the upright line once more
        {2, Act::Undo},
        {0, Act::Redo},
        {2, Act::Undo},
        {1, Act::Save},
        {0, Act::Resize},
    };
    int nStep = 0;
    for (const auto& step : steps) {
        Activate(step.nWindow);
        switch (step.act) {
        case Act::Move:
            Choose(kMove);
            ClickTwice(step.x1, step.y1, step.x2, step.y2);
            break;
        case Act::Delete:
            Choose(kDelete);
            ClickTwice(step.x1, step.y1, step.x2, step.y2);
            break;
        case Act::Undo:
            m_pFrame->UpdateCommandUI();
            m_pFrame->CommandAction(kUndo)->trigger();
            break;
        case Act::Redo:
            m_pFrame->UpdateCommandUI();
            m_pFrame->CommandAction(kRedo)->trigger();
            break;
        case Act::Save:
            Choose(kSave);
            break;
        case Act::Resize:
            m_pFrame->resize(m_pFrame->width() - 60, m_pFrame->height() + 40);
            break;
        }
        QCoreApplication::processEvents();
        ExpectEveryWindowDrawsTheMapAsItIs("step " + std::to_string(nStep++));
    }
    // The upright line was moved once (to x = 75) and its second move undone; the level
    // line stayed deleted.
    EXPECT_TRUE(HasLineAt(75, 20, 75, 80));
    EXPECT_FALSE(HasLineAt(20, 50, 80, 50));
}
