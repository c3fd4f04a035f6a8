// The clean-up checks as the operator reaches them from the menus: polygon making through
// its modeless dialog and the view's tool, the duplicate check, the polygon filter, the
// short-line check, the layer composition and the crossing entities through their modal
// dialogs, each change one undo step.
#include "../Vector/PickTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "ProgramTestSupport.h"
#include "Utility/ui/MXCleanupDlgs.h"
#include "Utility/ui/MXMakePolygonDlg.h"
#include "Utility/ui/MXNetworkDlgs.h"
#include "view/KartoviaView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

constexpr int kUndo = 57643;

// Each test starts the program on its own freshly written map, with the layers "A", "B" and "국보",
// so entity counts and the undo history do not carry over from one test to the next.
class CleanupChecks : public ProgramTest
{
protected:
    CleanupChecks()
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
        m_pFrame->show();
    }
    CMXSystemLayer* Layer(const char* name) const { return Active()->FindSystemLayerByName(name); }
    // Static, so that the dialog answers, which are mostly lambdas without a capture, can call it.
    // A control that is not found is reported with its number.
    template <class T = QWidget> static T* Control(QWidget* dialog, int id)
    {
        T* control = MXFindControl<T>(dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
};

TEST_F(CleanupChecks, MakePolygonFromChosenLayersIsOneUndoStep)
{
    // Two parcels drawn as lines on layer A; the result goes to layer B.
    const short nA = Layer("A")->m_nLayerId;
    // The outline has vertices at (10, 0) and (10, 10), exactly where the second line ends, so the
    // lines meet vertex on vertex. They enclose two faces, x from 0 to 10 and x from 10 to 20,
    // hence the two polygons expected below.
    AddLineThrough(*Active(), {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, nA);
    AddLineThrough(*Active(), {{10, 0, 0}, {10, 10, 0}}, nA);
    const int nBefore = Layer("B")->m_mxEntityList.GetCount();

    Choose(30807);
    EXPECT_EQ(View()->m_nMode, MX_MODE_MAKE_POLYGON);
    QWidget* dialog = m_pFrame->ModelessDialog(CMXMakePolygonDlg::IDD);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Nothing chosen yet: refused before any run.
    Control<QPushButton>(dialog, CMXMakePolygonDlg::IDC_MAKE)->click();
    EXPECT_EQ(m_prompts.ShownTexts(),
              std::vector<std::string>{"선택하신 Layer에 개체가 없거나 Layer를 선택하지 않았습니다.!"});

    // The lists start with the groups; this switches them to single layers, which the names
    // checked below rely on.
    Control<QRadioButton>(dialog, CMXMakePolygonDlg::IDC_SYSTEM_LAYERS)->click();
    auto* available = Control<QTreeWidget>(dialog, CMXMakePolygonDlg::IDC_AVAILABLE);
    // A header click sorts by name, descending first, then ascending.
    auto names = [available] {
        QStringList all;
        for (int i = 0; i < available->topLevelItemCount(); ++i)
            all << available->topLevelItem(i)->text(0);
        return all;
    };
    // The header's signal is emitted directly, without a mouse click. The Korean name sorts after
    // the Latin ones, so it comes first in descending order and last in ascending order.
    emit available->header()->sectionClicked(0);
    EXPECT_EQ(names(), (QStringList{"국보", "B", "A"}));
    emit available->header()->sectionClicked(0);
    EXPECT_EQ(names(), (QStringList{"A", "B", "국보"}));
    // Looked up by name, since sorting has moved the rows and an index taken earlier would no
    // longer fit.
    const QList<QTreeWidgetItem*> found = available->findItems("A", Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    found.front()->setSelected(true);
    Control<QPushButton>(dialog, CMXMakePolygonDlg::IDC_ADD)->click();
    auto* target = Control<QComboBox>(dialog, CMXMakePolygonDlg::IDC_TARGET);
    target->setCurrentIndex(target->findText("B"));
    m_prompts.Clear();
    Control<QPushButton>(dialog, CMXMakePolygonDlg::IDC_MAKE)->click();

    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"MakePolygon Complete!"});
    EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nBefore + 2);
    EXPECT_TRUE(Layer("B")->IsFillPolygon());
    // A finished run leaves the tool active, so the operator can make more polygons; only closing
    // the dialog ends it.
    EXPECT_EQ(View()->m_nMode, MX_MODE_MAKE_POLYGON);
    Choose(kUndo);
    // Both polygons go with one undo, so the run is recorded as a whole and not polygon by
    // polygon.
    EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nBefore);

    // Closing the dialog ends the tool.
    dialog->close();
    EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
}

