// The Q/A dialogs driven through their controls: the tolerance settings and their profile
// values, the table editors and the source file set editor (edit, save, read back), the
// run dialogs' refusals, and a Q/A 2.0 run from its dialog to the error file.
#include "../../TempFolderTest.h"
#include "../FacilityTestSupport.h"
#include "../QA20Sheet.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "QA/QARecords.h"
#include "QA/QATableFile.h"
#include "QA/ui/QADialogSupport.h"
#include "QA/ui/QARunCommands.h"
#include "QA/ui/QARunDlgs.h"
#include "QA/ui/QASettingDlgs.h"
#include "QA/ui/QASourceFileSetEditor.h"
#include "QA/ui/QATableDlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Acts on the next modal dialog of the id once it is up (gives up after a few seconds, so
// a dialog that never comes fails the test instead of hanging it).
void OnModal(int nDialogId, std::function<void(QWidget*)> act, int nTries = 500)
{
    // Call this before the click that opens the dialog: a modal dialog keeps that click from
    // returning, and the timer fires inside the dialog's own event loop. The first try comes at
    // once and later ones 10 ms apart, so 500 tries are about five seconds. The lambda copies act,
    // but whatever act captured by reference must live until the dialog has come and gone.
    QTimer::singleShot(nTries == 500 ? 0 : 10, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Checking the name matters when dialogs nest: while the outer dialog is still the active
        // one, the handler for the inner one keeps waiting and does not act on the wrong window.
        if (!dialog || dialog->objectName() != MXControlName(nDialogId)) {
            if (nTries > 0)
                OnModal(nDialogId, act, nTries - 1);
            else
                ADD_FAILURE() << "dialog " << nDialogId << " never came";
            return;
        }
        // act has to close the dialog, by OK or Cancel, or the click that opened it does not
        // return.
        act(dialog);
    });
}

void Type(QWidget* dialog, int nId, const char* pszText)
{
    QLineEdit* edit = MXFindControl<QLineEdit>(dialog, nId);
    // A fatal assertion leaves only this helper; the calling test records the failure and goes on
    // with the field unchanged.
    ASSERT_NE(edit, nullptr) << nId;
    edit->setText(QString::fromUtf8(pszText));
}

std::string Text(QWidget* dialog, int nId)
{
    // The control must exist and be a line edit, since the lookup's result is used directly.
    return MXFindControl<QLineEdit>(dialog, nId)->text().toStdString();
}

void Click(QWidget* dialog, int nId)
{
    QPushButton* button = MXFindControl<QPushButton>(dialog, nId);
    ASSERT_NE(button, nullptr) << nId;
    // click() runs the connected handlers before it returns, so the effects can be checked on the
    // next line. On a disabled button it does nothing.
    button->click();
}

// Joins the cells of each row with "|", for example "ROAD|KIND|CON|A|A;B", so that a test compares
// what the operator sees and not the records behind it.
std::vector<std::string> Rows(QWidget* dialog, int nListId)
{
    std::vector<std::string> rows;
    const QTreeWidget* list = MXFindControl<QTreeWidget>(dialog, nListId);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->topLevelItem(i)->text(c);
        rows.push_back(texts.join('|').toStdString());
    }
    return rows;
}

void Select(QWidget* dialog, int nListId, std::initializer_list<int> rows)
{
    QTreeWidget* list = MXFindControl<QTreeWidget>(dialog, nListId);
    // Clearing first makes the selection exactly the given rows, whatever an earlier step left
    // selected.
    list->clearSelection();
    for (int row : rows)
        list->topLevelItem(row)->setSelected(true);
}

