// The schema, table, field and attribute update dialogs, driven through their controls
// as the operator drives them, on SQLite and ZRA stores.
#include "../DatabaseTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXPropertyGrid.h"
#include "Database/MXDBEngine.h"
#include "Database/ui/MXAddTableDlg.h"
#include "Database/ui/MXAddTableFieldDlg.h"
#include "Database/ui/MXAttributeUpdateDlg.h"
#include "Database/ui/MXSchemaFileDlg.h"
#include "Database/ui/MXSchemaManageDlg.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

// Acts on the next modal dialog once it runs.
void WhenModal(std::function<void(QWidget*)> act)
{
    // Must be called before the click that opens the dialog, because that click does not return
    // until the dialog closes. The timer fires in the event loop, normally the dialog's own; if no
    // modal dialog is up yet, the call arms itself again. The action is copied into the timer and
    // has to close the dialog, or the test would hang.
    QTimer::singleShot(0, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

// Looks for push buttons and nothing wider, so a radio button's id would count as missing. It is
// also called from inside modal dialogs, with that dialog as the parent.
void Click(const QWidget* dialog, int id)
{
    QPushButton* button = MXFindControl<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Makes the row both current and selected, after dropping an earlier selection, so a dialog that
// reads either state finds this one row. The row must exist.
void SelectRow(QTreeWidget* list, int row)
{
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
}

// Reads one column from top to bottom, so a whole list can be compared in a single check,
// including its order and its number of rows. Child items are not visited.
std::vector<std::string> Texts(const QTreeWidget* list, int column)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.push_back(list->topLevelItem(i)->text(column).toStdString());
    return texts;
}

// A SQLite store with ROAD (ID long, NAME string, KIND short, WIDTH double) holding two
// records, and RIVER (ID long).
class SchemaDialogTest : public DatabaseFileTest
{
protected:
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        // The store file has to exist before Open. A fatal failure in SetUp keeps the test body
        // from running, so the tests can count on both tables being there.
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("attr.mdb")));
        m_engine.m_strPath = Path("attr.mdb");
        ASSERT_EQ(m_engine.Open(Path("attr.mdb"), MX_DRIVER_ACCESS, false), 1);
        ASSERT_EQ(m_engine.CreateTable("ROAD", {"ID", "NAME", "KIND", "WIDTH"}, {"long", "string", "short", "double"}),
                  1);
        ASSERT_EQ(m_engine.InsertRecord("ROAD", 1, {"1", "Main", "3", "2.5"}), 1);
        ASSERT_EQ(m_engine.InsertRecord("ROAD", 2, {"2", "Side", "12", "1.5"}), 1);
        ASSERT_EQ(m_engine.CreateTable("RIVER", {"ID"}, {"long"}), 1);
    }
    std::string Value(int nId, const std::string& field)
    {
        // Tells a value that was not found from one that is stored empty.
        std::int16_t found = 0;
        const std::string value = m_engine.GetValueByName(found, "ROAD", nId, field);
        return found ? value : "<missing>";
    }

    CMXScriptedPrompts m_prompts;
    CMXDBEngine m_engine;
};

} // namespace

// ---------------------------------------------------------------- table add

