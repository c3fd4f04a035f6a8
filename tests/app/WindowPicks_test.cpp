// Picks and windows: two windows of one map (보기 → New Window). A pick shape chosen in one
// window picks in the window clicked, through that window's own drawing, also after the
// window it was chosen in has closed; a pick or a tool under way in one window goes on
// while another window opens; and a window that outlives its map, or a map that outlives
// a window, never reaches what is gone (the sanitizer build stops the test there).
#include "ProgramTestSupport.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXSnap.h"
#include "app/MXFrameLayout.h"

#include <QMdiArea>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSelectRectangle = 32991;
constexpr int kSelectLineString = 32992;
constexpr int kSelectPolygon = 32993;
constexpr int kMove = 30107;
constexpr int kInputLine = 30402;

class WindowPicks : public ProgramTest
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

    void OpenSecondWindow()
    {
        Choose(MX_ID_WINDOW_NEW);
        ASSERT_EQ(m_pFrame->ChildFrames().size(), 2u);
        for (CChildFrame* child : m_pFrame->ChildFrames()) {
            child->resize(420, 330);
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
    // Closes the window as its close button does; its deletion runs before the test goes on.
    void CloseWindow(std::size_t i)
    {
        ASSERT_TRUE(m_pFrame->ChildFrames().at(i)->close());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The mouse moved over the active window to the map point (the rubber band follows it).
    void MoveTo(double x, double y) { QTest::mouseMove(View(), Device(x, y)); }

    // What the selection holds, as the fixture's names: "L1" the line along y = 50, "L2" the
    // line along x = 60, "G" the square, "P" a point, "S" the symbol; sorted.
    std::string Picked() const
    {
        std::vector<std::string> names;
        for (const CMXEntity* entity : Document()->GetSelect().m_listSelected) {
            switch (entity->GetType()) {
            case MX_ENTITY_LINE: {
                const CMXVertexList& v = static_cast<const CMXLine*>(entity)->m_mxVertices;
                names.push_back(v.m_arrVertex[0].y == v.m_arrVertex[1].y ? "L1" : "L2");
                break;
            }
            case MX_ENTITY_POLYGON:
                names.push_back("G");
                break;
            case MX_ENTITY_POINT:
                names.push_back("P");
                break;
            default:
                names.push_back("S");
            }
        }
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : " ") + name;
        return text;
    }
    static int PixelsDiffering(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
};

struct ShapePick
{
    const char* what;
    int shape;
    std::vector<std::pair<double, double>> clicks;
    bool bFinishWithRightButton;
    const char* picked;
};

const ShapePick kShapePicks[] = {
    {"rectangle", kSelectRectangle, {{15, 15}, {120, 85}}, false, "G L1 L2"},
    {"line string", kSelectLineString, {{50, 10}, {50, 90}, {120, 40}}, true, "G L1"},
    // A pentagon; the last click closes it on its first vertex.
    {"polygon", kSelectPolygon, {{15, 15}, {90, 15}, {110, 40}, {90, 85}, {15, 85}, {15, 15}}, false, "G L1 L2"},
};

} // namespace

// Each pick shape chosen in the first window and used in the second, the first window kept
// or closed before the clicks: the pick is drawn in the window clicked, the mouse moving
// between the clicks draws its rubber band there, and it takes what it covers.
TEST_F(WindowPicks, AShapeChosenInOneWindowPicksInTheWindowClickedEvenWhenTheFirstHasClosed)
{
    for (const bool bCloseFirst : {false, true})
        for (const ShapePick& c : kShapePicks) {
            SCOPED_TRACE(std::string(c.what) + (bCloseFirst ? ", the first window closed" : ", both windows open"));
            if (m_pFrame->ChildFrames().size() < 2)
                ASSERT_NO_FATAL_FAILURE(OpenSecondWindow());
            Activate(0);
            Choose(MX_ID_SELECT);
            Choose(c.shape);
            if (bCloseFirst)
                ASSERT_NO_FATAL_FAILURE(CloseWindow(0));
            const std::size_t nClicked = bCloseFirst ? 0 : 1;
            Activate(nClicked);
            CKartoviaView* clicked = View();
            const CMXSelect& select = Document()->GetSelect();
            for (std::size_t i = 0; i < c.clicks.size(); ++i) {
                const auto& [x, y] = c.clicks[i];
                Click(x, y);
                if (i + 1 < c.clicks.size()) {
                    MoveTo((x + c.clicks[i + 1].first) / 2, (y + c.clicks[i + 1].second) / 2);
                    // The band is on the clicked window's picture.
                    EXPECT_EQ(select.m_pDraw, &clicked->m_draw) << "click " << i;
                    EXPECT_EQ(select.m_nBandState, 0) << "click " << i;
                }
            }
            if (c.bFinishWithRightButton)
                Click(c.clicks.back().first, c.clicks.back().second, Qt::RightButton);
            EXPECT_EQ(Picked(), c.picked);
            EXPECT_EQ(select.m_nSelectState, MX_SELECT_DONE);
        }
}

// A rectangle begun in one window and finished in the other: the second window takes the
// pick, and the first is painted again without the band it showed.
TEST_F(WindowPicks, APickBegunInOneWindowIsFinishedInTheOtherAndLeavesNoBandBehind)
{
    ASSERT_NO_FATAL_FAILURE(OpenSecondWindow());
    Activate(0);
    Choose(MX_ID_SELECT);
    Choose(kSelectRectangle);
    CKartoviaView* first = View();
    first->repaint();
    const QImage clean = first->ClientImage().copy();
    Click(15, 15);
    MoveTo(100, 70);
    first->repaint();
    ASSERT_GT(PixelsDiffering(clean, first->ClientImage()), 0) << "the band is drawn in the first window";

    Activate(1);
    MoveTo(110, 80);
    Click(120, 85);
    EXPECT_EQ(Picked(), "G L1 L2");
    first->repaint();
    // The selection is drawn in both windows; the first shows no band (nor any other line
    // through the free corner of the rectangle the band ran to).
    const QPoint bandCorner = first->m_draw.WorldToDevice(CMXVertex(100, 15, 0));
    EXPECT_EQ(first->ClientImage().pixel(bandCorner), clean.pixel(bandCorner));
}

// A move under way in the first window (its object picked) goes on while a second window
// opens: the destination click in the first window moves the object.
TEST_F(WindowPicks, ANewWindowLeavesAMoveUnderWayInAnotherWindowToFinish)
{
    // The first click picks the line and gives the move its base point.
    Choose(kMove);
    Click(40, 50);
    ASSERT_EQ(Picked(), "L1");
    ASSERT_NO_FATAL_FAILURE(OpenSecondWindow());
    Activate(0);
    Click(40, 30);
    EXPECT_EQ(Picked(), "");
    bool bMoved = false;
    for (const CMXEntity* entity : Active()->FindSystemLayerByName("B")->m_mxEntityList)
        if (const auto* line = dynamic_cast<const CMXLine*>(entity); line && line->m_mxVertices.m_nCount == 2)
            bMoved |= std::abs(line->m_mxVertices.m_arrVertex[0].y - 30) < 1 &&
                      std::abs(line->m_mxVertices.m_arrVertex[1].y - 30) < 1;
    EXPECT_TRUE(bMoved);
}

// The window with a line being drawn closes and the map closes in the same pass of the event
// loop: the window is deleted after the document. Then the other order: the document freed
// under a live window with a line being drawn, which is then used and deleted.
TEST_F(WindowPicks, AWindowAndItsMapGoInEitherOrderWithoutReachingWhatIsGone)
{
    ASSERT_NO_FATAL_FAILURE(OpenSecondWindow());
    Activate(1);
    Choose(kInputLine);
    Click(20, 20);
    MoveTo(60, 60);
    ASSERT_TRUE(m_pFrame->ChildFrames().at(1)->close());
    Choose(MX_ID_FILE_CLOSE);
    EXPECT_EQ(Document(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_pFrame->ChildFrames().empty());

    // A view of a map without windows around it; the map goes first.
    auto document = std::make_unique<CKartoviaDoc>();
    ASSERT_TRUE(document->ReadDocument(Path("a.kvs"), 0));
    auto view = std::make_unique<CKartoviaView>(document.get());
    view->resize(400, 300);
    view->OnDocumentOpened(*document);
    view->OnCommand(MX_ID_VIEW_ZOOM_ALL);
    view->OnCommand(kInputLine);
    ASSERT_NE(view->Tool(MXToolSlot::Creation), nullptr);
    view->OnDraw();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, view->m_draw.WorldToDevice(CMXVertex(20, 20, 0)));
    ASSERT_TRUE(document->GetSnap().m_fnGetFirstVertex) << "the line tool offers its first vertex";
    document.reset();
    EXPECT_EQ(view->GetDocument(), nullptr);
    EXPECT_EQ(view->Tool(MXToolSlot::Creation), nullptr);
    QTest::mouseMove(view.get(), QPoint(200, 150));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(210, 160));
    view->repaint();
    view.reset();
}
