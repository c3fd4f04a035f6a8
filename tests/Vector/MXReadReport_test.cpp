#include "Vector/Data/MXReadReport.h"

#include <gtest/gtest.h>

#include <string>

// A line the reader did not understand and passed over makes the file read in part, as a
// dropped record does: the warning names its place and what it was, and what a save would
// lose names it apart from the records (a header line has no attribute rows). A merged
// report says the same.
TEST(MXReadReport, ALinePassedOverIsNamedAsReadInPartApartFromTheRecords)
{
    const struct
    {
        const char* name;
        bool bDropped;
        bool bPassedOver;
        bool bStopped;
        const char* summary;
        const char* leftOutOfMap;
    } cases[] = {
        {"a line", false, true, false, "알 수 없는 줄 1개를 건너뛰었습니다 (줄 8).\n줄 8: 헤더의 줄 'DXM(2)'",
         "읽지 못한 줄 1개 (줄 8)"},
        {"a record and a line", true, true, false,
         "손상된 레코드 1개를 건너뛰었습니다 (줄 25).\n줄 25: 레코드 2\n알 수 없는 줄 1개를 건너뛰었습니다 (줄 8).",
         "읽지 못한 레코드 1개 (줄 25)와(과) 그 속성 행, 읽지 못한 줄 1개 (줄 8)"},
        {"a record, a stop and a line", true, true, true, "줄 40부터는 읽지 못했습니다: 잘림",
         "읽지 못한 레코드 1개 (줄 25), 줄 40부터 파일 끝까지와(과) 그 속성 행, 읽지 못한 줄 1개 (줄 8)"},
        {"a record", true, false, false, "손상된 레코드 1개를 건너뛰었습니다 (줄 25).",
         "읽지 못한 레코드 1개 (줄 25)와(과) 그 속성 행"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MXReadReport outer;
        {
            CMXReadReportScope scope;
            MXReadReport& report = MXCurrentReadReport();
            if (c.bDropped)
                report.NoteDropped(25, "레코드 2");
            if (c.bPassedOver)
                report.NotePassedOver(8, "헤더의 줄 'DXM(2)'");
            if (c.bStopped)
                report.NoteStopped(40, "잘림");
            outer = scope.Report();
        }
        EXPECT_TRUE(outer.IsDamaged());
        EXPECT_EQ(outer.PassedOverCount(), c.bPassedOver ? 1 : 0);
        EXPECT_NE(outer.Summary().find(c.summary), std::string::npos) << outer.Summary();
        EXPECT_EQ(MXLeftOutOfMap(outer), c.leftOutOfMap);
        MXReadReport merged;
        merged.Merge(outer);
        EXPECT_EQ(merged.Summary(), outer.Summary());
    }
}