TEST(AddTableDlg, GridKeepsEnteredNamesAcrossRebuildsAndOffersTheFourTypes)
{
    CMXScriptedPrompts prompts;
    CMXAddTableDlg dialog;
    dialog.OnInitDialog();
    auto* grid = MXFindControl<CMXFieldGridCtrl>(&dialog, 1001);
    auto* count = MXFindControl<QLineEdit>(&dialog, 1045);
    // Row 0 is the heading, so an empty grid counts 1 and three fields count 4. The number in the
    // first column starts at 0, which makes row 3 field 2.
    EXPECT_EQ(grid->rowCount(), 1);
    count->setText("3");
    Click(&dialog, 1049);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(3, 0)->text(), "2");
    for (int row = 1; row <= 3; ++row)
        grid->item(row, 1)->setText(QString("F%1").arg(row));
    // Growing from 3 to 5 fields rebuilds the grid: F1 to F3 must survive, and the two new rows
    // start without a name.
    count->setText("5");
    Click(&dialog, 1049);
    ASSERT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->item(3, 1)->text(), "F3");
    EXPECT_EQ(grid->item(5, 1)->text(), "");
    count->setText("2");
    Click(&dialog, 1049);
    ASSERT_EQ(grid->rowCount(), 3);
    MXFindControl<QLineEdit>(&dialog, 1044)->setText("ROAD");
    Click(&dialog, 1);
    // Shrinking to 2 fields dropped F3, so OK hands over the numbers 0 and 1 with F1 and F2.
    EXPECT_EQ(dialog.m_arrIds, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(dialog.m_arrNames, (std::vector<std::string>{"F1", "F2"}));

    QListWidget list;
    // Column 2 is the type and offers the four type names. Column 1, asked below, is the name,
    // which is typed freely and so has nothing to offer.
    CMXFieldGridCtrl::FillListEditor(2, &list);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(0)->text(), "string");
    EXPECT_EQ(list.item(3)->text(), "double");
    QListWidget none;
    CMXFieldGridCtrl::FillListEditor(1, &none);
    EXPECT_EQ(none.count(), 0);
}

// ---------------------------------------------------------------- table-field

TEST_F(SchemaDialogTest, TableFieldChangesOnlyWhatChangedAndOnlyOnOk)
{
    CMXAddTableFieldDlg dialog;
    dialog.SetEngine(&m_engine);
    dialog.OnInitDialog();
    auto* list = MXFindControl<QTreeWidget>(&dialog, 1010);
    auto* name = MXFindControl<QLineEdit>(&dialog, 1120);
    auto* type = MXFindControl<QComboBox>(&dialog, 1015);
    ASSERT_EQ(MXFindControl<QComboBox>(&dialog, 1016)->currentText(), "ROAD");
    EXPECT_EQ(Texts(list, 1), (std::vector<std::string>{"long", "string", "short", "double"}));

    // Rename NAME and retype KIND, then Cancel: the store is untouched.
    auto edit = [&](int row, const char* newName, const char* newType) {
        SelectRow(list, row);
        // The click handler runs before the new text goes in, so whatever it loads from the row
        // cannot replace the edit.
        dialog.OnListClick();
        name->setText(newName);
        type->setCurrentText(newType);
        // Takes the edit into the list. The store is not touched until OK, as the Cancel check
        // below shows.
        Click(&dialog, 1017);
    };
    edit(1, "ROADNAME", "string");
    edit(2, "KIND", "long");
    Click(&dialog, 2);
    EXPECT_EQ(*m_engine.GetFieldNames("ROAD"), (MXStringArray{"ID", "NAME", "KIND", "WIDTH"}));
    EXPECT_EQ(m_engine.GetFieldType("ROAD", "KIND"), "short");

    // The same edits with OK change those two fields and keep every value.
    dialog.OnInitDialog();
    edit(1, "ROADNAME", "string");
    edit(2, "KIND", "long");
    // The leading blanks are cut off: the list shows "LANES".
    name->setText("  LANES");
    Click(&dialog, 1012);
    EXPECT_EQ(list->topLevelItem(4)->text(0), "LANES");
    // A second press with the same name is refused. The check covers fields that are still waiting
    // in the list, since the store has no LANES yet.
    Click(&dialog, 1012);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Already existing field..");
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The renamed field keeps its position and the new one goes to the end.
    EXPECT_EQ(*m_engine.GetFieldNames("ROAD"), (MXStringArray{"ID", "ROADNAME", "KIND", "WIDTH", "LANES"}));
    EXPECT_EQ(m_engine.GetFieldType("ROAD", "KIND"), "long");
    EXPECT_EQ(Value(2, "ROADNAME"), "Side");
    // Going from short to long keeps the number, and the rename keeps the text: the second record
    // still reads 12 and "Side".
    EXPECT_EQ(Value(2, "KIND"), "12");

    // A deletion asks first; Cancel there keeps the dialog open and the field.
    dialog.OnInitDialog();
    auto* tables = MXFindControl<QComboBox>(&dialog, 1016);
    tables->setCurrentIndex(tables->findText("ROAD"));
    // Row 4 is LANES, the field added in the step before.
    SelectRow(list, 4);
    dialog.OnListClick();
    Click(&dialog, 1013);
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel);
    Click(&dialog, 1);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    // The question has to name the field that is about to be lost.
    EXPECT_NE(m_prompts.ShownTexts()[0].find("LANES"), std::string::npos);
    EXPECT_EQ(m_engine.GetFieldCount("ROAD"), 5);
    m_prompts.Push(MXPromptAnswer::Ok);
    // The deletion is not marked again: the refused OK left it pending, so the press after it
    // needs just the answer.
    Click(&dialog, 1);
    EXPECT_EQ(m_engine.GetFieldCount("ROAD"), 4);
    EXPECT_EQ(Value(1, "ROADNAME"), "Main");
}

