#pragma once
// Small facility sheets for the facilities engine's tests: a data set whose layers are
// made by name, entities from literals, a class table by layer name, and the errors of
// a run as code and position.
#include "../Vector/VertexTestSupport.h"

#include "Platform/MXAppSettings.h"
#include "QA/QAMain.h"
#include "QA/QARecords.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace facility {

// An error as its code and position, to a thousandth of a map unit.
struct Found
{
    short nCode;
    double x;
    double y;
    bool operator==(const Found& other) const
    {
        return nCode == other.nCode && std::fabs(x - other.x) < 1e-3 && std::fabs(y - other.y) < 1e-3;
    }
};

inline void PrintTo(const Found& f, std::ostream* os)
{
    *os << "{" << f.nCode << " at " << f.x << "," << f.y << "}";
}

inline std::vector<Found> Errors(const CQAErrorList& list)
{
    std::vector<Found> found;
    for (const auto& record : list)
        found.push_back({record->m_nCode, record->m_vtPosition.x, record->m_vtPosition.y});
    return found;
}

// A data set whose layers are made on first use, each in a layer group of its own name
// (or the group named), with one symbol definition (a unit square around its origin)
// and one text style.
class Sheet
{
public:
    explicit Sheet(CMXVectorEngine& dataSet) : m_dataSet(dataSet)
    {
        auto* style = new CMXTextStyle;
        style->SetFontName("굴림");
        style->m_dHeight = 1.0;
        style->m_dWidth = 1.0;
        m_dataSet.AddTextStyle(style);
        m_nStyleId = style->m_nTextStyleId;
        auto* symbol = new CMXSymbol;
        symbol->SetName("facility");
        symbol->m_vtOrigin = CMXVertex(0, 0, 0);
        auto* outline = new CMXLine;
        outline->m_mxVertices = ListOf({{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, -0.5, 0}});
        symbol->AddEntity(outline);
        m_dataSet.AddSymbol(symbol);
        m_nSymbolId = symbol->m_nSymbolId;
    }

    // The layer of exactly that name (made when missing).
    short Layer(const std::string& name, const std::string& group = std::string())
    {
        for (const CMXUserLayer* userLayer : m_dataSet.m_mxUserLayerList)
            for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                if (layer->m_pszName == name)
                    return layer->m_nLayerId;
        const std::string groupName = group.empty() ? name : group;
        CMXUserLayer* userLayer = nullptr;
        for (CMXUserLayer* candidate : m_dataSet.m_mxUserLayerList)
            if (candidate->m_pszName == groupName)
                userLayer = candidate;
        if (!userLayer) {
            userLayer = new CMXUserLayer;
            userLayer->SetName(groupName.c_str());
            m_dataSet.AddUserLayer(userLayer);
        }
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = userLayer->m_nLayerId;
        layer->SetName(name.c_str());
        m_dataSet.AddSystemLayer(layer);
        return layer->m_nLayerId;
    }

    template <class T> T* Add(T* entity, const std::string& layer)
    {
        entity->m_nLayerId = Layer(layer);
        entity->UpdateMBR();
        m_dataSet.AddEntity(entity);
        return entity;
    }

    CMXLine* Line(const std::string& layer, const std::vector<CMXVertex>& vertices)
    {
        auto* line = new CMXLine;
        line->m_mxVertices = ListOf(vertices);
        return Add(line, layer);
    }
    CMXPolygon* Polygon(const std::string& layer, const std::vector<std::vector<CMXVertex>>& rings)
    {
        auto* polygon = new CMXPolygon;
        for (const auto& ring : rings)
            polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf(ring)));
        return Add(polygon, layer);
    }
    CMXSymbolEntity* Symbol(const std::string& layer, const CMXVertex& at)
    {
        auto* symbol = new CMXSymbolEntity;
        symbol->m_nSymbolId = m_nSymbolId;
        symbol->m_vtInsertion = at;
        return Add(symbol, layer);
    }
    CMXText* Text(const std::string& layer, const CMXVertex& at, const char* pszText = "가")
    {
        auto* text = new CMXText;
        text->m_nTextStyleId = m_nStyleId;
        text->m_vtInsertion = at;
        text->SetText(pszText);
        return Add(text, layer);
    }
    CMXPoint* Point(const std::string& layer, const CMXVertex& at)
    {
        auto* point = new CMXPoint;
        point->m_vtPoint = at;
        return Add(point, layer);
    }
    CMXCircle* Circle(const std::string& layer, const CMXVertex& centre, double dRadius)
    {
        auto* circle = new CMXCircle;
        circle->m_vtCentre = centre;
        circle->m_dRadius = dRadius;
        return Add(circle, layer);
    }

    CMXVectorEngine& m_dataSet;
    short m_nStyleId = 0;
    short m_nSymbolId = 0;
};

// A class table from (layer name, class) pairs.
inline void FillClasses(CQAGraphicList& classes, const std::vector<std::pair<std::string, short>>& rows)
{
    for (const auto& [name, nClass] : rows) {
        auto record = std::make_unique<CQAGraphicRecord>();
        record->m_strLayerName = name;
        record->m_nClass = nClass;
        classes.Add(std::move(record));
    }
}

// The closed square outline from (x0, y0) to (x1, y1), counter-clockwise.
inline std::vector<CMXVertex> Square(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {x0, y0, z}};
}

// An engine checking a data set of its own on the sheet (0, 0) - (100, 100).
class Engine
{
public:
    explicit Engine(short nKind = QA_FACILITY_UNDERGROUND) : m_pDataSet(new CMXVectorEngine), m_sheet(*m_pDataSet)
    {
        m_engine.m_mapFileSet.Add(m_pDataSet);
        m_engine.SetUp(nKind, nullptr, nullptr, &m_classes, 0);
        m_engine.SetSheetOutline({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0});
    }
    std::vector<Found> Errors() const { return facility::Errors(m_engine.m_errorList); }

    CQAMain m_engine;
    CQAGraphicList m_classes;
    CMXVectorEngine* m_pDataSet;
    Sheet m_sheet;
};

// Sets the Q/A tolerances for a test and puts the earlier ones back afterwards.
class ToleranceScope
{
public:
    ToleranceScope() : m_saved(MXAppSettings()) {}
    ~ToleranceScope() { MXAppSettings() = m_saved; }
    ToleranceScope(const ToleranceScope&) = delete;
    ToleranceScope& operator=(const ToleranceScope&) = delete;

private:
    CMXAppSettings m_saved;
};

// Writes the data set as a seed file at the path with the reference list given as
// (path, shown) pairs. The map file set takes the data set over and frees it.
inline bool WriteSeedFile(CMXVectorEngine* dataSet, const std::string& path,
                          const std::vector<std::pair<std::string, std::uint8_t>>& references = {})
{
    CMXMapFileSet set;
    dataSet->m_pszFilePath = path;
    set.Add(dataSet);
    for (const auto& [reference, byShown] : references) {
        auto* placeholder = new CMXVectorEngine;
        placeholder->m_pszFilePath = reference;
        placeholder->m_bVisible = byShown;
        set.Add(placeholder);
    }
    return set.SaveActive(false) == MX_RESULT_SUCCESS;
}

} // namespace facility
