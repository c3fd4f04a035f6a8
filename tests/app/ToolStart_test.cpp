// How the view starts each command of its database, measuring, check, layer, style,
// colour, framework, generalisation, refinement and utility groups, chosen as the
// operator chooses it with a map and its attribute store open: the view's mode
// afterwards, how the selection is set up, the dialog, question or window that comes
// up, and, for a command that leaves a tool running, that choosing it again while the
// tool is in the middle of its work starts the tool afresh.
#include "Control/MXColorChooser.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/ui/MXAttributeAutoOutputDlg.h"
#include "ProgramTestSupport.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXSnap.h"
#include "app/MXFrameLayout.h"
#include "app/XTPActiveLayerToolBar.h"

#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>
#include <set>

namespace {

constexpr short kUnchanged = 0;
constexpr int kAny = -1;

struct ToolStart
{
    int id;
    short mode;   // the view's mode afterwards (kUnchanged: the mode it had)
    int allFiles; // the selection's all-files flag, state and shape (kAny: not checked)
    int state;
    int shape;
    const char* shows; // the class or caption of the dialog, the question or window that comes up
};

// With the store connected and no framework database. Modal dialogs are closed as with
// Cancel, questions get their batch answers.
// clang-format off
const ToolStart kStarts[] = {
    // Attribute database.
    {30701, MX_MODE_NONE, kAny, kAny, kAny, "CMXDBConnectDlg"},
    {30705, MX_MODE_NONE, kAny, kAny, kAny, "CMXDBDisconnectDlg"},
    {30702, MX_MODE_NONE, kAny, kAny, kAny, "CMXSchemaFileDlg"},
    {33020, MX_MODE_NONE, kAny, kAny, kAny, "CMXSchemaViewDlg"},
    {33107, MX_MODE_ATTRIBUTE_COPY, 1, MX_SELECT_PICKING, kAny, ""},
    {32979, MX_MODE_NONE, kAny, kAny, kAny, "CMXAddTableFieldDlg"},
    {30703, MX_MODE_ATTRIBUTE_INPUT, 0, MX_SELECT_PICKING, 1, ""},
    {33022, kUnchanged, kAny, kAny, kAny, "속성 자동 입력"},
    {33021, MX_MODE_ATTRIBUTE_AUTO_OUTPUT, 0, MX_SELECT_PICKING, 1, "속성 자동출력"},
    {30706, MX_MODE_NONE, kAny, kAny, kAny, "CMXAttributeUpdateDlg"},
    {30709, MX_MODE_ATTRIBUTE_SEARCH, kAny, kAny, kAny, "CMXAttributeSearchDlg"},
    // Measuring (the area dialog starts on the rectangle).
    {30801, MX_MODE_AREA_RECTANGLE, 0, MX_SELECT_IDLE, 1, "Calculate Area"},
    {30802, MX_MODE_DISTANCE, 0, MX_SELECT_IDLE, 1, "Calculation Distance"},
    {30803, MX_MODE_ANGLE, 0, MX_SELECT_IDLE, 1, "Calculate Angle"},
    // Checks and polygons.
    {30804, MX_MODE_INTERSECTION_CHECK, 0, MX_SELECT_PICKING, kAny, "교차점 검사"},
    {30805, MX_MODE_NONE, kAny, kAny, kAny, "기준선 오류 검사"},
    {33206, MX_MODE_NONE, kAny, kAny, kAny, "폐합 오류 검사"},
    {30812, MX_MODE_HOLE_POLYGON, 0, MX_SELECT_PICKING, kAny, "Make Hole Polygon"},
    {33074, MX_MODE_LINE_CLOSING, 0, MX_SELECT_PICKING, kAny, "선분 폐합"},
    // Layers, styles and symbols.
    {30902, MX_MODE_NONE, kAny, kAny, kAny, "CSettingLayer"},
    {33025, MX_MODE_NONE, kAny, kAny, kAny, "글자 스타일 설정"},
    {30904, MX_MODE_SYMBOL_LIBRARY, kAny, kAny, kAny, "기호 설정"},
    {33113, MX_MODE_LINE_TYPE_DIALOG, kAny, kAny, kAny, "User Defined Line Control"},
    // Moving.
    {30107, MX_MODE_MOVE, kAny, kAny, kAny, ""},
    {30108, MX_MODE_MOVE_PARALLEL, kAny, kAny, kAny, "Distance Setting"},
    {30109, MX_MODE_MOVE_MIRROR, kAny, kAny, kAny, ""},
    // Shapefile folders.
    {33031, kUnchanged, kAny, kAny, kAny, "Select the folder to import shape files"},
    {33032, kUnchanged, kAny, kAny, kAny, "Select the folder to export shape files"},
    // Framework database: without a connection each says so.
    {33047, kUnchanged, kAny, kAny, kAny, "CMXConnectDBMSDlg"},
    {33054, MX_MODE_NONE, kAny, kAny, kAny, "기본지리정보(Framework) DBMS를 연결하여 주십시오."},
    {33055, kUnchanged, kAny, kAny, kAny, "기본지리정보(Framework) DBMS를 연결하여 주십시오."},
    {33056, kUnchanged, kAny, kAny, kAny, "기본지리정보(Framework) DBMS를 연결하여 주십시오."},
    {33057, kUnchanged, kAny, kAny, kAny, "기본지리정보(Framework) DBMS를 연결하여 주십시오."},
    {33114, kUnchanged, kAny, kAny, kAny, "기본지리정보(Framework) DBMS를 연결하여 주십시오."},
    {33078, kUnchanged, kAny, kAny, kAny, "기본지리정보(Framework) DBMS를 연결하여 주십시오."},
    {33133, kUnchanged, kAny, kAny, kAny, "Framework DBMS를 연결하여 주십시오."},
    {33135, kUnchanged, kAny, kAny, kAny, "CMXFWDTransDlg"},
    // Generalisation: each object in its mode with its selection shape.
    {33072, MX_MODE_NONE, kAny, kAny, kAny, "Classification Select Type"},
    {33070, MX_MODE_SIMPLIFICATION, 0, MX_SELECT_PICKING, 2, ""},
    {33071, MX_MODE_SMOOTHING, 0, MX_SELECT_PICKING, 1, ""},
    {33109, MX_MODE_NONE, kAny, kAny, kAny, "Amalgamation"},
    {33060, MX_MODE_REDUCE, 0, MX_SELECT_PICKING, 1, ""},
    {33061, MX_MODE_SEPARATE, 0, MX_SELECT_PICKING, 2, ""},
    {33062, MX_MODE_SINGLE_LENGTH, 0, MX_SELECT_PICKING, 2, ""},
    {33063, MX_MODE_MULTI_LENGTH, 0, MX_SELECT_PICKING, 2, ""},
    {33064, MX_MODE_AREA_REFINE, 0, MX_SELECT_PICKING, 2, ""},
    {33065, MX_MODE_CONTOUR_MERGE, 0, MX_SELECT_PICKING, 2, ""},
    {33066, MX_MODE_SYMBOL_MERGE, 0, MX_SELECT_PICKING, 4, ""},
    {33068, MX_MODE_AGGREGATION, 0, MX_SELECT_PICKING, 4, ""},
    {33067, kUnchanged, kAny, kAny, kAny, "Merge : Text"},
    {33069, MX_MODE_ENHANCEMENT, kAny, kAny, kAny, "Enhancement"},
    {33106, MX_MODE_ACRE_EDIT, 0, MX_SELECT_PICKING, 1, ""},
    {33073, MX_MODE_NONE, kAny, kAny, kAny, "Filtering (Layer 삭제)"},
    // Refinements and the cut/fill tools (the no-menu ones run from a bound key).
    {33124, MX_MODE_NONE, kAny, kAny, kAny, "Refine Road/River"},
    {33126, MX_MODE_DIALOG_SHOWN, kAny, kAny, kAny, "Polygon to Line"},
    {33128, MX_MODE_NONE, kAny, kAny, kAny, "Refine Acre"},
    {33132, MX_MODE_NONE, kAny, kAny, kAny, "Auto Refine"},
    {33130, MX_MODE_CUTFILL_LINE, kAny, MX_SELECT_IDLE, kAny, ""},
    {33131, MX_MODE_CUTFILL_FILL, kAny, MX_SELECT_IDLE, kAny, "성절토 표현"},
    {33167, MX_MODE_CONTOUR_INTERPOLATION, 0, MX_SELECT_PICKING, kAny, "등고선 자동생성"},
    // Utilities.
    {33108, MX_MODE_NONE, kAny, kAny, kAny, "작업중인 파일이 저장됩니다. 진행하시겠습니까?"},
    {33151, MX_MODE_REVERSE_DIRECTION, 0, MX_SELECT_PICKING, 1, ""},
    {33079, MX_MODE_MAKE_DEM, kAny, kAny, kAny, ""},
    {33162, kUnchanged, kAny, kAny, kAny, "벡터 테이블 와핑(임시 기능)"},
    {32983, kUnchanged, kAny, kAny, kAny, "colour 0"},
};
// clang-format on

class ToolStartTest : public ProgramTest
{
protected:
    ToolStartTest()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
    }