TEST_F(SchemaDialogTest, TableFieldOnZraRefusesWhatTheKindCannotDoBeforeChangingAnything)
{
    CMXDBEngine zra;
    // Sets the kind without opening a file. This engine is separate from the fixture's SQLite
    // store.
    zra.m_nKind = MX_DBKIND_ZRA;
    ASSERT_EQ(zra.CreateTable("ROAD", {"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(zra.InsertRecord("ROAD", 1, {"1", "Main"}), 1);
    CMXAddTableFieldDlg dialog;
    dialog.SetEngine(&zra);
    dialog.OnInitDialog();
    auto* list = MXFindControl<QTreeWidget>(&dialog, 1010);
    // A retype of NAME together with a new field: refused whole.
    SelectRow(list, 1);
    dialog.OnListClick();
    MXFindControl<QComboBox>(&dialog, 1015)->setCurrentText("long");
    Click(&dialog, 1017);
    MXFindControl<QLineEdit>(&dialog, 1120)->setText("LANES");
    Click(&dialog, 1012);
    Click(&dialog, 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    EXPECT_NE(m_prompts.ShownTexts().back().find("지원하지 않습니다"), std::string::npos);
    // The new field would have been possible alone, but it must not slip in next to the refused
    // retype. The count stays 2 and the type stays string.
    EXPECT_EQ(zra.GetFieldCount("ROAD"), 2);
    EXPECT_EQ(zra.GetFieldType("ROAD", "NAME"), "string");

    // Adding alone is what the kind does, keeping the values.
    dialog.OnInitDialog();
    MXFindControl<QLineEdit>(&dialog, 1120)->setText("LANES");
    Click(&dialog, 1012);
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(zra.GetFieldCount("ROAD"), 3);
    std::int16_t found = 0;
    // Compares the first four characters, so anything the store keeps after the name does not
    // matter.
    EXPECT_EQ(zra.GetValueByName(found, "ROAD", 1, "NAME").substr(0, 4), "Main");
}

// ---------------------------------------------------------------- attribute update

TEST_F(SchemaDialogTest, AttributeUpdateConfirmsAWholeTableChangeAndShowsStoreErrors)
{
    // The CHECK rule gives the store a reason to refuse a value, which the last part of this test
    // needs.
    ASSERT_EQ(m_engine.ExecuteSQL("CREATE TABLE CHK (ID integer, V integer CHECK (V < 10))"), 1);
    ASSERT_EQ(m_engine.InsertRecord("CHK", 1, {"1", "1"}), 1);
    CMXAttributeUpdateDlg dialog;
    // The dialog gets no data set here and works from the engine alone.
    dialog.SetDataSet(nullptr, &m_engine);
    dialog.OnInitDialog();
    auto* table = MXFindControl<QComboBox>(&dialog, 1016);
    // CHK was created last and still comes first.
    EXPECT_EQ(table->itemText(0), "CHK") << "tables are sorted";
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1002)->text().toStdString(), Path("attr.mdb"));
    table->setCurrentIndex(table->findText("ROAD"));
    auto* source = MXFindControl<QListWidget>(&dialog, 1032);
    auto* target = MXFindControl<QListWidget>(&dialog, 1034);
    auto select = [](QListWidget* list, const char* text) {
        list->clearSelection();
        // Takes the first exact match without a check, so the text must be in the list.
        list->findItems(text, Qt::MatchExactly)[0]->setSelected(true);
    };
    auto type = [&](const char* current, const char* newValue) {
        // Edit 1083 holds the value to look for in the source field, and 1084 the value to write
        // to the target field.
        MXFindControl<QLineEdit>(&dialog, 1083)->setText(current);
        MXFindControl<QLineEdit>(&dialog, 1084)->setText(newValue);
    };
    // No field chosen yet: the empty source field is not found, nothing runs.
    Click(&dialog, 1085);
    // The field name in the message is empty, which leaves two blanks in a row in the expected
    // text.
    EXPECT_EQ(m_prompts.ShownTexts().back(), "ROAD 테이블 또는  필드가 존재하지 않습니다.");

    select(source, "KIND");
    select(target, "NAME");
    // KIND is 12 in the second record alone, so one name changes. The quote in the new value has
    // to arrive as part of the text and must not end the string in the SQL statement.
    type("12", "O'Brien");
    Click(&dialog, 1085);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Update is excuted successfully!!");
    EXPECT_EQ(Value(2, "NAME"), "O'Brien");
    EXPECT_EQ(Value(1, "NAME"), "Main");

    // An empty current value on a numeric field would change every record: asked first.
    type("", "All");
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel);
    Click(&dialog, 1085);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::OkCancel);
    // After Cancel the names are as before. The same press answered with Ok then writes both
    // records.
    EXPECT_EQ(Value(1, "NAME"), "Main");
    m_prompts.Push(MXPromptAnswer::Ok);
    Click(&dialog, 1085);
    EXPECT_EQ(Value(1, "NAME"), "All");
    EXPECT_EQ(Value(2, "NAME"), "All");

    // The store's refusal is shown with its reason, never as a success.
    table->setCurrentIndex(table->findText("CHK"));
    select(source, "ID");
    select(target, "V");
    // The condition matches the one record of CHK, but 50 breaks the rule V < 10.
    type("1", "50");
    m_prompts.Clear();
    Click(&dialog, 1085);
    // Exactly one message: the failure is not followed by the success text.
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("속성값을 변경하지 못했습니다.", 0), 0u);
}

