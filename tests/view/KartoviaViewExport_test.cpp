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
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(m_doc.GetMapFileSet().GetActive()->m_pszFilePath, Path("map.zrm"));

    // DGN: the warning first; Cancel writes nothing.
    chooser.PushPath(Path("out.dgn"));
    m_prompts.Push(MXPromptAnswer::Cancel);
    view.OnCommand(MX_ID_FILE_EXPORT);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("Complex 객체 및 Text 객체를 지원하지 않습니다.\r\n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path("out.dgn")));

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

} // namespace
