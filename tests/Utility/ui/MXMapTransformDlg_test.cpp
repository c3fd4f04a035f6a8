/*
 * Runs the coordinate conversion dialog on a map holding a single point and checks what it writes.
 * A test picks a conversion and an origin, queues answers for the prompts and a path for the file
 * chooser, then clicks OK. The written file is opened in a separate file set and its point
 * compared with one computed directly through the transformation library. Other tests cover a run
 * without a choice and declined questions.
 */
#include "Utility/ui/MXMapTransformDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Utility/MXMapTransformSetup.h"
#include "Utility/MXTransformationClient.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class MapTransformDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        MXProfile::SetStoragePath((m_dir.path() + "/profile.ini").toStdString());
        std::string error;
        ASSERT_TRUE(CMXTransformationClient::RegisterServer(COORDAL_LIBRARY_PATH, &error)) << error;
        auto* map = new CMXVectorEngine;
        // The map just carries this path; SetUp writes no file there.
        map->m_pszFilePath = Path("sheet.kvs");
        auto* group = new CMXUserLayer;
        group->SetName("도로");
        map->AddUserLayer(group);
        auto* layer = new CMXSystemLayer;
        layer->SetName("중심선");
        // Ids are read after their object was added to the map: the group before the layer refers
        // to it, the layer before the point does, and the point before its id is remembered.
        layer->m_nUserLayerId = group->m_nLayerId;
        map->AddSystemLayer(layer);
        auto* point = new CMXPoint;
        point->m_nLayerId = layer->m_nLayerId;
        point->m_vtPoint = CMXVertex(200000, 500000, 0);
        // The coordinate was assigned directly, so the point's extent is refreshed before the map
        // takes it.
        point->UpdateMBR();
        map->AddEntity(point);
        // Finds the same point again in both the open map and the written one, so the tests rely
        // on the id surviving the save.
        m_nPointId = point->m_nId;
        m_fileSet.Add(map);
    }
    void TearDown() override { MXProfile::SetStoragePath((m_dir.path() + "/closed.ini").toStdString()); }
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }

    // The point of the written map; null when no map was written.
    std::unique_ptr<CMXPoint> WrittenPoint(const std::string& path)
    {
        CMXMapFileSet written;
        if (written.OpenFile(path, nullptr, true) != MX_RESULT_SUCCESS || !written.GetActive())
            return nullptr;
        const auto* point = dynamic_cast<const CMXPoint*>(written.GetActive()->FindEntityById(m_nPointId));
        // A copy is returned because the entity belongs to the local file set, which is gone once
        // this method returns.
        return point ? std::make_unique<CMXPoint>(*point) : nullptr;
    }

    // Declared first and so destroyed last: the directory is removed after the maps and engines
    // are gone.
    QTemporaryDir m_dir;
    CMXMapFileSet m_fileSet;
    // Stays empty in these tests, which is why the dialog asks whether to save the graphics alone.
    CMXDBEngineArray m_engines;
    CMXScriptedPrompts m_prompts;
    int m_nPointId = 0;
};

TEST_F(MapTransformDlgTest, OffersTheChoicesAndRefusesARunWithoutOne)
{
    CMXMapTransformDlg dialog;
    dialog.SetDocument(&m_fileSet, &m_engines);
    EXPECT_EQ(dialog.windowTitle(), "좌표변환");
    auto* origin = MXFindControl<QComboBox>(&dialog, CMXMapTransformDlg::IDC_ORIGIN);
    // An assertion that stops the test, since the item at index 4 is read below.
    ASSERT_EQ(origin->count(), 5);
    EXPECT_EQ(origin->currentText(), "126 - 128 중부원점");
    EXPECT_EQ(origin->itemData(4).toInt(), 272);
    for (int id : {1636, 1098, 1637, 1429})
        EXPECT_FALSE(MXFindControl<QRadioButton>(&dialog, id)->isChecked());
    dialog.show();
    MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
    // The whole list is compared, so the missing choice must be reported before any question about
    // the database or saving.
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"변환할 좌표계를 선택하여 주십시오."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.path().toStdString()) || !std::filesystem::exists(Path("sheet.zrm")));
}