// ---------------------------------------------------------------- schema file

TEST_F(SchemaDialogTest, SchemaFileBuildsEditsSavesLoadsAndAppliesWhatTheListShows)
{
    CMXScriptedFileChooser chooser;
    CMXSchemaFileDlg dialog;
    dialog.SetEngine(&m_engine);
    dialog.OnInitDialog();
    auto* list = MXFindControl<QTreeWidget>(&dialog, 1009);

    // Add a table of two fields through the table add dialog.
    WhenModal([](QWidget* add) {
        MXFindControl<QLineEdit>(add, 1044)->setText("BRIDGE");
        MXFindControl<QLineEdit>(add, 1045)->setText("2");
        // The grid gets its rows from this button, so the cells below can be filled only after it.
        // Row 0 is again the heading.
        Click(add, 1049);
        auto* grid = MXFindControl<CMXFieldGridCtrl>(add, 1001);
        grid->item(1, 1)->setText("ID");
        grid->item(1, 2)->setText("long");
        grid->item(2, 1)->setText("SPAN");
        grid->item(2, 2)->setText("double");
        Click(add, 1);
    });
    // Returns after the scripted steps have closed the table add dialog, so the list can be
    // checked on the next line.
    Click(&dialog, 1105);
    // The list has a row for the table itself and then one row for each field, with the table
    // column left empty there.
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"BRIDGE", "", ""}));
    EXPECT_EQ(Texts(list, 1), (std::vector<std::string>{"", "ID", "SPAN"}));

    // Retype SPAN in the list; the modify dialog offers the row's own type first.
    SelectRow(list, 2);
    WhenModal([](QWidget* modify) {
        EXPECT_EQ(MXFindControl<QComboBox>(modify, 1243)->currentText(), "double");
        // For a field row the table name is shown but cannot be changed.
        EXPECT_FALSE(MXFindControl<QLineEdit>(modify, 1016)->isEnabled());
        MXFindControl<QComboBox>(modify, 1243)->setCurrentText("long");
        Click(modify, 1);
    });
    Click(&dialog, 1103);
    EXPECT_EQ(list->topLevelItem(2)->text(2), "long");

    // Save As writes the list's schema.
    chooser.PushPath(Path("bridge.sch"));
    // The chooser supplies the path, which then also appears in the dialog's file edit.
    Click(&dialog, 1121);
    // A table line holds the name, the number of fields and then pairs of name and type, with a
    // semicolon after each entry. SPAN is long here, so the edit in the list reached the schema
    // behind it.
    EXPECT_EQ(ReadFile(Path("bridge.sch")),
              "// Kartovia Database Schema File //\r\n\r\nCount of Tables : 1\r\n\r\nBRIDGE;2;ID;long;SPAN;long;\r\n");
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1122)->text().toStdString(), Path("bridge.sch"));

    // Delete the table row: its field rows go with it.
    SelectRow(list, 0);
    m_prompts.Push(MXPromptAnswer::Ok);
    Click(&dialog, 1104);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // The schema object has to lose the table as well, not just the rows, since saving and
    // applying work from what the list shows.
    EXPECT_EQ(dialog.m_schema.GetTableCount(), 0);

    // Load a file with the same table twice: the second is warned about and not listed.
    WriteFile(Path("two.sch"), "// Kartovia Database Schema File //\r\n\r\nCount of Tables : 2\r\n\r\n"
                               "CANAL;1;ID;long;\r\nCANAL;1;X;string;\r\n");
    chooser.PushPath(Path("two.sch"));
    Click(&dialog, 1123);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "The table is aleady existed. Retry...");
    EXPECT_EQ(Texts(list, 1), (std::vector<std::string>{"", "ID"}));

    // OK applies the listed schema after the question.
    m_prompts.Push(MXPromptAnswer::Ok);
    Click(&dialog, 1);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "새로운 스키마 정보를 DB에 적용하시겠습니까?");
    EXPECT_EQ(m_engine.TableExists("CANAL"), 1);
    // The field is ID from the first CANAL line. X from the repeated one must not reach the store.
    EXPECT_EQ(*m_engine.GetFieldNames("CANAL"), (MXStringArray{"ID"}));
}

