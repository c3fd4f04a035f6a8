// File → Export Excel in the running program: the polygons of the named layers with the
// text inside each, written with the decimal places of the settings, Korean in CP949.
#include "Control/MXDialogUtil.h"
#include "Platform/Encoding.h"
#include "ProgramTestSupport.h"
#include "Vector/Data/MXText.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class PolygonExport : public ProgramTest
{
protected:
    PolygonExport()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
        // A label in the square of layer "B" on a text layer of its own.
        CMXSystemLayer* labels = AddLayer(*Active(), **Active()->m_mxUserLayerList.begin(), "라벨");
        auto* text = new CMXText;
        text->m_nLayerId = labels->m_nLayerId;
        text->m_nTextStyleId = Active()->FindTextStyleByName("0")->m_nTextStyleId;
        text->SetText("가나 건물");
        text->m_vtInsertion = CMXVertex(120, 40, 0);
        text->UpdateMBR();
        EXPECT_EQ(Active()->AddEntity(text), MX_RESULT_SUCCESS);
    }

    // Runs the command with the dialog's three fields filled in.
    void Export(const std::string& polygons, const std::string& texts, const std::string& file)
    {
        CModalDialogCloser closer;
        closer.Answer([&](QWidget* dialog) {
            MXFindControl<QLineEdit>(dialog, 1561)->setText(QString::fromStdString(polygons));
            MXFindControl<QLineEdit>(dialog, 1558)->setText(QString::fromStdString(texts));
            MXFindControl<QLineEdit>(dialog, 1559)->setText(QString::fromStdString(file));
            MXFindControl<QPushButton>(dialog, 1)->click();
        });
        Choose(33154);
        QTRY_VERIFY(closer.Seen().size() == 1);
    }
};

TEST_F(PolygonExport, WritesTheChosenDecimalPlacesAndTheLabelInCp949)
{
    const struct
    {
        int nPlaces;
        const char* ring;
    } cases[] = {
        {0, "100, 20\r\n140, 20\r\n140, 60\r\n100, 60\r\n100, 20\r\n"},
        {2, "100.00, 20.00\r\n140.00, 20.00\r\n140.00, 60.00\r\n100.00, 60.00\r\n100.00, 20.00\r\n"},
    };
    for (const auto& c : cases) {
        MXAppSettings().Setting_DecimalPlace = c.nPlaces;
        m_prompts.Clear();
        const std::string path = Path("polygons" + std::to_string(c.nPlaces) + ".csv");
        // "A" holds only points: its line stands alone.
        Export("A,B", "없는 레이어,라벨", path);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Export complete!!!"});
        const std::string expected = "LAYER : A\r\nLAYER : B\r\nText Value : " + CMXEncoding::ToCp949("가나 건물") +
                                     "\r\nVertex Count : 5\r\n" + c.ring;
        EXPECT_EQ(ReadFile(path), expected) << c.nPlaces;
    }
    // A file that cannot be made is reported.
    m_prompts.Clear();
    Export("B", "라벨", Path("no/such/folder.csv"));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Create fail!!!"});
}

} // namespace
