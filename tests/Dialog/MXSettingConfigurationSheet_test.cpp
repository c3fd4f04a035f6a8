/*
 * Drives the configuration sheet through its page controls, then accepts or rejects it and reads
 * the outcome back from the profile, the global settings, the prompts and the messages sent to the
 * main window. The fixture resets the global settings around each test and lends the sheet its
 * accelerator manager and a queue of prepared command choices. Values typed into a page reach the
 * profile and the settings on accept, and then just for pages that have been shown. Function keys
 * are the exception, because a chosen command is stored at once.
 */
#include "Dialog/MXSettingConfigurationSheet.h"

#include "../app/UiTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "ImageEngine/MXLegendTable.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommandCatalog.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A main window that records the service messages it receives.
class CRecordingMainWindow : public QWidget, public IMXUserMessageTarget
{
public:
    // Keeps the id and the first parameter in order of arrival. The last parameter is dropped, so
    // no test can check it.
    std::intptr_t HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t) override
    {
        received.push_back({id, wParam});
        return 0;
    }
    std::vector<std::pair<int, std::uintptr_t>> received;
};

// Members are constructed before SetUp runs, so the test profile and the scripted prompts already
// exist when the settings are read.
class SettingsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are one global object. They go back to their defaults first, so that a
        // value the profile lacks cannot linger from an earlier test.
        MXAppSettings() = CMXAppSettings();
        MXReadAppSettings(MXAppSettings());
        MXRegisterCommandCatalog(m_accelerators);
        MXSetMainWindow(&m_mainWindow);
    }
    void TearDown() override
    {
        // The registered window is a member of the fixture, so the global pointer must be cleared
        // before the fixture is destroyed.
        MXSetMainWindow(nullptr);
        MXAppSettings() = CMXAppSettings();
    }

    // Page 0 is the system page, 1 the path page and 2 the window page. The returned sheet points
    // into the fixture and must not outlive it.
    std::unique_ptr<CMXSettingConfigurationSheet> MakeSheet(int nPage = 0)
    {
        auto sheet = std::make_unique<CMXSettingConfigurationSheet>("Configuration", nullptr, nPage);
        sheet->m_SystemPage.SetAcceleratorManager(&m_accelerators);
        // Replaces the interactive command menu. Each request for a command takes the next entry
        // of m_choices, whatever accelerator manager is passed.
        sheet->m_SystemPage.SetCommandChooser([this](const CMXAcceleratorManager&) { return NextChoice(); });
        sheet->show();
        return sheet;
    }

    // An empty queue and a queued nullopt give the same result, a cancelled chooser. A test that
    // forgets to queue a choice therefore sees no change instead of an error.
    std::optional<MXMenuChoice> NextChoice()
    {
        if (m_choices.empty())
            return std::nullopt;
        auto choice = m_choices.front();
        m_choices.erase(m_choices.begin());
        return choice;
    }

    // Tells a key stored with an empty text from a key that was not stored, which comparing Value
    // with "" does not show clearly.
    static bool Has(const char* key) { return MXProfile::HasProfileValue("Application", key); }
    static std::string Value(const char* key) { return MXProfile::GetProfileString("Application", key); }
    static void SetText(QWidget* page, int id, const QString& text)
    {
        MXFindControl<QLineEdit>(page, id)->setText(text);
    }
    static QString Label(QWidget* page, int id) { return MXFindControl<QLabel>(page, id)->text(); }

    CTestProfile m_profile;
    CMXScriptedPrompts m_prompts;
    CMXAcceleratorManager m_accelerators;
    CRecordingMainWindow m_mainWindow;
    std::vector<std::optional<MXMenuChoice>> m_choices;
};

