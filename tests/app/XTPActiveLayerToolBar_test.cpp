/*
 * Tests the layer, colour, line style and width controls that CXTPActiveLayerToolBar builds. The
 * fixture puts the controls on a real QToolBar and gives the builder a recorder in place of the
 * frame, so each choice comes back as a pair of attribute flags and value. The tests drive the
 * builder in two directions: the On...Selected calls stand for the operator's choices and must be
 * reported, while Synchronize and SelectLayer only change what is shown. Layers and styles are
 * owned by the tests and handed over as raw pointers, so they have to outlive their use by the
 * builder.
 */
#include "app/XTPActiveLayerToolBar.h"

#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"

#include <QComboBox>
#include <QMenu>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One recorded message. The defaulted comparison lets a test check a whole vector of reports at
// once, in order and in number.
struct Report
{
    int flags;
    std::intptr_t value;
    bool operator==(const Report&) const = default;
};

class CReportRecorder : public IMXUserMessageTarget
{
public:
    std::intptr_t HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        EXPECT_EQ(id, UWM_MX_SET_DRAW_ATTRIBUTE);
        // The flags travel in wParam and the value in lParam. The value is a plain number for a
        // style or width, but a layer pointer for a layer choice.
        m_reports.push_back({static_cast<int>(wParam), lParam});
        return 1;
    }
    std::vector<Report> m_reports;
};

class ActiveLayerToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tool bar is set before the controls are created, and they are enabled last, so each
        // test starts with a complete, enabled bar.
        m_builder.pToolBar = &m_bar;
        m_bar.addWidget(m_builder.CreateLayerCombo(&m_bar));
        m_bar.addWidget(m_builder.CreateFillColorPopup(&m_bar));
        m_bar.addWidget(m_builder.CreateLineColorPopup(&m_bar));
        m_bar.addWidget(m_builder.CreateLineStyleCombo(&m_bar));
        m_bar.addWidget(m_builder.CreateWidthCombo(&m_bar));
        m_builder.EnableControls(true);
    }

    // A layer group with layers of the given names, numbered from nFirst.
    CMXUserLayer* AddGroup(std::vector<const char*> names, short nFirst)
    {
        auto group = std::make_unique<CMXUserLayer>();
        for (const char* name : names) {
            auto layer = std::make_unique<CMXSystemLayer>();
            layer->SetName(name);
            // Ids run on within a group: {"B", "a"} from 1 gives B the id 1 and a the id 2.
            layer->m_nLayerId = nFirst++;
            group->AddSystemLayer(layer.get());
            // Moving the unique_ptr leaves the layer at its address, so the pointer the group was
            // just given stays valid.
            m_layers.push_back(std::move(layer));
        }
        m_groups.AddTail(group.get());
        m_groupOwners.push_back(std::move(group));
        return m_groupOwners.back().get();
    }

    CMXSystemLayer* Layer(const char* name)
    {
        for (auto& layer : m_layers)
            if (layer->m_pszName == name)
                return layer.get();
        return nullptr;
    }

    QStringList Items(const QComboBox* combo) const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // The caller keeps the style alive; the builder is only passed its raw pointer.
    std::unique_ptr<CMXUserLineStyle> Style(const char* name, std::int16_t number)
    {
        auto style = std::make_unique<CMXUserLineStyle>();
        style->SetName(name);
        style->m_nLineStyleId = number;
        return style;
    }

    QToolBar m_bar;
    // Declared before the builder, which takes its address, and so destroyed after it.
    CReportRecorder m_frame;
    CXTPActiveLayerToolBar m_builder{&m_frame};
    // Members are destroyed in reverse order: the list of raw pointers goes first, then the
    // groups, then the layers they point to.
    std::vector<std::unique_ptr<CMXSystemLayer>> m_layers;
    std::vector<std::unique_ptr<CMXUserLayer>> m_groupOwners;
    CMXUserLayerList m_groups;
};

