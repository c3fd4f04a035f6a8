// The drawing channel: byte sequences of an outside program, framed into commands and
// performed in the map view as the operator's clicks would be; malformed input changes
// nothing.
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "../Vector/SeedFileTestSupport.h"
#include "Control/MXFileDialog.h"
#include "DuringMergeSupport.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXMailslotChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// Client side of the wire format.
struct Bytes
{
    std::string data;
    Bytes& Code(std::uint16_t code)
    {
        data.push_back(char(code & 0xFF));
        data.push_back(char(code >> 8));
        return *this;
    }
    Bytes& Double(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            data.push_back(char((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Vertex(double x, double y, double z) { return Double(x).Double(y).Double(z); }
    Bytes& Length(std::int32_t n)
    {
        const auto u = static_cast<std::uint32_t>(n);
        for (int i = 0; i < 4; ++i)
            data.push_back(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Text(const std::string& utf8)
    {
        const std::string cp949 = CMXEncoding::ToCp949(utf8);
        Length(std::int32_t(cp949.size()));
        data += cp949;
        return *this;
    }
};

std::vector<MXMailslotCommand> ReadAll(const std::string& bytes, std::size_t nPiece, bool& bMalformed)
{
    CMXMailslotReader reader;
    std::vector<MXMailslotCommand> commands;
    bMalformed = false;
    for (std::size_t i = 0; i < bytes.size(); i += nPiece) {
        reader.Append(bytes.data() + i, std::min(nPiece, bytes.size() - i));
        MXMailslotCommand command;
        for (;;) {
            const auto status = reader.Next(command);
            if (status == CMXMailslotReader::Status::Command) {
                commands.push_back(command);
                continue;
            }
            if (status == CMXMailslotReader::Status::Malformed)
                bMalformed = true;
            break;
        }
        if (bMalformed)
            break;
    }
    return commands;
}

} // namespace

TEST(MailslotReader, FramesCommandsFromAnyPieces)
{
    const std::string bytes = Bytes()
                                  .Code(28)
                                  .Code(29)
                                  .Vertex(1.5, -2, 3)
                                  .Code(58)
                                  .Text("도로")
                                  .Code(59)
                                  .Vertex(0, 0, 0)
                                  .Vertex(10, 20, 0)
                                  .Code(61)
                                  .Vertex(4, 5, 6)
                                  .Text("7217")
                                  .Code(999)
                                  .data;
    for (std::size_t piece : {std::size_t(1), std::size_t(3), bytes.size()}) {
        bool bMalformed = true;
        const auto commands = ReadAll(bytes, piece, bMalformed);
        EXPECT_FALSE(bMalformed);
        ASSERT_EQ(commands.size(), 6u) << piece;
        EXPECT_EQ(commands[1].vertex.x, 1.5);
        EXPECT_EQ(commands[1].vertex.y, -2.0);
        EXPECT_EQ(commands[2].text, "도로");
        EXPECT_EQ(commands[3].rect.m_vtMax.y, 20.0);
        EXPECT_EQ(commands[4].text, "7217");
        EXPECT_EQ(commands[4].vertex.z, 6.0);
        EXPECT_EQ(commands[5].nCode, 999);
    }
}

TEST(MailslotReader, RejectsMalformedAndKeepsIncompleteCommands)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* what;
        std::string bytes;
        bool bMalformed;
        std::size_t nCommands;
    } cases[] = {
        {"negative length", Bytes().Code(58).Length(-1).data, true, 0},
        {"length over 4 KB", Bytes().Code(58).Length(4097).data, true, 0},
        {"longest text", Bytes().Code(58).Length(4096).data + std::string(4096, 'a'), false, 1},
        {"not a number", Bytes().Code(29).Vertex(1, nan, 0).data, true, 0},
        {"infinite corner", Bytes().Code(59).Vertex(0, 0, 0).Vertex(inf, 1, 0).data, true, 0},
        {"past the coordinate limit", Bytes().Code(27).Vertex(1, 2, -2e12).data, true, 0},
        {"short vertex", Bytes().Code(29).Double(1).Double(2).data, false, 0},
        {"short text", Bytes().Code(58).Length(10).data + "abc", false, 0},
        {"half a code", std::string(1, char(28)), false, 0},
        {"good then bad", Bytes().Code(27).Vertex(1, 2, 3).Code(61).Vertex(1, 2, 3).Length(-5).data, true, 1},
    };
    for (const auto& c : cases) {
        bool bMalformed = false;
        EXPECT_EQ(ReadAll(c.bytes, 7, bMalformed).size(), c.nCommands) << c.what;
        EXPECT_EQ(bMalformed, c.bMalformed) << c.what;
    }
}

namespace {

// A document with layers "road" (active), "7217", "7132" and "ca002" and the symbol "7217",
// in a view of 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewMailslot : public CTempFolderTest
{
public:
    ViewMailslot() : CTempFolderTest("mailslot_"), m_view(&m_doc)
    {
        MXSetWhiteBackground(true);
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        m_pRoad = AddLayer(*m_pDataSet, *group, "road");
        m_pBench = AddLayer(*m_pDataSet, *group, "7217");
        m_pBenchLabel = AddLayer(*m_pDataSet, *group, "7132");
        m_pDataSet->m_nActiveLayerId = m_pRoad->m_nLayerId;
        auto* symbol = new CMXSymbol;
        symbol->m_pszName = "7217";
        m_pDataSet->AddSymbol(symbol);
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    ~ViewMailslot() override { m_view.EndCurrentTool(); }

    void Send(const Bytes& bytes)
    {
        bool bMalformed = false;
        for (const MXMailslotCommand& command : ReadAll(bytes.data, bytes.data.size(), bMalformed))
            m_view.OnMailslotCommand(command);
    }
    template <class T> std::vector<T*> Entities(const CMXSystemLayer* layer) const
    {
        std::vector<T*> entities;
        for (CMXEntity* entity : layer->m_mxEntityList)
            entities.push_back(static_cast<T*>(entity));
        return entities;
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pRoad = nullptr;
    CMXSystemLayer* m_pBench = nullptr;
    CMXSystemLayer* m_pBenchLabel = nullptr;
};

} // namespace

TEST_F(ViewMailslot, PolylinesPolygonsAndPointsAreDrawnAsByClicks)
{
    // 28, three vertices, 30: a polyline of three vertices; the next 29 starts another.
    Send(Bytes().Code(28).Code(29).Vertex(10, 10, 1).Code(29).Vertex(50, 10, 2).Code(29).Vertex(50, 40, 3).Code(30));
    auto lines = Entities<CMXLine>(m_pRoad);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->GetType(), MX_ENTITY_LINE);
    ASSERT_EQ(lines[0]->m_mxVertices.GetCount(), 3);
    EXPECT_EQ(lines[0]->m_mxVertices.m_arrVertex[2].x, 50.0);
    EXPECT_EQ(lines[0]->m_mxVertices.m_arrVertex[2].y, 40.0);
    EXPECT_EQ(m_view.m_bMailslotFigureDone, 1);
    Send(Bytes().Code(29).Vertex(100, 10, 0).Code(29).Vertex(120, 10, 0).Code(47));
    EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 2);

    // 45 four times, 46: a closed polygon whose last vertex is the first.
    Send(Bytes()
             .Code(45)
             .Vertex(10, 50, 0)
             .Code(45)
             .Vertex(60, 50, 0)
             .Code(45)
             .Vertex(60, 90, 0)
             .Code(45)
             .Vertex(10, 90, 0)
             .Code(46));
    ASSERT_EQ(m_pRoad->m_mxEntityList.GetCount(), 3);
    CMXEntity* last = nullptr;
    for (CMXEntity* entity : m_pRoad->m_mxEntityList)
        last = entity;
    ASSERT_EQ(last->GetType(), MX_ENTITY_POLYGON);
    const CMXVertexList* ring = static_cast<CMXPolygon*>(last)->GetRing(0);
    ASSERT_EQ(ring->GetCount(), 5);
    EXPECT_EQ(ring->m_arrVertex[4].x, 10.0);
    EXPECT_EQ(ring->m_arrVertex[4].y, 50.0);
    EXPECT_EQ(m_view.m_nMailslotCode, 46);

    // 27 alone makes a point.
    Send(Bytes().Code(27).Vertex(150, 70, 0));
    EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 4);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_POINT);
}

TEST_F(ViewMailslot, LayerWindowAndLabelledSymbol)
{
    Send(Bytes().Code(58).Text("없는레이어"));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"[없는레이어] 시스템 레이어가 존재하지 않습니다"});
    EXPECT_EQ(m_pDataSet->m_nActiveLayerId, m_pRoad->m_nLayerId);

    // The view window of the active data set only.
    auto* reference = new CMXVectorEngine;
    reference->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 1, 1);
    m_doc.GetMapFileSet().Add(reference);
    Send(Bytes().Code(59).Vertex(5, 6, 0).Vertex(25, 36, 0));
    EXPECT_EQ(m_pDataSet->m_mxPriorityList.m_mxViewWindow.m_vtMax.y, 36.0);
    EXPECT_EQ(reference->m_mxPriorityList.m_mxViewWindow.m_vtMax.y, 1.0);
    Send(Bytes().Code(59).Vertex(0, 0, 0).Vertex(200, 100, 0));
    m_view.OnDraw();

    // "7217": the symbol, and its height one unit up and right on "7132" in style SYSTEM of
    // size 5; the active layer is "7217" again afterwards.
    Send(Bytes().Code(58).Text("7217"));
    EXPECT_EQ(m_pDataSet->m_nActiveLayerId, m_pBench->m_nLayerId);
    Send(Bytes().Code(60).Vertex(100, 50, 123.46));
    const auto symbols = Entities<CMXSymbolEntity>(m_pBench);
    ASSERT_EQ(symbols.size(), 1u);
    ASSERT_EQ(symbols[0]->GetType(), MX_ENTITY_SYMBOL);
    EXPECT_EQ(symbols[0]->m_vtInsertion.x, 100.0);
    const auto labels = Entities<CMXText>(m_pBenchLabel);
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(labels[0]->GetType(), MX_ENTITY_TEXT);
    EXPECT_EQ(labels[0]->m_pszText, "123.5");
    EXPECT_NEAR(labels[0]->m_vtInsertion.x, 101.0, 0.6);
    EXPECT_NEAR(labels[0]->m_vtInsertion.y, 51.0, 0.6);
    const CMXTextStyle* style = m_pDataSet->FindTextStyleById(labels[0]->m_nTextStyleId);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->m_pszStyleName, "SYSTEM");
    EXPECT_EQ(style->m_dHeight, 5.0);
    EXPECT_EQ(m_pDataSet->m_nActiveLayerId, m_pBench->m_nLayerId);

    // No symbol named like the active layer: nothing is placed.
    Send(Bytes().Code(58).Text("road").Code(60).Vertex(20, 20, 1));
    EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 0);
}