    // The attribute store of the map, as the connect command makes it.
    void ConnectStore()
    {
        CMXVectorEngine* active = Active();
        const std::string store = fs::path(active->m_pszFilePath).replace_extension(".mdb").string();
        const MXConnectStatus status =
            MXConnectStore(Document()->GetDBEngines(), active->m_nDataSetId, store, MX_DRIVER_ACCESS);
        EXPECT_TRUE(status == MXConnectStatus::Connected || status == MXConnectStatus::CreatedEmpty);
        active->SetDescription((store + ";" + MX_DRIVER_ACCESS).c_str());
    }

    // The command as the operator gives it: its menu or toolbar entry, or the key the
    // keyboard settings bound to it (the way of the commands that stand in no menu).
    void Give(int id)
    {
        m_pFrame->UpdateCommandUI();
        if (QAction* action = m_pFrame->CommandAction(id)) {
            ASSERT_TRUE(action->isEnabled()) << id;
            action->trigger();
        } else {
            m_pFrame->OnCommand(id);
        }
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Back to the plain selection with nothing on the screen but the main window.
    void Settle()
    {
        Give(MX_ID_SELECT);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != m_pFrame && window->isVisible())
                window->hide();
        if (QWidget* output = View()->AttributeAutoOutputDialog())
            output->hide();
    }

