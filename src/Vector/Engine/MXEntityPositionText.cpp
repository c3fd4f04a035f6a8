/*
 * Turns one entity into labelled text rows for display and the same rows as a single clipboard
 * text. The entity's type code selects a branch, which feeds a local writer object; every row
 * passes through the writer's Add, so the list and the text stay in step. The data set is
 * consulted only to resolve names and styles by id, and the entity itself is never changed.
 */
#include "Vector/Engine/MXEntityPositionText.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextBox.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Output beyond 1023 characters is cut off. Names and text values of unknown length are therefore
// joined as strings by the callers instead of being formatted here.
std::string Printf(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

class PositionWriter
{
public:
    // The number pattern is built once here, so every value written through Number in one
    // description has the same count of decimals.
    PositionWriter(const CMXVectorEngine* dataSet, int nDecimalPlaces)
        : m_dataSet(dataSet), m_format(MXDecimalPlaceFormat(nDecimalPlaces))
    {}

    std::string Number(double value) const { return Printf(m_format.c_str(), value); }
    std::string Coordinates(const CMXVertex& v) const
    {
        return Number(v.x) + "   " + Number(v.y) + "   " + Number(v.z);
    }
    // The optional blank goes only into the joined text, after the CR LF, so there it stands in
    // front of the following row; the row list never contains it.
    void Add(const std::string& line, bool bBlankAfter = false)
    {
        m_result.m_lines.push_back(line);
        m_result.m_strText += line + "\r\n";
        if (bBlankAfter)
            m_result.m_strText += ' ';
    }
    void AddVertices(const CMXVertexList& list)
    {
        for (int i = 0; i < list.m_nCount; ++i)
            Add(Coordinates(list.m_arrVertex[i]));
    }
    // Shared by plain and user-style lines, which are separate types but both carry a length and a
    // vertex list.
    void AddLine(double dLength, const CMXVertexList& vertices)
    {
        Add("Data Type : LineString");
        Add(Printf("Length    : %.2f", dLength));
        Add(Printf("Count : %ld", static_cast<long>(vertices.m_nCount)));
        AddVertices(vertices);
    }
    void AddPolygon(const CMXPolygon& polygon)
    {
        Add("Data Type : Polygon");
        Add(Printf("Area      : %.2f", polygon.m_dArea));
        // The number advances only for rings that exist, so it can differ from the position in the
        // list: with a null entry between two rings, the rows read No. 1 and No. 2.
        int nRing = 1;
        for (const auto& ring : polygon.m_ringList) {
            if (!ring)
                continue;
            Add(Printf("Polygon No. %d", nRing++));
            Add(Printf("Count of Vertex: %ld", static_cast<long>(ring->m_nCount)));
            AddVertices(*ring);
        }
    }
    void AddSymbol(const CMXSymbolEntity& symbol)
    {
        // Without a data set, or when the id finds no definition, the name row is still written
        // with an empty value, so the number of rows stays constant.
        const CMXSymbol* definition =
            m_dataSet ? m_dataSet->FindSymbolById(static_cast<std::uint16_t>(symbol.m_nSymbolId)) : nullptr;
        const CMXVertex& p = symbol.m_vtInsertion;
        Add("Data Type   : Insert");
        // The base point uses %lf, which gives six decimals whatever the decimal-place setting;
        // the width and height rows below do follow the setting.
        Add(Printf("Base Point  : %lf   %lf   %lf", p.x, p.y, p.z));
        Add("Symbol Name : " + (definition ? definition->m_pszName : std::string()));
        Add(Printf("Angle       : %ld", static_cast<long>(symbol.m_nRotation)));
        Add("Width       : " + Number(symbol.m_dScaleX));
        Add("Height      : " + Number(symbol.m_dScaleY));
    }
    void AddText(const CMXText& text)
    {
        // The style the text already points to wins; the lookup by id runs only when that pointer
        // is null. If both fail, the style name, width and height rows remain but are empty.
        const CMXTextStyle* style = text.m_pTextStyle;
        if (!style && m_dataSet)
            style = m_dataSet->FindTextStyleById(text.m_nTextStyleId);
        const CMXVertex& p = text.m_vtInsertion;
        Add("Data Type  : Text");
        Add(Printf("Base Point : %lf   %lf   %lf", p.x, p.y, p.z));
        Add(Printf("Rotate     : %d", text.m_nAngle));
        Add("Value      : " + text.m_pszText);
        Add("Style Name : " + (style ? style->m_pszStyleName : std::string()));
        Add("Width       : " + (style ? Number(style->m_dWidth) : std::string()));
        Add("Height      : " + (style ? Number(style->m_dHeight) : std::string()));
        const std::uint8_t a = text.m_byAlignment;
        // The flags are tested in order, so left wins over centre when both bits are set, and
        // right is the fallback when neither is. The vertical test works alike with bottom, centre
        // and top: a value with none of these four bits reads Right and Top.
        const char* horizontal = (a & MX_TEXT_ALIGN_LEFT) ? "Left" : (a & MX_TEXT_ALIGN_H_CENTER) ? "Center" : "Right";
        const char* vertical = (a & MX_TEXT_ALIGN_BOTTOM) ? "Bottom" : (a & MX_TEXT_ALIGN_V_CENTER) ? "Center" : "Top";
        Add(std::string("Horizontal Alignment : ") + horizontal);
        Add(std::string("Vertical Alignment : ") + vertical);
    }
    void AddCentre(const char* type, const CMXVertex& centre, bool bBlankAfter)
    {
        Add(std::string("Data Type     : ") + type);
        Add("Central Point : " + Coordinates(centre), bBlankAfter);
    }

    MXEntityPosition m_result;

private:
    const CMXVectorEngine* m_dataSet;
    std::string m_format;
};

} // namespace