TEST_F(SchemaDialogTest, SchemaViewListsTheChosenStoreAndSavesIt)
{
    CMXScriptedFileChooser chooser;
    CMXVectorEngine sets[2];
    sets[0].m_pszFilePath = "/maps/a.zrm";
    sets[1].m_pszFilePath = "/maps/b.zrm";
    sets[1].SetDescription((Path("attr.mdb") + ";" + MX_DRIVER_ACCESS).c_str());
    // The listing joins a data set to its engine through this number, so it must equal the entry's
    // number. Set 0 has no engine and no description.
    m_engine.m_nDataSetId = 1;
    CMXDBEngineArray engines;
    // The list holds a pointer to the fixture's engine, which outlives this local list.
    engines.Add(&m_engine);
    CMXSchemaViewDlg dialog;
    dialog.SetDataSets({{0, &sets[0]}, {1, &sets[1]}}, &engines);
    dialog.OnInitDialog();
    auto* list = MXFindControl<QTreeWidget>(&dialog, 1153);
    auto* combo = MXFindControl<QComboBox>(&dialog, 1227);
    EXPECT_EQ(combo->itemText(0), "/maps/a.zrm");
    EXPECT_EQ(list->topLevelItemCount(), 0) << "a data set without a store lists nothing";
    // The change of index alone must refill the list; no handler is called by hand.
    combo->setCurrentIndex(1);
    // Here the first field shares the row with the table name, and the rows after it hold a single
    // blank. Four fields of ROAD and one of RIVER make five rows.
    EXPECT_EQ(Texts(list, 0), (std::vector<std::string>{"ROAD", " ", " ", " ", "RIVER"}));
    EXPECT_EQ(Texts(list, 2), (std::vector<std::string>{"long", "string", "short", "double", "long"}));
    EXPECT_FALSE(MXFindControl<QPushButton>(&dialog, 1230)->isEnabled());

    // Deleting a field row of the listing removes that field from what is saved.
    SelectRow(list, 2);
    // Row 2 is KIND. The answer is queued before the click because the deletion asks first.
    m_prompts.Push(MXPromptAnswer::Ok);
    Click(&dialog, 1104);
    chooser.PushPath(Path("store.sch"));
    Click(&dialog, 1229);
    // ROAD now counts 3 fields, so the number in the line follows the deletion.
    EXPECT_EQ(ReadFile(Path("store.sch")), "// Kartovia Database Schema File //\r\n\r\nCount of Tables : 2\r\n\r\n"
                                           "ROAD;3;ID;long;NAME;string;WIDTH;double;\r\nRIVER;1;ID;long;\r\n");
}