// Two parcels drawn as two lines on the layer: an outline and the shared edge.
void DrawTwoParcels(CMXVectorEngine& dataSet, short nLayer)
{
    // Both calls together add exactly two entities, the number the test that deletes the source
    // lines expects back after its undo.
    AddLineThrough(dataSet, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                   nLayer);
    AddLineThrough(dataSet, {{10, 0, 0}, {10, 10, 0}}, nLayer);
}

// Moves the named row of the available list to the chosen list.
void ChooseRow(QWidget* dialog, const char* name)
{
    // MXFindControl is called directly because Control is a protected member of the fixture, out
    // of reach for a free function.
    auto* available = MXFindControl<QTreeWidget>(dialog, CMXMakePolygonDlg::IDC_AVAILABLE);
    // Rows still selected from an earlier choice would otherwise move along with the named one.
    available->clearSelection();
    const QList<QTreeWidgetItem*> found = available->findItems(QString::fromUtf8(name), Qt::MatchExactly, 0);
    // A fatal assertion in a helper ends only the helper: the calling test goes on and fails at
    // its own checks as well.
    ASSERT_EQ(found.size(), 1) << name;
    found.front()->setSelected(true);
    MXFindControl<QPushButton>(dialog, CMXMakePolygonDlg::IDC_ADD)->click();
}

TEST_F(CleanupChecks, MakePolygonDeletesTheSourceLinesOnceInOneUndoStep)
{
    // The parcels have a group of their own, so that the group and its layer can both
    // be chosen: the layer is then chosen twice.
    CMXSystemLayer* parcels = AddLayer(*Active(), *AddGroup(*Active(), "parcels"), "P");
    DrawTwoParcels(*Active(), parcels->m_nLayerId);
    const int nB = Layer("B")->m_mxEntityList.GetCount();

    Choose(30807);
    QWidget* dialog = m_pFrame->ModelessDialog(CMXMakePolygonDlg::IDD);
    ASSERT_NE(dialog, nullptr);
    // The group is chosen while the list still shows groups, and the layer after the switch below.
    // The switch must keep the first choice, or the same lines would not be reached twice.
    ChooseRow(dialog, "parcels");
    Control<QRadioButton>(dialog, CMXMakePolygonDlg::IDC_SYSTEM_LAYERS)->click();
    ChooseRow(dialog, "P");
    auto* target = Control<QComboBox>(dialog, CMXMakePolygonDlg::IDC_TARGET);
    target->setCurrentIndex(target->findText("B"));
    Control<QCheckBox>(dialog, CMXMakePolygonDlg::IDC_DELETE_SOURCE)->click();
    m_prompts.Clear();
    Control<QPushButton>(dialog, CMXMakePolygonDlg::IDC_MAKE)->click();

    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"MakePolygon Complete!"});
    EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nB + 2);
    EXPECT_EQ(parcels->m_mxEntityList.GetCount(), 0);
    // One Ctrl+Z brings back each line once and takes the polygons away.
    Choose(kUndo);
    EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nB);
    // Two lines, not four: a source line reached through both its group and its layer must be
    // recorded as deleted once, or undo would bring it back twice.
    EXPECT_EQ(parcels->m_mxEntityList.GetCount(), 2);
    // Nothing is left to undo after one step, so adding the polygons and deleting the lines were
    // recorded together.
    EXPECT_FALSE(Document()->GetUndoManager().CanUndo());
}

TEST_F(CleanupChecks, MakePolygonTakesATypedTargetOnlyWhenItBeginsALayerName)
{
    DrawTwoParcels(*Active(), Layer("A")->m_nLayerId);
    const int nB = Layer("B")->m_mxEntityList.GetCount();
    Choose(30807);
    QWidget* dialog = m_pFrame->ModelessDialog(CMXMakePolygonDlg::IDD);
    ASSERT_NE(dialog, nullptr);
    Control<QRadioButton>(dialog, CMXMakePolygonDlg::IDC_SYSTEM_LAYERS)->click();
    ChooseRow(dialog, "A");
    auto* target = Control<QComboBox>(dialog, CMXMakePolygonDlg::IDC_TARGET);
    // The order of the cases matters, because both run on the same map and nB is taken once. The
    // unknown name has to come first: it adds nothing, so the count stays nB and there is nothing
    // to undo. Then "b" matches the start of "B" without regard to case and adds two polygons.
    const struct Case
    {
        const char* typed;
        std::vector<std::string> said;
        int nAdded;
        const char* shownAfter;
    } cases[] = {
        {"없는레이어", {"올바른 Target Layer를 지정하여 주십시요."}, 0, "A"},
        {"b", {"MakePolygon Complete!"}, 2, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Only the text is set, as if typed, with no entry picked from the list. After the run the
        // box must show a real layer name again: "A" after the refusal, "B" once "b" has been
        // matched.
        target->setEditText(QString::fromUtf8(c.typed));
        m_prompts.Clear();
        Control<QPushButton>(dialog, CMXMakePolygonDlg::IDC_MAKE)->click();
        EXPECT_EQ(m_prompts.ShownTexts(), c.said);
        EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nB + c.nAdded);
        EXPECT_EQ(Document()->GetUndoManager().CanUndo(), c.nAdded > 0);
        EXPECT_EQ(target->currentText(), QString::fromUtf8(c.shownAfter));
    }
}