// Each choice and origin reaches the transformation: the written point is where an
// object set up for that choice and origin puts it, and no two choices agree.
TEST_F(MapTransformDlgTest, TheChosenConversionAndOriginAreTheOnesWritten)
{
    // Pairs the button to click with the constant that selects the same conversion for the
    // reference object. The conversion from TM to UTMK appears with origins 1 and 0, so a dialog
    // that ignored the origin would write the same point twice and fail the distance check.
    struct Case
    {
        int nButton;
        int nChoice;
        int nOriginIndex;
    };
    const Case cases[] = {
        {CMXMapTransformDlg::IDC_BESSEL_TO_GRS80, MX_MAP_TRANSFORM_BESSEL_TO_GRS80, 1},
        {CMXMapTransformDlg::IDC_GRS80_TO_BESSEL, MX_MAP_TRANSFORM_GRS80_TO_BESSEL, 1},
        {CMXMapTransformDlg::IDC_TM_TO_UTMK, MX_MAP_TRANSFORM_TM_TO_UTMK, 1},
        {CMXMapTransformDlg::IDC_TM_TO_UTMK, MX_MAP_TRANSFORM_TM_TO_UTMK, 0},
        {CMXMapTransformDlg::IDC_UTMK_TO_TM, MX_MAP_TRANSFORM_UTMK_TO_TM, 4},
    };
    std::vector<std::pair<double, double>> seen;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nButton) + " origin " + std::to_string(c.nOriginIndex));
        // Each case writes its own file, out0.zrm to out4.zrm, so a case that wrote nothing cannot
        // pass by reading an earlier result.
        const std::string path = Path(("out" + std::to_string(n++) + ".zrm").c_str());
        CMXMapTransformDlg dialog;
        dialog.SetDocument(&m_fileSet, &m_engines);
        MXFindControl<QRadioButton>(&dialog, c.nButton)->click();
        MXFindControl<QComboBox>(&dialog, CMXMapTransformDlg::IDC_ORIGIN)->setCurrentIndex(c.nOriginIndex);
        // Forgets the messages of the previous case, so that the first text checked below belongs
        // to this one.
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::Yes); // graphics only
        m_prompts.Push(MXPromptAnswer::Yes); // save under another name
        CMXScriptedFileChooser chooser;
        chooser.PushPath(path);
        dialog.show();
        MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // At least two, because both questions must have been asked; further messages are allowed.
        ASSERT_GE(m_prompts.ShownTexts().size(), 2u);
        EXPECT_EQ(m_prompts.ShownTexts()[0], "DB가 존재하지 않습니다. Graphic만 저장하시겠습니까?");
        const std::unique_ptr<CMXPoint> point = WrittenPoint(path);
        ASSERT_NE(point, nullptr);
        CMXTransformationClient reference;
        ASSERT_TRUE(reference.CreateInstance());
        MXCoordalDialogValues values;
        // The reference takes its parameters from the case's constant and the origin code the
        // dialog reports. The comparison thus shows which conversion was applied, not whether the
        // library's geodesy is right.
        ASSERT_TRUE(MXMapTransformValues(c.nChoice, dialog.GetOriginCode(), values));
        ASSERT_EQ(reference.SetParameter(values), S_OK);
        double x = 0, y = 0;
        ASSERT_EQ(reference.CallTransformation2D(200000, 500000, &x, &y), S_OK);
        // Compared without tolerance: the same input and parameters give the same doubles, and the
        // file has to keep them in full.
        EXPECT_EQ(point->m_vtPoint.x, x);
        EXPECT_EQ(point->m_vtPoint.y, y);
        // Each result is held against the earlier ones, 0 + 1 + 2 + 3 + 4 = 10 pairs over the five
        // cases, and must lie more than one map unit away.
        for (const auto& [otherX, otherY] : seen)
            EXPECT_GT(std::hypot(otherX - x, otherY - y), 1.0);
        seen.emplace_back(x, y);
    }
    // The open map is not changed.
    const auto* point = static_cast<const CMXPoint*>(m_fileSet.GetActive()->FindEntityById(m_nPointId));
    EXPECT_EQ(point->m_vtPoint.x, 200000);
}

TEST_F(MapTransformDlgTest, DeclinedQuestionsWriteNothing)
{
    CMXMapTransformDlg dialog;
    dialog.SetDocument(&m_fileSet, &m_engines);
    // The choice is made once and still holds for the second click on OK, since the first one
    // leaves the dialog open.
    MXFindControl<QRadioButton>(&dialog, CMXMapTransformDlg::IDC_BESSEL_TO_GRS80)->click();
    dialog.show();
    // "No" to graphics only keeps the dialog open.
    m_prompts.Push(MXPromptAnswer::No);
    MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
    EXPECT_TRUE(dialog.isVisible());
    // "No" to saving closes it; so does cancelling the file dialog.
    m_prompts.Push(MXPromptAnswer::Yes);
    // Answers are used in the order pushed: Yes to saving the graphics alone, then No to saving
    // under another name.
    m_prompts.Push(MXPromptAnswer::No);
    MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
    EXPECT_FALSE(dialog.isVisible());
    std::vector<std::string> files;
    // The profile is kept in the same directory, so .ini files are passed over; anything else
    // would be output of the declined run.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path().toStdString()))
        if (entry.path().extension() != ".ini")
            files.push_back(entry.path().filename().string());
    EXPECT_TRUE(files.empty());
}

} // namespace