// ---------------------------------------------------------------- schema tree

TEST_F(SchemaDialogTest, SchemaTreeMatchesTheStoreAndReselectsAfterEdits)
{
    CMXVectorEngine set;
    set.SetDescription((Path("attr.mdb") + ";" + MX_DRIVER_ACCESS).c_str());
    m_engine.m_nDataSetId = 0;
    CMXDBEngineArray engines;
    engines.Add(&m_engine);
    CMXSchemaManageDlg dialog;
    // The entry's number, the engine's number and the description set above belong together: they
    // lead the dialog from the data set to the open store.
    dialog.SetDataSets({{0, &set}}, &engines);
    dialog.OnInitDialog();
    CMXPropertyGrid* grid = dialog.Grid();
    QTreeWidgetItem* category = dialog.Category();
    ASSERT_EQ(category->text(0), "Database Schema");
    ASSERT_EQ(category->childCount(), 2);
    QTreeWidgetItem* road = category->child(0);
    EXPECT_EQ(road->text(0), "ROAD");
    ASSERT_EQ(road->childCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const std::string field = road->child(i)->text(0).toStdString();
        // Types are compared with the engine's own answer, so the tree is checked against the
        // store and not against a second list kept here.
        EXPECT_EQ(CMXPropertyGrid::ValueText(road->child(i)).toStdString(), m_engine.GetFieldType("ROAD", field));
    }
    EXPECT_TRUE(CMXPropertyGrid::IsReadOnly(road));
    EXPECT_EQ(dialog.m_schema.GetTableCount(), 2);

    // The edit controls follow the selection.
    auto* nameEdit = MXFindControl<QLineEdit>(&dialog, 1381);
    grid->setCurrentItem(road->child(1));
    EXPECT_EQ(MXFindControl<QLabel>(&dialog, 1608)->text(), QString::fromUtf8("Field 이름 :"));
    EXPECT_EQ(nameEdit->text(), "NAME");
    // The dialog is never shown, so isVisible would be false for everything. isHidden reports
    // whether the control itself was hidden.
    EXPECT_FALSE(MXFindControl<QComboBox>(&dialog, 1626)->isHidden());
    grid->setCurrentItem(category);
    EXPECT_TRUE(nameEdit->isHidden());

    // A field added with a field selected goes to that field's table.
    grid->setCurrentItem(road->child(3));
    WhenModal([](QWidget* add) {
        MXFindControl<QLineEdit>(add, 1120)->setText("LANES");
        MXFindControl<QComboBox>(add, 1015)->setCurrentText("long");
        Click(add, 1);
    });
    // The field goes under ROAD although WIDTH is selected, and becomes the current item. The
    // existing tree item is extended, so the road pointer still holds.
    Click(&dialog, 1622);
    ASSERT_EQ(road->childCount(), 5);
    EXPECT_EQ(road->child(4)->text(0), "LANES");
    EXPECT_EQ(grid->currentItem(), road->child(4));

    // A table renamed keeps its place and its fields.
    grid->setCurrentItem(road);
    WhenModal([](QWidget* rename) {
        // The rename dialog's edit is found by type, not by id, and must already contain the old
        // name.
        auto* edit = rename->findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), "ROAD");
        edit->setText("STREET");
        Click(rename, 1);
    });
    Click(&dialog, 1623);
    // Read through the category again, so the check does not depend on the old item surviving the
    // rename.
    EXPECT_EQ(category->child(0)->text(0), "STREET");
    EXPECT_EQ(category->child(0)->childCount(), 5);

    // Deleting the last table selects the one before it; the only one, nothing.
    grid->setCurrentItem(category->child(1));
    Click(&dialog, 1624);
    ASSERT_EQ(category->childCount(), 1);
    EXPECT_EQ(grid->currentItem(), category->child(0));
    // Nothing is selected by hand for this press: it deletes STREET, which became current when
    // RIVER was deleted.
    Click(&dialog, 1624);
    EXPECT_EQ(category->childCount(), 0);
    // With the last table gone there is no current item, not even the category, so a further press
    // can only report that nothing is selected.
    EXPECT_EQ(grid->currentItem(), nullptr);
    m_prompts.Clear();
    Click(&dialog, 1624);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"선택된 객체가 존재하지 않습니다."}));

    // Expand all, then fold: the category stays open.
    dialog.FillSchemaGrid();
    // The refill brings the tables back after the deletions in the tree. The category is fetched
    // again because the old item may have been replaced.
    category = dialog.Category();
    Click(&dialog, 1106);
    EXPECT_TRUE(category->child(0)->isExpanded());
    // The same button folds what it expanded, but stops at the tables, so their names stay in
    // view.
    Click(&dialog, 1106);
    EXPECT_FALSE(category->child(0)->isExpanded());
    EXPECT_TRUE(category->isExpanded());
}

