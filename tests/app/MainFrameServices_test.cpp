#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "DocumentTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXTransformEntity.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/ChildFrame.h"
#include "app/MXFrameLayout.h"
#include "app/XTPActiveLayerToolBar.h"

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <cfloat>

namespace {

// A map view that records what the frame and the document ask of it.
class CRecordingView : public QWidget, public IMXUserMessageTarget, public IMXCommandTarget, public IMXDocumentView
{
public:
    // One recorded message. The defaulted equality compares all three fields, which lets a test
    // match a whole sequence, order included, with one vector comparison.
    struct Message
    {
        int id;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool operator==(const Message&) const = default;
    };
    std::intptr_t HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        m_messages.push_back({id, wParam, lParam});
        // 42 is a marker: a test that gets it back from the frame knows the view's own answer was
        // passed through, not a 0 or 1 made by the frame.
        return 42;
    }
    bool OnCommand(int id) override
    {
        m_commands.push_back(id);
        return true;
    }
    bool OnUpdateCommand(int, bool&, bool&) override { return false; }
    void OnDocumentOpened(CKartoviaDoc& document) override { m_pOpened = &document; }
    void OnDataSetLeaving(CMXVectorEngine&) override {}

    std::vector<Message> m_messages;
    std::vector<int> m_commands;
    // Stays null until the document announces itself, so a set pointer proves the view was told of
    // the opening.
    CKartoviaDoc* m_pOpened = nullptr;
};

// A pane that records what the frame tells it.
class CRecordingPane : public QWidget, public IMXFrameClient
{
public:
    void OnMapFileSetChanged(CMXMapFileSet* set) override { Note("set", set); }
    void RebuildLayers(const CMXUserLayerList* list) override { Note("rebuild", list); }
    void RefillLayerLists(const CMXUserLayerList* list) override { Note("refill", list); }
    void OnDrawAttributeChanged(CMXVectorEngine* dataSet, int nKind) override
    {
        // The kind number becomes part of the event name, so a wrong kind fails the comparison as
        // well as a wrong data set: line width is expected as "attribute8".
        Note("attribute" + std::to_string(nKind), dataSet);
    }
    void OnSymbolsChanged(CMXVectorEngine* dataSet) override { Note("symbols", dataSet); }
    void OnDataSetActivated(CMXVectorEngine* dataSet) override { Note("activated", dataSet); }
    void OnDocumentCleared() override { Note("cleared", nullptr); }
    void OnIndexRedraw(bool bRebuild) override { Note(bRebuild ? "index1" : "index0", nullptr); }
    void OnLastPoint(const CMXVertex& point) override
    {
        // Only x is recorded, cut to a whole number: a point at (12, 0, 0) is noted as "point12".
        Note("point" + std::to_string(static_cast<int>(point.x)), nullptr);
    }
    void OnResetEntityInfo() override { Note("reset", nullptr); }
    void OnDataSetLeaving(CMXVectorEngine*) override {}

    // Keeps the bare address as an identity to compare; it is not read through, so an entry may
    // outlast the object it names.
    void Note(const std::string& what, const void* object) { m_events.push_back({what, object}); }
    std::vector<std::pair<std::string, const void*>> m_events;
};

// Fixture that owns one shown frame with recording parts. The frame sits behind a pointer because
// its factories must be set before it is built, and because a test may need to replace it.
class MainFrameServices : public DocumentTest
{
protected:
    MainFrameServices()
    {
        // Both factories are static and must be in place before the frame is constructed. Each one
        // also stores what it creates in the fixture, which is how the tests reach widgets that
        // the frame owns.
        CChildFrame::SetViewFactory([this](CChildFrame&) { return m_pView = new CRecordingView; });
        CMainFrame::SetPaneFactory(MX_PANE_LAYER, [this](CMainFrame&) { return m_pPane = new CRecordingPane; });
        m_pFrame = std::make_unique<CMainFrame>();
        m_pFrame->show();
        // Sends log lines to the test's own folder, where they can be read back.
        m_pFrame->SetLogFilePath(Path("Log.txt"));
    }
    ~MainFrameServices() override
    {
        // The frame goes first, while its factories are still valid. Then the factories are
        // cleared, because their lambdas hold this fixture's address and static storage would
        // carry it into the next test.
        m_pFrame.reset();
        CChildFrame::SetViewFactory(nullptr);
        CMainFrame::SetPaneFactory(MX_PANE_LAYER, nullptr);
    }