TEST_F(CleanupChecks, DuplicateCheckAndPolygonFilterThroughTheirDialogs)
{
    const short nA = Layer("A")->m_nLayerId;
    AddPointAt(*Active(), 10, 10, nA); // repeats the first point of A
    CModalDialogCloser closer;
    // The answer is queued before the command is chosen, because a modal dialog holds Choose until
    // it is closed. The check leaves its dialog open, so the answer ends it with reject().
    closer.Answer([](QWidget* dialog) {
        Control<QPushButton>(dialog, CMXDuplicateCheckDlg::IDC_CHECK)->click();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Choose(30808);
    ASSERT_NE(Active()->FindSystemLayerByName("DupplicateEntity"), nullptr);
    // Two points at the same place give one mark, not one for each of them.
    EXPECT_EQ(Active()->FindSystemLayerByName("DupplicateEntity")->m_mxEntityList.GetCount(), 1);
    Choose(kUndo);
    // The lookup still finds the layer after the undo: the mark goes, but the layer made for it
    // stays.
    EXPECT_EQ(Active()->FindSystemLayerByName("DupplicateEntity")->m_mxEntityList.GetCount(), 0);

    // The filter: the square of B holds no symbol of 국보 and goes; a wrong name keeps
    // the dialog open.
    const int nB = Layer("B")->m_mxEntityList.GetCount();
    // Both runs happen in one dialog. "없음" names no layer, so the first run changes nothing and
    // the dialog must still be visible. The polygon layer is typed as "b", which shows that names
    // match without regard to case. Only the symbol layer is corrected before the second run.
    closer.Answer([](QWidget* dialog) {
        Control<QLineEdit>(dialog, CMXPolygonFilterDlg::IDC_SYMBOL_LAYERS)->setText("없음");
        Control<QLineEdit>(dialog, CMXPolygonFilterDlg::IDC_POLYGON_LAYER)->setText("b");
        Control<QPushButton>(dialog, CMXPolygonFilterDlg::IDC_RUN)->click();
        EXPECT_TRUE(dialog->isVisible());
        Control<QLineEdit>(dialog, CMXPolygonFilterDlg::IDC_SYMBOL_LAYERS)->setText("국보");
        Control<QPushButton>(dialog, CMXPolygonFilterDlg::IDC_RUN)->click();
    });
    Choose(33102);
    EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nB - 1);
    Choose(kUndo);
    EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nB);
}