TEST_F(SettingsSheetTest, WindowPageRefusesOutOfRangeValuesAndStaysOpen)
{
    // The cases sit on both sides of each limit: 100 passes and 101 fails for field 1002, 10
    // passes and 11 fails for field 1521. Text that is no number gets a different message from a
    // number out of range.
    struct Case
    {
        int id;
        const char* text;
        bool accepted;
        const char* message;
    } cases[] = {
        {1002, "100", true, ""},
        {1002, "101", false, "Please enter an integer between 0 and 100."},
        {1002, "-1", false, "Please enter an integer between 0 and 100."},
        {1002, "2x", false, "Please enter an integer."},
        {1521, "10", true, ""},
        {1521, "0", true, ""},
        {1521, "11", false, "Please enter an integer between 0 and 10."},
        {1001, "abc", false, "Please enter a number."},
        {1001, "0.05", true, ""},
    };
    for (const Case& c : cases) {
        // An accepted case stores ZoomRate. If it stayed in the profile, the Has check of the next
        // refused case would fail.
        MXProfile::RemoveProfileValue("Application", "");
        m_prompts.Clear();
        auto sheet = MakeSheet(2);
        SetText(&sheet->m_WindowPage, c.id, c.text);
        sheet->accept();
        // QDialog's result is Rejected from the start, so a sheet that refuses its values and
        // stays open also reads as Rejected here.
        EXPECT_EQ(sheet->result(), c.accepted ? QDialog::Accepted : QDialog::Rejected) << c.id << " " << c.text;
        // ZoomRate is checked whichever field the case edits: one bad value, such as "abc" in
        // field 1001, must keep the page's other values from being written too.
        EXPECT_EQ(Has("ZoomRate"), c.accepted) << c.id << " " << c.text;
        const std::vector<std::string> messages =
            c.accepted ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(m_prompts.ShownTexts(), messages);
    }
}

TEST_F(SettingsSheetTest, WindowPageWritesItsValuesInTheirFormats)
{
    auto sheet = MakeSheet(2);
    CMXSettingConfigWindowPage& page = sheet->m_WindowPage;
    EXPECT_EQ(MXFindControl<QLineEdit>(&page, 1521)->text(), "5");
    EXPECT_EQ(MXFindControl<QLineEdit>(&page, 1002)->text(), "20");
    SetText(&page, 1001, "0.05");
    SetText(&page, 1521, "10");
    // The chooser replaces the colour dialog. The colour 0x0000FF comes back from the profile as
    // the integer 255.
    page.SetColorChooser([] { return std::optional<std::uint32_t>(0x0000FF); });
    page.OnSwatchPressed();
    sheet->accept();
    EXPECT_EQ(Value("Join_Tol"), "0.050000");
    // One field feeds two keys: the tolerance typed as 0.05 is stored under both names with six
    // decimals.
    EXPECT_EQ(Value("Join_Warning_Tolerance"), "0.050000");
    EXPECT_EQ(Value("Setting_DecimalPlace"), "10");
    EXPECT_EQ(MXProfile::GetProfileInt("Application", "SelectColor", -1), 255);
    // The number of decimal places also shapes the coordinate format: 10 gives "%.10f".
    EXPECT_EQ(MXAppSettings().m_strCoordinateFormat, "%.10f");
    EXPECT_EQ(MXAppSettings().m_crSelectColor, 0xFFu);
    EXPECT_DOUBLE_EQ(MXAppSettings().Join_Tol, 0.05);
    // The pages never shown wrote nothing.
    EXPECT_FALSE(Has("BackGroundColor"));
    EXPECT_FALSE(Has("seedfilepath"));
}