    std::set<QString> VisibleWindows() const
    {
        std::set<QString> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != m_pFrame && window->isVisible())
                shown.insert(QString::fromLatin1(window->metaObject()->className()) + " " + window->windowTitle());
        if (QWidget* output = View()->AttributeAutoOutputDialog(); output && output->isVisible())
            shown.insert(QString::fromLatin1(output->metaObject()->className()));
        return shown;
    }

    // What came up while the command ran: modal dialogs, questions, file and folder
    // choices, colour choices and newly shown windows, one per line.
    std::string CameUp(const std::set<QString>& windowsBefore) const
    {
        std::string text;
        for (qsizetype i = m_nDialogsBefore; i < m_dialogs.Seen().size(); ++i)
            text += m_dialogs.Seen()[i].toStdString() + "\n";
        for (std::size_t i = m_nPromptsBefore; i < m_prompts.Shown().size(); ++i)
            text += m_prompts.ShownTexts()[i] + "\n";
        for (std::size_t i = m_nFilesBefore; i < m_files.Asked().size(); ++i)
            text += m_files.Asked()[i].title.toStdString() + "\n";
        for (std::size_t i = m_nColorsBefore; i < m_colors.Asked().size(); ++i)
            text += "colour " + std::to_string(m_colors.Asked()[i]) + "\n";
        for (const QString& window : VisibleWindows())
            if (!windowsBefore.count(window))
                text += window.toStdString() + "\n";
        return text;
    }
    void MarkBefore()
    {
        m_nDialogsBefore = m_dialogs.Seen().size();
        m_nPromptsBefore = m_prompts.Shown().size();
        m_nFilesBefore = m_files.Asked().size();
        m_nColorsBefore = m_colors.Asked().size();
    }

    CMXScriptedFileChooser m_files;
    CMXScriptedColorChooser m_colors;
    CModalDialogCloser m_dialogs;
    qsizetype m_nDialogsBefore = 0;
    std::size_t m_nPromptsBefore = 0, m_nFilesBefore = 0, m_nColorsBefore = 0;
};