class QADialogsTest : public CTempFolderTest
{
protected:
    QADialogsTest() : CTempFolderTest("kartovia_qadlg_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // The profile goes to a file in the test's own folder, so saved settings stay out of the
        // user's profile and do not reach the next test. The table paths in the application
        // settings live in memory and have to be cleared separately.
        MXProfile::SetStoragePath(Path("profile.ini"));
        MXAppSettings().QAGraphicTable.clear();
        MXAppSettings().QAAttributeTable.clear();
    }
    void TearDown() override
    {
        // The profile lets go of its file before the base class deals with the folder that holds
        // it.
        MXProfile::SetStoragePath(std::string());
        CTempFolderTest::TearDown();
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string Profile(const char* section, const char* key)
    {
        // The default text tells a key that was not written from one written as empty.
        return MXProfile::GetProfileString(section, key, "(none)");
    }

    CQA20SettingsGuard m_settings;
    // Push queues the answer to a coming question; Shown and ShownTexts give the messages in the
    // order they appeared.
    CMXScriptedPrompts m_prompts;
    // PushPath queues the path that the next file chooser returns, so it has to come before the
    // click. Asked() tells whether the dialog requested an open or a save chooser.
    CMXScriptedFileChooser m_files;
    CMXFrameServicesRecorder m_frame;
};

// ---------------------------------------------------------------- tolerances

TEST_F(QADialogsTest, TolerancesGoToTheApplicationAndToTheProfileInTheirFormats)
{
    // One run of a settings dialog: what is typed by control id, the text expected under each
    // profile key, and the application settings, given as member pointers, with the value expected
    // in each.
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> make;
        std::vector<std::pair<int, const char*>> typed;
        std::map<std::string, std::string> profile;
        std::vector<std::pair<double CMXAppSettings::*, double>> members;
    };
    // Returns a factory, so the dialog is not built until its case runs. The mode has to be set
    // before OnInitDialog, which arranges the fields and loads their values by it.
    const auto under = [](short nMode) {
        return [nMode] {
            auto dialog = std::make_unique<CQAUnderSettingDlg>();
            dialog->m_nMode = nMode;
            dialog->OnInitDialog();
            return std::unique_ptr<QDialog>(std::move(dialog));
        };
    };
    // The number format depends on the entry: 1.5 is stored as "1.500000", but the underground and
    // electronic runs keep two decimals, so 0.126 becomes "0.13" and 1.004 becomes "1.00". The
    // application keeps the number as typed, so the two can differ until the next start. "(none)"
    // for the water key shows that a run writes its own keys and leaves the others alone.
    const std::vector<Case> cases{
        {"1/5,000",
         [] {
             auto dialog = std::make_unique<CQA5000SettingDlg>();
             dialog->OnInitDialog();
             return std::unique_ptr<QDialog>(std::move(dialog));
         },
         {{1300, "1.5"}, {1301, "2"}, {1302, "30"}, {1303, "0.25"}, {1304, "10"}},
         {{"QA5000Over_Tol", "1.500000"},
          {"QA5000Under_Tol", "2.000000"},
          {"QA5000Angle_Tol", "30.000000"},
          {"QA5000Dist_Tol", "0.250000"},
          {"QA5000Area_Tol", "10.000000"}},
         {{&CMXAppSettings::QA5000Over_Tol, 1.5}, {&CMXAppSettings::QA5000Dist_Tol, 0.25}}},
        {"visual run: the 1/1,000 values",
         [] {
             auto dialog = std::make_unique<CQA1000SettingDlg>();
             // Mode 6 changes the title, while the values go under the QA1000 keys.
             dialog->m_nMode = 6;
             dialog->OnInitDialog();
             EXPECT_EQ(dialog->windowTitle(), "VISUAL Q/A Setting");
             return std::unique_ptr<QDialog>(std::move(dialog));
         },
         {{1304, "0.7"}, {1305, "0.3"}, {1004, "5"}, {1005, "0.1"}, {1006, "2.5"}},
         {{"QA1000Over_Tol", "0.700000"},
          {"QA1000Under_Tol", "0.300000"},
          {"QA1000Angle_Tol", "5.000000"},
          {"QA1000Dist_Tol", "0.100000"},
          {"QA1000Area_Tol", "2.500000"}},
         {{&CMXAppSettings::QA1000Under_Tol, 0.3}}},
        {"underground: two decimals in the profile, the value as typed in the application",
         under(1),
         {{1306, "0.126"}, {1307, "1.004"}},
         {{"QAUnderOver_Tol", "0.13"}, {"QAUnderUnder_Tol", "1.00"}, {"QAUnderWaterOver_Tol", "(none)"}},
         {{&CMXAppSettings::QAUnderOver_Tol, 0.126}, {&CMXAppSettings::QAUnderUnder_Tol, 1.004}}},
        {"electronic",
         under(5),
         {{1306, "2"}, {1307, "3.5"}},
         {{"QAUnderEletroOver_Tol", "2.00"}, {"QAUnderEletroUnder_Tol", "3.50"}},
         {{&CMXAppSettings::QAUnderEletroUnder_Tol, 3.5}}},
        {"water",
         under(7),
         {{1306, "1"}, {1307, "2"}, {1408, "45"}, {1413, "0.5"}},
         {{"QAUnderWaterOver_Tol", "1.000000"},
          {"QAUnderWaterUnder_Tol", "2.000000"},
          {"QAUnderWaterAngle_Tol", "45.000000"},
          {"QAUnderWaterSymbolDist_Tol", "0.500000"}},
         {{&CMXAppSettings::QAUnderWaterSymbolDist_Tol, 0.5}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog = c.make();
        for (const auto& [nId, pszText] : c.typed)
            Type(dialog.get(), nId, pszText);
        // Control 1 is OK and 2 is Cancel in these dialogs. The dialog has not been shown here; OK
        // stores the values and sets the result by itself.
        Click(dialog.get(), 1);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.what;
        for (const auto& [key, value] : c.profile)
            EXPECT_EQ(Profile("Application", key.c_str()), value) << c.what << " " << key;
        for (const auto& [member, dValue] : c.members)
            EXPECT_DOUBLE_EQ(MXAppSettings().*member, dValue) << c.what;
    }

    // The angle and distance show for the water run only; the dialog opens on the values kept.
    CQAUnderSettingDlg general;
    general.m_nMode = 1;
    general.OnInitDialog();
    for (int nId : {1408, 1413, 1411, 1412})
        EXPECT_TRUE(MXFindControl(&general, nId)->isHidden()) << nId;
    // 0.126 and not 0.13: the field is filled from the application's value, not from the rounded
    // text in the profile.
    EXPECT_DOUBLE_EQ(MXFindControl<QLineEdit>(&general, 1306)->text().toDouble(), 0.126);
    CQAUnderSettingDlg water;
    water.m_nMode = 7;
    water.OnInitDialog();
    EXPECT_FALSE(MXFindControl(&water, 1408)->isHidden());

    // A field that is no number keeps the dialog open and changes nothing.
    CQA5000SettingDlg wrong;
    wrong.OnInitDialog();
    Type(&wrong, 1302, "abc");
    Click(&wrong, 1);
    EXPECT_NE(wrong.result(), QDialog::Accepted);
    EXPECT_EQ(m_prompts.Shown().size(), 1u);
    // Still the 30 saved by the first case above, so the refused input did not reach the profile.
    EXPECT_EQ(Profile("Application", "QA5000Angle_Tol"), "30.000000");
}

// ---------------------------------------------------------------- table editors

TEST_F(QADialogsTest, AttributeRowsTypedWithSeparatorsCheckAsTheSavedTableReadsBack)
{
    CQAAttributeList rows;
    CQAAttributeTableDlg editor;
    editor.m_pList = &rows;
    editor.OnInitDialog();
    // With no rows there is nothing to modify (1031), delete (1032) or save (1033); only adding is
    // possible.
    for (int nId : {1031, 1032, 1033})
        EXPECT_FALSE(MXFindControl<QPushButton>(&editor, nId)->isEnabled()) << nId;

    const auto addRow = [&](const char* table, const char* field, int nKindButton, const char* content) {
        // The handler copies its arguments because it runs later, from inside the click on 1030
        // below. That click returns once the row dialog has closed, so the new row can be checked
        // right after addRow.
        OnModal(322, [=](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "속성 설정 추가");
            Type(dialog, 1421, table);
            Type(dialog, 1003, field);
            Type(dialog, 1006, content);
            MXFindControl<QRadioButton>(dialog, nKindButton)->setChecked(true);
            Click(dialog, 1);
        });
        Click(&editor, 1030);
    };
    // Button 1423 is CON, 1096 FIX and 1422 ADMIN. "A;B" is cut at the separator into two values,
    // because the file would read it back that way.
    addRow("ROAD", "KIND", 1423, "A;B");
    addRow("BLDG", "USE", 1096, "X");
    addRow("RIVER", "NAME", 1422, "");
    ASSERT_EQ(rows.GetCount(), 3);
    EXPECT_EQ(*rows.GetAt(0)->m_values, (std::vector<std::string>{"A", "B"}));
    // The last two columns are the first value and the joined values. The "X" typed for the FIX
    // row is not kept: both columns show "*", as for the ADMIN row without content.
    EXPECT_EQ(Rows(&editor, 1008),
              (std::vector<std::string>{"ROAD|KIND|CON|A|A;B", "BLDG|USE|FIX|*|*", "RIVER|NAME|ADMIN|*|*"}));

    // An empty name is refused in the row dialog, which stays open until Cancel.
    OnModal(322, [](QWidget* dialog) {
        Type(dialog, 1003, "F");
        Click(dialog, 1);
        EXPECT_TRUE(dialog->isVisible());
        Click(dialog, 2);
    });
    Click(&editor, 1030);
    // Comparing the whole list also shows that the three accepted rows raised no message.
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Layer를 입력하여 주십시요!"});
    EXPECT_EQ(rows.GetCount(), 3);

    // Modify shows the values joined as typed; OK without change keeps them.
    Select(&editor, 1008, {0});
    // The values "A" and "B" are joined again with ";" for editing, so OK splits them into the
    // same two values.
    OnModal(322, [](QWidget* dialog) {
        EXPECT_EQ(Text(dialog, 1006), "A;B");
        EXPECT_TRUE(MXFindControl<QRadioButton>(dialog, 1423)->isChecked());
        Click(dialog, 1);
    });
    Click(&editor, 1031);

    // Saved through the save chooser, so a file that does not exist yet can be named.
    m_files.PushPath(Path("attr.tbl"));
    Click(&editor, 1033);
    EXPECT_EQ(m_files.Asked().back().kind, MXFileRequest::SaveFile);
    EXPECT_EQ(Text(&editor, 1420), Path("attr.tbl"));
    CQAAttributeList reloaded;
    ASSERT_TRUE(QALoadAttributeTable(Path("attr.tbl"), reloaded));
    ASSERT_EQ(reloaded.GetCount(), rows.GetCount());
    // The rows in the editor must equal the rows in the file, including the missing values of FIX
    // and ADMIN. Otherwise a check run straight from the editor could differ from one run on the
    // saved table.
    for (int i = 0; i < rows.GetCount(); ++i) {
        EXPECT_EQ(reloaded.GetAt(i)->m_strTable, rows.GetAt(i)->m_strTable);
        EXPECT_EQ(reloaded.GetAt(i)->m_strField, rows.GetAt(i)->m_strField);
        EXPECT_EQ(reloaded.GetAt(i)->m_nKind, rows.GetAt(i)->m_nKind);
        EXPECT_EQ(reloaded.GetAt(i)->m_values, rows.GetAt(i)->m_values) << i;
    }

    // A save that fails names the file and the reason, and keeps the path shown.
    m_prompts.Clear();
    // The folder "missing" does not exist, so the writer fails after the chooser has already
    // accepted the path.
    m_files.PushPath(Path("missing/attr.tbl"));
    Click(&editor, 1033);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find(Path("missing/attr.tbl")), std::string::npos) << m_prompts.ShownTexts()[0];
    EXPECT_EQ(Text(&editor, 1420), Path("attr.tbl"));

