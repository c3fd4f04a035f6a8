// Every toolbar button shows a picture of its own, drawn for the program (an SVG of the
// resources named by the command id), never a tile made from its text.
#include "UiTestSupport.h"
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <gtest/gtest.h>

#include <map>

namespace {

// Pixels that are not (nearly) transparent.
int VisiblePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return count;
}

TEST(ToolbarIcons, EveryButtonHasAPictureOfItsOwnAtBothSizes)
{
    CTestProfile profile;
    CMainFrame frame;
    std::map<QByteArray, int> seen; // picture at 16 px -> command
    int nButtons = 0;
    for (const MXToolBarDefinition& definition : MXFrameToolBars()) {
        if (definition.barId == MX_BAR_ACTIVE_LAYER)
            continue; // combo boxes and colour buttons
        QToolBar* bar = frame.ToolBar(definition.barId);
        ASSERT_NE(bar, nullptr);
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const int id = action->objectName().toInt();
            SCOPED_TRACE(id);
            ++nButtons;
            EXPECT_FALSE(action->icon().isNull());
            EXPECT_TRUE(QFile::exists(CMainFrame::CommandIconPath(id)));
            // Drawn when first asked for (not at start), at each size from the SVG itself.
            EXPECT_EQ(action->icon().availableSizes(),
                      (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)}));
            for (const int size : {16, 24}) {
                const QImage image = action->icon().pixmap(size, size).toImage();
                EXPECT_EQ(image.size(), QSize(size, size));
                // A legible picture covers a fair part of its square, not a speck.
                EXPECT_GT(VisiblePixels(image), size * size / 8) << size;
            }
            const QImage small = action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            const QByteArray key(reinterpret_cast<const char*>(small.constBits()), small.sizeInBytes());
            const auto [it, inserted] = seen.emplace(key, id);
            // The same command may stand on two bars; two commands never share a picture.
            EXPECT_TRUE(inserted || it->second == id) << "same picture as " << it->second;
        }
    }
    EXPECT_GT(nButtons, 80);
}

} // namespace