TEST_F(ViewMailslot, LocalSocketCarriesCommandsAndDropsMalformedOnes)
{
    const QString path = QString::fromStdString((m_dir / "Test").string());
    ASSERT_TRUE(m_view.OpenMailslot(path));
    // A second listener on the same name is refused, as a second mailslot would be.
    CKartoviaView other(&m_doc);
    EXPECT_FALSE(other.OpenMailslot(path));

    auto runUntil = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    {
        QLocalSocket client;
        client.connectToServer(path);
        ASSERT_TRUE(client.waitForConnected(2000));
        // Written in two pieces: the command waits for its second half.
        const std::string bytes = Bytes().Code(27).Vertex(30, 30, 0).data;
        client.write(bytes.data(), 10);
        client.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 0);
        client.write(bytes.data() + 10, qint64(bytes.size() - 10));
        client.flush();
        EXPECT_TRUE(runUntil([&] { return m_pRoad->m_mxEntityList.GetCount() == 1; }));

        // A text length out of range ends the connection; the map stays as it was.
        const std::string bad = Bytes().Code(58).Length(-7).data;
        client.write(bad.data(), qint64(bad.size()));
        client.flush();
        EXPECT_TRUE(runUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 1);
        EXPECT_EQ(m_pDataSet->m_nActiveLayerId, m_pRoad->m_nLayerId);
    }
    {
        // A command cut short by the client's end is dropped.
        QLocalSocket client;
        client.connectToServer(path);
        ASSERT_TRUE(client.waitForConnected(2000));
        const std::string bytes = Bytes().Code(62).Vertex(40, 40, 0).data;
        client.write(bytes.data(), 20);
        client.flush();
        client.disconnectFromServer();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 1);
    }
    EXPECT_TRUE(MXIsSameUserPeer(-1) == false);
}

