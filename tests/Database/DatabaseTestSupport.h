#pragma once
// A temporary folder per test and small file helpers for the attribute store tests.
#include "../TempFolderTest.h"

class DatabaseFileTest : public CTempFolderTest
{
protected:
    DatabaseFileTest() : CTempFolderTest("kartovia_db_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
};