    CMainFrame& Frame() { return *m_pFrame; }
    // Calls the frame's handler directly, so the answer is there on return and no event loop is
    // needed. Addresses travel as integers in either parameter; the object behind one must live at
    // least until the call returns.
    std::intptr_t Send(int id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0)
    {
        return Frame().HandleUserMessage(id, wParam, lParam);
    }
    // Opens "main.kvs" with roads/A, roads/B and two points.
    CKartoviaDoc& OpenMain()
    {
        // The seed file is written only when absent, so a second call in the same test opens the
        // file as it then stands instead of resetting it.
        if (!fs::exists(m_dir / "main.kvs")) {
            EXPECT_TRUE(WriteSeedFile({MakeRoads(m_dir / "main.kvs", {{1, 2}, {30, 40}})}));
        }
        // The mode serves a single open and falls back afterwards, so it has to be set again
        // before each call.
        Frame().m_nOpenMode = 2;
        EXPECT_TRUE(Frame().OpenDocumentFile(Path("main.kvs")));
        return *Frame().GetOpenDocument();
    }
    std::string CommandText() { return PrintedCommandLines(Frame()).toStdString(); }

    std::unique_ptr<CMainFrame> m_pFrame;
    // Borrowed pointers: the widgets belong to the frame and die with it. The view stays null
    // until a map window is made, and each new window makes this point to its own view.
    CRecordingView* m_pView = nullptr;
    CRecordingPane* m_pPane = nullptr;
};