    // Deleting every row disables modify, delete and save again.
    Select(&editor, 1008, {0, 1, 2});
    // Deleting asks first, so the answer has to be queued before the click.
    m_prompts.Push(MXPromptAnswer::Ok);
    Click(&editor, 1032);
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_FALSE(MXFindControl<QPushButton>(&editor, 1033)->isEnabled());
}

TEST_F(QADialogsTest, ClassTableEditorsKeepOneRowPerLayerAndReadBackWhatTheySaved)
{
    struct Case
    {
        bool bGraphic;
        short nRoadClass;
        int nAdd, nModify, nSave;
    };
    // Both editors go through the same steps; what differs is the class behind the letter B (39 or
    // 2), the button ids, and the reader and writer used.
    for (const Case& c : {Case{true, 39, 1030, 1031, 1032}, Case{false, 2, 1286, 1287, 1275}}) {
        CQAGraphicList rows;
        std::unique_ptr<CQAClassTableDlg> editor;
        if (c.bGraphic) {
            editor = std::make_unique<CQAGraphicTableDlg>();
        } else {
            auto layerMiss = std::make_unique<CQALayerMissTableDlg>();
            // The mode is set before OnInitDialog, and mode 0 gives the "Skip Layer" title checked
            // below.
            layerMiss->m_nMode = 0;
            editor = std::move(layerMiss);
        }
        editor->m_pList = &rows;
        editor->OnInitDialog();
        EXPECT_EQ(editor->windowTitle(), c.bGraphic ? "Graphic Table Setting Dialog" : "Skip Layer Setting Dialog");
        const auto add = [&](const char* layer, const char* type) {
            OnModal(270, [=](QWidget* dialog) {
                Type(dialog, 1289, layer);
                Type(dialog, 1290, type);
                Click(dialog, 1);
                // OK closes the dialog when the row is accepted. A refused row leaves it open, and
                // Cancel must then end it, or the click on Add would not return.
                if (dialog->isVisible())
                    Click(dialog, 2);
            });
            Click(editor.get(), c.nAdd);
        };
        add("road", "b");
        add("H001", "#");
        // The same layer in other letters is refused: the file could not be read back.
        add("Road", "c");
        ASSERT_EQ(rows.GetCount(), 2) << c.bGraphic;
        EXPECT_EQ(rows.GetAt(0)->m_nClass, c.nRoadClass);
        // Both the name and the letter typed in lower case are stored in upper case: "road" with
        // "b" becomes "ROAD|B". The table reader upper-cases names but not letters, so the editor
        // has to do it for the letter.
        EXPECT_EQ(Rows(editor.get(), 1008).front(), "ROAD|B");
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        // The message quotes the name as typed, 'Road', and not the stored form.
        EXPECT_NE(m_prompts.ShownTexts()[0].find("'Road'"), std::string::npos) << m_prompts.ShownTexts()[0];
        m_prompts.Clear();

        // Modifying a row keeps its own name without calling it a duplicate.
        Select(editor.get(), 1008, {0});
        OnModal(270, [](QWidget* dialog) {
            EXPECT_EQ(Text(dialog, 1290), "B");
            Click(dialog, 1);
        });
        Click(editor.get(), c.nModify);
        EXPECT_TRUE(m_prompts.Shown().empty());

        const std::string path = Path(c.bGraphic ? "graphic.tbl" : "miss.tbl");
        m_files.PushPath(path);
        Click(editor.get(), c.nSave);
        EXPECT_EQ(m_files.Asked().back().kind, MXFileRequest::SaveFile);
        CQAGraphicList reloaded;
        // Each table needs its own reader: the first line differs, and the same letter stands for
        // another class.
        ASSERT_TRUE(c.bGraphic ? QALoadGraphicTable(path, reloaded) : QALoadLayerMissTable(path, reloaded));
        ASSERT_EQ(reloaded.GetCount(), rows.GetCount());
        for (int i = 0; i < rows.GetCount(); ++i) {
            EXPECT_EQ(reloaded.GetAt(i)->m_strLayerName, rows.GetAt(i)->m_strLayerName);
            EXPECT_EQ(reloaded.GetAt(i)->m_nClass, rows.GetAt(i)->m_nClass);
        }
    }
}

