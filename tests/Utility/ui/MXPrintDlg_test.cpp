#include "Utility/ui/MXPrintDlg.h"

#include "../../TempFolderTest.h"
#include "../../app/UiTestSupport.h"
#include "../SheetFrameFixtures.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

namespace {

// US Letter is a whole number of pixels at 1200 dpi: 10200 x 13200, 215 x 279 whole
// millimetres. Margins and frame margins of 20 mm each leave 135.9 mm for a wide window,
// so a window 1000 m wide fits at 1 : 7358.
constexpr int kFitScale = 7358;

class PrintDialog : public CTempFolderTest
{
protected:
    PrintDialog() : CTempFolderTest("kartovia_printdlg_"), m_printer(QPrinter::HighResolution) {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(QString::fromStdString((m_dir / "out.pdf").string()));
        m_printer.setPageSize(QPageSize(QPageSize::Letter));
        m_printer.setPageOrientation(QPageLayout::Portrait);
        m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        MXCurrentFrameFilePath().clear();
    }

    // A dialog on the printer for a window 1000 m wide and 500 m high, shown.
    std::unique_ptr<CPrintDlg> Open()
    {
        auto dialog = std::make_unique<CPrintDlg>(m_printer);
        dialog->m_mbrWorld = CMXMBR(0, 0, 1000, 500);
        dialog->m_pPrintInfo = &m_record;
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    static QLineEdit* Edit(CPrintDlg& dialog, int id) { return MXFindControl<QLineEdit>(&dialog, id); }
    static void Type(CPrintDlg& dialog, int id, const QString& text)
    {
        QLineEdit* edit = Edit(dialog, id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void Press(CPrintDlg& dialog, int id) { MXFindControl<QAbstractButton>(&dialog, id)->click(); }
    static int Stored(const char* key) { return MXProfile::GetProfileInt("PrintConfiguration", key, -1); }

    CTestProfile m_profile;
    CMXScriptedPrompts m_prompts;
    QPrinter m_printer;
    MXPrintLayoutRecord m_record;
};

TEST_F(PrintDialog, FreshProfileShowsTheDefaultsAndTheFitScale)
{
    std::unique_ptr<CPrintDlg> dialog = Open();
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_SCALE)->text(), QString::number(kFitScale));
    for (int id : {1156, 1157, 1158, 1159, 1578, 1579, 1580, 1581})
        EXPECT_EQ(Edit(*dialog, id)->text(), "20") << id;
    EXPECT_TRUE(MXFindControl<QCheckBox>(dialog.get(), CPrintDlg::IDC_USE_BOUNDARY)->isChecked());
    EXPECT_TRUE(MXFindControl<QCheckBox>(dialog.get(), CPrintDlg::IDC_USE_FRAME)->isChecked());
    // The short dialog: the lower part shows after "Detail >>", and so it opens next time.
    QWidget* title = MXFindControl(dialog.get(), CPrintDlg::IDC_USE_TITLE);
    EXPECT_FALSE(title->isVisible());
    Press(*dialog, CPrintDlg::IDC_DETAIL);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(MXFindControl<QPushButton>(dialog.get(), CPrintDlg::IDC_DETAIL)->text(), "<< Hide");
    EXPECT_EQ(Stored("Detail"), 1);
    // The page picture: the map fills the width of the paper less the margins and the
    // frame margins.
    const MXPrintPreviewRects& preview = dialog->findChild<CMXPrintPreviewStatic*>()->m_rects;
    EXPECT_NEAR(double(preview.map.Width()) / preview.paper.Width(), 135.9 / 215.9, 0.02);

    Press(*dialog, MX_IDOK);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Scale"), kFitScale);
    EXPECT_EQ(Stored("UseFrame"), 1);
    // The window fills the map rectangle, which sits inside the margins and the frame
    // margins (945 pixels each), centred up and down; the frame band ends at the margins.
    EXPECT_EQ(m_record.rcMap.left, 1890);
    EXPECT_EQ(m_record.rcMap.right, 10200 - 1890);
    EXPECT_NEAR(m_record.rcMap.top + m_record.rcMap.bottom, 13200, 1);
    EXPECT_EQ(m_record.rcInner.left, 945);
    EXPECT_EQ(m_record.rcInner.top, m_record.rcMap.top - 945);
    EXPECT_NEAR(m_record.mbrWindow.GetWidth(), 1000, 1e-9);
}

TEST_F(PrintDialog, OkPrintsTheWindowAtTheTypedScaleAboutItsCentre)
{
    const struct
    {
        int nScale;
        double dWidth;
    } cases[] = {{kFitScale, 1000}, {2 * kFitScale, 2000}, {kFitScale / 2, 500}, {25000, 1000.0 * 25000 / kFitScale}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nScale);
        std::unique_ptr<CPrintDlg> dialog = Open();
        Type(*dialog, CPrintDlg::IDC_SCALE, QString::number(c.nScale));
        Press(*dialog, MX_IDOK);
        EXPECT_NEAR(m_record.mbrWindow.GetWidth(), c.dWidth, 1e-6);
        EXPECT_NEAR(m_record.mbrWindow.GetHeight(), c.dWidth / 2, 1e-6);
        EXPECT_NEAR(m_record.mbrWindow.GetCentre().x, 500, 1e-9);
        EXPECT_NEAR(m_record.mbrWindow.GetCentre().y, 250, 1e-9);
        EXPECT_EQ(Stored("Scale"), c.nScale);
    }
    // "Fit to Paper" brings the fit scale back.
    std::unique_ptr<CPrintDlg> dialog = Open();
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_SCALE)->text(), "25000");
    Press(*dialog, CPrintDlg::IDC_FIT_TO_PAPER);
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_SCALE)->text(), QString::number(kFitScale));
}

