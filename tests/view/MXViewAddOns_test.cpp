// The small parts beside the view: the view's progress percentage, the socket notifier's
// events and the schema settings grid.
#include "Control/EstProgressCtrl.h"
#include "Control/MXPropertyGrid.h"
#include "Platform/UserMessages.h"
#include "app/MXSchemaGridDlg.h"
#include "app/MXSocketNotifier.h"
#include "view/MXViewProgressDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <vector>

TEST(ViewProgressDlg, PercentOfPositionInRange)
{
    // Each row works out as (pos - lower) * 100 / (upper - lower): -10 in -20..20 is 10 * 100 / 40
    // = 25. The row 5, 5, 5 has an empty range, which must give 0 and not divide by zero. In the
    // row of 2000000000 the product with 100 does not fit in 32 bits, so the calculation needs a
    // wider type to reach 100.
    const struct
    {
        int pos, lower, upper, percent;
    } cases[] = {{0, 0, 100, 0},    {50, 0, 200, 25}, {100, 0, 100, 100},
                 {150, 0, 100, 50}, {5, 5, 5, 0},     {2000000000, 0, 2000000000, 100},
                 {-10, -20, 20, 25}};
    for (const auto& c : cases)
        EXPECT_EQ(CMXViewProgressDlg::Percent(c.pos, c.lower, c.upper), c.percent) << c.pos << " " << c.upper;
    CMXViewProgressDlg dialog;
    dialog.SetRange(0, 40);
    dialog.SetPos(10);
    // The label is found by its object name, so renaming it makes findChild return null here.
    EXPECT_EQ(dialog.findChild<QLabel*>("1504")->text(), "25%");
}

// The merge's window says its percentage once, right of the bar: the bar paints none.
TEST(ViewProgressDlg, ShowsItsPercentageOnceRightOfTheBar)
{
    CMXViewProgressDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    dialog.SetRange(0, 100);
    dialog.SetPos(10);
    // Events are handled after each position so that the bar can paint at 10 before it moves to
    // 50.
    QCoreApplication::processEvents();
    dialog.SetPos(50);
    QCoreApplication::processEvents();
    CEstProgressCtrl* bar = dialog.ProgressCtrl();
    const auto* percent = dialog.findChild<QLabel*>("1504");
    EXPECT_EQ(percent->text(), "50%");
    const QRect barPlace = bar->geometry();
    const QRect percentPlace = percent->geometry();
    EXPECT_GE(percentPlace.left(), barPlace.right()) << "the percentage stands right of the bar";
    // The label's middle must lie within the bar's height, which puts the two on one row without
    // requiring equal heights.
    EXPECT_TRUE(percentPlace.center().y() >= barPlace.top() && percentPlace.center().y() <= barPlace.bottom());
    bar->grab();
    const QImage image = bar->grab().toImage();
    const QColor done = bar->palette().color(QPalette::Highlight);
    const QColor toDo = bar->palette().color(QPalette::Button);
    // Counts pixels that are neither the done nor the to-do colour. Text, a border or a blended
    // edge in another shade would raise it above 0.
    int nOther = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            nOther += image.pixelColor(x, y) != done && image.pixelColor(x, y) != toDo;
    EXPECT_EQ(nOther, 0) << "the bar paints no percentage of its own";
    dialog.DestroyWindow();
}

namespace {
// Keeps the message ids in order of arrival and drops both parameters, so the tests can ask only
// whether a message came.
class RecordingOwner : public IMXUserMessageTarget
{
public:
    std::intptr_t HandleUserMessage(int id, std::uintptr_t, std::intptr_t) override
    {
        m_ids.push_back(id);
        return 0;
    }
    std::vector<int> m_ids;
};

bool Has(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

TEST(SocketNotifier, ForwardsEventsAndNeverAsksTheOwnerToClose)
{
    // The owners are declared before the notifiers that point to them, so they are destroyed after
    // them.
    RecordingOwner serverOwner;
    RecordingOwner clientOwner;
    CMXSocketNotifier server(&serverOwner);
    // Port 0 lets the system pick a free port, which the client then reads from ServerPort().
    ASSERT_TRUE(server.Listen(0));
    CMXSocketNotifier client(&clientOwner);
    client.Connect(QStringLiteral("127.0.0.1"), server.ServerPort());
    QTcpSocket* accepted = nullptr;
    QElapsedTimer clock;
    clock.start();
    // Both ends live in this thread, so nothing arrives unless events are processed here. Connect
    // and accept may come in either order, hence the wait for both, for at most 5 seconds.
    while ((!accepted || !Has(clientOwner.m_ids, UWM_MX_SOCKET_CONNECT)) && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!accepted && Has(serverOwner.m_ids, UWM_MX_SOCKET_ACCEPT))
            accepted = server.NextPendingConnection();
    }
    ASSERT_NE(accepted, nullptr);
    accepted->write("x");
    accepted->flush();
    // Qt sends pending data before it closes the connection, so the byte goes out ahead of the
    // close.
    accepted->disconnectFromHost();
    clock.restart();
    while (!Has(clientOwner.m_ids, UWM_MX_SOCKET_CLOSE) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(Has(clientOwner.m_ids, UWM_MX_SOCKET_RECEIVE));
    EXPECT_TRUE(Has(clientOwner.m_ids, UWM_MX_SOCKET_CLOSE));
    // WM_CLOSE (0x0010) would close the owner window.
    EXPECT_FALSE(Has(clientOwner.m_ids, 0x0010));
    delete accepted;
}

TEST(SchemaGridDlg, DocumentSettingsCategory)
{
    CMXSchemaGridDlg dialog;
    dialog.FillDocumentSettings();
    CMXPropertyGrid& grid = dialog.Grid();
    // Asserted, not expected, because the lines below use the item without a null check.
    ASSERT_EQ(grid.topLevelItemCount(), 1);
    QTreeWidgetItem* category = grid.topLevelItem(0);
    EXPECT_EQ(CMXPropertyGrid::Caption(category), "Document Settings");
    ASSERT_EQ(category->childCount(), 3);
    EXPECT_EQ(CMXPropertyGrid::Caption(category->child(0)), "SaveOnClose");
    EXPECT_EQ(CMXPropertyGrid::Value(category->child(0)), 1);
    EXPECT_EQ(CMXPropertyGrid::Caption(category->child(2)), "WindowSize");
}