// ---------------------------------------------------------------- source file set

TEST_F(QADialogsTest, SourceFileSetRowsSaveAndReadBackAndTheFrameOptionIsKept)
{
    WriteFile(Path("A.zrm"), "x");
    CQAMultiOptionDlg dialog;
    dialog.OnInitDialog();
    OnModal(215, [this](QWidget* row) {
        Type(row, 1279, Path("A.zrm").c_str());
        Type(row, 1280, "3");
        // Only the first neighbour is typed; the other three fields stay empty to show that both
        // ways end up as "*". In this row dialog 1008 is an edit field, while in the editor behind
        // it the same id is the list.
        Type(row, 1008, "*");
        Click(row, 1);
    });
    Click(&dialog, 1030);
    // A row that is not a map file is refused in the row dialog.
    OnModal(215, [](QWidget* row) {
        Type(row, 1279, "notes.txt");
        Click(row, 1);
        EXPECT_TRUE(row->isVisible());
        Click(row, 2);
    });
    Click(&dialog, 1030);
    // A reference to the editor's own list, so later comparisons see its current rows and not a
    // copy.
    CQACommandList& rows = dialog.Editor().m_commands;
    ASSERT_EQ(rows.GetCount(), 1);
    // Neighbours left empty are "*": no neighbour, and the line reads back.
    EXPECT_EQ(Rows(&dialog, 1008), std::vector<std::string>{Path("A.zrm") + "|3|*|*|*|*"});

    m_files.PushPath(Path("set.tbl"));
    Click(&dialog, 1033);
    EXPECT_EQ(m_files.Asked().back().kind, MXFileRequest::SaveFile);
    CQACommandList reloaded;
    ASSERT_TRUE(QALoadCommandTable(Path("set.tbl"), reloaded, QACommandFiles::SeedAndMapFiles));
    ASSERT_EQ(reloaded.GetCount(), 1);
    EXPECT_EQ(reloaded.GetAt(0)->m_strTarget, rows.GetAt(0)->m_strTarget);
    EXPECT_EQ(reloaded.GetAt(0)->m_nIndex, 3);
    EXPECT_EQ(reloaded.GetAt(0)->m_arrReference, rows.GetAt(0)->m_arrReference);

    // The option reaches the profile at the click, without OK: 1 when set and 0 when cleared.
    // While it is set, the frames come from the maps, and controls 1282 and 1283 are disabled.
    QCheckBox* option = MXFindControl<QCheckBox>(&dialog, 1075);
    option->click();
    EXPECT_FALSE(MXFindControl(&dialog, 1283)->isEnabled());
    EXPECT_FALSE(MXFindControl(&dialog, 1282)->isEnabled());
    // The default -1 would show a key that was not written, which 0 could not do.
    EXPECT_EQ(MXProfile::GetProfileInt("QA20", "MultiIndex", -1), 1);
    option->click();
    EXPECT_TRUE(MXFindControl(&dialog, 1282)->isEnabled());
    EXPECT_EQ(MXProfile::GetProfileInt("QA20", "MultiIndex", -1), 0);

    // Choosing a file that is no command table empties the list and the path.
    WriteFile(Path("other.tbl"), "## Kartovia v1.0 Q/A Graphic Table ##\r\n\r\nA=B\r\n");
    m_files.PushPath(Path("other.tbl"));
    Click(&dialog, 1271);
    EXPECT_TRUE(Rows(&dialog, 1008).empty());
    EXPECT_EQ(Text(&dialog, 1272), "");
}