TEST_F(ActiveLayerToolBarTest, ControlsStartWithTheirFirstItems)
{
    EXPECT_EQ(m_bar.findChild<QComboBox*>("33168"), m_builder.pLayerCombo);
    EXPECT_EQ(m_bar.findChild<QToolButton*>("33169"), m_builder.pFillPopup);
    EXPECT_EQ(m_bar.findChild<QToolButton*>("33170"), m_builder.pLinePopup);
    EXPECT_EQ(Items(m_builder.pLayerCombo), QStringList{"<None>"});
    EXPECT_EQ(Items(m_builder.pLineStyleCombo), (QStringList{"Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot"}));
    EXPECT_EQ(Items(m_builder.pWidthCombo), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    for (QComboBox* combo :
         {m_builder.pLayerCombo.data(), m_builder.pLineStyleCombo.data(), m_builder.pWidthCombo.data()})
        EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(m_builder.pFillPopup->menu()->title(), "Fill Color");
    EXPECT_EQ(m_builder.pLinePopup->menu()->title(), "Line Color");
}

TEST_F(ActiveLayerToolBarTest, WithoutDataSetChoosingNoneReportsNothing)
{
    // Must exist before the choice is made, so that it catches the message shown in place of a
    // report.
    CMXScriptedPrompts prompts;
    m_builder.FillLayers(nullptr);
    EXPECT_EQ(Items(m_builder.pLayerCombo), QStringList{"<None>"});
    m_builder.OnLayerSelected(0);
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"올바른 System Layer를 지정하여 주십시요."});
    EXPECT_TRUE(m_frame.m_reports.empty());
    EXPECT_EQ(m_builder.GetActiveLayer(), nullptr);
}

TEST_F(ActiveLayerToolBarTest, FillsSortedAndSynchronisesTheActiveLayer)
{
    // Names are added as B, a, AB across two groups, yet must list as a, AB, B: the sort ignores
    // case and group borders. A plain byte order would give AB, B, a.
    AddGroup({"B", "a"}, 1);
    AddGroup({"AB"}, 3);
    Layer("AB")->m_nLineType = 2;
    Layer("AB")->m_nLineWidth = 4;
    Layer("AB")->SetByLayer(true);
    m_builder.FillLayers(&m_groups);
    EXPECT_EQ(Items(m_builder.pLayerCombo), (QStringList{"a", "AB", "B"}));

    // Layer id 3 is AB. Style 2 is shown at index 2, but width 4 at index 3, because the widths
    // start at 1.
    m_builder.Synchronize(15, 3, 0x0000FF, 0x00FF00, 2, 4);
    EXPECT_EQ(m_builder.GetActiveLayer(), Layer("AB"));
    EXPECT_TRUE(m_builder.IsActiveLayerByLayer());
    EXPECT_EQ(m_builder.pLayerCombo->currentText(), "AB");
    EXPECT_EQ(m_builder.pLineStyleCombo->currentIndex(), 2);
    EXPECT_EQ(m_builder.pWidthCombo->currentIndex(), 3);
    EXPECT_EQ(m_builder.crLine, 0x0000FFu);
    EXPECT_EQ(m_builder.crFill, 0x00FF00u);

    // A number no item has leaves the layer; the other attributes are still shown.
    m_builder.Synchronize(15, 99, 0x123456, 0x654321, 1, 7);
    EXPECT_EQ(m_builder.GetActiveLayer(), Layer("AB"));
    EXPECT_EQ(m_builder.pLayerCombo->currentText(), "AB");
    EXPECT_EQ(m_builder.pLineStyleCombo->currentIndex(), 1);
    EXPECT_EQ(m_builder.pWidthCombo->currentIndex(), 6);
    EXPECT_EQ(m_builder.crLine, 0x123456u);

    // B never had SetByLayer called, so the by-layer state must follow the newly selected layer
    // and not keep AB's.
    m_builder.SelectLayer(Layer("B"));
    EXPECT_FALSE(m_builder.IsActiveLayerByLayer());
    EXPECT_EQ(m_builder.pLayerCombo->currentText(), "B");
    EXPECT_TRUE(m_frame.m_reports.empty()); // showing is not choosing
}