TEST_F(ViewMailslot, ChannelClosedWhileAClientIsConnectedEndsCleanly)
{
    const QString path = QString::fromStdString((m_dir / "Open").string());
    auto server = std::make_unique<CMXMailslotServer>([](const MXMailslotCommand&) {});
    ASSERT_TRUE(server->Listen(path));
    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(2000));
    // Let the server take the connection, then take the server down under it.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    server.reset();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NE(client.state(), QLocalSocket::ConnectedState);
}

namespace {

// Another program on the machine: a child process that connects to the channel, writes
// the bytes and holds the connection until told to go (its pipe closes).
class PeerProcess
{
public:
    PeerProcess(const std::string& path, const std::string& bytes)
    {
        int go[2];
        if (::pipe(go) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(go[1]);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) [[maybe_unused]]
                const auto n = ::write(fd, bytes.data(), bytes.size());
            char c = 0;
            [[maybe_unused]] const auto n = ::read(go[0], &c, 1);
            ::_exit(0);
        }
        ::close(go[0]);
        m_nGo = go[1];
    }
    ~PeerProcess()
    {
        if (m_nGo >= 0)
            ::close(m_nGo);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_nGo = -1;
};

bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST_F(ViewMailslot, ChannelEndedByItsOwnCommandTouchesNothingOfItAfterwards)
{
    const std::string path = (m_dir / "Ending").string();
    std::unique_ptr<CMXMailslotServer> server;
    int nCommands = 0;
    // The map window closes on the first command, with more of the peer's bytes waiting.
    server = std::make_unique<CMXMailslotServer>([&](const MXMailslotCommand&) {
        ++nCommands;
        server.reset();
    });
    ASSERT_TRUE(server->Listen(QString::fromStdString(path)));
    PeerProcess peer(path, Bytes().Code(27).Vertex(1, 1, 0).Code(27).Vertex(2, 2, 0).Code(28).data);
    ASSERT_TRUE(peer.Started());
    EXPECT_TRUE(RunUntil([&] { return !server; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(nCommands, 1);
}

TEST_F(ViewMailslot, MapWindowClosingWhileOtherProgramsAreConnectedEndsCleanly)
{
    const std::string path = (m_dir / "Shared").string();
    auto view = std::make_unique<CKartoviaView>(&m_doc);
    view->resize(200, 100);
    view->OnInitialUpdate();
    ASSERT_TRUE(view->OpenMailslot(QString::fromStdString(path)));
    // One program has drawn a point and left a command half written; a second one is
    // connected in this process.
    PeerProcess peer(path, Bytes().Code(27).Vertex(30, 30, 0).Code(27).Vertex(40, 40, 0).data.substr(0, 40));
    ASSERT_TRUE(peer.Started());
    QLocalSocket second;
    second.connectToServer(QString::fromStdString(path));
    ASSERT_TRUE(second.waitForConnected(2000));
    EXPECT_TRUE(RunUntil([&] { return m_pRoad->m_mxEntityList.GetCount() == 1; }));
    // The window goes with both connections open; their ends reach nothing of it.
    view->EndCurrentTool();
    view.reset();
    second.write("\x1b\x00", 2);
    second.flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_TRUE(RunUntil([&] { return second.state() != QLocalSocket::ConnectedState; }));
    EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 1);
}

TEST_F(ViewMailslot, ACommandArrivingDuringAMergeWaitsAndThenActsOnTheMergedMap)
{
    // The file merged brings the layer "merged", which the map does not have yet.
    {
        CMXVectorEngine file;
        CMXSystemLayer* merged = AddLayer(file, *AddGroup(file, "g2"), "merged");
        file.AddEntity(MakePoint(merged->m_nLayerId, 5, 5));
        ASSERT_TRUE(WriteSeedFileAt(file, (m_dir / "more.kvs").string()));
    }
    const QString path = QString::fromStdString((m_dir / "Test").string());
    ASSERT_TRUE(m_view.OpenMailslot(path));
    QLocalSocket client;
    int nHeld = 0;
    CWhileMerging merge(CWhileMerging::Moment::Writing, [&] {
        // The other program makes "merged" the active layer and puts a point on it.
        client.connectToServer(path);
        ASSERT_TRUE(client.waitForConnected(2000));
        const std::string bytes = Bytes().Code(58).Text("merged").Code(27).Vertex(70, 70, 0).data;
        client.write(bytes.data(), qint64(bytes.size()));
        client.flush();
        EXPECT_TRUE(RunUntil([&] { return m_view.HeldWorkCount() == 2; }));
        nHeld = m_view.HeldWorkCount();
        // Nothing changed: the commands wait for the merge. Acting now, 58 would make
        // "merged" active (the merge may have written it already) or say it is missing,
        // and the point would stand on the active layer. The merge writes none of "road".
        EXPECT_TRUE(m_view.IsMapHeld());
        EXPECT_EQ(m_pDataSet->m_nActiveLayerId, m_pRoad->m_nLayerId);
        EXPECT_EQ(m_pRoad->m_mxEntityList.GetCount(), 0);
        EXPECT_TRUE(m_prompts.ShownTexts().empty());
    });
    CMXScriptedFileChooser chooser;
    chooser.PushPath((m_dir / "more.kvs").string());
    EXPECT_TRUE(m_view.OnCommand(30003));
    EXPECT_TRUE(merge.Ran());
    EXPECT_EQ(nHeld, 2);
    // After the merge they act on the merged map: its layer is there to be made active.
    EXPECT_TRUE(RunUntil([&] { return m_view.HeldWorkCount() == 0; }));
    const CMXSystemLayer* merged = m_pDataSet->FindSystemLayerByName("merged");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(m_pDataSet->m_nActiveLayerId, merged->m_nLayerId);
    ASSERT_EQ(merged->m_mxEntityList.GetCount(), 2);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

namespace {

// Answers a prompt only once the drawing channel's command has arrived: a client writes
// it while the prompt is open, and the prompt's own event loop takes it in.
class CAnswerAfterCommand : public IMXPromptResponder
{
public:
    CAnswerAfterCommand(CKartoviaView& view, QLocalSocket& client, std::string bytes)
        : m_view(view), m_client(client), m_bytes(std::move(bytes)), m_previous(MXPromptResponder())
    {
        MXSetPromptResponder(this);
    }
    ~CAnswerAfterCommand() override { MXSetPromptResponder(m_previous); }
    CAnswerAfterCommand(const CAnswerAfterCommand&) = delete;
    CAnswerAfterCommand& operator=(const CAnswerAfterCommand&) = delete;

    MXPromptAnswer Answer(const MXPromptRequest& request) override
    {
        m_shown.push_back(request.text);
        m_client.write(m_bytes.data(), qint64(m_bytes.size()));
        m_client.flush();
        m_bArrived = RunUntil([this] { return m_view.HeldWorkCount() == 1; });
        m_fnUnderTheBox();
        return MXPromptAnswer::Ok;
    }

    std::vector<std::string> m_shown;
    bool m_bArrived = false;
    // What the test looks at while the box is still open.
    std::function<void()> m_fnUnderTheBox = [] {};

private:
    CKartoviaView& m_view;
    QLocalSocket& m_client;
    std::string m_bytes;
    IMXPromptResponder* m_previous;
};

} // namespace

// The resize tool refuses a target on its own base point with a message box; a point the
// other program sends meanwhile neither ends the tool nor lands in the map under the open
// box. Once the box is answered the point acts, as the next thing after the answer.
TEST_F(ViewMailslot, ACommandArrivingUnderAToolsMessageBoxWaitsForTheAnswer)
{
    auto* line = new CMXLine;
    line->m_nLayerId = m_pRoad->m_nLayerId;
    line->m_mxVertices.AddXYZ(20, 50, 0);
    line->m_mxVertices.AddXYZ(80, 50, 0);
    m_pDataSet->AddEntity(line);
    m_view.OnDraw();
    const QString path = QString::fromStdString((m_dir / "Test").string());
    ASSERT_TRUE(m_view.OpenMailslot(path));
    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(2000));

    const QPoint onLine = m_view.m_draw.WorldToDevice(CMXVertex(50, 50, 0));
    ASSERT_TRUE(m_view.OnCommand(30112));
    m_view.OnLButtonDown({}, onLine, Qt::LeftButton); // picks the line; its base point
    CAnswerAfterCommand answer(m_view, client, Bytes().Code(27).Vertex(150, 70, 0).data);
    int nUnderTheBox = -1;
    short nModeUnderTheBox = 0;
    answer.m_fnUnderTheBox = [&] {
        nUnderTheBox = m_pRoad->m_mxEntityList.GetCount();
        nModeUnderTheBox = m_view.m_nMode;
    };
    m_view.OnLButtonDown({}, onLine, Qt::LeftButton); // the target on the base point: refused
    ASSERT_EQ(answer.m_shown.size(), 1u);
    EXPECT_TRUE(answer.m_bArrived);
    EXPECT_EQ(nUnderTheBox, 1);
    EXPECT_EQ(nModeUnderTheBox, MX_MODE_RESIZE);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_RESIZE);
    EXPECT_TRUE(RunUntil([&] { return m_view.HeldWorkCount() == 0; }));
    ASSERT_EQ(m_pRoad->m_mxEntityList.GetCount(), 2);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_POINT);
    const auto* point = dynamic_cast<const CMXPoint*>(*std::prev(m_pRoad->m_mxEntityList.end()));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_vtPoint.x, 150.0);
    EXPECT_EQ(point->m_vtPoint.y, 70.0);
}