// ---------------------------------------------------------------- run dialogs

TEST_F(QADialogsTest, RunDialogsStayOpenUntilTheTablesAndTheSourceFileSetCanBeRun)
{
    WriteFile(Path("graphic.tbl"), "## Kartovia v1.0 Q/A Graphic Table ##\r\n\r\nH001=#\r\n");
    WriteFile(Path("attr.tbl"), "## Kartovia v1.0 Q/A Attribute Table ##\r\n\r\nROAD;KIND;CON;1;2\r\n");
    WriteFile(Path("A.zrm"), "x");
    // Written before OnInitDialog, which picks the entry from it. Entry 2 sets m_nScaleCode to 34,
    // so the position in the combo box and the code are different numbers.
    MXProfile::WriteProfileInt("QA20", "Scale", 2);

    CQA20Dlg run;
    run.OnInitDialog();
    EXPECT_EQ(MXFindControl<QComboBox>(&run, 1416)->currentText(), "KLIS 1/5,000 Facilities");
    EXPECT_EQ(run.m_nScaleCode, 34);
    // Empties the messages, presses OK and returns a copy of what was shown, so each step below
    // sees the messages of its own attempt.
    const auto confirm = [&] {
        m_prompts.Clear();
        Click(&run, 1);
        return m_prompts.ShownTexts();
    };
    // OK stops at the first obstacle with a single message, and the steps below clear them one at
    // a time: table paths, readable tables, sheet index, map files.
    EXPECT_EQ(confirm(), std::vector<std::string>{"Table File을 선택해주세요!"});
    Type(&run, 1097, Path("graphic.tbl").c_str());
    EXPECT_EQ(confirm(), std::vector<std::string>{"Table File을 선택해주세요!"});
    Type(&run, 1098, Path("gone.tbl").c_str());
    EXPECT_EQ(confirm(), std::vector<std::string>{"Attribute Q/A table has error!!!\n" + Path("gone.tbl")});
    Type(&run, 1098, Path("attr.tbl").c_str());

    // A row whose sheet the index table lacks; with the frames from the maps no index is
    // needed, but its map is not there.
    auto row = std::make_unique<CQACommandRecord>();
    row->m_strTarget = Path("B.zrm");
    // Sheet 3 has no frame in the empty index table, which is reported before the missing B.zrm
    // is. Once m_nFrameOption is 1 the index is not consulted and the missing map comes to light.
    row->m_nIndex = 3;
    row->m_arrReference = {"*", "*", "*", "*"};
    // The dialog's list owns the row; the pointer is kept so that the target can be corrected in
    // place further down.
    CQACommandRecord* added = run.Commands().Add(std::move(row));
    EXPECT_EQ(confirm(), std::vector<std::string>{"3번 Index가 존재하지 않습니다."});
    run.m_nFrameOption = 1;
    EXPECT_EQ(confirm(), std::vector<std::string>{Path("B.zrm") + "파일이 존재하지 않습니다."});
    EXPECT_NE(run.result(), QDialog::Accepted);
    // "*" neighbours are no files to look for.
    added->m_strTarget = Path("A.zrm");
    EXPECT_TRUE(confirm().empty());
    EXPECT_EQ(run.result(), QDialog::Accepted);
    // Still one row after several presses of OK. The loader appends to its list, so each attempt
    // has to start from an empty one.
    EXPECT_EQ(run.m_graphic.GetCount(), 1);
    ASSERT_EQ(run.m_attributes.GetCount(), 1);
    EXPECT_EQ(*run.m_attributes.GetAt(0)->m_values, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(MXProfile::GetProfileInt("QA20", "Scale", -1), 2);
    // The typed table paths come back the next time.
    CQA20Dlg again;
    again.OnInitDialog();
    EXPECT_EQ(MXFindControl<QLineEdit>(&again, 1097)->text().toStdString(), Path("graphic.tbl"));
    EXPECT_EQ(MXFindControl<QLineEdit>(&again, 1098)->text().toStdString(), Path("attr.tbl"));

    // The facilities dialog: new-address by default, and no run without a class table.
    CQA10Dlg facilities;
    facilities.OnInitDialog();
    EXPECT_EQ(facilities.m_nKind, 4);
    WriteFile(Path("A.kvs"), "x");
    auto seedRow = std::make_unique<CQACommandRecord>();
    seedRow->m_strTarget = Path("A.kvs");
    seedRow->m_arrReference = {"*", "*", "*", "*"};
    facilities.Editor().m_commands.Add(std::move(seedRow));
    // Taking the frames from the maps removes the need for an index table, so the missing class
    // table is the one obstacle left to report.
    MXFindControl<QCheckBox>(&facilities, 1075)->click();
    m_prompts.Clear();
    Click(&facilities, 1);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"그래픽 검수 조건이 존재하지 않습니다."});
    EXPECT_NE(facilities.result(), QDialog::Accepted);
}

