// The Auto Refine and Enhancement dialogs driven through their controls: browsing,
// what the lists show, the operator's messages and what OK or Apply changes.
#include "../../TempFolderTest.h"
#include "../../Vector/PickTestSupport.h"
#include "../../Vector/SeedFileTestSupport.h"

#include "Control/MXColorListCtrl.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXSymbolPreview.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/ui/MXAutoRefineDlg.h"
#include "general/ui/MXEnhancementDlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// click() runs the connected slots before it returns, so a test can check the outcome on the very
// next line. The id must belong to a QPushButton of the dialog, because the result of the lookup
// is used unchecked.
void Click(QWidget* dialog, int id)
{
    MXFindControl<QPushButton>(dialog, id)->click();
}

std::string Text(QWidget* dialog, int id)
{
    return MXFindControl<QLineEdit>(dialog, id)->text().toStdString();
}

// Gives the dialog a layer named "road" and a user line style named "Rail", the two names that the
// table rows of the tests refer to. Prompts and file choices are scripted, so no window waits for
// an operator.
class AutoRefineDlg : public CTempFolderTest
{
protected:
    AutoRefineDlg() : CTempFolderTest("kartovia_autorefinedlg_")
    {
        m_pDataSet = AddDataSet(m_sets);
        m_pLayer = m_pDataSet->FindSystemLayerById(FirstLayerId(*m_pDataSet));
        m_pLayer->SetName("road");
        auto* style = new CMXUserLineStyle;
        style->m_pszName = "Rail";
        m_pDataSet->AddUserLineStyle(style);
        m_undo.m_pMapFileSet = &m_sets;
        m_dialog.m_pVectorEngine = m_pDataSet;
        m_dialog.m_pUndoManager = &m_undo;
        // The dialog is never run modally. Its initialisation is called by hand, after the data
        // set and the undo manager are in place.
        m_dialog.OnInitDialog();
    }
    // A destructor body runs before the members are destroyed, so the undo history is emptied
    // while the data set its steps refer to still exists.
    ~AutoRefineDlg() override { m_undo.Clear(); }
    std::string Table(const char* name, const std::string& text)
    {
        const std::string path = (m_dir / name).string();
        WriteFile(path, text);
        return path;
    }
    // Flattens each list row into one string so that a whole list can be compared at once. The
    // colours are joined by a slash as fill/outline, and an unset text column leaves nothing
    // between its bars.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_dialog.m_pList->topLevelItemCount(); ++i) {
            const MXColorListRecord* record = m_dialog.m_pList->GetRecord(i);
            rows.push_back(record->strColumn0 + "|" + record->strColumn1 + "|" + record->strColumn2 + "|" +
                           std::to_string(record->crFill) + "/" + std::to_string(record->crOutline) + "|" +
                           record->strColumn4 + "|" + record->strColumn5);
        }
        return rows;
    }

    CMXScriptedPrompts m_prompts;
    CMXScriptedFileChooser m_files;
    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXUndoManager m_undo;
    CMXAutoRefineDlg m_dialog;
};

TEST_F(AutoRefineDlg, BrowsingListsTheRowsAndOkAppliesThemAsOneUndoStep)
{
    // After the name and the two switches come two RGB triples, then the line style and a last
    // number. The second row stops after "off" to show what a short row gives.
    const std::string path = Table("styles.tbl", "## Mirox V2.0 Auto Refine Table ##\r\n"
                                                 "road ON on 255 0 0 0 0 255 Rail 3\r\n"
                                                 "lake off\r\n");
    // The answer has to be queued before the click, because the file chooser is asked during the
    // click.
    m_files.PushPath(path);
    Click(&m_dialog, 1271);
    EXPECT_EQ(Text(&m_dialog, 1489), path);
    // Colours keep red in the lowest byte: 255 0 0 becomes 255, and 0 0 255 becomes 255 * 65536 =
    // 16711680. The short "lake" row falls back to empty texts and zero colours.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"road|ON|on|255/16711680|Rail|3", "lake|off||0/0||"}));
    ASSERT_EQ(m_files.Asked().size(), 1u);

    // A cancelled browse keeps what was loaded.
    m_files.PushCancel();
    Click(&m_dialog, 1271);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(m_dialog.m_strTablePath, path);

    // The pointer is kept so that the end of the test can tell whether Undo brings back this very
    // entity and not a copy of it.
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {5, 0, 0}});
    Click(&m_dialog, 1);
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(m_pLayer->m_crFillColor, 0xFFu);
    // User line styles are numbered from MX_FIRST_USER_LINE_STYLE upwards, so this shows that the
    // name "Rail" was resolved to a style of the data set.
    EXPECT_GE(m_pLayer->m_nLineType, MX_FIRST_USER_LINE_STYLE);
    ASSERT_EQ(m_pLayer->m_mxEntityList.GetCount(), 1);
    // The count stays at one because the plain line is replaced by a user style line, not joined
    // by it.
    EXPECT_EQ((*m_pLayer->m_mxEntityList.begin())->GetType(), MX_ENTITY_USER_STYLE_LINE);
    ASSERT_TRUE(m_undo.CanUndo());
    m_undo.Undo();
    // A single Undo is enough to bring back the old entity, which is what makes the layer change
    // and the replacement one step.
    EXPECT_EQ(Items(m_pLayer->m_mxEntityList), std::vector<CMXEntity*>{line});
}

