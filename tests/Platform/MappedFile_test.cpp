/*
 * Maps small files from a temporary folder and checks their content, the transfer by move and the
 * refused paths.
 */
#include "Platform/MappedFile.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

TEST(MappedFile, MapsWholeFileAndEmptyFile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/a.bin";
    const std::string empty = dir.path().toStdString() + "/empty.bin";
    std::ofstream(path, std::ios::binary) << "Mirox v2.3";
    std::ofstream(empty, std::ios::binary).close();

    CMXMappedFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_EQ(file.Size(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), "Mirox v2.3");

    CMXMappedFile moved = std::move(file);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());

    // Opening again on an object that already holds a mapping replaces it; an empty file counts as
    // opened, with size 0.
    ASSERT_TRUE(moved.Open(empty));
    EXPECT_EQ(moved.Size(), 0u);
    EXPECT_FALSE(moved.Open(dir.path().toStdString() + "/missing.bin"));
    // A directory is refused just like a missing file.
    EXPECT_FALSE(moved.Open(dir.path().toStdString()));
}