TEST_F(QADialogsTest, AQA20RunFromItsDialogWritesTheErrorFileOfTheSheet)
{
    // One sheet whose line leaves its unit: one error.
    std::string sheetPath;
    {
        // The inner scope destroys the sheet object before the run opens the saved map.
        CQA20Sheet sheet(m_dir, "Sheet");
        sheet.AddFrame(0, 0, 1000, 1000);
        sheet.AddPolygon(sheet.Layer("units", "D", 35), {CQA20Sheet::Square(100, 100, 300, 300)});
        // The unit spans x from 100 to 300 and the line runs from x = 200 to x = 400 at y = 200,
        // so it crosses the unit's edge at x = 300.
        sheet.AddLine(sheet.Layer("lines", "E", 36), {{200, 200, 0}, {400, 200, 0}});
        sheet.Save();
        sheetPath = sheet.Path();
        CQAGraphicList graphic;
        for (const auto& [name, nClass] :
             std::vector<std::pair<const char*, short>>{{"H001", 11}, {"D", 35}, {"E", 36}}) {
            auto record = std::make_unique<CQAGraphicRecord>();
            record->m_strLayerName = name;
            record->m_nClass = nClass;
            graphic.Add(std::move(record));
        }
        ASSERT_TRUE(QASaveGraphicTable(Path("graphic.tbl"), graphic));
        // A table without rows can be saved and loaded; the run then has no attribute conditions
        // to check.
        ASSERT_TRUE(QASaveAttributeTable(Path("attr.tbl"), CQAAttributeList()));
    }
    MXAppSettings().Join_Tol = 0.5;
    // The sheet has its own frame, H001 with class 11, so the run can do without an index table.
    MXProfile::WriteProfileInt("QA20", "MultiIndex", 1);

    // Handlers are set from the outside in, each just before the click that opens its dialog: the
    // run dialog 317, the source file set 318, the row dialog 215. The whole chain plays out
    // inside QARunQA20Command, so capturing sheetPath by reference holds.
    OnModal(317, [&](QWidget* run) {
        Type(run, 1097, Path("graphic.tbl").c_str());
        Type(run, 1098, Path("attr.tbl").c_str());
        OnModal(318, [&](QWidget* multi) {
            EXPECT_TRUE(MXFindControl<QCheckBox>(multi, 1075)->isChecked());
            OnModal(215, [&](QWidget* row) {
                Type(row, 1279, sheetPath.c_str());
                Click(row, 1);
            });
            Click(multi, 1030);
            Click(multi, 1);
        });
        Click(run, 1029);
        Click(run, 1);
    });
    EXPECT_TRUE(QARunQA20Command(nullptr, nullptr));
    // The error file's path is derived from the sheet's path, so the test needs no file name of
    // its own.
    const std::string errors = ReadFile(QAErrorFilePath(sheetPath));
    EXPECT_NE(errors.find("OUTBOUNDARY"), std::string::npos) << errors;
}

