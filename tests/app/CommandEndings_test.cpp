// What the result window says as the operator finishes a command: the Import command (a
// merge of another map) and the shapefile export say what they did and where their files
// went; the delete tool says what the next click does before it deletes.
#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"

#include <gdal.h>
#include <ogr_api.h>

#include <unistd.h>

namespace {

class CommandEndings : public ProgramTest
{
protected:
    static constexpr int kImport = 30003;
    static constexpr int kShapeExport = 33032;
    static constexpr int kDelete = 30111;
    static constexpr int kRectangleShape = 32991;

    CommandEndings()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        EXPECT_NE(Start({Path("a.kvs")}), nullptr);
        m_pFrame->show();
    }

    // The result window's information lines printed since the mark, without their marker.
    QStringList LinesSince(int nMark) const
    {
        QStringList lines = AllLines().mid(nMark);
        for (QString& line : lines)
            if (line.startsWith(QLatin1String(" :")))
                line.remove(0, 2);
        return lines;
    }
    QStringList AllLines() const { return PrintedCommandLines(*m_pFrame).split('\n', Qt::SkipEmptyParts); }
    int Mark() const { return static_cast<int>(AllLines().size()); }
    // The map's attribute store, a new one beside it.
    void ConnectStore()
    {
        const std::string store = Path("a.mdb");
        const MXConnectStatus status = MXConnectStore(Document()->GetDBEngines(), Active()->m_nDataSetId, store,
                                                      "Microsoft Access Driver (*.mdb)");
        ASSERT_TRUE(status == MXConnectStatus::Connected || status == MXConnectStatus::CreatedEmpty);
        Active()->SetDescription((store + ";Microsoft Access Driver (*.mdb)").c_str());
    }
};

// The merges write their log of layers kept in another group into the current folder.
class CurrentFolder
{
public:
    explicit CurrentFolder(const fs::path& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

} // namespace

TEST_F(CommandEndings, ImportOfAMapSaysWhatItAddedAndWhereTheLayerLogWent)
{
    // Layer "A" sits in group "roads" here; the merged map has it in group "other", with a
    // new layer "C" beside it.
    auto* other = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*other, "other");
    CMXSystemLayer* a = AddLayer(*other, *group, "A");
    CMXSystemLayer* c = AddLayer(*other, *group, "C");
    other->AddEntity(MakePoint(a->m_nLayerId, 30, 30));
    other->AddEntity(MakePoint(c->m_nLayerId, 40, 40));
    other->AddEntity(MakePoint(c->m_nLayerId, 50, 50));
    other->m_pszFilePath = Path("b.kvs");
    ASSERT_TRUE(WriteSeedFile({other}));
    const CurrentFolder folder(m_dir);
    const int nBefore = Active()->GetEntityCount();

    CMXScriptedFileChooser files;
    files.PushPath(Path("b.kvs"));
    const int nMark = Mark();
    Choose(kImport);
    EXPECT_EQ(Active()->GetEntityCount(), nBefore + 3);
    const QStringList said = LinesSince(nMark);
    const QString added =
        QString::fromStdString(Path("b.kvs") + " 파일을 가져왔습니다: 객체 3개, 레이어 그룹 1개, 레이어 1개를 "
                                               "a.kvs에 더했습니다 (저장 전).");
    EXPECT_TRUE(said.contains(added)) << said.join('\n').toStdString();
    const QString log = QString::fromStdString("    다른 레이어 그룹에 이미 있는 레이어 1개는 그 레이어에 넣었습니다. "
                                               "목록: " +
                                               (m_dir / "ImportLog.txt").string());
    EXPECT_TRUE(said.contains(log)) << said.join('\n').toStdString();
    EXPECT_EQ(ReadFile(m_dir / "ImportLog.txt"), "A : roads --> other\n");

    // Merged again: the layers are there now, and the log gains its line again.
    files.PushPath(Path("b.kvs"));
    const int nAgain = Mark();
    Choose(kImport);
    const QStringList again = LinesSince(nAgain);
    EXPECT_TRUE(again.contains(QString::fromStdString(Path("b.kvs") + " 파일을 가져왔습니다: 객체 3개를 a.kvs에 "
                                                                      "더했습니다 (저장 전).")))
        << again.join('\n').toStdString();
    EXPECT_TRUE(again.contains(log)) << again.join('\n').toStdString();
}