std::string MXDecimalPlaceFormat(int nDecimalPlaces)
{
    // The doubled percent sign yields a literal one, so 5 gives "%.5f". Values outside the range
    // are clamped first: 12 gives "%.10f" and -1 gives "%.0f".
    return Printf("%%.%df", std::clamp(nDecimalPlaces, 0, 10));
}

MXEntityPosition MXDescribeEntityPosition(const CMXEntity& entity, const CMXVectorEngine* dataSet, int nDecimalPlaces)
{
    PositionWriter w(dataSet, nDecimalPlaces);
    // Each static_cast below relies on GetType naming the entity's real class; a new type needs
    // its own case with the matching cast.
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        w.Add("Data Type : Point");
        w.Add(w.Coordinates(static_cast<const CMXPoint&>(entity).m_vtPoint));
        break;
    case MX_ENTITY_LINE: {
        const auto& line = static_cast<const CMXLine&>(entity);
        w.AddLine(line.m_dLength, line.m_mxVertices);
        break;
    }
    case MX_ENTITY_USER_STYLE_LINE: {
        const auto& line = static_cast<const CMXUserStyleLine&>(entity);
        w.AddLine(line.m_dLength, line.m_mxVertices);
        break;
    }
    case MX_ENTITY_POLYGON:
        w.AddPolygon(static_cast<const CMXPolygon&>(entity));
        break;
    case MX_ENTITY_SYMBOL:
        w.AddSymbol(static_cast<const CMXSymbolEntity&>(entity));
        break;
    case MX_ENTITY_TEXT:
        w.AddText(static_cast<const CMXText&>(entity));
        break;
    case MX_ENTITY_CIRCLE: {
        const auto& circle = static_cast<const CMXCircle&>(entity);
        w.AddCentre("Circle", circle.m_vtCentre, false);
        w.Add("Radius        : " + w.Number(circle.m_dRadius));
        break;
    }
    case MX_ENTITY_ELLIPSE: {
        const auto& ellipse = static_cast<const CMXEllipse&>(entity);
        w.AddCentre("Ellipse", ellipse.m_vtCentre, false);
        w.Add("X Radius      : " + w.Number(ellipse.m_dRadiusX));
        w.Add("Y Radius      : " + w.Number(ellipse.m_dRadiusY));
        break;
    }
    case MX_ENTITY_ARC: {
        const auto& arc = static_cast<const CMXArc&>(entity);
        // The arc is the one type that asks for the blank after its central-point row; circle and
        // ellipse pass false.
        w.AddCentre("Arc", arc.m_vtCentre, true);
        w.Add("X Radius      : " + w.Number(arc.m_dRadiusX));
        w.Add("Y Radius      : " + w.Number(arc.m_dRadiusY));
        w.Add(Printf("Rotate        : %ld", static_cast<long>(arc.m_nRotation)));
        w.Add(Printf("Start Angle   : %ld", static_cast<long>(arc.m_nStartAngle)));
        w.Add(Printf("End Angle     : %ld", static_cast<long>(arc.m_nEndAngle)));
        break;
    }
    // A type without a case yields no rows and an empty text, so callers must accept an empty
    // result.
    default:
        break;
    }
    return w.m_result;
}