TEST_F(CleanupChecks, ShortLinesAndLayerComposition)
{
    const short nA = Layer("A")->m_nLayerId;
    // This line is 0.004 long. The answer below sets no limit, so the line has to fall under the
    // length the dialog starts with.
    AddLineThrough(*Active(), {{0, 0, 0}, {0.004, 0, 0}}, nA);
    CModalDialogCloser closer;
    closer.Answer([](QWidget* dialog) {
        // setChecked rather than click, so deletion is on whatever state the box opens with.
        Control<QCheckBox>(dialog, CMXShortestDlg::IDC_DELETE)->setChecked(true);
        Control<QPushButton>(dialog, CMXShortestDlg::IDC_VERIFY)->click();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    // Counted after the short line was added, so one less after the run means that a single entity
    // went and the rest of the layer was left alone.
    const int nA0 = Layer("A")->m_mxEntityList.GetCount();
    Choose(30806);
    EXPECT_EQ(Layer("A")->m_mxEntityList.GetCount(), nA0 - 1);
    Choose(kUndo);
    EXPECT_EQ(Layer("A")->m_mxEntityList.GetCount(), nA0);

    QStringList rows;
    QString total, lines;
    // The values are copied out while the dialog lives and compared after it has closed. The
    // strings are captured by reference, which holds because the answer runs inside the Choose
    // call below.
    closer.Answer([&](QWidget* dialog) {
        auto* list = Control<QTreeWidget>(dialog, CMXLayerCompositionDlg::IDC_LIST);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + "/" + list->topLevelItem(i)->text(1) + "/" +
                        list->topLevelItem(i)->text(2);
        total = Control<QLineEdit>(dialog, CMXLayerCompositionDlg::IDC_TOTAL)->text();
        lines = Control<QLineEdit>(dialog, CMXLayerCompositionDlg::IDC_LINES)->text();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Choose(30811);
    // The later group's rows come first.
    EXPECT_EQ(rows, (QStringList{"국보/문화재/1", "A/roads/6", "B/roads/3"}));
    // The sum of the rows, 1 + 6 + 3. The 6 of layer "A" include the short line, which the undo
    // above brought back.
    EXPECT_EQ(total, "10");
    // The short line on "A" and the two lines of "B"; the square of "B" is not counted as a line.
    EXPECT_EQ(lines, "3");
}

TEST_F(CleanupChecks, CrossingPointsFromReferenceLines)
{
    const short nA = Layer("A")->m_nLayerId;
    // Three lines from different sides all end at (30, 20). Their common end must give one point,
    // not one for each line or pair of lines.
    for (const auto& far : {CMXVertex(0, 0, 0), CMXVertex(60, 0, 0), CMXVertex(30, 40, 0)})
        AddLineThrough(*Active(), {far, {30, 20, 0}}, nA);
    CModalDialogCloser closer;
    // The first OK names layer "A" as both reference (typed "a") and target, so it is refused with
    // a prompt and the dialog stays open. The second changes only the target to "B" and succeeds,
    // which is why exactly one prompt is expected afterwards.
    closer.Answer([](QWidget* dialog) {
        Control<QRadioButton>(dialog, CMXMakeCrossEntityDlg::IDC_POINTS)->click();
        EXPECT_FALSE(Control<QLineEdit>(dialog, CMXMakeCrossEntityDlg::IDC_SOURCE)->isEnabled());
        auto* target = Control<QComboBox>(dialog, CMXMakeCrossEntityDlg::IDC_TARGET);
        target->setCurrentIndex(target->findText("A"));
        Control<QLineEdit>(dialog, CMXMakeCrossEntityDlg::IDC_REFERENCE)->setText("a");
        Control<QPushButton>(dialog, CMXMakeCrossEntityDlg::IDC_OK)->click();
        EXPECT_TRUE(dialog->isVisible());
        target->setCurrentIndex(target->findText("B"));
        Control<QPushButton>(dialog, CMXMakeCrossEntityDlg::IDC_OK)->click();
    });
    const int nB = Layer("B")->m_mxEntityList.GetCount();
    Choose(33144);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"서로 다른 Layer를 지정해야 합니다."});
    // Fatal, because the next step reads the entity at index nB, which exists only if one was
    // added. New entities go to the end of the list, so the old count is the index of the new
    // point.
    ASSERT_EQ(Layer("B")->m_mxEntityList.GetCount(), nB + 1);
    const CMXEntity* point = Layer("B")->m_mxEntityList.GetAt(nB);
    EXPECT_EQ(point->m_mxMBR.m_vtMin.x, 30);
    EXPECT_EQ(point->m_mxMBR.m_vtMin.y, 20);
    Choose(kUndo);
    EXPECT_EQ(Layer("B")->m_mxEntityList.GetCount(), nB);
}

} // namespace

namespace {

TEST_F(CleanupChecks, NetworkDisplayAndOrderTool)
{
    // A third line of roads ends where the first line of B ends (80, 50).
    const short nA = Layer("A")->m_nLayerId;
    // Starting at (80, 50), this line shares a node with the line from (20, 50) to (80, 50), so a
    // click on that one has exactly one neighbour to mark.
    CMXEntity* joined = AddLineThrough(*Active(), {{80, 50, 0}, {100, 80, 0}}, nA);
    const CMXEntity* first = Layer("B")->m_mxEntityList.GetAt(0);
    // A colour of its own, not taken from the layer, makes it visible if showing or clearing the
    // marks ever wrote to the entity itself.
    joined->m_crLineColor = 0x123456;
    joined->SetByLayer(false);

    // Without the framework connection the network is not built.
    Choose(33052);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"기본지리정보(Framework) DBMS를 연결하여 주십시오."});
    Choose(33053);
    // The order tool does not start either while the connection is missing, so the view stays
    // without a tool.
    EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);

    // The setting is all the command looks at here; no database is opened by the test.
    MXAppSettings().m_bFrameworkConnected = true;
    CModalDialogCloser closer;
    closer.Answer([](QWidget* dialog) {
        auto* layers = Control<QComboBox>(dialog, CMXCreateNetworkDlg::IDC_LAYER);
        EXPECT_EQ(layers->itemText(0).left(6), "roads ");
        Control<QPushButton>(dialog, CMXCreateNetworkDlg::IDC_CREATE)->click();
    });
    Choose(33052);
    EXPECT_EQ(View()->m_nMode, MX_MODE_NETWORK_DISPLAY);
    // One record for each line of the group "roads": the two of layer "B" and the one added to
    // "A". Points and the square give none.
    EXPECT_EQ(View()->m_networkInfo.GetRecordCount(), 3);
    // The click falls on the line along y = 50. That line ends at (80, 50), where the added line
    // begins, so the added line is marked in the end colour.
    Click(30, 50);
    const CMXNetworkDisplay* display = View()->NetworkDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetMarks().size(), 1u);
    EXPECT_EQ(display->GetMarks()[0].nId, joined->m_nId);
    EXPECT_EQ(display->GetMarks()[0].crColor, CMXNetworkDisplay::kEndColor);
    // The marks are drawn over the map in their colour; the line keeps its own style.
    View()->repaint();
    // The middle of the added line, between (80, 50) and (100, 80), well away from the node and
    // from the other lines.
    const QPoint middle = Device(90, 65);
    // The mask removes the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(View()->ClientImage().pixel(middle) & 0xFFFFFF, 0xFFFF33u);
    EXPECT_EQ(joined->m_crLineColor, 0x123456u);
    EXPECT_FALSE(joined->IsByLayer());
    // Saved while the marks are shown, the line keeps its own style in the file.
    ASSERT_TRUE(Document()->SaveActive());
    // The file is read into a separate file set, so the checks see what was written and not the
    // entities still in memory. That set owns the entity found below and must live as long as the
    // pointer is used.
    CMXMapFileSet saved;
    ASSERT_EQ(saved.OpenSeedWithReferences(Path("a.kvs"), nullptr, true), MX_RESULT_SUCCESS);
    const CMXEntity* stored = nullptr;
    // The line is recognised by its first vertex, (80, 50). If none matches, the pointer stays
    // null and the assertion after the loop stops the test before it is used.
    for (const CMXEntity* entity : saved.GetActive()->FindSystemLayerByName("A")->m_mxEntityList)
        if (entity->GetType() == MX_ENTITY_LINE &&
            static_cast<const CMXLine*>(entity)->m_mxVertices.m_arrVertex[0] == CMXVertex(80, 50, 0))
            stored = entity;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_crLineColor, 0x123456u);
    EXPECT_FALSE(stored->IsByLayer());
    Click(30, 50, Qt::RightButton);
    EXPECT_TRUE(display->GetMarks().empty());
    EXPECT_EQ(joined->m_crLineColor, 0x123456u);
    EXPECT_FALSE(joined->IsByLayer());

    // The order tool: direction texts on "NETWORK" of roads; two clicks reverse a line.
    Choose(33053);
    EXPECT_EQ(View()->m_nMode, MX_MODE_NETWORK_VIEW);
    CMXSystemLayer* network = Active()->FindSystemLayerByName("NETWORK");
    ASSERT_NE(network, nullptr);
    // Six texts for the three lines of the group.
    EXPECT_EQ(network->m_mxEntityList.GetCount(), 6);
    QWidget* order = m_pFrame->ModelessDialog(CMXNetworkOrderDlg::IDD);
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->isVisible());
    // The id is kept because the line is looked up again after the reversal and after the undo,
    // without relying on the old pointer still standing for the line in the map.
    const int nId = first->m_nId;
    Click(30, 50);
    Click(30, 50);
    const auto* reversed = static_cast<const CMXLine*>(Active()->FindEntityById(nId));
    ASSERT_NE(reversed, nullptr);
    // The line ran from x = 20 to x = 80; reversed, it begins at 80.
    EXPECT_EQ(reversed->m_mxVertices.m_arrVertex[0].x, 80);
    order->close();
    EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
    // The direction texts serve only while the tool runs, so their layer is taken out of the map
    // when the dialog closes.
    EXPECT_EQ(Active()->FindSystemLayerByName("NETWORK"), nullptr);
    Choose(kUndo);
    // One undo is enough to reach the reversal, so removing the "NETWORK" layer on closing has not
    // put a step of its own on top of it.
    EXPECT_EQ(static_cast<const CMXLine*>(Active()->FindEntityById(nId))->m_mxVertices.m_arrVertex[0].x, 20);
}

} // namespace
