#pragma once
// Maps on disk and a main frame for the document and frame tests.
#include "../Vector/EngineTestSupport.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "UiTestSupport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// Writes a seed file holding the data set (and, as references, the other data sets).
inline bool WriteSeedFile(std::vector<CMXVectorEngine*> dataSets)
{
    CMXMapFileSet set;
    for (CMXVectorEngine* dataSet : dataSets)
        set.Add(dataSet);
    return set.SaveActive(false) == MX_RESULT_SUCCESS;
}

// A data set at the path with group "roads" holding layers "A" and "B" and a point
// on "A" at each of the positions.
inline CMXVectorEngine* MakeRoads(const fs::path& path, std::initializer_list<std::pair<double, double>> points)
{
    auto* dataSet = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*dataSet, "roads");
    CMXSystemLayer* a = AddLayer(*dataSet, *group, "A");
    AddLayer(*dataSet, *group, "B");
    for (const auto& [x, y] : points)
        dataSet->AddEntity(MakePoint(a->m_nLayerId, x, y));
    dataSet->m_pszFilePath = path.string();
    return dataSet;
}

inline std::vector<std::string> LayerNames(const CMXVectorEngine& dataSet)
{
    std::vector<std::string> names;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            names.push_back(group->m_pszName + "/" + layer->m_pszName);
    return names;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A temporary folder, a profile of its own, scripted prompts and the settings the
// document reads, restored afterwards.
class DocumentTest : public ::testing::Test
{
protected:
    DocumentTest() : m_savedSettings(MXAppSettings())
    {
        m_dir =
            fs::temp_directory_path() / ("kartovia_doc_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        MXAppSettings().SeedFilePath.reset();
        MXAppSettings().ZRMPriorityTablePath.clear();
        MXAppSettings().m_bPrintMode = false;
        MXAppSettings().m_nAutoSaveInterval = 10;
    }
    ~DocumentTest() override
    {
        MXAppSettings() = m_savedSettings;
        fs::remove_all(m_dir);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    CTestProfile m_profile;
    CMXAppSettings m_savedSettings;
    fs::path m_dir;
    CMXScriptedPrompts m_prompts;
};
