#include "Utility/MXPointTable.h"

#include "Platform/Encoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MXPointTable, FilesRoundTripInCp949)
{
    const std::string name = CMXEncoding::ToCp949("한강교");
    std::vector<MXTablePoint> points;
    // "Transformation Table" anywhere in the first line; the heading line is skipped;
    // commas and blanks together are one separator; a point whose last token is missing
    // has no Y and is refused by its line.
    std::vector<std::string> refused;
    ASSERT_EQ(MXPointTable::Parse("Coordinate Transformation Table v2\nany heading\nP1, 200000.5 ,500000\r\n" + name +
                                      "\t1\t2\r\nP3 5",
                                  points, &refused),
              MXPointTable::ReadResult::Ok);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].name, "P1");
    EXPECT_EQ(points[0].x, "200000.5");
    EXPECT_EQ(points[0].y, "500000");
    EXPECT_EQ(points[1].name, "한강교");
    EXPECT_EQ(refused, std::vector<std::string>{"줄 5, 측점 P3: 좌표 값이 비어 있습니다"});

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/out.tbl").toStdString();
    const std::vector<MXTablePoint> converted = {
        {"P1", " 1.000000", "2.500000"}, {"한강교", "3.0", "4.0"}, {"", "5", "6"}, {"P4", "7", "8"}};
    ASSERT_TRUE(MXPointTable::Write(path, converted));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No line end after the last row; nothing after a row without a name.
    EXPECT_EQ(file.readAll().toStdString(), CMXEncoding::ToCp949("## Kartovia Transformation Table ##\r\n측점명\tX("
                                                                 "East)\tY(North)\r\nP1\t 1.000000\t2.500000\r\n") +
                                                name + "\t3.0\t4.0");
    std::vector<MXTablePoint> back;
    ASSERT_EQ(MXPointTable::Read(path, back), MXPointTable::ReadResult::Ok);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].x, "1.000000");
    EXPECT_EQ(back[1].name, "한강교");

    EXPECT_EQ(MXPointTable::Parse("Table\r\nTransformation Table\r\nP 1 2", points),
              MXPointTable::ReadResult::NotATable);
    EXPECT_EQ(MXPointTable::Read((dir.path() + "/missing.tbl").toStdString(), points),
              MXPointTable::ReadResult::CannotOpen);
    EXPECT_FALSE(MXPointTable::Write((dir.path() + "/no-folder/out.tbl").toStdString(), converted));
}

} // namespace
