// Every window test needs one QApplication for the whole test program.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {
// GoogleTest creates the shared application before the first test and destroys it after the last,
// because the environment is registered during static initialization, ahead of main.
class QtApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (QCoreApplication::instance())
            return;
        // QApplication keeps references to argc and argv, so both must outlive this call.
        static int argc = 1;
        static char name[] = "kartovia_ui_tests";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] ::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
} // namespace