TEST_F(MainFrameServices, EveryQueryAnswersItsObjectOrNullWithoutADocument)
{
    // The dialog must be registered before a frame is built to have it, so the fixture's frame is
    // replaced here. The registration is static too, and is removed at once to keep it out of
    // frames built by later tests.
    CMainFrame::RegisterModelessDialog(386, [](CMainFrame&, QWidget*) { return new QDialog; });
    m_pFrame = std::make_unique<CMainFrame>();
    CMainFrame::RegisterModelessDialog(386, nullptr);
    m_pFrame->show();

    // Messages expected to answer 0 while no document is open. They are sent before the map is
    // opened, since afterwards several of them answer with an object.
    const std::vector<int> queries = {UWM_MX_REDRAW_VIEW,     UWM_MX_GET_ACTIVE_DATA_SET, UWM_MX_FIND_DATA_SET_BY_PATH,
                                      UWM_MX_GET_SELECT,      UWM_MX_GET_UNDO_MANAGER,    UWM_MX_GET_DATA_SET,
                                      UWM_MX_MAILSLOT_COMMAND};
    const std::string path = Path("main.kvs");
    for (const int id : queries) {
        SCOPED_TRACE(id);
        // Only the path search reads its parameter as text, so it gets a real string even here;
        // the others take 0.
        const std::uintptr_t wParam =
            id == UWM_MX_FIND_DATA_SET_BY_PATH ? reinterpret_cast<std::uintptr_t>(path.c_str()) : 0;
        EXPECT_EQ(Send(id, wParam), 0);
    }
    // This query depends on the frame alone, so it gives the dialog's address even with no
    // document. The next check rules out that both sides match merely by being null.
    EXPECT_EQ(Send(UWM_MX_GET_CLASSIFY_RESULT_DLG), reinterpret_cast<std::intptr_t>(Frame().ModelessDialog(386)));
    EXPECT_NE(Frame().ModelessDialog(386), nullptr);

    CKartoviaDoc& document = OpenMain();
    CMXVectorEngine* active = document.GetActiveVectorEngine();
    ASSERT_NE(active, nullptr);
    // The path is matched ignoring case; the text is the sender's and only read.
    std::string shouted = path;
    for (char& c : shouted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Each row pairs a query with the address it must return. For the data set number only the low
    // 16 bits count: 0x10000 leaves 0 and finds the first set, while 7 matches nothing and gives
    // null.
    const struct
    {
        int id;
        std::uintptr_t wParam;
        const void* answer;
    } answers[] = {
        {UWM_MX_GET_ACTIVE_DATA_SET, 0, active},
        {UWM_MX_FIND_DATA_SET_BY_PATH, reinterpret_cast<std::uintptr_t>(shouted.c_str()), active},
        {UWM_MX_GET_SELECT, 0, &document.GetSelect()},
        {UWM_MX_GET_UNDO_MANAGER, 0, &document.GetUndoManager()},
        {UWM_MX_GET_DATA_SET, 0, active},
        {UWM_MX_GET_DATA_SET, 0x10000, active}, // the number is 16 bits
        {UWM_MX_GET_DATA_SET, 7, nullptr},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.id);
        EXPECT_EQ(Send(a.id, a.wParam), reinterpret_cast<std::intptr_t>(a.answer));
    }

    // The view was prepared for the map and shown all of it; redraws and drawing
    // channel notices go on to it.
    ASSERT_NE(m_pView, nullptr);
    EXPECT_EQ(m_pView->m_pOpened, &document);
    // The whole command list is compared, so opening a map must send the view exactly one command,
    // the zoom to the full extent.
    EXPECT_EQ(m_pView->m_commands, std::vector<int>{MX_ID_VIEW_ZOOM_ALL});
    // The redraw answers 1 from the frame itself, although the view returned 42, and reaches the
    // view under another number, MX_WM_USER + 3. The mailslot message keeps its number and
    // parameters and brings back the view's 42.
    EXPECT_EQ(Send(UWM_MX_REDRAW_VIEW, 1, 0), 1);
    EXPECT_EQ(Send(UWM_MX_MAILSLOT_COMMAND, 5, 6), 42);
    // The menu command ends in the same view message as the redraw request above, which is why the
    // expected list holds that entry twice.
    Frame().OnCommand(MX_ID_REDRAW);
    EXPECT_EQ(m_pView->m_messages,
              (std::vector<CRecordingView::Message>{
                  {MX_WM_USER + 3, 1, 0}, {UWM_MX_MAILSLOT_COMMAND, 5, 6}, {MX_WM_USER + 3, 1, 0}}));
}

TEST_F(MainFrameServices, ToolDialogMessagesReachTheActiveView)
{
    OpenMain();
    ASSERT_NE(m_pView, nullptr);
    // Drops whatever opening the map sent to the view, so that the comparison at the end covers
    // only the messages below.
    m_pView->m_messages.clear();
    const int ids[] = {UWM_MX_SET_ROTATE_KIND, UWM_MX_RESET_EDIT_FEEDBACK, UWM_MX_APPLY_ENTITY_INFO,
                       UWM_MX_APPLY_TEXT_INFO, UWM_MX_MAKE_HOLE_POLYGON,   UWM_MX_FEATURE_INFO_UPDATE};
    std::vector<CRecordingView::Message> expected;
    for (int id : ids) {
        // Both the answer and the record are checked: 42 shows that the view's result comes back,
        // and the list shows that number, parameters and order arrive unchanged.
        EXPECT_EQ(Send(id, 0, 1), 42) << id;
        expected.push_back({id, 0, 1});
    }
    EXPECT_EQ(m_pView->m_messages, expected);
}

