// Map files that can be read only in part, as the operator meets them in the program: added
// as references, made active and saved, and imported into an open map. A file read in part
// is named with what was not read, is never written over unless the operator chooses to,
// and nothing says it came in whole; a file that cannot be read at all leaves no trace.
#include "CommandWindowLines.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Dialog/MXReferenceDlg.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/MXPathUtil.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"
#include "app/MXMessageBoxResponder.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <shapefil.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kImportCommand = 30003;
constexpr int kReferencesCommand = 32970;

// Two layer groups of lines and points, as a ZRM map holds them.
CMXVectorEngine* MakeTwoGroupMap(const fs::path& path)
{
    CMXVectorEngine* dataSet = MakeRoads(path, {{10, 10}, {20, 20}, {30, 30}});
    CMXSystemLayer* river = AddLayer(*dataSet, *AddGroup(*dataSet, "river"), "R");
    for (int i = 0; i < 8; ++i) {
        auto* line = new CMXLine;
        line->m_nLayerId = river->m_nLayerId;
        line->m_mxVertices.AddXYZ(40 + i, 10, 0);
        line->m_mxVertices.AddXYZ(40 + i, 80, 0);
        line->UpdateMBR();
        dataSet->AddEntity(line);
    }
    return dataSet;
}

// A ZRM map of two layers whose file ends inside the second one, after its header.
void WriteCutZrm(const fs::path& path)
{
    std::unique_ptr<CMXVectorEngine> dataSet(MakeTwoGroupMap(path));
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = dataSet.get();
    ASSERT_TRUE(bridge.WriteZrm(path.string(), 2));
    const std::string whole = ReadFile(path);
    const std::size_t second = whole.find("<LAYER_START>", whole.find("<LAYER_START>") + 1);
    ASSERT_NE(second, std::string::npos);
    const std::size_t data = whole.find("<DATA>", second);
    ASSERT_NE(data, std::string::npos);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, data + 60);
}

// A seed file cut at 60 % of its bytes.
void WriteCutSeed(const fs::path& path)
{
    ASSERT_TRUE(WriteSeedFile({MakeProgramMap(path)}));
    fs::resize_file(path, fs::file_size(path) * 6 / 10);
}

// Ten points in POINTS.shp with its .dbf, the file cut inside its last two records.
void WriteCutShapefile(const fs::path& path)
{
    SHPHandle hSHP = SHPCreate(path.string().c_str(), SHPT_POINT);
    DBFHandle hDBF = DBFCreate(MXReplaceExtension(path.string(), "dbf").c_str());
    ASSERT_TRUE(hSHP && hDBF);
    DBFAddField(hDBF, "NAME", FTString, 10, 0);
    for (int i = 0; i < 10; ++i) {
        double x = 100 + i;
        double y = 50;
        SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        SHPWriteObject(hSHP, -1, point);
        SHPDestroyObject(point);
        DBFWriteStringAttribute(hDBF, i, 0, "p");
    }
    SHPClose(hSHP);
    DBFClose(hDBF);
    fs::resize_file(path, fs::file_size(path) - 30);
}

bool Has(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// What a save of the map would write of it.
std::set<std::string> EntitiesOf(const CMXVectorEngine& dataSet)
{
    std::set<std::string> entities;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                entities.insert(group->m_pszName + "/" + layer->m_pszName + "#" + std::to_string(entity->m_nId));
    return entities;
}

class PartReadFiles : public ProgramTest
{
protected:
    CMXReferenceDlg* References()
    {
        auto* dialog = dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
        if (!dialog || !dialog->isVisible())
            Choose(kReferencesCommand);
        return dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
    }
    QTreeWidget* ReferenceList() { return MXFindControl<QTreeWidget>(References(), CMXReferenceDlg::IDC_LIST); }
    void ReferenceButton(int nButton)
    {
        MXFindControl<QPushButton>(References(), nButton)->click();
        QCoreApplication::processEvents();
    }
    // The rows of the references list: file and state.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        QTreeWidget* list = ReferenceList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back(fs::path(list->topLevelItem(i)->text(0).toStdString()).filename().string() + " " +
                           list->topLevelItem(i)->text(2).toStdString());
        return rows;
    }
    void SelectReference(const std::string& name)
    {
        QTreeWidget* list = ReferenceList();
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == Path(name))
                list->topLevelItem(i)->setSelected(true);
    }
    void Import(const std::string& name)
    {
        CMXScriptedFileChooser files;
        files.PushPath(Path(name));
        Choose(kImportCommand);
    }
    std::string Lines() const { return PrintedCommandLines(*m_pFrame).toStdString(); }
};