TEST_F(SettingsSheetTest, OnlyShownPagesWriteAndWhiteRedrawsAtOnce)
{
    auto sheet = MakeSheet(0);
    CMXSettingConfigSystemPage& page = sheet->m_SystemPage;
    // No stored background: black.
    EXPECT_TRUE(MXFindControl<QAbstractButton>(&page, 1031)->isChecked());
    // Button 1030 is white and 1031 is black. Checking white is the change that the redraw
    // messages below depend on.
    MXFindControl<QAbstractButton>(&page, 1030)->setChecked(true);
    sheet->accept();
    EXPECT_EQ(Value("BackGroundColor"), "MX_WHITE");
    EXPECT_EQ(Value("DEMViewType"), "MX_DEM_3D");
    EXPECT_EQ(MXProfile::GetProfileInt("Application", "AutoSaveInterval", -1), 10);
    EXPECT_EQ(MXAppSettings().m_bWhiteBackground, 1);
    using Message = std::pair<int, std::uintptr_t>;
    // Compares the whole list, so an extra message, a missing one or a different order fails. The
    // view comes before the index, both with parameter 1.
    EXPECT_EQ(m_mainWindow.received, (std::vector<Message>{{UWM_MX_REDRAW_VIEW, 1}, {UWM_MX_REDRAW_INDEX, 1}}));
    // These keys belong to the path page and the window page, which this sheet has not shown.
    for (const char* key : {"seedfilepath", "ColorTablePath", "ZoomRate", "Join_Tol", "SelectColor"})
        EXPECT_FALSE(Has(key)) << key;

    // Showing a second page makes both write.
    auto second = MakeSheet(0);
    // Page 0 was shown with the sheet and page 1 is shown now, so both count as shown when the
    // sheet is accepted.
    second->SetActivePage(1);
    SetText(&second->m_PathPage, 1001, "");
    SetText(&second->m_PathPage, 1327, "/maps/priority.tbl");
    second->accept();
    EXPECT_TRUE(Has("seedfilepath"));
    EXPECT_EQ(Value("seedfilepath"), "");
    EXPECT_EQ(MXAppSettings().SeedFilePath, std::optional<std::string>("")); // empty, not none
    EXPECT_EQ(Value("ZRMPriorityTablePath"), "/maps/priority.tbl");
    EXPECT_EQ(MXAppSettings().ZRMPriorityTablePath, "/maps/priority.tbl");
    // The second sheet writes its system page again. White survives because that page was filled
    // from the current setting and not from the black default.
    EXPECT_EQ(Value("BackGroundColor"), "MX_WHITE");
    EXPECT_FALSE(Has("ZoomRate"));
}

TEST_F(SettingsSheetTest, CancelKeepsEverythingButTheFunctionKeys)
{
    auto sheet = MakeSheet(0);
    CMXSettingConfigSystemPage& page = sheet->m_SystemPage;
    EXPECT_EQ(Label(&page, 1359), "Help");
    // F1 is fixed to Help: its button is hidden and disabled, so the user cannot assign another
    // command to it.
    auto* f1 = MXFindControl<QPushButton>(&page, 1029);
    EXPECT_TRUE(f1->isHidden());
    EXPECT_FALSE(f1->isEnabled());
    EXPECT_EQ(Label(&page, 1363), "Empty");

    m_choices.push_back(MXMenuChoice{30111, "편집_객체 삭제"});
    MXFindControl<QPushButton>(&page, 1035)->click(); // F5
    // The label shows the part after the underscore, while the profile keeps the whole text, as
    // the RegF5 check below shows.
    EXPECT_EQ(Label(&page, 1363), QString::fromUtf8("객체 삭제"));
    // Key codes count on from F1, so F5 is F1 plus 4, whereas OnFunctionKey takes the key's own
    // number, 5.
    EXPECT_EQ(m_accelerators.FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1 + 4), 30111);

    // A cancelled chooser changes nothing.
    m_choices.push_back(std::nullopt);
    page.OnFunctionKey(5);
    EXPECT_EQ(Label(&page, 1363), QString::fromUtf8("객체 삭제"));

    MXFindControl<QAbstractButton>(&page, 1030)->setChecked(true);
    SetText(&page, 1348, "30");
    sheet->reject();
    EXPECT_EQ(Value("RegF5"), "편집_객체 삭제");
    // The command has two keys in this entry: F5 was added as 1/116 without displacing 9/68.
    EXPECT_NE(MXProfile::GetProfileString("", "Keyboard").find("30111=9/68,1/116"), std::string::npos);
    EXPECT_FALSE(Has("BackGroundColor"));
    EXPECT_FALSE(Has("AutoSaveInterval"));
    EXPECT_EQ(MXAppSettings().m_bWhiteBackground, 0);

    // "Empty" clears the key.
    auto again = MakeSheet(0);
    EXPECT_EQ(Label(&again->m_SystemPage, 1363), QString::fromUtf8("객체 삭제"));
    // A choice with command id 0 is different from nullopt: it frees the key, where nullopt leaves
    // the assignment alone.
    m_choices.push_back(MXMenuChoice{0, "Empty"});
    again->m_SystemPage.OnFunctionKey(5);
    EXPECT_EQ(Value("RegF5"), "Empty");
    EXPECT_EQ(Label(&again->m_SystemPage, 1363), "Empty");
    EXPECT_EQ(m_accelerators.FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1 + 4), 0);
}

