// The view's File Export command, driven as the operator does: the file dialog and the
// questions are answered by scripts.
#include "../FileIO/CAD/DxfTestDataSet.h"
#include "Control/MXFileDialog.h"
#include "Platform/Prompt.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include "../TempFolderTest.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"

#include <algorithm>
#include <functional>
#include <gdal.h>
#include <ogr_api.h>
#include <string>
#include <vector>

namespace {

class SilentHost : public IMXViewHost
{
};

class ViewExport : public CTempFolderTest
{
protected:
    ViewExport() : CTempFolderTest("kv_viewexport_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        auto* dataSet = new CMXVectorEngine;
        dxftest::Build(*dataSet);
        dataSet->m_pszFilePath = (m_dir / "map.zrm").string();
        m_doc.GetMapFileSet().Add(dataSet);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    CMXScriptedPrompts m_prompts;
    CKartoviaDoc m_doc;
    SilentHost m_host;
};

TEST_F(ViewExport, WritesTheChosenDxfAndAsksFirstForDgn)
{
    CKartoviaView view(&m_doc, &m_host);
    bool bEnabled = false;
    bool bChecked = true;
    ASSERT_TRUE(view.OnUpdateCommand(MX_ID_FILE_EXPORT, bEnabled, bChecked));
    EXPECT_TRUE(bEnabled);

    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("out.dxf"));
    EXPECT_TRUE(view.OnCommand(MX_ID_FILE_EXPORT));
    ASSERT_EQ(chooser.Asked().size(), 1u);
    const MXFileRequest& request = chooser.Asked()[0];
    EXPECT_EQ(request.kind, MXFileRequest::SaveFile);
    EXPECT_EQ(request.title, "Export File");
    EXPECT_EQ(request.defaultExtension, "zrm");
    EXPECT_EQ(request.nameFilters.size(), 5);
    EXPECT_EQ(ReadFile(Path("out.dxf")).rfind("  0\nSECTION\n  2\nHEADER\n", 0), 0u);
    // What the DXF file leaves out of this map was named first (the batch answer goes on).
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("사용자 선형 객체 1개는 저장되지 않습니다."), std::string::npos);
    m_prompts.Clear();
    EXPECT_EQ(m_doc.GetMapFileSet().GetActive()->m_pszFilePath, Path("map.zrm"));

    // DGN: first what the file leaves out of this map (texts and symbols are written);
    // Cancel writes nothing.
    chooser.PushPath(Path("out.dgn"));
    m_prompts.Push(MXPromptAnswer::Cancel);
    view.OnCommand(MX_ID_FILE_EXPORT);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0], Path("out.dgn") + "\nDGN 파일에는 지도의 일부가 그대로 저장되지 않습니다.\n"
                                                           "- 면(폴리곤) 1개는 테두리마다 닫힌 선으로 저장됩니다.\n"
                                                           "- 사용자 선형 객체 1개는 저장되지 않습니다.\n"
                                                           "- 심볼이 없는 심볼 배치 1개는 저장되지 않습니다.\n"
                                                           "계속 진행하시겠습니까?");
    EXPECT_FALSE(std::filesystem::exists(Path("out.dgn")));

    // A map the file holds whole goes to the export without a question (no seed file
    // stands beside the test program, so the export itself then says it failed).
    {
        CMXVectorEngine* dataSet = m_doc.GetMapFileSet().GetActive();
        std::vector<std::pair<CMXSystemLayer*, CMXEntity*>> leftOut;
        for (CMXUserLayer* user : dataSet->m_mxUserLayerList)
            for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
                for (CMXEntity* entity : layer->m_mxEntityList)
                    if (entity->GetType() == MX_ENTITY_POLYGON || entity->GetType() == MX_ENTITY_USER_STYLE_LINE ||
                        entity->GetType() == MX_ENTITY_SYMBOL)
                        leftOut.emplace_back(layer, entity);
        ASSERT_EQ(leftOut.size(), 4u);
        for (auto [layer, entity] : leftOut) {
            layer->m_mxEntityList.Remove(entity);
            MXDestroyEntity(entity);
        }
    }
    m_prompts.Clear();
    chooser.PushPath(Path("whole.dgn"));
    view.OnCommand(MX_ID_FILE_EXPORT);
    for (const MXPromptRequest& request : m_prompts.Shown())
        EXPECT_NE(request.buttons, MXPromptButtons::OkCancel) << request.text;

    // A cancelled dialog does nothing; a target that cannot be written is told.
    m_prompts.Clear();
    chooser.PushCancel();
    view.OnCommand(MX_ID_FILE_EXPORT);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    chooser.PushPath(Path("missing/out.dxf"));
    view.OnCommand(MX_ID_FILE_EXPORT);
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{Path("missing/out.dxf") + " 파일로 내보내지 못했습니다."}));
}

