#pragma once
// PROJ as the independent reference of the coordinate conversions: the Korean datum
// changes written as PROJ pipelines from their published parameters.
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <string>

class CProjReference
{
public:
    explicit CProjReference(const std::string& definition)
        : m_context(proj_context_create()), m_pj(proj_create(m_context, definition.c_str()))
    {}
    ~CProjReference()
    {
        proj_destroy(m_pj);
        proj_context_destroy(m_context);
    }
    CProjReference(const CProjReference&) = delete;
    CProjReference& operator=(const CProjReference&) = delete;

    bool IsValid() const { return m_pj != nullptr; }
    // Plane (or, with bDegreesIn, geographic in degrees) coordinates in, plane out; z 0.
    bool Forward(double x, double y, double& outX, double& outY, bool bDegreesIn = false) const
    {
        const double f = bDegreesIn ? M_PI / 180.0 : 1.0;
        const PJ_COORD result = proj_trans(m_pj, PJ_FWD, proj_coord(x * f, y * f, 0, 0));
        outX = result.v[0];
        outY = result.v[1];
        return std::isfinite(outX) && std::isfinite(outY);
    }
    // Plane coordinates back through the definition.
    bool Inverse(double x, double y, double& outX, double& outY) const
    {
        const PJ_COORD result = proj_trans(m_pj, PJ_INV, proj_coord(x, y, 0, 0));
        outX = result.v[0];
        outY = result.v[1];
        return std::isfinite(outX) && std::isfinite(outY);
    }

private:
    PJ_CONTEXT* m_context;
    PJ* m_pj;
};

inline std::string ProjTmerc(double originLongitude, double falseNorthing, const char* ellipsoid)
{
    char text[200];
    std::snprintf(text, sizeof text, "+proj=tmerc +lat_0=38 +lon_0=%.15g +k=1 +x_0=200000 +y_0=%.15g +ellps=%s",
                  originLongitude, falseNorthing, ellipsoid);
    return text;
}

// Bessel TM to GRS80 TM of the 1/5,000 digital maps on one belt: the seven parameters
// about the fixed rotation centre (Molodensky-Badekas), the Bessel belt counted from a
// meridian 10.405" east of its nominal one.
inline std::string ProjBesselToGrs80Tm(double originLongitude, double falseNorthing = 500000)
{
    return "+proj=pipeline +step +inv " + ProjTmerc(originLongitude + 10.405 / 3600.0, falseNorthing, "bessel") +
           " +step +proj=cart +ellps=bessel"
           " +step +proj=molobadekas +x=-145.907 +y=505.034 +z=685.756 +rx=-1.162 +ry=2.347 +rz=1.592 +s=6.342"
           " +px=-3159521.31 +py=4068151.32 +pz=3748113.85 +convention=coordinate_frame"
           " +step +inv +proj=cart +ellps=GRS80 +step " +
           ProjTmerc(originLongitude, falseNorthing, "GRS80");
}

// A GRS80 TM belt to UTM-K.
inline std::string ProjGrs80TmToUtmK(double originLongitude, double falseNorthing = 500000)
{
    return "+proj=pipeline +step +inv " + ProjTmerc(originLongitude, falseNorthing, "GRS80") +
           " +step +proj=tmerc +lat_0=38 +lon_0=127.5 +k=0.9996 +x_0=1000000 +y_0=2000000 +ellps=GRS80";
}