TEST_F(MainFrameServices, NoticesReachThePanesAndTheToolbar)
{
    CKartoviaDoc& document = OpenMain();
    CMXVectorEngine* active = document.GetActiveVectorEngine();
    CMXUserLayerList* groups = &active->m_mxUserLayerList;
    ASSERT_NE(m_pPane, nullptr);
    // Opening registered the set, refilled every layer list and rebuilt the index.
    const auto& events = m_pPane->m_events;
    // Opening causes other events as well, so these two are searched for instead of comparing the
    // full list.
    EXPECT_NE(std::find(events.begin(), events.end(),
                        std::make_pair(std::string("set"), (const void*)&document.GetMapFileSet())),
              events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(std::string("refill"), (const void*)groups)),
              events.end());

    // Its address is sent as a parameter below, so it must stay alive through the loop.
    const CMXVertex point(12, 0, 0);
    const struct
    {
        int id;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        // The exact events one notice must cause, in order; an empty list means the pane hears
        // nothing. For the layer controls, a last parameter of 0 rebuilds and refills, 1 only
        // rebuilds, and a null list does neither.
        std::vector<std::pair<std::string, const void*>> events;
    } notices[] = {
        {UWM_MX_UPDATE_LAYER_CONTROLS,
         reinterpret_cast<std::uintptr_t>(groups),
         0,
         {{"rebuild", groups}, {"refill", groups}}},
        {UWM_MX_UPDATE_LAYER_CONTROLS, reinterpret_cast<std::uintptr_t>(groups), 1, {{"rebuild", groups}}},
        {UWM_MX_UPDATE_LAYER_CONTROLS, 0, 0, {}},
        {UWM_MX_REFILL_LAYER_LISTS, reinterpret_cast<std::uintptr_t>(active), 0, {{"refill", groups}}},
        {UWM_MX_UPDATE_SYMBOL_DIALOGS, reinterpret_cast<std::uintptr_t>(active), 0, {{"symbols", active}}},
        {UWM_MX_UPDATE_SYMBOL_DIALOGS, 0, 0, {}},
        {UWM_MX_REFRESH_FILE_SET, 0, 0, {{"set", &document.GetMapFileSet()}}},
        {UWM_MX_DATA_SET_ACTIVATED, reinterpret_cast<std::uintptr_t>(active), 0, {{"activated", active}}},
        {UWM_MX_SET_LAST_POINT, reinterpret_cast<std::uintptr_t>(&point), 0, {{"point12", nullptr}}},
        {UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_LINE_WIDTH, 3, {{"attribute8", active}}},
    };
    for (const auto& n : notices) {
        SCOPED_TRACE(n.id);
        // Cleared for each row, because the comparison is exact and leftovers of the previous
        // notice would fail it.
        m_pPane->m_events.clear();
        Send(n.id, n.wParam, n.lParam);
        EXPECT_EQ(m_pPane->m_events, n.events);
    }
    // Two entries for the map's two layers, A and B: the repeated refills replaced the list and
    // did not append to it.
    EXPECT_EQ(Frame().ActiveLayerToolBar().pLayerCombo->count(), 2);
    EXPECT_EQ(active->m_nLineWidth, 3);

    // The index redraw and the entity reset go to their own panes once they exist.
    EXPECT_EQ(Send(UWM_MX_REDRAW_INDEX, 1), 0);
    auto* index = new CRecordingPane;
    auto* entity = new CRecordingPane;
    // QDockWidget takes ownership of its widget, so neither pane is deleted here.
    Frame().Pane(MX_PANE_INDEX)->setWidget(index);
    Frame().Pane(MX_PANE_ENTITY_INFO)->setWidget(entity);
    Send(UWM_MX_REDRAW_INDEX, 1);
    Send(UWM_MX_REDRAW_INDEX, 0);
    Send(UWM_MX_RESET_ENTITY_INFO);
    using Events = std::vector<std::pair<std::string, const void*>>;
    EXPECT_EQ(index->m_events, (Events{{"index1", nullptr}, {"index0", nullptr}}));
    EXPECT_EQ(entity->m_events, (Events{{"reset", nullptr}}));

    // The title names the attribute store of the binding text, up to its first ";",
    // while the store is open; the maximised map window adds its caption, the map's
    // file name, as MDI does.
    active->m_pszDescription = "/maps/db/a.mdb;Microsoft Access Driver (*.mdb);x";
    Send(UWM_MX_REFRESH_FILE_SET);
    // The binding text alone adds nothing to the title; no engine for this data set is listed yet.
    EXPECT_EQ(Frame().windowTitle(), "Kartovia 1.0 (공개버전) - [main.kvs]");
    auto* store = new CMXDBEngine;
    store->m_nKind = MX_DBKIND_ZRA;
    // The engine is tied to the map by this number. Once it is listed, the title gains "a.mdb":
    // the text is cut at the first ";" and the folder is dropped.
    store->m_nDataSetId = active->m_nDataSetId;
    store->NoteTablesRead(std::string());
    document.GetDBEngines().Add(store);
    Send(UWM_MX_REFRESH_FILE_SET);
    EXPECT_EQ(Frame().windowTitle(), "Kartovia 1.0 (공개버전) [DB : a.mdb] - [main.kvs]");
    // Taken out of the document's list before it is deleted, so the title refresh that follows
    // cannot meet a dead pointer.
    document.GetDBEngines().RemoveByDataSetId(active->m_nDataSetId);
    delete store;
    active->m_pszDescription.clear();
    Send(UWM_MX_REFRESH_FILE_SET);
    EXPECT_EQ(Frame().windowTitle(), "Kartovia 1.0 (공개버전) - [main.kvs]");

    // The toolbar shows the data set's active layer again.
    CMXSystemLayer* b = active->FindSystemLayerByName("B");
    // Writing the field directly notifies nobody; the toolbar follows only when the sync message
    // is sent.
    active->m_nActiveLayerId = b->m_nLayerId;
    Send(UWM_MX_SYNC_ACTIVE_LAYER);
    EXPECT_EQ(Frame().ActiveLayerToolBar().GetActiveLayer(), b);
}