TEST_F(CommandEndings, ShapeExportNamesEveryFileItWroteWithItsRecords)
{
    ASSERT_NO_FATAL_FAILURE(ConnectStore());
    fs::create_directories(Path("out"));
    CMXScriptedFileChooser files;
    files.PushPath(Path("out"));
    const int nMark = Mark();
    Choose(kShapeExport);

    const QStringList said = LinesSince(nMark);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.front().toStdString(),
              Path("out") +
                  " 폴더에 셰이프 파일 4개를 내보냈습니다 (이름: 레이어 그룹_종류.shp, 각각 .shx와 .dbf 함께):");
    // Each file named is there, and GDAL reads the records the line gives.
    GDALAllRegister();
    const struct
    {
        const char* file;
        int nRecords;
    } written[] = {{"roads_line.shp", 2}, {"roads_point.shp", 5}, {"roads_polygon.shp", 1}};
    for (const auto& w : written) {
        SCOPED_TRACE(w.file);
        EXPECT_TRUE(said.contains(
            QString::fromStdString("    " + std::string(w.file) + ": 객체 " + std::to_string(w.nRecords) + "개")))
            << said.join('\n').toStdString();
        GDALDatasetH ds =
            GDALOpenEx(Path("out/" + std::string(w.file)).c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(OGR_L_GetFeatureCount(GDALDatasetGetLayer(ds, 0), 1), w.nRecords);
        GDALClose(ds);
    }
    EXPECT_EQ(said.size(), 5) << said.join('\n').toStdString();
}

TEST_F(CommandEndings, DeleteSaysThatTheNextClickDeletesAndAsksForAPickAfterwards)
{
    const int nBefore = Active()->GetEntityCount();
    Choose(kDelete);
    // A single pick: the next click deletes, the right button takes the next entity there.
    int nMark = Mark();
    Click(30, 50);
    EXPECT_EQ(LinesSince(nMark),
              QStringList{"객체 1개를 선택하였습니다. 지도를 한 번 더 클릭하면 삭제합니다. (오른쪽 버튼: 겹친 다음 "
                          "객체 선택)"});
    EXPECT_EQ(Active()->GetEntityCount(), nBefore);
    nMark = Mark();
    Click(30, 50);
    EXPECT_EQ(Active()->GetEntityCount(), nBefore - 1);
    EXPECT_EQ(LinesSince(nMark),
              (QStringList{"객체 삭제 - 객체 1개 삭제하였습니다.", "원본개체를 선택하여 주십시요."}));

    // A rectangle: the same, and the right button drops the selection.
    Choose(kRectangleShape);
    nMark = Mark();
    Click(95, 15);
    Click(145, 65);
    EXPECT_EQ(LinesSince(nMark),
              QStringList{"객체 1개를 선택하였습니다. 지도를 한 번 더 클릭하면 삭제합니다. (오른쪽 버튼: 선택 취소)"});
    nMark = Mark();
    Click(120, 40, Qt::RightButton);
    EXPECT_EQ(LinesSince(nMark),
              (QStringList{"선택한 객체 1개의 선택을 취소하였습니다.", "원본개체를 선택하여 주십시요."}));
    EXPECT_EQ(Active()->GetEntityCount(), nBefore - 1);
}

// A value the .dbf cannot hold whole is named in a question before Shape Export writes;
// Cancel there writes nothing and the result window gives that reason, OK writes the
// files and keeps the notes with them.
TEST_F(CommandEndings, ShapeExportCancelledAtTheValueQuestionSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(ConnectStore());
    CMXVectorEngine* active = Active();
    CMXDBEngine* engine = Document()->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->CreateTable("roads", {"ID", "NOTE"}, {"long", "string"}), 1);
    const CMXEntity* point = *active->FindSystemLayerByName("A")->m_mxEntityList.begin();
    const std::string note(300, 'n');
    ASSERT_EQ(engine->InsertRecord("roads", point->m_nId, {std::to_string(point->m_nId), note}), 1);
    fs::create_directories(Path("out"));
    // The store's note on its new schema was shown as it was connected.
    m_prompts.Clear();

    CMXScriptedFileChooser files;
    files.PushPath(Path("out"));
    m_prompts.Push(MXPromptAnswer::Cancel);
    const int nMark = Mark();
    Choose(kShapeExport);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string& question = m_prompts.Shown()[0].text;
    EXPECT_NE(question.find("필드 NOTE: 1개"), std::string::npos) << question;
    EXPECT_EQ(question.substr(question.size() - std::string("계속 진행하시겠습니까?").size()),
              "계속 진행하시겠습니까?");
    EXPECT_EQ(LinesSince(nMark),
              QStringList{QString::fromStdString(Path("out") + " 폴더에 셰이프 파일을 만들지 않았습니다: "
                                                               "내보내기를 취소했습니다.")});
    EXPECT_TRUE(fs::is_empty(Path("out")));

    files.PushPath(Path("out"));
    m_prompts.Push(MXPromptAnswer::Ok);
    const int nAgain = Mark();
    Choose(kShapeExport);
    const QStringList said = LinesSince(nAgain);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_NE(said.front().indexOf("개를 내보냈습니다"), -1) << said.join('\n').toStdString();
    EXPECT_NE(said.join('\n').indexOf("필드 NOTE: 1개"), -1) << said.join('\n').toStdString();
    GDALAllRegister();
    GDALDatasetH ds = GDALOpenEx(Path("out/roads_point.shp").c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGRFeatureH feature = OGR_L_GetNextFeature(layer);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(std::string(OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "NOTE"))), note.substr(0, 254));
    OGR_F_Destroy(feature);
    GDALClose(ds);
}