// The program's real message boxes, each answered by the Enter key as soon as it shows.
class EnterAtEveryBox
{
public:
    EnterAtEveryBox() : m_previous(MXPromptResponder())
    {
        MXSetPromptResponder(&m_boxes);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_texts.push_back(box->text().toStdString());
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_poll.start(5);
    }
    ~EnterAtEveryBox() { MXSetPromptResponder(m_previous); }
    EnterAtEveryBox(const EnterAtEveryBox&) = delete;
    EnterAtEveryBox& operator=(const EnterAtEveryBox&) = delete;
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    CMXMessageBoxResponder m_boxes;
    IMXPromptResponder* m_previous;
    QTimer m_poll;
    std::vector<std::string> m_texts;
};

} // namespace

// References: a cut seed file is refused and leaves neither a row nor a data set; a cut
// ZRM map comes in marked as read in part, and made active and saved it keeps its file:
// unedited nothing is written, edited the operator is asked and by default nothing is
// written, and only a chosen overwrite writes it.
TEST_F(PartReadFiles, AReferenceReadInPartKeepsItsFileUnlessTheOperatorChoosesToOverwriteIt)
{
    ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "main.kvs")}));
    WriteCutSeed(m_dir / "cut.kvs");
    WriteCutZrm(m_dir / "cut.zrm");
    if (HasFatalFailure())
        return;
    const std::string seedBytes = ReadFile(m_dir / "cut.kvs");
    const std::string zrmBytes = ReadFile(m_dir / "cut.zrm");
    const std::string zraBytes = ReadFile(m_dir / "cut.zra");
    ASSERT_NE(Start({Path("main.kvs")}), nullptr);
    m_pFrame->show();

    m_prompts.Clear();
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPaths({Path("cut.kvs"), Path("cut.zrm")});
        ReferenceButton(CMXReferenceDlg::IDC_ADD);
    }
    const std::vector<std::string> told = m_prompts.ShownTexts();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].rfind(Path("cut.kvs") + " 파일을 읽는데 실패하였습니다.", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("참조 파일로 추가하지 않았습니다."), std::string::npos) << told[0];
    EXPECT_EQ(told[1].rfind(Path("cut.zrm") + " 파일의 일부만 읽었습니다.", 0), 0u) << told[1];
    EXPECT_NE(told[1].find("부터는 읽지 못했습니다"), std::string::npos) << told[1];
    EXPECT_EQ(Rows(), (std::vector<std::string>{"main.kvs Active", "cut.zrm Reference (일부)"}));
    ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
    EXPECT_EQ(Document()->GetMapFileSet().FindByPath(Path("cut.kvs")), nullptr);

    SelectReference("cut.zrm");
    ReferenceButton(CMXReferenceDlg::IDC_SET_ACTIVE);
    ASSERT_EQ(Active()->m_pszFilePath, Path("cut.zrm"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"main.kvs Reference", "cut.zrm Active (일부)"}));

    // Unedited: nothing to keep, nothing written, and the command window says why.
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_NE(Lines().find(Path("cut.zrm") + " : 일부만 읽은 파일이고 바뀐 내용이 없어 저장하지 않았습니다."),
              std::string::npos)
        << Lines();
    // Edited: asked first; the answer of a run without a window keeps the file.
    Active()->SetModified();
    Choose(MX_ID_FILE_SAVE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("이 파일은 일부만 읽었습니다."), std::string::npos);
    EXPECT_EQ(m_prompts.Shown()[0].batchAnswer, MXPromptAnswer::No);
    for (const auto& [name, bytes] : {std::pair{"cut.kvs", seedBytes}, {"cut.zrm", zrmBytes}, {"cut.zra", zraBytes}})
        EXPECT_EQ(ReadFile(m_dir / name), bytes) << name;

    // Overwriting is the operator's choice: Save As over the file itself, said yes to twice.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::Yes);
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("cut.zrm"));
        Choose(MX_ID_FILE_SAVE);
    }
    EXPECT_TRUE(Has(m_prompts.ShownTexts(), "그래도 이 파일에 저장하시겠습니까?"));
    EXPECT_NE(ReadFile(m_dir / "cut.zrm"), zrmBytes);
    EXPECT_EQ(ReadFile(m_dir / "cut.kvs"), seedBytes);
}