TEST_F(MainFrameServices, DrawingAttributesGoToTheActiveDataSet)
{
    EXPECT_EQ(Send(UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_LINE_COLOR, 0x123456), 0); // no document
    CKartoviaDoc& document = OpenMain();
    CMXVectorEngine* active = document.GetActiveVectorEngine();
    CMXSystemLayer* b = active->FindSystemLayerByName("B");
    // Gives B values unlike those set by hand below, so it can be seen later that choosing the
    // layer overwrites them.
    b->m_crLineColor = 0x0000FF;
    b->m_crFillColor = 0x00FF00;
    b->m_nLineType = 2;
    b->m_nLineWidth = 4;

    // For a colour or a line type, 0 is an ordinary value: it is stored and the answer is 1.
    EXPECT_EQ(Send(UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_LINE_COLOR, 0), 1);
    EXPECT_EQ(active->m_crLineColor, 0u);
    EXPECT_EQ(Send(UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_LINE_TYPE, 0), 1);
    EXPECT_EQ(active->m_nLineType, 0);
    EXPECT_EQ(Send(UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_FILL_COLOR, 0xABCDEF), 1);
    EXPECT_EQ(active->m_crFillColor, 0xABCDEFu);
    // For the layer attribute the parameter is an address, so 0 means no layer and is refused with
    // 0.
    EXPECT_EQ(Send(UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_LAYER, 0), 0);
    // Choosing B makes it active in both frame and data set and copies its drawing attributes over
    // the current ones: the fill colour goes from 0xABCDEF to B's 0x00FF00, the line type from 0
    // to 2.
    EXPECT_EQ(Send(UWM_MX_SET_DRAW_ATTRIBUTE, MX_ATTR_LAYER, reinterpret_cast<std::intptr_t>(b)), 1);
    EXPECT_EQ(Frame().GetActiveLayer(), b);
    EXPECT_EQ(active->m_nActiveLayerId, b->m_nLayerId);
    EXPECT_EQ(active->m_crLineColor, 0x0000FFu);
    EXPECT_EQ(active->m_crFillColor, 0x00FF00u);
    EXPECT_EQ(active->m_nLineType, 2);
    EXPECT_EQ(active->m_nLineWidth, 4);
    EXPECT_EQ(Frame().ActiveLayerToolBar().crLine, 0x0000FFu);

    // The activation of a data set makes its active layer the frame's.
    active->m_nActiveLayerId = active->FindSystemLayerByName("A")->m_nLayerId;
    Send(UWM_MX_DATA_SET_ACTIVATED, reinterpret_cast<std::uintptr_t>(active));
    EXPECT_EQ(Frame().GetActiveLayer()->m_pszName, "A");
    EXPECT_EQ(document.GetPathName(), Path("main.kvs"));
}

