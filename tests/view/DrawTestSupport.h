#pragma once
// Small data sets and a renderer over the recording device context for the drawing tests.
#include "../Vector/EngineTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXRecordingDC.h"
#include "Vector/Draw/ui/MXDibSurface.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"

#include <QImage>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using XY = std::pair<double, double>;

// A line of its own colour (not by layer), width 1, solid, added to the layer.
inline CMXLine* AddLineTo(CMXVectorEngine& engine, const CMXSystemLayer& layer, std::initializer_list<XY> points,
                          std::uint32_t crColor = 0x0000FF)
{
    auto* line = new CMXLine;
    line->m_nLayerId = layer.m_nLayerId;
    line->SetByLayer(false);
    line->m_crLineColor = crColor;
    for (const XY& p : points)
        line->AddVertex(p.first, p.second, 0.0);
    line->UpdateMBR();
    EXPECT_EQ(engine.AddEntity(line), 1);
    return line;
}

inline CMXVertexList MakeRing(std::initializer_list<XY> points)
{
    CMXVertexList ring;
    for (const XY& p : points)
        ring.AddXYZ(p.first, p.second, 0.0);
    return ring;
}

// A renderer drawing world (0, 0)-(200, 200) onto device (0, 0)-(200, 200): device x = x,
// device y = 200 - y. White background.
class DrawFixture : public ::testing::Test
{
protected:
    DrawFixture()
    {
        MXSetWhiteBackground(true);
        m_draw.m_pDC = &m_dc;
        m_draw.SetViewport(0, 0, 200, 200);
        m_draw.SetWorldWindow(CMXMBR(0, 0, 200, 200));
    }
    ~DrawFixture() override { MXSetWhiteBackground(true); }

    std::vector<CMXRecordedPrimitive> Kind(CMXRecordedPrimitive::Kind kind) const
    {
        std::vector<CMXRecordedPrimitive> out;
        for (const auto& p : m_dc.m_primitives)
            if (p.kind == kind)
                out.push_back(p);
        return out;
    }

    // The data set painted on a white 200 x 200 picture; the renderer then records again.
    QImage Paint(CMXVectorEngine& engine)
    {
        CMXDibSurface surface;
        EXPECT_TRUE(surface.Create(200, 200, 24));
        surface.FillRect(QRect(0, 0, 200, 200), 0xFFFFFF);
        {
            CMXPainterDC dc(&surface.GetImage());
            m_draw.m_pDC = &dc;
            m_draw.DrawDataSets({&engine}, &engine);
        }
        m_draw.m_pDC = &m_dc;
        return surface.GetImage();
    }

    CMXRecordingDC m_dc;
    CMXDraw m_draw;
};