TEST_F(ToolStartTest, EachCommandStartsItsToolWithItsSelectionAndDialogAndRestartsOnRepeat)
{
    ASSERT_NE(View(), nullptr);
    ConnectStore();
    for (const ToolStart& start : kStarts) {
        SCOPED_TRACE(start.id);
        Settle();
        const short nModeBefore = View()->m_nMode;
        const std::set<QString> windowsBefore = VisibleWindows();
        MarkBefore();
        Give(start.id);
        if (HasFatalFailure())
            return;
        const CMXSelect& select = Document()->GetSelect();
        const short nMode = start.mode == kUnchanged ? nModeBefore : start.mode;
        EXPECT_EQ(View()->m_nMode, nMode);
        if (start.allFiles != kAny) {
            EXPECT_EQ(select.m_bAllFiles, start.allFiles);
        }
        if (start.state != kAny) {
            EXPECT_EQ(select.m_nSelectState, start.state);
        }
        if (start.shape != kAny) {
            EXPECT_EQ(select.m_nShape, start.shape);
        }
        const std::string cameUp = CameUp(windowsBefore);
        if (*start.shows) {
            EXPECT_NE(cameUp.find(start.shows), std::string::npos) << "came up:\n" << cameUp;
        }

        // A tool in the middle of its work: choosing the command again starts it afresh.
        if (start.state != MX_SELECT_PICKING)
            continue;
        Document()->GetSelect().m_nSelectState = MX_SELECT_DONE;
        Give(start.id);
        EXPECT_EQ(View()->m_nMode, nMode) << "again";
        EXPECT_EQ(select.m_nSelectState, start.state) << "again";
    }
    // Change Direction draws the direction of every line until its tool ends.
    Settle();
    Give(33151);
    EXPECT_EQ(View()->m_draw.m_nViewMode, MX_MODE_REVERSE_DIRECTION);
    Settle();
    EXPECT_EQ(View()->m_draw.m_nViewMode, MX_MODE_NONE);
}