TEST_F(MainFrameServices, PromptsStatusProgressAndLogLines)
{
    const std::string status = "상태";
    Send(UWM_MX_SET_STATUS_TEXT, reinterpret_cast<std::uintptr_t>(status.c_str()));
    EXPECT_EQ(Frame().StatusPane(MX_ID_STATUS_MESSAGE)->text().toStdString(), status);
    // Three prompt numbers are sent but the expected text holds only two prompt lines, so one of
    // them prints nothing.
    Send(UWM_MX_COMMAND_PROMPT, 3);
    Send(UWM_MX_COMMAND_PROMPT, 9);
    Send(UWM_MX_COMMAND_PROMPT, 8);
    // The names contain "%s" and "%d" on purpose: they must come out letter for letter, which
    // shows that names are not used as format strings.
    Frame().ReportLayerItemChanged("도로 %s", "선 색%d");
    EXPECT_EQ(CommandText(), "[Error] 실행할 수 없는 개체를 선택하셨습니다!\n :Break 할 끝점을 선택해 주십시오.\n"
                             ": 도로 %s 레이어의 '선 색%d' 정보가 변경되었습니다.");

    const std::string first = "첫 줄";
    const std::string second = "second";
    Send(UWM_MX_WRITE_LOG, 0, reinterpret_cast<std::intptr_t>(first.c_str()));
    Send(UWM_MX_WRITE_LOG, 0, reinterpret_cast<std::intptr_t>(second.c_str()));
    // Each message is appended as its own line ending in CR LF, with the Korean text kept byte for
    // byte.
    EXPECT_EQ(ReadFile(m_dir / "Log.txt"), "첫 줄\r\nsecond\r\n");
    // A log that cannot be opened drops the text.
    Frame().SetLogFilePath(Path("no/such/folder/Log.txt"));
    Send(UWM_MX_WRITE_LOG, 0, reinterpret_cast<std::intptr_t>(first.c_str()));
    // The missing folders are not created either.
    EXPECT_FALSE(fs::exists(m_dir / "no"));
}