// Declining a question of the export writes nothing, and the result window says the
// export was cancelled: no failure is reported for it.
TEST_F(ViewExport, ADeclinedQuestionIsACancelledExportNotAFailure)
{
    CKartoviaView view(&m_doc, &m_host);
    CMXFrameServicesRecorder lines;
    CMXVectorEngine* dataSet = m_doc.GetMapFileSet().GetActive();
    // The map was read from its file in part and edited since: a ZRM export over that
    // file asks first, after the question of what a ZRM map leaves out of this one.
    dataSet->m_filesReadInPart[Path("map.zrm")] = "레코드 1개";
    dataSet->m_bModified = 1;
    const struct
    {
        const char* name;
        std::vector<MXPromptAnswer> answers;
        const char* asked; // part of the question declined, the last one
    } cases[] = {{"out.dxf", {MXPromptAnswer::Cancel}, "DXF 파일에는 지도의 일부가 그대로 저장되지 않습니다."},
                 {"map.zrm", {MXPromptAnswer::Cancel}, "ZRM 파일에는 지도의 일부가 그대로 저장되지 않습니다."},
                 {"map.zrm", {MXPromptAnswer::Ok, MXPromptAnswer::No}, "이 파일은 일부만 읽었습니다."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.asked);
        m_prompts.Clear();
        lines.m_arrCommand.clear();
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path(c.name));
        for (MXPromptAnswer answer : c.answers)
            m_prompts.Push(answer);
        view.OnCommand(MX_ID_FILE_EXPORT);
        ASSERT_EQ(m_prompts.ShownTexts().size(), c.answers.size());
        EXPECT_NE(m_prompts.ShownTexts().back().find(c.asked), std::string::npos) << m_prompts.ShownTexts().back();
        EXPECT_FALSE(std::filesystem::exists(Path(c.name)));
        ASSERT_EQ(lines.m_arrCommand.size(), 1u);
        EXPECT_EQ(lines.m_arrCommand[0].text,
                  Path(c.name) + " 파일로 내보내기를 취소하였습니다. 파일은 쓰지 않았습니다.");
        EXPECT_EQ(lines.m_arrCommand[0].kind, MX_COMMAND_INFO);
    }
}

// File > Export to ZRM of a drawing of curves: before anything is written the operator
// is asked, in Korean, with each kind and its count; Cancel writes nothing, OK writes the
// map without them and says so in Korean.
TEST_F(ViewExport, ZrmExportOfCurvesAsksFirstWithTheirCounts)
{
    CKartoviaDoc document;
    auto* dataSet = new CMXVectorEngine;
    CMXSystemLayer* layer = dxftest::AddLayer(*dataSet, *dxftest::AddGroup(*dataSet, "curves", 0), "curves", 0, false);
    for (int i = 0; i < 4; ++i)
        dataSet->AddEntity(dxftest::MakeCircle(layer->m_nLayerId, {10.0 * i, 0, 0}, 2));
    for (int i = 0; i < 5; ++i)
        dataSet->AddEntity(dxftest::MakeArc(layer->m_nLayerId, {10.0 * i, 20, 0}, 3, 3, 0, 0, 90));
    dataSet->AddEntity(dxftest::MakePoint(layer->m_nLayerId, {1, 2, 0}));
    dataSet->m_pszFilePath = Path("curves.kvs");
    document.GetMapFileSet().Add(dataSet);
    CKartoviaView view(&document, &m_host);
    CMXFrameServicesRecorder frame;
    CMXScriptedFileChooser chooser;

    chooser.PushPath(Path("curves.zrm"));
    m_prompts.Push(MXPromptAnswer::Cancel);
    view.OnCommand(MX_ID_FILE_EXPORT);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0], Path("curves.zrm") + "\nZRM 파일에는 지도의 일부가 그대로 저장되지 않습니다.\n"
                                                              "- 원 4개는 저장되지 않습니다.\n"
                                                              "- 호 5개는 저장되지 않습니다.\n"
                                                              "계속 진행하시겠습니까?");
    EXPECT_FALSE(std::filesystem::exists(Path("curves.zrm")));
    EXPECT_EQ(document.GetMapFileSet().GetActive()->m_pszFilePath, Path("curves.kvs"));

    m_prompts.Clear();
    chooser.PushPath(Path("curves.zrm"));
    m_prompts.Push(MXPromptAnswer::Ok);
    view.OnCommand(MX_ID_FILE_EXPORT);
    EXPECT_EQ(m_prompts.ShownTexts().size(), 1u) << "asked once, not again by the writer";
    CMXVectorEngine read;
    read.m_pszFilePath = Path("curves.zrm");
    ASSERT_EQ(read.ImportZrm(nullptr), MX_RESULT_SUCCESS);
    EXPECT_EQ(read.GetEntityCount(), 1);
    std::vector<std::string> lines;
    for (const auto& line : frame.m_arrCommand)
        lines.push_back(line.text);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "ZRM 지도에 담을 수 없는 원, 타원, 호, 사용자 선형 객체 9개는 저장하지 않았습니다."),
              lines.end());
}