// Without an attribute store the database commands warn and do nothing more, except
// the attribute copy, which starts its tool anyway, and the search, whose mode is set.
TEST_F(ToolStartTest, DatabaseCommandsWithoutAStoreWarnFirst)
{
    ASSERT_NE(View(), nullptr);
    const struct
    {
        int id;
        short mode;
    } cases[] = {
        {30702, MX_MODE_NONE},
        {33020, MX_MODE_NONE},
        {32979, MX_MODE_NONE},
        {30703, MX_MODE_NONE},
        {33021, MX_MODE_NONE},
        {30706, MX_MODE_NONE},
        {30709, MX_MODE_ATTRIBUTE_SEARCH},
        {33107, MX_MODE_ATTRIBUTE_COPY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Settle();
        const std::set<QString> windowsBefore = VisibleWindows();
        MarkBefore();
        Give(c.id);
        const std::string cameUp = CameUp(windowsBefore);
        EXPECT_EQ(cameUp, "First, Connect Database...\n");
        EXPECT_EQ(View()->m_nMode, c.mode);
    }
}

// The fill and line colour popups of the active-layer toolbar and the layer colour make
// the chosen colour the one new entities of the active data set get, and the toolbar
// shows it; a cancelled colour dialog changes nothing.
TEST_F(ToolStartTest, ColourPopupsAndTheLayerColourSetTheDrawingColours)
{
    ASSERT_NE(View(), nullptr);
    CXTPActiveLayerToolBar& bar = m_pFrame->ActiveLayerToolBar();
    CMXVectorEngine* active = Active();
    QToolButton* fill = bar.pFillPopup.data();
    QToolButton* line = bar.pLinePopup.data();
    ASSERT_TRUE(fill && line);

    // A swatch of the popup's selector: the second of the grid is grey (0x808080).
    auto pickSwatch = [](QToolButton* popup, int nSelector, int nSwatch) {
        auto* selector = popup->menu()->findChild<QWidget*>(QString::number(nSelector));
        ASSERT_NE(selector, nullptr);
        const QList<QToolButton*> swatches = selector->findChildren<QToolButton*>();
        ASSERT_GT(swatches.size(), nSwatch);
        swatches[nSwatch]->click();
        QCoreApplication::processEvents();
    };
    auto moreColors = [](QToolButton* popup, int nMore) {
        for (QAction* action : popup->menu()->actions())
            if (action->objectName() == QString::number(nMore))
                action->trigger();
        QCoreApplication::processEvents();
    };

    pickSwatch(fill, 109, 1);
    EXPECT_EQ(active->m_crFillColor, 0x808080u);
    EXPECT_EQ(bar.crFill, 0x808080u);
    m_colors.Push(0x123456);
    moreColors(fill, 110);
    EXPECT_EQ(m_colors.Asked().back(), 0x808080u); // opened on the stored colour
    EXPECT_EQ(active->m_crFillColor, 0x123456u);
    m_colors.PushCancel();
    moreColors(fill, 110);
    EXPECT_EQ(active->m_crFillColor, 0x123456u);

    pickSwatch(line, 112, 2);
    EXPECT_EQ(active->m_crLineColor, 0x000080u);
    EXPECT_EQ(bar.crLine, 0x000080u);
    m_colors.Push(0x00FF00);
    moreColors(line, 113);
    EXPECT_EQ(active->m_crLineColor, 0x00FF00u);
    EXPECT_EQ(active->m_crFillColor, 0x123456u);

    // The layer colour opens on black and sets the line colour.
    m_colors.Push(0x0000FF);
    Give(32983);
    EXPECT_EQ(m_colors.Asked().back(), 0u);
    EXPECT_EQ(active->m_crLineColor, 0x0000FFu);
    EXPECT_EQ(bar.crLine, 0x0000FFu);
}

// Choosing a selection shape sets it; point and line string reset the fence predicate
// to Overlap Inside and grey the fence commands; each fence and snap command is checked
// while its value is chosen.
TEST_F(ToolStartTest, ShapeFenceAndSnapCommandsSetAndShowTheirChoice)
{
    ASSERT_NE(View(), nullptr);
    const CMXSelect& select = Document()->GetSelect();
    auto checked = [this](int id) {
        m_pFrame->UpdateCommandUI();
        return m_pFrame->CommandAction(id)->isChecked();
    };
    auto enabled = [this](int id) {
        m_pFrame->UpdateCommandUI();
        return m_pFrame->CommandAction(id)->isEnabled();
    };
    for (int shape = 1; shape <= 4; ++shape) {
        SCOPED_TRACE(shape);
        Give(32991); // a rectangle first, with the fence Clip Outside
        Give(32999);
        Give(32989 + shape);
        EXPECT_EQ(select.m_nShape, shape);
        const bool bFences = shape == 2 || shape == 4;
        EXPECT_EQ(select.m_nFenceMode, bFences ? 6 : 1);
        for (int id = 32990; id <= 32993; ++id)
            EXPECT_EQ(checked(id), id == 32989 + shape) << id;
        for (int id = 32994; id <= 32999; ++id)
            EXPECT_EQ(enabled(id), bFences) << id;
    }
    Give(32991);
    for (int fence = 1; fence <= 6; ++fence) {
        Give(32993 + fence);
        EXPECT_EQ(select.m_nFenceMode, fence);
        for (int id = 32994; id <= 32999; ++id)
            EXPECT_EQ(checked(id), id == 32993 + fence) << id;
    }
    const int snaps[] = {33010, 33011, 33012, 33030};
    for (int i = 0; i < 4; ++i) {
        Give(snaps[i]);
        EXPECT_EQ(Document()->GetSnap().m_nSnapType, i + 1);
        for (const int id : snaps)
            EXPECT_EQ(checked(id), id == snaps[i]) << id;
    }
}

} // namespace
