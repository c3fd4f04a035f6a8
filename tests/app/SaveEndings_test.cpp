// How a save the operator does not go through with ends: declined or cancelled at one of
// its questions, it says so in a line of the command window and shows no error box; a
// save that fails names, in its error box, the file that could not be written; an open
// given up at the open map's save question says why.
#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "ProgramTestSupport.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSave = 57603;
constexpr int kSaveAs = 57604;
constexpr int kSaveAll = 30002;

class SaveEndings : public ProgramTest
{
protected:
    bool AnyErrorBox() const
    {
        const std::vector<MXPromptRequest>& shown = m_prompts.Shown();
        return std::any_of(shown.begin(), shown.end(),
                           [](const MXPromptRequest& request) { return request.icon == MXPromptIcon::Error; });
    }
    QString Lines() const { return PrintedCommandLines(*m_pFrame); }
    // An edit the operator made: a line on the map's first layer.
    void Edit()
    {
        CMXVectorEngine* active = Active();
        auto* line = new CMXLine;
        line->m_nLayerId = active->m_nActiveLayerId;
        line->m_mxVertices.AddXYZ(1, 1, 0);
        line->m_mxVertices.AddXYZ(9, 9, 0);
        line->UpdateMBR();
        active->AddEntity(line);
        active->SetModified();
    }
};

struct DeclinedSave
{
    const char* name;
    // The map the program opens (made by the test in its folder).
    const char* file;
    // Sets the map and the answers up, then saves as the operator does.
    std::function<void(CMXScriptedFileChooser&)> save;
    const char* line;
};

} // namespace

TEST_F(SaveEndings, ADeclinedOrCancelledSaveSaysSoInTheCommandWindowAndShowsNoErrorBox)
{
    // A drawing of the program's map, and the map as a seed file.
    {
        std::unique_ptr<CMXVectorEngine> map(MakeProgramMap(m_dir / "a.dxf"));
        CMXDxfWriter writer;
        writer.m_pVectorEngine = map.get();
        ASSERT_EQ(writer.Write(Path("a.dxf")), MX_RESULT_SUCCESS);
    }
    const DeclinedSave cases[] = {
        {"a drawing with a user-style line: 취소 at what DXF cannot hold", "a.dxf",
         [this](CMXScriptedFileChooser&) {
             auto* styled = new CMXUserStyleLine;
             styled->m_nLayerId = Active()->m_nActiveLayerId;
             styled->m_nLineStyleId = 5;
             styled->AddVertex(0, 0, 0);
             styled->AddVertex(50, 50, 0);
             Active()->AddEntity(styled);
             Active()->SetModified();
             m_prompts.Push(MXPromptAnswer::Cancel);
             Choose(kSave);
         },
         " 파일을 저장하지 않았습니다."},
        {"a read-only seed file: 아니요 at the read-only question", "a.kvs",
         [this](CMXScriptedFileChooser&) {
             Edit();
             fs::permissions(Path("a.kvs"), fs::perms::owner_read | fs::perms::group_read);
             m_prompts.Push(MXPromptAnswer::No);
             Choose(kSave);
         },
         " 파일을 저장하지 않았습니다."},
        {"Save As: the file dialog cancelled", "a.kvs",
         [this](CMXScriptedFileChooser& files) {
             Edit();
             files.PushCancel();
             Choose(kSaveAs);
         },
         " 파일을 다른 이름으로 저장하지 않았습니다."},
    };
    for (const DeclinedSave& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.file) == "a.kvs") {
            fs::remove(Path("a.kvs"));
            ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        }
        const std::string before = ReadFile(Path(c.file));
        ASSERT_NE(Start({Path(c.file)}), nullptr);
        m_prompts.Clear();
        CMXScriptedFileChooser files;
        c.save(files);
        EXPECT_FALSE(AnyErrorBox()) << "a save the operator declined shown as a failure";
        EXPECT_TRUE(Lines().contains(QString::fromStdString(Path(c.file) + c.line))) << Lines().toStdString();
        EXPECT_EQ(ReadFile(Path(c.file)), before);
        EXPECT_TRUE(Active()->m_bModified) << "the edits count as saved";
        fs::permissions(Path(c.file), fs::perms::owner_all);
        // Closing asks again; the operator keeps nothing.
        m_prompts.Push(MXPromptAnswer::No);
        Stop();
    }
}