// Pass sets 8 and 9 of Q/A 2.0 and the electronic and water runs of Q/A 1.0 start from
// their run dialogs: "옵션"/"Option" opens the tolerances the entry uses, and the run writes
// the sheet's error file and ends with its summary.
TEST_F(QADialogsTest, EveryBuiltPassSetAndFacilityKindRunsFromItsDialog)
{
    // Q/A 2.0: a line leaving its unit (a list pass) and a road area with a hole.
    CQAGraphicList graphic;
    for (const auto& [name, nClass] :
         std::vector<std::pair<const char*, short>>{{"H001", 11}, {"D", 35}, {"E", 36}, {"A", 33}}) {
        auto record = std::make_unique<CQAGraphicRecord>();
        record->m_strLayerName = name;
        record->m_nClass = nClass;
        graphic.Add(std::move(record));
    }
    ASSERT_TRUE(QASaveGraphicTable(Path("graphic.tbl"), graphic));
    ASSERT_TRUE(QASaveAttributeTable(Path("attr.tbl"), CQAAttributeList()));
    // Makes the same sheet again for each case, removing the map, the database and the error file
    // of the case before, so that old errors cannot satisfy the checks. Removing a file that is
    // not there is no error.
    const auto makeQA20Sheet = [this] {
        for (const char* pszMade : {"Sheet.kvs", "Sheet.mdb", "Sheet.err"})
            std::filesystem::remove(Path(pszMade));
        CQA20Sheet sheet(m_dir, "Sheet");
        sheet.AddFrame(0, 0, 1000, 1000);
        sheet.AddPolygon(sheet.Layer("units", "D", -1), {CQA20Sheet::Square(100, 100, 300, 300)});
        sheet.AddLine(sheet.Layer("lines", "E", -1), {{200, 200, 0}, {400, 200, 0}});
        // The second square lies inside the first and makes the hole. The sheet thus holds one
        // error for each of the two pass sets, and a case must report its own and not the other.
        sheet.AddPolygon(sheet.Layer("roads", "A", -1),
                         {CQA20Sheet::Square(500, 500, 700, 700), CQA20Sheet::Square(550, 550, 600, 600)});
        sheet.Save();
        return sheet.Path();
    };
    MXAppSettings().Join_Tol = 0.5;
    MXProfile::WriteProfileInt("QA20", "MultiIndex", 1);
    struct QA20Case
    {
        int nEntry;
        // Used in the failure messages only; nEntry is what chooses the pass set.
        short nCode;
        int nSettings; // the tolerance dialog "옵션" opens; 0: none
        const char* found;
        const char* notFound;
    };
    for (const QA20Case& c :
         std::vector<QA20Case>{{4, 8, 219, "OUTBOUNDARY", "HOLE POLYGON"}, {5, 9, 0, "HOLE POLYGON", "OUTBOUNDARY"}}) {
        const std::string sheetPath = makeQA20Sheet();
        // A known start value: 1.5 afterwards proves that the settings dialog stored it, and 0
        // that entry 5 left it alone.
        MXAppSettings().QA5000Over_Tol = 0;
        bool bSettingsShown = false;
        OnModal(317, [&](QWidget* run) {
            auto* scale = MXFindControl<QComboBox>(run, 1416);
            scale->setCurrentIndex(c.nEntry);
            // Prepared only if a dialog is expected, because a handler that waits in vain records
            // a failure. For entry 5 the click on 1285 must open nothing.
            if (c.nSettings)
                OnModal(c.nSettings, [&](QWidget* settings) {
                    bSettingsShown = true;
                    Type(settings, 1300, "1.5");
                    Click(settings, 1);
                });
            Click(run, 1285);
            Type(run, 1097, Path("graphic.tbl").c_str());
            Type(run, 1098, Path("attr.tbl").c_str());
            OnModal(318, [&](QWidget* multi) {
                OnModal(215, [&](QWidget* row) {
                    Type(row, 1279, sheetPath.c_str());
                    Click(row, 1);
                });
                Click(multi, 1030);
                Click(multi, 1);
            });
            Click(run, 1029);
            Click(run, 1);
        });
        m_prompts.Clear();
        EXPECT_TRUE(QARunQA20Command(nullptr, nullptr)) << c.nCode;
        EXPECT_EQ(bSettingsShown, c.nSettings != 0) << c.nCode;
        EXPECT_DOUBLE_EQ(MXAppSettings().QA5000Over_Tol, c.nSettings ? 1.5 : 0.0) << c.nCode;
        const std::string errors = ReadFile(QAErrorFilePath(sheetPath));
        EXPECT_NE(errors.find(c.found), std::string::npos) << c.nCode << "\n" << errors;
        EXPECT_EQ(errors.find(c.notFound), std::string::npos) << c.nCode << "\n" << errors;
        ASSERT_FALSE(m_prompts.ShownTexts().empty());
        // The summary is the last message of the run; it gives the number of errors by kind and
        // the path of the error file.
        const std::string summary = m_prompts.ShownTexts().back();
        EXPECT_NE(summary.find(std::string(c.found) + ": 1개"), std::string::npos) << summary;
        EXPECT_NE(summary.find(QAErrorFilePath(sheetPath)), std::string::npos) << summary;
    }

    // Q/A 1.0: a cable or pipe whose ends meet nothing and a symbol no cable reaches.
    CQAGraphicList classes;
    facility::FillClasses(classes, {{"FRAME", QA_LM_Z}, {"B", QA_LM_B}, {"K", QA_LM_K}});
    ASSERT_TRUE(QASaveLayerMissTable(Path("classes.tbl"), classes));
    // The facilities dialog takes its class table from the profile here, so the test does not type
    // it as it does for Q/A 2.0.
    MXProfile::WriteProfileString("QA10", "QAGraphicTable", Path("classes.tbl"));
    MXProfile::WriteProfileInt("QA10", "MultiIndex", 1);
    const std::string seedPath = Path("under.kvs");
    struct QA10Case
    {
        int nEntry;
        const char* title; // of the settings "Option" opens
        double CMXAppSettings::*over;
        int nMisses; // PIPE CONNECTION MISS errors
    };
    // The electronic run counts 3: both ends of the line on K and the symbol on B. The water run
    // counts 2. The nearest line end, (40, 20), is over 30 units from the symbol at (50, 50), far
    // beyond the tolerance of 0.25.
    for (const QA10Case& c : std::vector<QA10Case>{
             {5, "Underground Facilities (Electronic) Setting", &CMXAppSettings::QAUnderEletroOver_Tol, 3},
             {6, "Underground Facilities (Water) Setting", &CMXAppSettings::QAUnderWaterOver_Tol, 2}}) {
        // The map is drawn anew for each case, because the run leaves its marks in the file it
        // checks.
        auto* dataSet = new CMXVectorEngine;
        facility::Sheet sheet(*dataSet);
        sheet.Line("FRAME", facility::Square(0, 0, 100, 100));
        sheet.Symbol("B", {50, 50, 0});
        sheet.Line("K", {{20, 20, 0}, {40, 20, 0}});
        ASSERT_TRUE(facility::WriteSeedFile(dataSet, seedPath));
        // Without this, a run that wrote nothing would be judged by the error file of the case
        // before.
        std::filesystem::remove(QAErrorFilePath(seedPath));
        std::string title;
        OnModal(214, [&](QWidget* run) {
            MXFindControl<QComboBox>(run, 1270)->setCurrentIndex(c.nEntry);
            // The electronic and water entries open the same dialog, 216; the title and the
            // setting that receives 0.25 tell them apart.
            OnModal(216, [&](QWidget* settings) {
                title = settings->windowTitle().toStdString();
                Type(settings, 1306, "0.25");
                Click(settings, 1);
            });
            Click(run, 1285);
            OnModal(215, [&](QWidget* row) {
                Type(row, 1279, seedPath.c_str());
                Click(row, 1);
            });
            Click(run, 1276);
            Click(run, 1);
        });
        m_prompts.Clear();
        CQA20TestDocument document;
        EXPECT_TRUE(QARunQA10Command(nullptr, &document)) << c.nEntry;
        EXPECT_EQ(title, c.title);
        EXPECT_DOUBLE_EQ(MXAppSettings().*c.over, 0.25) << c.title;
        const std::string errors = ReadFile(QAErrorFilePath(seedPath));
        int nMisses = 0;
        // The search goes on one character after each hit until none is left, so two misses on one
        // line would count as two.
        for (std::size_t at = errors.find("PIPE CONNECTION MISS"); at != std::string::npos;
             at = errors.find("PIPE CONNECTION MISS", at + 1))
            ++nMisses;
        EXPECT_EQ(nMisses, c.nMisses) << c.title << "\n" << errors;
        // The operator is left on the checked map, which holds the marks.
        EXPECT_EQ(document.m_reopened, std::vector<std::string>{seedPath}) << c.title;
        ASSERT_FALSE(m_prompts.ShownTexts().empty());
        EXPECT_NE(m_prompts.ShownTexts().back().find(QAErrorFilePath(seedPath)), std::string::npos);
    }
}

