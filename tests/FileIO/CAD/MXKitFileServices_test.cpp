#include "FileIO/CAD/MXKitFileServices.h"

#include "../../TempFolderTest.h"

#include <vector>

class MXKitFileServices : public CTempFolderTest
{
protected:
    MXKitFileServices() : CTempFolderTest("kv_kit_") {}

    // Every line the reader gives for the bytes with a buffer of the length.
    std::vector<std::string> Lines(const std::string& bytes, int nLength)
    {
        const std::string path = (m_dir / "lines.txt").string();
        WriteFile(path, bytes);
        std::FILE* stream = MXKitOpenReadFile(path.c_str());
        EXPECT_NE(stream, nullptr);
        std::vector<std::string> lines;
        std::vector<char> buffer(static_cast<std::size_t>(nLength) + 1, 'X');
        while (stream && lines.size() < 20 && MXKitReadLine(buffer.data(), nLength, stream))
            lines.emplace_back(buffer.data());
        EXPECT_EQ(buffer[static_cast<std::size_t>(nLength)], 'X') << "wrote past the buffer";
        if (stream)
            MXKitCloseFile(stream);
        return lines;
    }
};

TEST_F(MXKitFileServices, ReadLineKeepsTheLineEndAndTakesPairsAsOne)
{
    using Expected = std::vector<std::string>;
    EXPECT_EQ(Lines("A\r\nB", 10), (Expected{"A\r", "B"}));
    EXPECT_EQ(Lines("A\n\rB", 10), (Expected{"A\n", "B"}));
    EXPECT_EQ(Lines("A\r\rB", 10), (Expected{"A\r", "\r", "B"}));
    EXPECT_EQ(Lines("A\n\nB\n", 10), (Expected{"A\n", "\n", "B\n"}));
    // A line longer than the buffer loses the character that did not fit.
    EXPECT_EQ(Lines("abcdefghijkl\nZ", 5), (Expected{"abcd", "fghi", "kl\n", "Z"}));
    // The end is seen only once read: an empty file gives one empty line.
    EXPECT_EQ(Lines("", 10), (Expected{""}));
}

TEST_F(MXKitFileServices, ReadLineRefusesAnEmptyBufferAndAMissingFileOpensNothing)
{
    const std::string path = (m_dir / "one.txt").string();
    WriteFile(path, "A\n");
    std::FILE* stream = MXKitOpenReadFile(path.c_str());
    ASSERT_NE(stream, nullptr);
    char buffer[4];
    EXPECT_EQ(MXKitReadLine(buffer, 0, stream), nullptr);
    EXPECT_EQ(MXKitCloseFile(stream), 0);
    EXPECT_EQ(MXKitOpenFile((m_dir / "missing").string().c_str(), "rb"), nullptr);
}