TEST_F(AutoRefineDlg, AWrongHeaderIsToldAndEmptiesPathAndList)
{
    // A valid table goes in first, so that there is a path and a row for the wrong header to
    // remove. It also uses bare line feeds where the other test uses carriage return and line
    // feed.
    m_files.PushPath(Table("good.tbl", "## Mirox V2.0 Auto Refine Table ##\nroad ON"));
    Click(&m_dialog, 1271);
    ASSERT_EQ(Shown().size(), 1u);
    m_files.PushPath(Table("bad.tbl", "## Mirox V2.0 Symbol Table ##\nroad ON"));
    Click(&m_dialog, 1271);
    // The whole list of messages is compared, which also proves that loading the valid table said
    // nothing.
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"올바른 Table File이 아닙니다!."});
    EXPECT_EQ(m_prompts.Shown().front().caption, "Warning!!");
    EXPECT_EQ(Text(&m_dialog, 1489), "");
    EXPECT_TRUE(Shown().empty());
    // A missing file says nothing.
    m_files.PushPath((m_dir / "none.tbl").string());
    Click(&m_dialog, 1271);
    // The messages are not cleared in between, so a count still at one means that the missing file
    // added none.
    EXPECT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_TRUE(Shown().empty());
}

// The map holds a symbol "house" of size 1, and the seed file offers "house25" of size 25. The
// table pairs the two, so a successful Apply shows as a change of size from 1 to 25 under the old
// name.
class EnhancementDlg : public CTempFolderTest
{
protected:
    EnhancementDlg() : CTempFolderTest("kartovia_enhancementdlg_")
    {
        m_pTarget = AddDataSet(m_sets);
        m_pTarget->AddSymbol(MakeSymbol("house", 1.0));
        m_dialog.m_pTarget = m_pTarget;
        m_dialog.m_fnRedraw = [this] { ++m_nRedraws; };
        m_dialog.OnInitDialog();
    }
    // The files are written here and not in the constructor because ASSERT_TRUE returns from the
    // function it stands in, which a constructor does not allow.
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        CMXVectorEngine seed;
        AddLayer(seed, *AddGroup(seed, "g"), "l");
        // The names are out of order and of mixed case on purpose. The list has to sort them
        // without regard to case, since plain byte order would put "house25" after "Zeta".
        for (const char* name : {"Zeta", "house25", "Beta"})
            seed.AddSymbol(MakeSymbol(name, 25.0));
        m_strSeed = (m_dir / "large.kvs").string();
        ASSERT_TRUE(WriteSeedFileAt(seed, m_strSeed));
        m_strTable = (m_dir / "symbols.tbl").string();
        // The table says HOUSE while the map's symbol is "house", so the match has to ignore case.
        WriteFile(m_strTable, "## Mirox V2.0 Symbol Table ##\r\nHOUSE;house25\r\n");
    }
    // The symbol is one diagonal line from the origin to (dSize, dSize), so the largest x of its
    // bounding box equals dSize and identifies the symbol.
    static CMXSymbol* MakeSymbol(const char* pszName, double dSize)
    {
        auto* symbol = new CMXSymbol;
        symbol->SetName(pszName);
        symbol->m_vtOrigin = CMXVertex(0, 0, 0);
        auto* line = new CMXLine;
        line->m_mxVertices = ListOf({{0, 0, 0}, {dSize, dSize, 0}});
        symbol->AddEntity(line);
        return symbol;
    }
    std::vector<std::string> Blocks()
    {
        std::vector<std::string> names;
        auto* list = MXFindControl<QListWidget>(&m_dialog, 9153);
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        return names;
    }
    const CMXSymbol* Previewed() { return MXFindControl<CMXSymbolPreview>(&m_dialog, 1113)->GetSymbol(); }
    // Reads the size back from the first entity of "house". The symbol must exist and hold an
    // entity, as neither is checked.
    double TargetSize()
    {
        std::string name = "house";
        return (*m_pTarget->FindSymbolByName(name)->m_mxEntityList.begin())->m_mxMBR.m_vtMax.x;
    }

    CMXScriptedPrompts m_prompts;
    CMXScriptedFileChooser m_files;
    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pTarget = nullptr;
    std::string m_strSeed;
    std::string m_strTable;
    int m_nRedraws = 0;
    // Declared last and therefore destroyed first, so the redraw callback, which captures the
    // fixture, never outlives the counter it increments.
    CMXEnhancementDlg m_dialog;
};