TEST_F(MainFrameServices, CoordinateOperationsMoveEveryEntityAndMarkTheMapChanged)
{
    EXPECT_EQ(Send(UWM_MX_TRANSFORM_COORDINATES, 0), 0); // nothing open: nothing happens
    CKartoviaDoc& document = OpenMain();
    CMXVectorEngine* active = document.GetActiveVectorEngine();
    auto* line = new CMXLine;
    line->m_nLayerId = active->FindSystemLayerByName("B")->m_nLayerId;
    line->AddVertex(100, 5, 1);
    line->AddVertex(200, 6, 2);
    // The data set takes the line over on success. The test keeps the pointer only to look at the
    // vertices, which are changed in place.
    ASSERT_EQ(active->AddEntity(line), MX_RESULT_SUCCESS);
    // Adding the line may itself mark the map as changed, so the flag is reset to tie the later 1
    // to the coordinate operation.
    active->m_bModified = 0;
    m_pView->m_messages.clear();

    Send(UWM_MX_TRANSFORM_COORDINATES, MX_COORD_SWAP_XY);
    EXPECT_EQ(active->m_bModified, 1);
    // The second vertex, entered as (200, 6), becomes (6, 200).
    EXPECT_DOUBLE_EQ(line->m_mxVertices.m_arrVertex[1].x, 6);
    EXPECT_DOUBLE_EQ(line->m_mxVertices.m_arrVertex[1].y, 200);
    // The extents follow: x now runs 2..40 (points (2,1), (40,30)), y 1..200.
    EXPECT_DOUBLE_EQ(active->m_mxMBR.m_vtMax.y, 200);
    EXPECT_DOUBLE_EQ(active->m_mxMBR.m_vtMax.x, 40);
    // The line has its own extents, and they follow too: its x values are now 5 and 6.
    EXPECT_DOUBLE_EQ(line->m_mxMBR.m_vtMin.x, 5);
    // One message for the whole operation, not one for each of the three entities.
    EXPECT_EQ(m_pView->m_messages.size(), 1u);

    // A second swap restores x and y, so the first vertex is back at (100, 5). The two raises add
    // 235.92 together, taking its z from 1 to 236.92.
    Send(UWM_MX_TRANSFORM_COORDINATES, MX_COORD_SWAP_XY);
    Send(UWM_MX_TRANSFORM_COORDINATES, MX_COORD_RAISE_Z);
    Send(UWM_MX_TRANSFORM_COORDINATES, MX_COORD_RAISE_Z);
    Send(UWM_MX_TRANSFORM_COORDINATES, 9); // unknown: nothing
    EXPECT_DOUBLE_EQ(line->m_mxVertices.m_arrVertex[0].x, 100);
    EXPECT_DOUBLE_EQ(line->m_mxVertices.m_arrVertex[0].y, 5);
    EXPECT_NEAR(line->m_mxVertices.m_arrVertex[0].z, 1 + 235.92, 1e-9);
    Send(UWM_MX_TRANSFORM_COORDINATES, MX_COORD_NEGATE_X);
    Send(UWM_MX_TRANSFORM_COORDINATES, MX_COORD_NEGATE_Y);
    EXPECT_DOUBLE_EQ(line->m_mxVertices.m_arrVertex[0].x, -100);
    EXPECT_DOUBLE_EQ(line->m_mxVertices.m_arrVertex[0].y, -5);
    // The smallest x comes from the line's second vertex, 200 before the sign change. The extents
    // of the whole file set must follow as well as those of the data set.
    EXPECT_DOUBLE_EQ(active->m_mxMBR.m_vtMin.x, -200);
    EXPECT_DOUBLE_EQ(document.GetMapFileSet().m_mxUnionMBR.m_vtMin.x, -200);
}