TEST_F(ActiveLayerToolBarTest, ChoicesAreReportedOnce)
{
    AddGroup({"A", "AB"}, 1);
    m_builder.FillLayers(&m_groups);
    // Choosing "A" reports A alone, though "AB" begins with its name.
    m_builder.pLayerCombo->setCurrentIndex(0);
    m_builder.OnLayerSelected(0);
    // A layer choice carries flags 15 and the layer's own pointer as its value; a second report
    // would fail the comparison.
    EXPECT_EQ(m_frame.m_reports, (std::vector<Report>{{15, reinterpret_cast<std::intptr_t>(Layer("A"))}}));
    EXPECT_EQ(m_builder.GetActiveLayer(), Layer("A"));

    m_frame.m_reports.clear();
    m_builder.OnWidthSelected(2);
    m_builder.OnWidthSelected(-1);
    m_builder.OnLineStyleSelected(3);
    m_builder.OnLineStyleSelected(-1);
    // Index 2 is the third width and is reported as {8, 3}, while built-in style index 3 is
    // reported unchanged as {4, 3}. The two calls with -1, no selection, add nothing.
    EXPECT_EQ(m_frame.m_reports, (std::vector<Report>{{8, 3}, {4, 3}}));
    // The frame's answer selects the third width again.
    m_builder.Synchronize(8, 0, 0, 0, 0, 3);
    EXPECT_EQ(m_builder.pWidthCombo->currentText(), "3");
}

TEST_F(ActiveLayerToolBarTest, UserLineStylesAddSelectRemove)
{
    auto hatched = Style("Hatched", 5);
    auto hatch = Style("Hatch", 6);
    auto fence = Style("Fence", 7);
    auto dash = Style("Da", 8);
    EXPECT_TRUE(m_builder.AddUserLineStyle(hatched.get()));
    // Adding the same style twice is refused, and the list keeps a single entry.
    EXPECT_FALSE(m_builder.AddUserLineStyle(hatched.get()));
    EXPECT_FALSE(m_builder.AddUserLineStyle(hatch.get())); // a prefix of a listed name
    EXPECT_TRUE(m_builder.AddUserLineStyle(fence.get()));
    // Skips the five built-in styles; user styles follow in the order they were added, not sorted.
    EXPECT_EQ(Items(m_builder.pLineStyleCombo).mid(5), (QStringList{"Hatched", "Fence"}));
    EXPECT_EQ(m_builder.pLineStyleCombo->currentIndex(), 0);
    EXPECT_TRUE(m_frame.m_reports.empty());

    // A user style is reported by its number, not its position.
    EXPECT_TRUE(m_builder.SelectUserLineStyle(fence.get()));
    EXPECT_EQ(m_builder.pLineStyleCombo->currentText(), "Fence");
    m_builder.OnLineStyleSelected(5);
    // Selecting Fence programmatically is reported too, as its number 7 though it stands at
    // position 6. Position 5 is Hatched, whose number happens to be 5 as well.
    EXPECT_EQ(m_frame.m_reports, (std::vector<Report>{{4, 7}, {4, 5}}));
    // The 7 must be matched as a style number: the list has seven items, so its last position is
    // 6.
    m_builder.Synchronize(4, 0, 0, 0, 7, 0);
    EXPECT_EQ(m_builder.pLineStyleCombo->currentText(), "Fence");

    // Removing the selected style leaves "Solid" selected and reported.
    m_frame.m_reports.clear();
    EXPECT_TRUE(m_builder.RemoveUserLineStyle(fence.get()));
    EXPECT_EQ(m_builder.pLineStyleCombo->currentText(), "Solid");
    EXPECT_EQ(m_frame.m_reports, (std::vector<Report>{{4, 0}}));
    EXPECT_FALSE(m_builder.RemoveUserLineStyle(fence.get()));
    // A style named like a built-in one never takes the built-in away.
    EXPECT_FALSE(m_builder.RemoveUserLineStyle(dash.get()));
    // The five built-in styles and Hatched remain.
    EXPECT_EQ(m_builder.pLineStyleCombo->count(), 6);
}

TEST_F(ActiveLayerToolBarTest, DisablingGraysControlsAndColours)
{
    m_builder.EnableControls(false);
    EXPECT_FALSE(m_builder.IsEnabled());
    EXPECT_EQ(m_builder.crLine, 0xC0C0C0u);
    EXPECT_EQ(m_builder.crFill, 0xC0C0C0u);
    // The pattern picks out the five controls by their object names, 33168 to 33172.
    for (QWidget* control : m_bar.findChildren<QWidget*>(QRegularExpression("^3316[89]|^3317[012]$")))
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    m_builder.EnableControls(true);
    EXPECT_EQ(m_builder.crLine, 0x000000u);
    // Enabling again turns the line colour from gray to black, while the fill colour stays at the
    // same gray it has when disabled.
    EXPECT_EQ(m_builder.crFill, 0xC0C0C0u);
    EXPECT_TRUE(m_builder.pWidthCombo->isEnabled());
}

} // namespace
