#pragma once
// Small map sheets for the Q/A 2.0 engine tests: a data set with its SQLite attribute
// store (one table per layer group with "ID", "UFID" and the fields a test names), the
// graphic and attribute tables of the run, a stand-in for the program's open document,
// and a guard that puts the application's settings back after a test.
#include "../Vector/VertexTestSupport.h"

#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/Encoding.h"
#include "QA/QA20Main.h"
#include "QA/QAErrorFile.h"
#include "Platform/MXAppSettings.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Puts the application's settings back as they were when it goes.
class CQA20SettingsGuard
{
public:
    CQA20SettingsGuard() : m_saved(MXAppSettings()) {}
    ~CQA20SettingsGuard() { MXAppSettings() = m_saved; }
    CQA20SettingsGuard(const CQA20SettingsGuard&) = delete;
    CQA20SettingsGuard& operator=(const CQA20SettingsGuard&) = delete;

private:
    CMXAppSettings m_saved;
};

using QAValues = std::map<std::string, std::string>;

class CQA20Sheet
{
public:
    // The map "<name>.kvs" and its store "<name>.mdb" in the folder (the store is made now).
    CQA20Sheet(const std::filesystem::path& folder, const std::string& name)
        : m_path((folder / (name + ".kvs")).string())
    {
        std::filesystem::create_directories(folder);
        m_pDataSet = new CMXVectorEngine;
        m_pDataSet->m_pszFilePath = m_path;
        m_files.Add(m_pDataSet);
        m_files.m_nActiveId = m_pDataSet->m_nDataSetId;
        const std::string store = (folder / (name + ".mdb")).string();
        EXPECT_TRUE(CMXOdbcStore::CreateEmptyStore(store));
        EXPECT_EQ(m_store.Open(store, MX_DRIVER_ACCESS, true), 1);
    }
    ~CQA20Sheet() { m_store.Close(); }
    CQA20Sheet(const CQA20Sheet&) = delete;
    CQA20Sheet& operator=(const CQA20Sheet&) = delete;

    CMXVectorEngine& DataSet() { return *m_pDataSet; }
    CMXDBEngine& Store() { return m_store; }
    const std::string& Path() const { return m_path; }
    std::string ErrorFilePath() const { return QAErrorFilePath(m_path); }

    // The group's table with the fields besides "ID" and "UFID"; made on first use.
    void Fields(const std::string& group, const std::vector<std::string>& fields)
    {
        std::vector<std::string> names{"ID", "UFID"};
        std::vector<std::string> types{"long", "string"};
        for (const std::string& field : fields) {
            names.push_back(field);
            types.push_back("string");
        }
        ASSERT_EQ(m_store.CreateTable(group, names, types), 1) << group;
        m_tables[group] = names;
    }

    // The layer of the group (both made on first use), given the class in the graphic
    // table unless nClass is negative.
    CMXSystemLayer* Layer(const std::string& group, const std::string& name, short nClass)
    {
        CMXUserLayer* user = m_pDataSet->FindUserLayerByName(group.c_str());
        if (!user) {
            user = new CMXUserLayer;
            user->SetName(group.c_str());
            m_pDataSet->AddUserLayer(user);
            if (!m_tables.count(group))
                Fields(group, {});
        }
        CMXSystemLayer* layer = m_pDataSet->FindSystemLayerByName(name.c_str());
        if (!layer) {
            layer = new CMXSystemLayer;
            layer->m_nUserLayerId = user->m_nLayerId;
            layer->SetName(name.c_str());
            m_pDataSet->AddSystemLayer(layer);
            if (nClass >= 0) {
                auto row = std::make_unique<CQAGraphicRecord>();
                row->m_strLayerName = name;
                row->m_nClass = nClass;
                m_graphic.Add(std::move(row));
            }
        }
        return layer;
    }

