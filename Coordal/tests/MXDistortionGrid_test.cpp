/*
 * Feeds small text files to CMXDistortionGrid and checks the grid it builds, its return codes and
 * the messages it reports. Each test writes its files into a temporary folder of its own and
 * normally reads an info file first, because the column count found there decides where a row of
 * corrections ends. Messages arrive through a process-wide handler and collect in one static list,
 * which is emptied before each test and again before each refusal whose message is checked.
 */
#include "Coordal/ITransformation.h"
#include "MXDistortionGrid.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

class DistortionGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/coordal_distortion_XXXXXX";
        m_folder = mkdtemp(pattern);
        Messages().clear();
        // The lambda captures nothing and reaches the list through the static function. It drops
        // the second argument, so the tests compare the text alone.
        CoordalSetMessageHandler([](const char* text, const char*) { Messages().push_back(text); });
    }
    void TearDown() override
    {
        CoordalSetMessageHandler(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = m_folder + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a reader opens it. Binary mode keeps the \r\n pairs exactly as the test
        // spells them.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    int ReadInfo(int rows, int columns)
    {
        return m_grid.ReadDistortionInfo(Write("info.dat", "[Distortion Info]\r\nNX=" + std::to_string(rows) +
                                                               "\r\nNY=" + std::to_string(columns) +
                                                               "\r\nNXE=38.5\r\nNYS=126.5\r\nInterval=0.1\r\n"));
    }
    // Rows lie MAX_CELLS apart however many columns are in use: with 5 columns, row 1 still starts
    // at index MAX_CELLS, not 5.
    double X(int row, int column) const { return m_grid.Grid().x[row * MXUserGrid::MAX_CELLS + column]; }

    std::string m_folder;
    CMXDistortionGrid m_grid;
};

TEST_F(DistortionGridTest, ReadsTheInfoFileSkippingKeysAndEmptyLines)
{
    const std::string path = Write("info.dat", "[Distortion Info]\r\nNX=4\r\n\r\nNY=5\r\nNXE=38.25\r\nNYS=126.75\r\n"
                                               "Interval=0.05\r\n");
    ASSERT_EQ(m_grid.ReadDistortionInfo(path), 0);
    EXPECT_EQ(m_grid.Grid().nRows, 4);
    EXPECT_EQ(m_grid.Grid().nColumns, 5);
    EXPECT_EQ(m_grid.Grid().dNorthEdge, 38.25);
    EXPECT_EQ(m_grid.Grid().dWestEdge, 126.75);
    EXPECT_EQ(m_grid.Grid().dInterval, 0.05);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DistortionGridTest, RefusesMalformedOrOversizedInfoFilesAndKeepsTheGrid)
{
    ASSERT_EQ(ReadInfo(4, 5), 0);
    const std::string refused[] = {
        "[Distortion Info] \r\nNX=4\r\nNY=5\r\nNXE=38\r\nNYS=126\r\nInterval=0.1\r\n", // blank after the heading
        "[Distortion Info]\r\nNX=201\r\nNY=5\r\nNXE=38\r\nNYS=126\r\nInterval=0.1\r\n",
        "[Distortion Info]\r\nNX=4\r\nNY=0\r\nNXE=38\r\nNYS=126\r\nInterval=0.1\r\n",
        "[Distortion Info]\r\nNX=4\r\nNY=5\r\nNXE=38\r\nNYS=126\r\n", // no interval
        "[Distortion Info]\r\nNX=4\r\nNY=5\r\nNXE=north\r\nNYS=126\r\nInterval=0.1\r\n",
    };
    for (const std::string& content : refused) {
        Messages().clear();
        EXPECT_EQ(m_grid.ReadDistortionInfo(Write("bad.dat", content)), -1) << content;
        // Comparing the whole list also proves that a refusal reports exactly one message.
        EXPECT_EQ(Messages(), std::vector<std::string>{"Info 파일을 읽는데 실패하였습니다."}) << content;
    }
    EXPECT_EQ(m_grid.Grid().nRows, 4);
    EXPECT_EQ(m_grid.Grid().nColumns, 5);

    Messages().clear();
    EXPECT_EQ(m_grid.ReadDistortionInfo(m_folder + "/missing.dat"), -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"파일을 여는데 실패하였습니다."});
}

TEST_F(DistortionGridTest, ReadsCorrectionsRowByRowAfterTheHeader)
{
    ASSERT_EQ(ReadInfo(4, 5), 0);
    // The last number counts even without a separator after it.
    ASSERT_EQ(m_grid.ReadDistortionDx(Write("dx.txt", "4 5\r\n1 2\t3  4 5\n6 7 8 9 10")), 0);
    EXPECT_EQ(X(0, 0), 1);
    EXPECT_EQ(X(0, 4), 5);
    // The leading 4 and 5 are the header, and line breaks do not end a row: with NY=5 the sixth
    // value, 6, opens row 1.
    EXPECT_EQ(X(1, 0), 6);
    EXPECT_EQ(X(1, 4), 10);
    // Ten values fill two rows of five; the rows after them keep their zeros.
    EXPECT_EQ(X(2, 0), 0);
    // An empty correction file counts as success and changes nothing.
    ASSERT_EQ(m_grid.ReadDistortionDy(Write("dy.txt", "")), 0);
    EXPECT_EQ(m_grid.Grid().y[0], 0);
}

TEST_F(DistortionGridTest, RefusesCorrectionFilesThatDoNotFit)
{
    std::string tooManyRows = "1 1";
    for (int i = 0; i < 201; ++i)
        tooManyRows += " 0.5";
    const struct
    {
        int columns;
        std::string content;
    } refused[] = {
        {1, tooManyRows},                                 // 201 rows of one value
        {5, "4 5 1 2 " + std::string(300, '7') + " 4 5"}, // number too long for the reader
        {5, "4 5 1 2 abc 4 5"},                           // not a number
    };
    for (const auto& r : refused) {
        ASSERT_EQ(ReadInfo(4, r.columns), 0);
        Messages().clear();
        EXPECT_EQ(m_grid.ReadDistortionDx(Write("dx.txt", r.content)), -1) << r.content.substr(0, 40);
        EXPECT_EQ(Messages(), std::vector<std::string>{"파일을 읽는데 실패하였습니다."});
        // The first correction in these files is 0.5 or 1, so a value stored before the error was
        // found would show up here.
        EXPECT_EQ(X(0, 0), 0) << "a refused file leaves the grid as it was";
    }
    // Without an info file there is no row length.
    CMXDistortionGrid fresh;
    EXPECT_EQ(fresh.ReadDistortionDx(Write("dx.txt", "4 5 1 2 3")), -1);
}

} // namespace