// Each file type of the dialog, with a name typed without an extension, writes that
// type: the name gets its extension and the file reads back by the type's own reader.
TEST_F(ViewExport, EachFileTypeChosenWithABareNameWritesThatType)
{
    CKartoviaView view(&m_doc, &m_host);
    CMXFrameServicesRecorder frame;
    CMXScriptedFileChooser chooser;
    const auto readsAsVector = [](const std::string& path, const char* driver) {
        const char* const drivers[] = {driver, nullptr};
        GDALAllRegister();
        GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
        if (!dataset)
            return false;
        GIntBig features = 0;
        for (int i = 0; i < GDALDatasetGetLayerCount(dataset); ++i)
            features += OGR_L_GetFeatureCount(GDALDatasetGetLayer(dataset, i), TRUE);
        GDALClose(dataset);
        return features > 0;
    };
    const struct
    {
        const char* filter;
        const char* name;
        std::function<bool(const std::string&)> readsBack;
    } cases[] = {
        {"ZRM Files", "as_zrm",
         [](const std::string& path) {
             CMXVectorEngine read;
             read.m_pszFilePath = path;
             return read.ImportZrm(nullptr) == MX_RESULT_SUCCESS && read.GetEntityCount() > 0;
         }},
        {"DXF Files", "as_dxf", [&](const std::string& path) { return readsAsVector(path, "DXF"); }},
        {"Mirox Files", "as_kvs",
         [](const std::string& path) {
             CMXVectorEngine read;
             CMXRecordReader reader;
             return reader.Open(path) == MX_RESULT_SUCCESS && read.ReadSeed(reader) == MX_RESULT_SUCCESS &&
                    read.GetEntityCount() > 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        chooser.PushPath(Path(c.name), c.filter);
        frame.m_arrCommand.clear();
        view.OnCommand(MX_ID_FILE_EXPORT);
        EXPECT_FALSE(std::filesystem::exists(Path(c.name)));
        const std::string written = Path(c.name) + "." + std::string(c.name).substr(3);
        ASSERT_TRUE(std::filesystem::exists(written));
        // The result window says where the map went.
        ASSERT_FALSE(frame.m_arrCommand.empty());
        EXPECT_EQ(frame.m_arrCommand.back().text, written + " 파일로 내보냈습니다.");
        EXPECT_TRUE(c.readsBack(written));
    }
    // Each export asked first, naming what its file leaves out of this map (the batch
    // answer goes on): the ZRM map the curves and the line of a user line style, the DXF
    // file that line, the seed form the placement of a missing symbol.
    const std::vector<std::string> asked = m_prompts.ShownTexts();
    ASSERT_EQ(asked.size(), 3u);
    for (const char* part : {"ZRM 파일에는 지도의 일부가 그대로 저장되지 않습니다.", "원 1개는 저장되지 않습니다.",
                             "호 2개는 저장되지 않습니다.", "사용자 선형 객체 1개는 저장되지 않습니다.",
                             "심볼이 없는 심볼 배치 1개는 점으로 저장됩니다."})
        EXPECT_NE(asked[0].find(part), std::string::npos) << part << "\n" << asked[0];
    EXPECT_NE(asked[1].find("DXF 파일에는 지도의 일부가 그대로 저장되지 않습니다."), std::string::npos) << asked[1];
    EXPECT_NE(asked[2].find("심볼이 없는 심볼 배치 1개는 파일을 다시 열면 없어집니다."), std::string::npos) << asked[2];
    m_prompts.Clear();

    // A typed extension of another file type is asked about: Yes takes the chosen type,
    // No the typed one, Cancel writes nothing.
    chooser.PushPath(Path("typed.zrm"), "DXF Files");
    m_prompts.Push(MXPromptAnswer::Yes);
    view.OnCommand(MX_ID_FILE_EXPORT);
    EXPECT_TRUE(readsAsVector(Path("typed.dxf"), "DXF"));
    EXPECT_FALSE(std::filesystem::exists(Path("typed.zrm")));
    ASSERT_GE(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("(.zrm)"), std::string::npos);
    chooser.PushPath(Path("kept.zrm"), "DXF Files");
    m_prompts.Push(MXPromptAnswer::No);
    view.OnCommand(MX_ID_FILE_EXPORT);
    EXPECT_TRUE(std::filesystem::exists(Path("kept.zrm")));
    EXPECT_FALSE(std::filesystem::exists(Path("kept.dxf")));
    chooser.PushPath(Path("dropped.kvs"), "DXF Files");
    m_prompts.Push(MXPromptAnswer::Cancel);
    view.OnCommand(MX_ID_FILE_EXPORT);
    EXPECT_FALSE(std::filesystem::exists(Path("dropped.kvs")));
    EXPECT_FALSE(std::filesystem::exists(Path("dropped.dxf")));
}

} // namespace