TEST_F(EnhancementDlg, AppliesTheTableFromTheSeedFileAndSaysSo)
{
    Click(&m_dialog, 9155);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Seed File 과 Table File을 지정해주세요."});

    m_files.PushPath(m_strSeed);
    Click(&m_dialog, 9152);
    EXPECT_EQ(Text(&m_dialog, 9151), m_strSeed);
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"Beta", "house25", "Zeta"}));
    // Loading the seed already previews the first block, with no selection made by the operator.
    ASSERT_NE(Previewed(), nullptr);
    EXPECT_EQ(Previewed()->m_pszName, "Beta");
    MXFindControl<QListWidget>(&m_dialog, 9153)->setCurrentRow(2);
    EXPECT_EQ(Previewed()->m_pszName, "Zeta");

    m_files.PushPath(m_strTable);
    Click(&m_dialog, 9156);
    EXPECT_EQ(Text(&m_dialog, 9154), m_strTable);
    m_prompts.Clear();
    // Reset here so that the value 1 found below can only come from this Apply.
    m_pTarget->m_bModified = 0;
    Click(&m_dialog, 9155);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Symbol을 변경하였습니다."});
    EXPECT_DOUBLE_EQ(TargetSize(), 25.0);
    EXPECT_EQ(m_pTarget->m_bModified, 1);
    // The counter runs from the start of the fixture, so the refused Apply and the browsing above
    // caused no redraw.
    EXPECT_EQ(m_nRedraws, 1);
    // The seed is the dialog's own data set: the map's file set is untouched.
    EXPECT_EQ(m_sets.GetCount(), 1);

    // A table with another first line is refused; the rows loaded stay.
    const std::string other = (m_dir / "other.tbl").string();
    // The only difference in the header is the space before the line end. The first line has to
    // match exactly, trailing blanks included.
    WriteFile(other, "## Mirox V2.0 Symbol Table ## \r\nHOUSE;Zeta\r\n");
    m_files.PushPath(other);
    m_prompts.Clear();
    Click(&m_dialog, 9156);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"올바른 Table File이 아닙니다!."});
    // Unlike the Auto Refine dialog, which empties its list on a wrong header, this one keeps the
    // rows it had.
    EXPECT_EQ(m_dialog.m_listRows, std::vector<std::string>{"HOUSE;house25"});
}

TEST_F(EnhancementDlg, WithoutAReadableSeedApplyChangesNothing)
{
    // With the table loaded first, the seed is the one thing lacking when Apply is clicked.
    m_files.PushPath(m_strTable);
    Click(&m_dialog, 9156);
    const std::string broken = (m_dir / "broken.kvs").string();
    WriteFile(broken, "not a seed file");
    m_files.PushPath(broken);
    Click(&m_dialog, 9152);
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(Previewed(), nullptr);
    Click(&m_dialog, 9155);
    // This is the only message so far, so the failed load of the broken seed was itself silent and
    // is reported at Apply.
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Load된 Seed Symbol 파일이 존재하지 않습니다!"});
    EXPECT_DOUBLE_EQ(TargetSize(), 1.0);

    // Cancelling the seed browse forgets the seed and its path.
    m_files.PushPath(m_strSeed);
    Click(&m_dialog, 9152);
    EXPECT_EQ(Blocks().size(), 3u);
    // Cancelling works differently from the Auto Refine dialog, where a cancelled browse keeps the
    // loaded table.
    m_files.PushCancel();
    Click(&m_dialog, 9152);
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(Previewed(), nullptr);
    EXPECT_EQ(Text(&m_dialog, 9151), "");
}

} // namespace