// Import of a map read in part asks first. Declined, the map stays as it was and the
// command window says the file did not come in; accepted, the part comes in and the
// closing line says it is a part, with what was not read.
TEST_F(PartReadFiles, AnImportReadInPartAsksAndSaysItIsAPart)
{
    ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "main.kvs")}));
    WriteCutZrm(m_dir / "cut.zrm");
    WriteCutShapefile(m_dir / "POINTS.shp");
    if (HasFatalFailure())
        return;
    ASSERT_NE(Start({Path("main.kvs")}), nullptr);
    m_pFrame->show();
    for (const char* name : {"cut.zrm", "POINTS.shp"}) {
        SCOPED_TRACE(name);
        Active()->m_bModified = 0;
        const std::set<std::string> before = EntitiesOf(*Active());
        const int nGroups = Active()->m_mxUserLayerList.GetCount();
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::No);
        Import(name);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const MXPromptRequest& asked = m_prompts.Shown()[0];
        EXPECT_EQ(asked.text.rfind(Path(name) + " 파일의 일부만 읽었습니다.", 0), 0u) << asked.text;
        EXPECT_NE(asked.text.find("읽은 부분만 지도에 더하시겠습니까?"), std::string::npos) << asked.text;
        EXPECT_EQ(asked.buttons, MXPromptButtons::YesNo);
        EXPECT_EQ(asked.batchAnswer, MXPromptAnswer::No);
        EXPECT_EQ(EntitiesOf(*Active()), before);
        EXPECT_EQ(Active()->m_mxUserLayerList.GetCount(), nGroups);
        EXPECT_FALSE(Active()->m_bModified);
        EXPECT_NE(Lines().find(Path(name) + " 파일은 일부만 읽었으므로 가져오지 않았습니다. 지도는 그대로입니다."),
                  std::string::npos)
            << Lines();

        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::Yes);
        Import(name);
        EXPECT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_GT(EntitiesOf(*Active()).size(), before.size());
        EXPECT_TRUE(Active()->m_bModified);
        const std::string lines = Lines();
        EXPECT_NE(lines.find(Path(name) + " 파일의 일부만 가져왔습니다 (읽지 못한 내용: "), std::string::npos) << lines;
        EXPECT_EQ(lines.find(Path(name) + " 파일을 가져왔습니다"), std::string::npos) << lines;
    }
}

// A binary map cut at 60 % of its bytes opens with what lies whole before the cut, the
// message naming where the file ends; an edited Save asks first, and the import of the
// same file asks before it comes in. One cut inside its header is refused with that place.
TEST_F(PartReadFiles, ACutBinaryMapOpensInPartNamingWhereItEndsAndOneWithoutARecordIsRefused)
{
    {
        std::unique_ptr<CMXVectorEngine> dataSet(MakeTwoGroupMap(m_dir / "whole.zrb"));
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = dataSet.get();
        ASSERT_TRUE(bridge.WriteZrm(Path("whole.zrb"), 2));
    }
    const std::string whole = ReadFile(m_dir / "whole.zrb");
    std::ofstream(m_dir / "cut.zrb", std::ios::binary) << whole.substr(0, whole.size() * 6 / 10);
    std::ofstream(m_dir / "header.zrb", std::ios::binary) << whole.substr(0, 30);
    const std::string cutBytes = ReadFile(m_dir / "cut.zrb");
    ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "main.kvs")}));
    ASSERT_NE(Start({Path("main.kvs")}), nullptr);
    m_pFrame->show();

    m_prompts.Clear();
    m_pFrame->m_nOpenMode = 2;
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(Path("cut.zrb")));
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    const std::string said = m_prompts.ShownTexts().back();
    EXPECT_EQ(said.rfind(Path("cut.zrb") + " 파일의 일부만 읽었습니다.\n", 0), 0u) << said;
    EXPECT_NE(said.find("부터는 읽지 못했습니다: 레이어 "), std::string::npos) << said;
    EXPECT_NE(said.find("에서 파일이 끝납니다 (파일 "), std::string::npos) << said;
    EXPECT_GT(Active()->GetEntityCount(), 0);
    EXPECT_LT(Active()->GetEntityCount(), 11);
    Active()->SetModified();
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::No);
    Choose(MX_ID_FILE_SAVE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("이 파일은 일부만 읽었습니다."), std::string::npos);
    EXPECT_EQ(ReadFile(m_dir / "cut.zrb"), cutBytes);
    Active()->m_bModified = 0;

    m_prompts.Clear();
    EXPECT_FALSE(m_pFrame->OpenDocumentFile(Path("header.zrb")));
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    EXPECT_NE(m_prompts.ShownTexts().back().find("레코드 1: 파일 머리부(44바이트)가 다 없습니다 (파일 30바이트)"),
              std::string::npos)
        << m_prompts.ShownTexts().back();

    ASSERT_TRUE(m_pFrame->OpenDocumentFile(Path("main.kvs")));
    const std::set<std::string> before = EntitiesOf(*Active());
    // The map has no attribute file: going on without one is asked first.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::No);
    Import("cut.zrb");
    ASSERT_EQ(m_prompts.ShownTexts().size(), 2u);
    EXPECT_EQ(m_prompts.ShownTexts()[1].rfind(Path("cut.zrb") + " 파일의 일부만 읽었습니다.", 0), 0u)
        << m_prompts.ShownTexts()[1];
    EXPECT_EQ(m_prompts.Shown()[1].batchAnswer, MXPromptAnswer::No);
    EXPECT_EQ(EntitiesOf(*Active()), before);
}

