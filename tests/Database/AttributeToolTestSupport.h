#pragma once
// A data set with the user layers ROAD (system layer ROAD) and RIVER (system layer
// river) and an attribute engine of a chosen kind whose tables ROAD (ID, NAME, LANES,
// UFID) and RIVER (ID, NAME) follow them: the fixture of the attribute tool tests.
#include "../Vector/EngineTestSupport.h"

#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "DatabaseTestSupport.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>

class AttributeToolTest : public DatabaseFileTest
{
protected:
    AttributeToolTest()
    {
        m_data.m_nDataSetId = 2;
        m_nRoad = AddLayer(m_data, *AddGroup(m_data, "ROAD"), "ROAD")->m_nLayerId;
        m_nRiver = AddLayer(m_data, *AddGroup(m_data, "RIVER"), "river")->m_nLayerId;
        m_engine.m_nDataSetId = 2;
        m_engine.m_pVectorEngine = &m_data;
        m_engines.Add(&m_engine);
    }

    // Opens the engine as kind 0 (a SQLite store) or kind 1 and makes the two tables.
    void OpenStore(int nKind, CMXDBEngine& engine, const std::string& name = "attr.mdb")
    {
        engine.m_nKind = nKind;
        if (nKind == MX_DBKIND_ACCESS) {
            const std::string path = Path(name);
            ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(path));
            ASSERT_EQ(engine.Open(path, MX_DRIVER_ACCESS, false), 1);
        }
        ASSERT_EQ(engine.CreateTable("ROAD", {"ID", "NAME", "LANES", "UFID"}, {"long", "string", "short", "string"}),
                  1);
        ASSERT_EQ(engine.CreateTable("RIVER", {"ID", "NAME"}, {"long", "string"}), 1);
    }
    void OpenStore(int nKind) { OpenStore(nKind, m_engine); }

    CMXEntity* NewEntity(short nLayer, double dX = 1.0, double dY = 2.0)
    {
        CMXEntity* entity = MakePoint(nLayer, dX, dY);
        m_data.AddEntity(entity);
        return entity;
    }
    MXStringArray Record(const std::string& table, int nId, std::int16_t nCount, CMXDBEngine* engine = nullptr)
    {
        const auto values = (engine ? *engine : m_engine).GetRecordValues(table, nId, nCount);
        return values ? *values : MXStringArray{"<no table>"};
    }

    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_data;
    CMXDBEngine m_engine;
    CMXDBEngineArray m_engines;
    short m_nRoad = 0;
    short m_nRiver = 0;
};