TEST_F(PrintDialog, MarginsAreCorrectedAsTheyAreTypedAndShapeThePage)
{
    std::unique_ptr<CPrintDlg> dialog = Open();
    Press(*dialog, CPrintDlg::IDC_DETAIL);
    Press(*dialog, CPrintDlg::IDC_USE_FRAME);
    EXPECT_FALSE(Edit(*dialog, CPrintDlg::IDC_FRAME_TOP)->isEnabled());
    // 279 mm of paper: a top margin of 300 leaves way to the bottom one and 20 mm.
    Type(*dialog, CPrintDlg::IDC_MARGIN_TOP, "300");
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_MARGIN_TOP)->text(), "239");
    Type(*dialog, CPrintDlg::IDC_MARGIN_LEFT, "50");
    Type(*dialog, CPrintDlg::IDC_MARGIN_RIGHT, "180");
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_MARGIN_RIGHT)->text(), "145");
    Type(*dialog, CPrintDlg::IDC_FRAME_LEFT, "9");
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_FRAME_LEFT)->text(), "20");
    Press(*dialog, CPrintDlg::IDC_USE_FRAME);
    Type(*dialog, CPrintDlg::IDC_FRAME_LEFT, "200");
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_FRAME_LEFT)->text(), "175");
    Press(*dialog, CPrintDlg::IDC_USE_FRAME);
    Press(*dialog, MX_IDOK);
    // Without the frame layer the page less the margins holds the map: 239 mm = 11291
    // pixels from the top, 50 mm = 2362 from the left, 145 mm = 6850 from the right.
    EXPECT_EQ(m_record.rcInner, (MXPrintRect{2362, 11291, 10200 - 6850, 13200 - 945}));
    EXPECT_EQ(m_record.rcMap.left, 2362);
    EXPECT_EQ(m_record.rcMap.right, 10200 - 6850);
    const std::pair<const char*, int> stored[] = {
        {"MarginTop", 239}, {"MarginLeft", 50}, {"MarginRight", 145}, {"FrameLeft", 175}, {"UseFrame", 0}};
    for (const auto& [key, value] : stored)
        EXPECT_EQ(Stored(key), value) << key;
}

TEST_F(PrintDialog, CancelKeepsThePreviousSettingsAndPreviewSavesThem)
{
    MXProfile::WriteProfileInt("PrintConfiguration", "Scale", 7000);
    MXProfile::WriteProfileString("PrintConfiguration", "TitleString", "이전 제목");
    {
        std::unique_ptr<CPrintDlg> dialog = Open();
        EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_SCALE)->text(), "7000");
        Press(*dialog, CPrintDlg::IDC_DETAIL);
        Type(*dialog, CPrintDlg::IDC_SCALE, "9000");
        Press(*dialog, CPrintDlg::IDC_USE_TITLE);
        Edit(*dialog, CPrintDlg::IDC_TITLE)->setText("새 제목");
        Press(*dialog, MX_IDCANCEL);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    EXPECT_EQ(Stored("Scale"), 7000);
    EXPECT_FALSE(MXProfile::HasProfileValue("PrintConfiguration", "UseTitle"));
    EXPECT_EQ(MXProfile::GetProfileString("PrintConfiguration", "TitleString"), "이전 제목");

    // "Preview" keeps what was typed and hands over the layout as it stands, unscaled.
    std::unique_ptr<CPrintDlg> dialog = Open();
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_SCALE)->text(), "7000");
    Type(*dialog, CPrintDlg::IDC_SCALE, "9000");
    Press(*dialog, CPrintDlg::IDC_USE_TITLE);
    Edit(*dialog, CPrintDlg::IDC_TITLE)->setText("새 제목");
    Press(*dialog, CPrintDlg::IDC_PREVIEW_BUTTON);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->m_bPreviewAsked);
    EXPECT_EQ(Stored("Scale"), 9000);
    EXPECT_EQ(Stored("UseTitle"), 1);
    EXPECT_EQ(MXProfile::GetProfileString("PrintConfiguration", "TitleString"), "새 제목");
    EXPECT_NEAR(m_record.mbrWindow.GetWidth(), 1000, 1e-9);
    // The frame band lies inside the paper's margin.
    EXPECT_EQ(m_record.rcMap.right, 10200 - 945 - 945);
}