// An operator who answers every box with Enter loses nothing: a cut map is not merged, an
// edited reference read in part is neither dropped nor written over by Remove or Save All,
// and neither a read-only map nor a file of the name the save dialog completed is replaced.
TEST_F(PartReadFiles, EnterAtAQuestionThatCouldLoseDataKeepsTheFilesAndTheMap)
{
    ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "main.kvs")}));
    WriteCutZrm(m_dir / "cut.zrm");
    if (HasFatalFailure())
        return;
    const std::string zrmBytes = ReadFile(m_dir / "cut.zrm");
    const std::string zraBytes = ReadFile(m_dir / "cut.zra");
    ASSERT_NE(Start({Path("main.kvs")}), nullptr);
    m_pFrame->show();

    {
        SCOPED_TRACE("import of a cut map");
        const std::set<std::string> before = EntitiesOf(*Active());
        EnterAtEveryBox enter;
        Import("cut.zrm");
        ASSERT_EQ(enter.Texts().size(), 1u);
        EXPECT_NE(enter.Texts()[0].find("읽은 부분만 지도에 더하시겠습니까?"), std::string::npos);
        EXPECT_EQ(EntitiesOf(*Active()), before);
        EXPECT_FALSE(Active()->m_bModified);
    }
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("cut.zrm"));
        ReferenceButton(CMXReferenceDlg::IDC_ADD);
    }
    CMXVectorEngine* cut = Document()->GetMapFileSet().FindByPath(Path("cut.zrm"));
    ASSERT_NE(cut, nullptr);
    cut->SetModified();
    {
        SCOPED_TRACE("Remove of an edited reference read in part");
        EnterAtEveryBox enter;
        SelectReference("cut.zrm");
        ReferenceButton(CMXReferenceDlg::IDC_REMOVE);
        ASSERT_FALSE(enter.Texts().empty());
        EXPECT_NE(enter.Texts()[0].find("를 저장하시겠습니까?"), std::string::npos) << enter.Texts()[0];
        EXPECT_EQ(Document()->GetMapFileSet().FindByPath(Path("cut.zrm")), cut);
        EXPECT_TRUE(cut->m_bModified);
    }
    {
        SCOPED_TRACE("Save All");
        EnterAtEveryBox enter;
        Choose(MX_ID_FILE_SAVE_ALL);
        EXPECT_TRUE(Has(enter.Texts(), "그래도 이 파일에 저장하시겠습니까?"));
        EXPECT_TRUE(cut->m_bModified);
    }
    EXPECT_EQ(ReadFile(m_dir / "cut.zrm"), zrmBytes);
    EXPECT_EQ(ReadFile(m_dir / "cut.zra"), zraBytes);

    {
        SCOPED_TRACE("a read-only map");
        const std::string mainBytes = ReadFile(m_dir / "main.kvs");
        fs::permissions(m_dir / "main.kvs", fs::perms::owner_read);
        Active()->SetModified();
        EnterAtEveryBox enter;
        Choose(MX_ID_FILE_SAVE);
        EXPECT_TRUE(Has(enter.Texts(), "파일이 읽기전용입니다."));
        EXPECT_EQ(ReadFile(m_dir / "main.kvs"), mainBytes);
        EXPECT_TRUE(Active()->m_bModified);
        fs::permissions(m_dir / "main.kvs", fs::perms::owner_read | fs::perms::owner_write);
    }
    {
        SCOPED_TRACE("a file of the name the save dialog completed");
        EnterAtEveryBox enter;
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("cut"), "Map Files(*.zrm)");
        CMXFileDialog dialog(false, "zrm", nullptr, MX_OFN_OVERWRITEPROMPT, "Map Files(*.zrm)|*.zrm||");
        EXPECT_EQ(dialog.DoModal(), MX_IDCANCEL);
        EXPECT_TRUE(Has(enter.Texts(), "파일이 이미 있습니다. 바꾸시겠습니까?"));
    }
}