    // Adds the entity to the layer with its record: "UFID" set unless the values give
    // it, the named fields, the others empty. bRecord false: no record at all.
    template <class T> T* Add(CMXSystemLayer* layer, T* entity, const QAValues& values = {}, bool bRecord = true)
    {
        entity->m_nLayerId = layer->m_nLayerId;
        entity->UpdateMBR();
        EXPECT_EQ(m_pDataSet->AddEntity(entity), 1);
        if (!bRecord)
            return entity;
        const std::string& group = layer->m_pUserLayer->m_pszName;
        std::vector<std::string> row{std::to_string(entity->m_nId)};
        for (std::size_t i = 1; i < m_tables[group].size(); ++i) {
            const std::string& field = m_tables[group][i];
            const auto it = values.find(field);
            row.push_back(it != values.end() ? it->second
                          : field == "UFID"  ? "UF" + std::to_string(entity->m_nId)
                                             : "");
        }
        EXPECT_EQ(m_store.InsertRecord(group, entity->m_nId, row), 1);
        return entity;
    }
    CMXLine* AddLine(CMXSystemLayer* layer, const std::vector<CMXVertex>& vertices, const QAValues& values = {})
    {
        auto* line = new CMXLine;
        line->m_mxVertices = ListOf(vertices);
        return Add(layer, line, values);
    }
    CMXPolygon* AddPolygon(CMXSystemLayer* layer, const std::vector<std::vector<CMXVertex>>& rings,
                           const QAValues& values = {})
    {
        auto* polygon = new CMXPolygon;
        for (const auto& ring : rings)
            polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf(ring)));
        return Add(layer, polygon, values);
    }
    CMXSymbolEntity* AddSymbol(CMXSystemLayer* layer, const CMXVertex& at, const QAValues& values = {})
    {
        if (!m_pSymbol) {
            m_pSymbol = new CMXSymbol;
            m_pSymbol->SetName("mark");
            auto* stroke = new CMXLine;
            stroke->AddVertex(0, 0, 0);
            stroke->AddVertex(1, 0, 0);
            m_pSymbol->AddEntity(stroke);
            m_pDataSet->AddSymbol(m_pSymbol);
        }
        auto* placed = new CMXSymbolEntity;
        placed->m_nSymbolId = static_cast<std::int16_t>(m_pSymbol->m_nSymbolId);
        placed->m_vtInsertion = at;
        return Add(layer, placed, values);
    }
    // The sheet frame: a closed rectangle on the graphic table's class-11 layer.
    void AddFrame(double x0, double y0, double x1, double y1)
    {
        AddLine(Layer("frame", "H001", QA_CLASS_SHEET_FRAME), Square(x0, y0, x1, y1));
    }

    // A map shown beside this one, named in the map file's references.
    void AddReference(const std::string& path)
    {
        auto* reference = new CMXVectorEngine;
        reference->m_pszFilePath = path;
        reference->m_bVisible = 0;
        m_files.Add(reference);
    }

    // Writes the map file (the store is written as it goes).
    void Save() { ASSERT_EQ(m_files.SaveActive(false), 1) << m_path; }

    // The engine set up on the sheet's tables.
    void SetUp(CQA20Main& engine, short nScaleCode, CQACommandList* commands = nullptr, int nFrameFromLayer = 1)
    {
        engine.SetUp(nScaleCode, commands, &m_index, &m_graphic, nFrameFromLayer, &m_attributes);
    }

    // The attribute table's row.
    void AttributeRow(const std::string& table, const std::string& field, short nKind,
                      std::optional<std::vector<std::string>> values = std::nullopt)
    {
        auto row = std::make_unique<CQAAttributeRecord>();
        row->m_strTable = table;
        row->m_strField = field;
        row->m_nKind = nKind;
        row->m_values = std::move(values);
        m_attributes.Add(std::move(row));
    }

    static std::vector<CMXVertex> Square(double x0, double y0, double x1, double y1)
    {
        return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    }

    CQAGraphicList m_graphic;
    CQAAttributeList m_attributes;
    CQAIndexList m_index;

private:
    std::string m_path;
    CMXMapFileSet m_files;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSymbol* m_pSymbol = nullptr;
    CMXDBEngine m_store;
    std::map<std::string, std::vector<std::string>> m_tables;
};

// The program's open document, as the engine sees it: one sheet, or none.
class CQA20TestDocument : public IQA20Document
{
public:
    explicit CQA20TestDocument(CQA20Sheet* sheet = nullptr) : m_pSheet(sheet) {}

    CMXVectorEngine* GetActiveDataSet() override { return m_pSheet ? &m_pSheet->DataSet() : nullptr; }
    CMXDBEngine* GetActiveDatabase() override { return m_pSheet && !m_bNoDatabase ? &m_pSheet->Store() : nullptr; }
    bool CloseAllDocuments() override
    {
        ++m_nCloses;
        if (m_bRefuseClose)
            return false;
        m_pSheet = nullptr;
        return true;
    }
    void ReopenDocument(const std::string& path) override { m_reopened.push_back(path); }
    void UpdateLayerControls(CMXVectorEngine&) override { ++m_nLayerUpdates; }

    CQA20Sheet* m_pSheet;
    bool m_bRefuseClose = false;
    bool m_bNoDatabase = false;
    int m_nCloses = 0;
    int m_nLayerUpdates = 0;
    std::vector<std::string> m_reopened;
};

// The file's lines as text (CP949 decoded, CR LF and the final line without end split).
inline std::vector<std::string> QAFileLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = CMXEncoding::FromCp949(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// The error lines of an error file: between the two separators.
inline std::vector<std::string> QAErrorLines(const std::string& path)
{
    const std::vector<std::string> lines = QAFileLines(path);
    std::vector<std::string> errors;
    int nSeparators = 0;
    for (const std::string& line : lines) {
        if (line.rfind("-----", 0) == 0) {
            ++nSeparators;
            continue;
        }
        if (nSeparators == 1)
            errors.push_back(line);
    }
    return errors;
}