TEST_F(MainFrameServices, GpsLogComesFromTheChosenFileRecordByRecord)
{
    // With no map open the import ends at this message; no file chooser has been scripted yet.
    Send(UWM_MX_IMPORT_GPS_LOG);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"열려진 KVS 파일이 없습니다"});
    CKartoviaDoc& document = OpenMain();
    CMXVectorEngine* active = document.GetActiveVectorEngine();
    const int nBefore = active->GetEntityCount();

    const std::string formatError = "Trackelle Log 파일 형식에 문제가 있습니다.\n줄번호 : ";
    const struct
    {
        const char* name;
        std::string text;
        int nAdded;
        std::string message;
    } logs[] = {
        {"good.txt",
         "gps\tpoint\t1\t2\t3\r\nGPS\tPolyStart\t0\t0\t0\ngps\tvertex\t1\t0\t0\ngps\tPOLYEND\t1\t1\t0\n\ngps\tlinestart"
         "\t5\t5\t0\n"
         "gps\tlineend\t6\t6\t0\n",
         3, ""},
        {"mixed.txt", "gps\tLineStart\t0\t0\t0\ngps\tvertex\t1\t1\t0\n", 0, formatError + "2"},
        {"orphan.txt", "gps\tpoint\t1\t1\t0\ngps\tlineend\t1\t1\t0\n", 1, formatError + "2"},
        {"six.txt", "gps\tpoint\t1\t1\t0\textra\n", 0, formatError + "1"},
        // A record with a bad coordinate is refused and named; the rest reads on. A figure
        // with one bad vertex is refused whole.
        {"number.txt", "gps\tpoint\t1x\t1\t0\ngps\tpoint\t2\t2\t0\n", 1,
         Path("number.txt") + "\n좌표가 잘못된 레코드를 읽지 않았습니다.\n줄 1: 좌표 \"1x\"은(는) 숫자가 아닙니다"},
        {"not_finite.txt",
         "gps\tpoint\tnan\t1\t0\ngps\tlinestart\t1\t1\t0\ngps\tlineend\t1\tinf\t0\ngps\tpoint\t3\t3\t0\n", 1,
         Path("not_finite.txt") +
             "\n좌표가 잘못된 레코드를 읽지 않았습니다.\n줄 1: 좌표 \"nan\"은(는) 유한한 수가 아닙니다\n줄 3: 좌표 "
             "\"inf\"은(는) 유한한 수가 아닙니다"},
        {"long.txt", "gps\tpoint\t1\t1\t" + std::string(300, '7') + "\n", 0, formatError + "1"},
    };
    CMXScriptedFileChooser chooser;
    for (const auto& log : logs) {
        SCOPED_TRACE(log.name);
        // Binary mode keeps the mixed line endings as written. The unnamed stream closes at the
        // end of this statement, so the file is complete before the import reads it.
        std::ofstream(Path(log.name), std::ios::binary) << log.text;
        chooser.PushPath(Path(log.name));
        m_prompts.Clear();
        // Counted anew for each file, because entities from earlier logs stay in the map.
        const int nCount = active->GetEntityCount();
        Send(UWM_MX_IMPORT_GPS_LOG);
        EXPECT_EQ(active->GetEntityCount() - nCount, log.nAdded);
        EXPECT_EQ(m_prompts.ShownTexts(),
                  log.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{log.message});
    }
    // One new layer for every record of the unknown layer name, under the first group.
    CMXSystemLayer* gps = active->FindSystemLayerByName("gps");
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(LayerNames(*active), (std::vector<std::string>{"roads/A", "roads/B", "roads/gps"}));
    // The sum of the rows: 3 + 0 + 1 + 0 + 1 + 1 + 0 = 6.
    EXPECT_EQ(active->GetEntityCount() - nBefore, 6);
    int nLines = 0;
    for (CMXEntity* entity : gps->m_mxEntityList)
        nLines += entity->GetType() == MX_ENTITY_LINE;
    EXPECT_EQ(nLines, 2); // the polygon came as a line
    // Each log that brought something is one undo step of its entities: Undo takes the
    // last one (not_finite.txt, one point) back, Redo brings it again.
    CMXUndoManager& undo = document.GetUndoManager();
    // Four of the seven logs added something: good, orphan, number and not_finite. The others
    // leave no empty step behind.
    ASSERT_EQ(undo.GetUndoList().size(), 4u);
    EXPECT_EQ(undo.GetUndoList()[0]->m_mxAfterList.GetCount(), 3);
    EXPECT_EQ(undo.GetUndoList().back()->m_nKind, MX_UNDO_ADDED);
    undo.Undo();
    EXPECT_EQ(active->GetEntityCount() - nBefore, 5);
    undo.Redo();
    EXPECT_EQ(active->GetEntityCount() - nBefore, 6);
    // Cancelling the chooser must leave the map as it is.
    chooser.PushCancel();
    Send(UWM_MX_IMPORT_GPS_LOG);
    EXPECT_EQ(active->GetEntityCount() - nBefore, 6);
}

} // namespace