namespace {

// The open map a.kvs with the reference refs/b.kvs.
class SaveAllEndings : public SaveEndings
{
protected:
    void SetUp() override
    {
        SaveEndings::SetUp();
        fs::create_directories(m_dir / "refs");
        ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "refs" / "b.kvs", {{5, 5}})}));
        ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs"), MakeRoads(m_dir / "refs" / "b.kvs", {{5, 5}})}));
        ASSERT_NE(Start({Path("a.kvs")}), nullptr);
        ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
        m_prompts.Clear();
    }
    std::string ReferencePath() const { return (m_dir / "refs" / "b.kvs").string(); }
    CMXVectorEngine* Reference() const
    {
        for (CMXVectorEngine* dataSet : Document()->GetMapFileSet().m_dataSets)
            if (dataSet->m_pszFilePath == ReferencePath())
                return dataSet;
        return nullptr;
    }
};

} // namespace

TEST_F(SaveAllEndings, NoAtAReferencesQuestionNamesThatReferenceInALineAndShowsNoErrorBox)
{
    CMXVectorEngine* reference = Reference();
    ASSERT_NE(reference, nullptr);
    const std::string before = ReadFile(ReferencePath());
    // Read only in part and edited: Save All asks before writing over it.
    reference->m_filesReadInPart[ReferencePath()] = "레코드 3개";
    reference->SetModified();
    m_prompts.Push(MXPromptAnswer::No);
    Choose(kSaveAll);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find(ReferencePath()), std::string::npos);
    EXPECT_FALSE(AnyErrorBox());
    EXPECT_TRUE(Lines().contains(QString::fromStdString(ReferencePath() + " 파일을 저장하지 않았습니다.")))
        << Lines().toStdString();
    EXPECT_FALSE(Lines().contains(QString::fromStdString(Path("a.kvs") + " 파일을 저장하지 않았습니다.")))
        << "named the active map, not the file the operator kept";
    EXPECT_EQ(ReadFile(ReferencePath()), before);
    m_prompts.Push(MXPromptAnswer::No);
}

TEST_F(SaveAllEndings, AFailedSaveNamesTheFileThatCouldNotBeWritten)
{
    ASSERT_NE(Reference(), nullptr);
    // The reference's folder has become a file: nothing can be written there.
    fs::remove_all(m_dir / "refs");
    std::ofstream(m_dir / "refs") << "in the way";
    Choose(kSaveAll);
    std::vector<std::string> errors;
    for (const MXPromptRequest& request : m_prompts.Shown())
        if (request.icon == MXPromptIcon::Error)
            errors.push_back(request.text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(ReferencePath() + " 파일을 저장하지 못했습니다.", 0), 0u) << errors[0];
    EXPECT_EQ(errors[0].find(Path("a.kvs")), std::string::npos) << errors[0];
    m_prompts.Push(MXPromptAnswer::No);
}

TEST_F(SaveEndings, AnOpenGivenUpAtTheOpenMapsSaveQuestionSaysWhy)
{
    ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
    ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "b.kvs", {{5, 5}})}));
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    Edit();
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel); // "a.kvs 파일을 저장하시겠습니까?"
    EXPECT_FALSE(m_pFrame->OpenDocumentFile(Path("b.kvs")));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(Active()->m_pszFilePath, Path("a.kvs"));
    EXPECT_TRUE(Lines().contains(QString::fromStdString(Path("b.kvs") + " 파일을 열지 않았습니다. 열려 있는 지도 " +
                                                        Path("a.kvs") + "을(를) 닫지 않았습니다.")))
        << Lines().toStdString();
    m_prompts.Push(MXPromptAnswer::No);
}
