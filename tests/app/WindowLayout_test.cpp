// How the program's windows look at the default font: the program's own icon on each,
// and the small modeless dialogs laid out whole, caption and controls.
#include "ProgramTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>

namespace {

class WindowLayout : public ProgramTest
{
protected:
    WindowLayout()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
        m_pFrame->show();
    }
    static QImage Picture(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }
};

// The text input, area, distance and angle dialogs.
constexpr int kDialogs[] = {136, 243, 244, 245};

} // namespace

TEST_F(WindowLayout, EveryWindowShowsTheProgramsIcon)
{
    const QImage program = Picture(QIcon(QStringLiteral(":/program/kartovia.svg")));
    ASSERT_FALSE(program.isNull());
    std::vector<QWidget*> windows = {m_pFrame, m_pFrame->ActiveChildFrame()};
    for (const int id : kDialogs)
        windows.push_back(m_pFrame->ModelessDialog(id));
    for (QWidget* window : windows) {
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_EQ(Picture(window->windowIcon()), program);
    }
}

TEST_F(WindowLayout, SmallDialogsShowTheirCaptionAndEveryControlWhole)
{
    for (const int id : kDialogs) {
        QWidget* dialog = m_pFrame->ModelessDialog(id);
        ASSERT_NE(dialog, nullptr) << id;
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        QCoreApplication::processEvents();
        // The caption beside the title bar's buttons.
        EXPECT_GE(dialog->width(), QFontMetrics(QApplication::font()).horizontalAdvance(dialog->windowTitle()) + 60);
        for (const QWidget* child : dialog->findChildren<QWidget*>()) {
            if (!child->isVisible() || child->isWindow())
                continue;
            const QRect placed(child->mapTo(dialog, QPoint(0, 0)), child->size());
            EXPECT_TRUE(dialog->rect().contains(placed))
                << child->metaObject()->className() << " " << child->objectName().toStdString();
        }
        dialog->hide();
    }
}
