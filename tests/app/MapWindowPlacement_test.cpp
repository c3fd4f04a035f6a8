// Map windows that are not maximized, as the operator meets them on the screen sizes
// operators have (run again at 1024 x 768 and 1600 x 1000): 보기 → New Window and the
// restore button leave every window wholly inside the client area, large enough to work
// in and cascaded; a new window opened while they are restored opens the same way; the
// windows of one map are told apart by their titles.
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <set>
#include <utility>

namespace {

class MapWindowPlacement : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        ASSERT_NE(Start({Path("a.kvs")}), nullptr);
        m_pFrame->showMaximized();
        QCoreApplication::processEvents();
    }
    void NewWindow()
    {
        Choose(MX_ID_WINDOW_NEW);
        QCoreApplication::processEvents();
    }
    QMdiArea* Area() const { return m_pFrame->findChild<QMdiArea*>(QStringLiteral("MDIClient")); }
    QStringList Titles() const
    {
        QStringList titles;
        for (CChildFrame* child : m_pFrame->ChildFrames())
            titles << child->windowTitle();
        return titles;
    }
    // Every map window shown, restored, wholly inside the client area, at least a third of
    // it each way, and no two at one place.
    void ExpectRoomyAndCascaded(const char* step) const
    {
        SCOPED_TRACE(step);
        const QRect client = Area()->viewport()->rect();
        std::set<std::pair<int, int>> corners;
        for (CChildFrame* child : m_pFrame->ChildFrames()) {
            SCOPED_TRACE(child->windowTitle().toStdString());
            ASSERT_TRUE(child->isVisible());
            EXPECT_FALSE(child->isMaximized());
            const QRect placed = child->geometry();
            EXPECT_TRUE(client.contains(placed))
                << "client " << client.width() << "x" << client.height() << ", window at " << placed.x() << ","
                << placed.y() << " " << placed.width() << "x" << placed.height();
            EXPECT_GE(placed.width() * 3, client.width());
            EXPECT_GE(placed.height() * 3, client.height());
            // The map itself has room, not only the title bar.
            EXPECT_GE(child->View()->height() * 4, client.height());
            EXPECT_TRUE(corners.insert({placed.x(), placed.y()}).second) << "two windows at one place";
        }
    }
};

} // namespace

TEST_F(MapWindowPlacement, NewWindowThenRestoreGivesEveryWindowRoomCascadedInsideTheClientArea)
{
    ASSERT_EQ(m_pFrame->ChildFrames().size(), 1u);
    EXPECT_EQ(Titles(), QStringList{"a.kvs"});
    NewWindow();
    ASSERT_EQ(m_pFrame->ChildFrames().size(), 2u);
    EXPECT_EQ(Titles(), (QStringList{"a.kvs:1", "a.kvs:2"}));

    // The operator presses the restore button of the window in front.
    m_pFrame->ActiveChildFrame()->showNormal();
    QCoreApplication::processEvents();
    for (CChildFrame* child : m_pFrame->ChildFrames())
        if (child->isMaximized())
            child->showNormal();
    QCoreApplication::processEvents();
    ExpectRoomyAndCascaded("restored");

    // A window opened while the others are restored.
    NewWindow();
    ASSERT_EQ(m_pFrame->ChildFrames().size(), 3u);
    ExpectRoomyAndCascaded("a third window");
    EXPECT_EQ(Titles(), (QStringList{"a.kvs:1", "a.kvs:2", "a.kvs:3"}));

    // One window of the map left: its title is the map's name alone again.
    for (int i = 0; i < 2; ++i) {
        m_pFrame->ChildFrames().back()->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(m_pFrame->ChildFrames().size(), 1u);
    EXPECT_EQ(Titles(), QStringList{"a.kvs"});
}

TEST_F(MapWindowPlacement, AWindowMaximizedBeforeTheMainWindowHadItsSizeIsRestoredWithRoom)
{
    // The map opened maximized; the main window then changes its size (a smaller screen,
    // the operator's own size) before the map window is restored.
    m_pFrame->showNormal();
    m_pFrame->resize(700, 520);
    QCoreApplication::processEvents();
    m_pFrame->ActiveChildFrame()->showNormal();
    QCoreApplication::processEvents();
    ExpectRoomyAndCascaded("restored in a smaller main window");
}
