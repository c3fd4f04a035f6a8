#pragma once
// A temporary folder per test and helpers to write and read the files of a text map.
#include "../../TempFolderTest.h"

class ZrmTextTest : public CTempFolderTest
{
protected:
    ZrmTextTest() : CTempFolderTest("kartovia_zrmtext_") {}

    // The base path of a map in the test's folder.
    std::string Base(const std::string& name = "map") const { return (m_dir / name).string(); }
};