TEST_F(PrintDialog, FrameFileIsLoadedOnceAndUnloadedOnlyWhenConfirmed)
{
    const std::string framePath = (m_dir / "frame.kvs").string();
    ASSERT_TRUE(WriteSheetFrameFile(framePath));
    WriteFile((m_dir / "not-a-seed.kvs").string(), "text\n");
    CMXMapFileSet fileSet;
    std::unique_ptr<CMXVectorEngine> owned = MakeSheetMap((m_dir / "37612013.kvs").string());
    CMXVectorEngine* sheet = owned.get();
    fileSet.Add(owned.release());
    CMXScriptedFileChooser files;
    files.PushPath((m_dir / "not-a-seed.kvs").string());
    files.PushPath(framePath);

    std::unique_ptr<CPrintDlg> dialog = Open();
    dialog->m_pVectorEngine = sheet;
    dialog->m_pMapFileSet = &fileSet;
    Press(*dialog, CPrintDlg::IDC_DETAIL);
    QWidget* browse = MXFindControl(dialog.get(), CPrintDlg::IDC_FRAME_BROWSE);
    EXPECT_FALSE(browse->isEnabled());
    Press(*dialog, CPrintDlg::IDC_FRAME);
    ASSERT_TRUE(browse->isEnabled());
    // The title and the comment come from the frame now.
    EXPECT_FALSE(MXFindControl(dialog.get(), CPrintDlg::IDC_USE_TITLE)->isEnabled());

    Press(*dialog, CPrintDlg::IDC_FRAME_BROWSE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("not-a-seed.kvs"), std::string::npos);
    EXPECT_EQ(fileSet.GetCount(), 1);
    Press(*dialog, CPrintDlg::IDC_FRAME_BROWSE);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Frame File을 로드 하였습니다.");
    ASSERT_EQ(fileSet.GetCount(), 2);
    EXPECT_EQ(MXProfile::GetProfileString("Application", "framefilepath"), framePath);
    EXPECT_EQ(MXCurrentFrameFilePath(), framePath);

    // Switched off and on again: the same file is not loaded twice.
    m_prompts.Push(MXPromptAnswer::No);
    Press(*dialog, CPrintDlg::IDC_FRAME);
    EXPECT_TRUE(MXFindControl<QCheckBox>(dialog.get(), CPrintDlg::IDC_FRAME)->isChecked());
    EXPECT_EQ(fileSet.GetCount(), 2);
    dialog.reset();
    dialog = Open();
    dialog->m_pVectorEngine = sheet;
    dialog->m_pMapFileSet = &fileSet;
    EXPECT_TRUE(MXFindControl<QCheckBox>(dialog.get(), CPrintDlg::IDC_FRAME)->isChecked());
    EXPECT_EQ(Edit(*dialog, CPrintDlg::IDC_FRAME_FILE)->text().toStdString(), framePath);
    dialog->LoadFrameFile();
    EXPECT_EQ(fileSet.GetCount(), 2);

    m_prompts.Push(MXPromptAnswer::Yes);
    Press(*dialog, CPrintDlg::IDC_FRAME);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Frame File을 언로드 하시겠습니까?");
    EXPECT_EQ(fileSet.GetCount(), 1);
    EXPECT_EQ(fileSet.GetAt(0), sheet);
    EXPECT_TRUE(Edit(*dialog, CPrintDlg::IDC_FRAME_FILE)->text().isEmpty());
    EXPECT_EQ(MXProfile::GetProfileString("Application", "framefilepath", "?"), "");
    EXPECT_TRUE(MXCurrentFrameFilePath().empty());
    EXPECT_TRUE(MXFindControl(dialog.get(), CPrintDlg::IDC_USE_TITLE)->isEnabled());
}

} // namespace