TEST_F(SchemaDialogTest, SchemaTreeStopsAtAFieldWithoutATypeAndSaysWhich)
{
    // The blob column has no type the schema knows. It stands between two ordinary columns to show
    // where reading stops.
    ASSERT_EQ(m_engine.ExecuteSQL("CREATE TABLE ODD (ID integer, PIC blob, LAST integer)"), 1);
    CMXVectorEngine set;
    CMXDBEngineArray engines;
    engines.Add(&m_engine);
    CMXSchemaManageDlg dialog;
    dialog.SetDataSets({{0, &set}}, &engines);
    dialog.OnInitDialog();
    const std::vector<std::string> shown = m_prompts.ShownTexts();
    ASSERT_FALSE(shown.empty());
    // The message names both the table and the field, so the operator can tell which column is at
    // fault.
    EXPECT_EQ(shown.back(), "ODD 테이블 또는 PIC 필드가 존재하지 않습니다.");
    QTreeWidgetItem* category = dialog.Category();
    ASSERT_EQ(category->childCount(), 3);
    // ID was added before PIC stopped the reading, and LAST after it is not reached, which leaves
    // one child under ODD. ROAD and RIVER come before it and are complete.
    EXPECT_EQ(category->child(2)->childCount(), 1) << "what was added before stays";
    EXPECT_EQ(dialog.m_schema.GetTableCount(), 2) << "the table being read is not in the schema";
}