TEST_F(QADialogsTest, AQA10RunSaysWhichSheetsItCouldNotCheckAndWhy)
{
    CQAGraphicList classes;
    facility::FillClasses(classes, {{"FRAME", QA_LM_Z}, {"B", QA_LM_B}, {"K", QA_LM_K}});
    ASSERT_TRUE(QASaveLayerMissTable(Path("classes.tbl"), classes));
    MXProfile::WriteProfileString("QA10", "QAGraphicTable", Path("classes.tbl"));
    MXProfile::WriteProfileInt("QA10", "MultiIndex", 1);
    // A file that is no map, and a map without its sheet frame.
    WriteFile(Path("bad.kvs"), "not a map");
    auto* frameless = new CMXVectorEngine;
    facility::Sheet sheet(*frameless);
    sheet.Line("K", {{20, 20, 0}, {40, 20, 0}});
    ASSERT_TRUE(facility::WriteSeedFile(frameless, Path("frameless.kvs")));
    const struct
    {
        const char* file;
        std::string why;
    } cases[] = {
        {"bad.kvs", Path("bad.kvs") + " 파일이 Seed 파일(.kvs)이 아니거나 손상되었습니다."},
        {"frameless.kvs", "현재 검수중인 파일에 도곽이 존재하지 않아 현재 파일의 검수를 수행할 수 없습니다.!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OnModal(214, [&](QWidget* run) {
            MXFindControl<QComboBox>(run, 1270)->setCurrentIndex(4);
            OnModal(215, [&](QWidget* row) {
                // The temporary path lives until the end of this statement, and Type copies the
                // text before that.
                Type(row, 1279, Path(c.file).c_str());
                Click(row, 1);
            });
            Click(run, 1276);
            Click(run, 1);
        });
        m_prompts.Clear();
        // The recorder is shared by both cases, so its lines are cleared; the first case's counts
        // would otherwise match again in the second.
        m_frame.m_arrCommand.clear();
        CQA20TestDocument document;
        // The command reports true although its one sheet could not be checked: such a sheet is
        // counted and explained, and does not make the run itself fail.
        ASSERT_TRUE(QARunQA10Command(nullptr, &document));
        std::vector<std::string> lines;
        for (const auto& line : m_frame.m_arrCommand)
            lines.push_back(line.text);
        const std::string counts = "검수한 도엽 0개, 검수하지 못한 도엽 1개, 오류 0개";
        // The same counts go to two places: into the command lines after "Q/A 결과: ", and to the
        // start of the closing message. The reason for the sheet is likewise given in both.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Q/A 결과: " + counts), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), Path(c.file) + ": 검수하지 못함 - " + c.why), lines.end());
        ASSERT_FALSE(m_prompts.ShownTexts().empty());
        const std::string summary = m_prompts.ShownTexts().back();
        EXPECT_EQ(summary.rfind(counts, 0), 0u) << summary;
        EXPECT_NE(summary.find("검수하지 못한 도엽:\n  " + Path(c.file) + ": " + c.why), std::string::npos) << summary;
    }
}

} // namespace

TEST_F(QADialogsTest, ALongMapPathShowsItsFileNameInTheActiveMapColumn)
{
    CQA10Dlg facilities;
    facilities.OnInitDialog();
    const std::string folder = "/home/operator/projects/2026 수치지형도 갱신/인천광역시 남동구/도엽별 원본 파일/";
    auto row = std::make_unique<CQACommandRecord>();
    row->m_strTarget = folder + "37612034.kvs";
    row->m_arrReference = {folder + "37612044.kvs", "*", "*", "*"};
    facilities.Editor().m_commands.Add(std::move(row));
    // The row was added to the list of records directly, so the visible list has to be filled
    // again by hand.
    facilities.Editor().FillList();
    // The dialog is shown so that the layout gives the columns their real widths, which are
    // measured below.
    facilities.show();
    auto* list = MXFindControl<QTreeWidget>(&facilities, 1273);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QFontMetrics metrics = list->fontMetrics();
    // Column 0 holds the target, column 1 the sheet number and column 2 the first neighbour, so
    // both kinds of path are covered.
    for (const auto& [column, name] : {std::pair{0, "/37612034.kvs"}, {2, "/37612044.kvs"}}) {
        const QString text = list->topLevelItem(0)->text(column);
        const int nRoom = list->columnWidth(column) - 8;
        // If the path fitted the column, it would not be shortened and the checks below would pass
        // without testing anything.
        ASSERT_GT(metrics.horizontalAdvance(text), nRoom) << "the path fits: nothing to prove";
        // As the list draws it in its column: the start of the folders, the file name whole.
        const QString shown = QAElidedPath(text, metrics, nRoom);
        EXPECT_LE(metrics.horizontalAdvance(shown), nRoom);
        // The sheet number is in the file name, so two maps of one folder can be told apart only
        // if that end stays whole.
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(name))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/ho"))) << shown.toStdString();
    }
    // A text without folders is elided in the middle.
    const QString plain = QAElidedPath(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), metrics, 60);
    EXPECT_TRUE(plain.startsWith('A') && plain.endsWith('9')) << plain.toStdString();
}