TEST_F(SettingsSheetTest, PathButtonsStartInTheirFolders)
{
    // Stored before any browsing, because its folder is where the priority table chooser starts
    // when there is no better one.
    MXProfile::WriteProfileString("Application", "RecentFile", "/work/recent/last.zrm");
    CMXScriptedFileChooser chooser;
    auto sheet = MakeSheet(1);
    CMXSettingConfigPathPage& page = sheet->m_PathPage;

    // No "SetupPath" and no current paths.
    chooser.PushPath("/seeds/new.kvs");
    page.OnBrowse(1268);
    chooser.PushPath("/tables/priority.tbl");
    page.OnBrowse(1031);
    ASSERT_EQ(chooser.Asked().size(), 2u);
    EXPECT_EQ(chooser.Asked()[0].initialFolder, "/seedfile");
    // The seed file chosen just before did not become the recent file, or this chooser would have
    // started in /seeds.
    EXPECT_EQ(chooser.Asked()[1].initialFolder, "/work/recent");
    EXPECT_EQ(MXFindControl<QLineEdit>(&page, 1001)->text(), "/seeds/new.kvs");
    EXPECT_EQ(MXFindControl<QLineEdit>(&page, 1327)->text(), "/tables/priority.tbl");
    // The choice made in the recent folder becomes the recent file.
    EXPECT_EQ(Value("RecentFile"), "/tables/priority.tbl");

    // With "SetupPath" and a current path.
    MXProfile::WriteProfileString("", "SetupPath", "/opt/kartovia");
    // Set after the sheet was built and still honoured, so the start folder is worked out when the
    // button is pressed.
    MXAppSettings().DGNTablePath = "/maps/dgn/levels.tbl";
    chooser.PushCancel();
    page.OnBrowse(1029);
    chooser.PushCancel();
    page.OnBrowse(1031);
    EXPECT_EQ(chooser.Asked()[2].initialFolder, "/maps/dgn");
    // The field already holds /tables/priority.tbl, but the start folder ignores it: the choice
    // has not been accepted, so the setting is still without a path.
    EXPECT_EQ(chooser.Asked()[3].initialFolder, "/opt/kartovia/table/Priority");
    EXPECT_EQ(MXFindControl<QLineEdit>(&page, 1327)->text(), "/tables/priority.tbl"); // a cancel keeps the field
}

TEST_F(SettingsSheetTest, APathLongerThanItsFieldKeepsItsFileNameAndShowsWholeAsTooltip)
{
    // The program's own legend table stands in the empty DEM legend field, under a deep folder.
    const std::string folder = "/maps/elevation/legends/for/every/sheet/of/the/national/series/kept/here";
    // The folder must be stored before the reference path is computed and the sheet is built,
    // since the expected path has to lie under it.
    MXProfile::WriteProfileString(MXLegendKey::Section, MXLegendKey::Folder, folder);
    const QString standIn = QString::fromStdString(MXReferenceLegendTablePath());
    auto sheet = MakeSheet(1);
    sheet->resize(420, sheet->height());
    // Lets the pending layout and resize events reach the field, so that its width and shortened
    // text are current when measured.
    QCoreApplication::processEvents();
    auto* legend = MXFindControl<QLineEdit>(&sheet->m_PathPage, 1328);
    // Guards the test's premise: with a font narrow enough for the whole path to fit, the checks
    // below would prove nothing.
    ASSERT_GT(legend->fontMetrics().horizontalAdvance(standIn), legend->width()) << "the path fits: nothing shown";
    // The reference path is shown as placeholder text, so the field's own value stays empty.
    EXPECT_TRUE(legend->text().isEmpty());
    // What the field shows fits it: the path's start, cut in its folder, and the whole file name.
    const QString shown = legend->placeholderText();
    EXPECT_LE(legend->fontMetrics().horizontalAdvance(shown), legend->width()) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/ReferenceTable.tbl"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/m"))) << shown.toStdString();
    // 0x2026 is the single ellipsis character that marks the cut.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(legend->toolTip(), standIn);

    // A path typed or chosen is its tooltip.
    const QString chosen = QString::fromStdString(folder) + "/chosen.tbl";
    legend->setText(chosen);
    EXPECT_EQ(legend->toolTip(), chosen);
}

} // namespace
