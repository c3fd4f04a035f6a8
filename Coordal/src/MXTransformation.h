#pragma once
// The Transformation object: one complete set-up (input and output coordinate
// systems, datum shift, correction grids) and the point conversions built on it.
#include "Coordal/ITransformation.h"
#include "MXCorrectionGrid.h"
#include "MXGeodesy.h"

#include <string>

class CMXTransformation final : public ITransformation
{
public:
    CMXTransformation();
    ~CMXTransformation();
    CMXTransformation(const CMXTransformation&) = delete;
    CMXTransformation& operator=(const CMXTransformation&) = delete;

    // Objects alive in this module (for CoordalCanUnloadNow).
    static int LiveObjects();

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRESULT SetParameterDialog() override;

    HRESULT SetParameter(int nInEllipsoidType, int nInCoordType, double dInOriginLongitude, double dInOriginLatitude,
                         double dInAddX, double dInAddY, double dInScale, std::int32_t bInCorrected,
                         int nOutEllipsoidType, int nOutCoordType, double dOutOriginLongitude,
                         double dOutOriginLatitude, double dOutAddX, double dOutAddY, double dOutScale,
                         std::int32_t bOutCorrect, double dDeltaX, double dDeltaY, double dDeltaZ, double dOmegaX,
                         double dOmegaY, double dOmegaZ, double dScaleCorrect, std::int32_t bInInterCorrect,
                         std::int32_t bOutInterCorrect, int nModelScaleType) override;
    HRESULT Transformation2D(double dInputX, double dInputY, double* pdOutputX, double* pdOutputY) override;
    HRESULT Transformation3D(double dInputX, double dInputY, double dInputZ, double* pdOutputX, double* pdOutputY,
                             double* pdOutputZ) override;
    HRESULT TransTypeInfo(int* nInEllipsType, int* nInOriginType, int* nOutEllipsType, int* nOutOriginType) override;
    HRESULT SetParam(int nInEllipsoidType, int nInCoordType, double dInOriginLongitude, double dInOriginLatitude,
                     double dInAddX, double dInAddY, double dInScale, std::int32_t bInCorrected, int nOutEllipsoidType,
                     int nOutCoordType, double dOutOriginLongitude, double dOutOriginLatitude, double dOutAddX,
                     double dOutAddY, double dOutScale, std::int32_t bOutCorrect, double dDeltaX, double dDeltaY,
                     double dDeltaZ, double dOmegaX, double dOmegaY, double dOmegaZ, double dScaleCorrect,
                     std::int32_t bInInterCorrect, std::int32_t bOutInterCorrect, int nModelScaleType, int nCountX,
                     int nCountY, double dNXE, double dNYS, double dInterval, const double* pVecDistX,
                     const double* pVecDistY, const double* dtest, std::int64_t dtestCount, const double* ytest,
                     std::int64_t ytestCount) override;

    // The host's parameter dialog of SetParameterDialog, shared by every object.
    static void SetParameterDialogHandler(CoordalParameterDialogHandler handler);

    // Folder of "geocor.dat": the running program's folder unless set otherwise.
    void SetGeocorFolder(const std::string& folder) { m_strGeocorFolder = folder; }
    // The national correction found for the last point (northing, easting).
    double GridCorrectionNorth() const { return m_dGridCorrN; }
    double GridCorrectionEast() const { return m_dGridCorrE; }

private:
    // The set-up values common to SetParameter and SetParam.
    struct MXSetup
    {
        int nInEllipsoid, nInCoord;
        double dInOriginLongitude, dInOriginLatitude, dInAddX, dInAddY, dInScale;
        std::int32_t bInCorrected;
        int nOutEllipsoid, nOutCoord;
        double dOutOriginLongitude, dOutOriginLatitude, dOutAddX, dOutAddY, dOutScale;
        std::int32_t bOutCorrect;
        double dDeltaX, dDeltaY, dDeltaZ, dOmegaX, dOmegaY, dOmegaZ, dScaleCorrect;
        std::int32_t bInInterCorrect, bOutInterCorrect;
        int nModelScaleType;
    };
    enum class MXSetupResult
    {
        Identity,
        Stored,
        Refused
    };
    // Known codes, finite values and non-zero scales where they are used.
    static bool IsValidSetup(const MXSetup& setup);
    MXSetupResult StoreSetup(const MXSetup& setup);
    // Loads the national grid when the set-up asks for it; false when that failed.
    bool LoadGeocorIfNeeded(const MXSetup& setup);
    HRESULT Transform(bool b3D, double dInputX, double dInputY, double dInputZ, double* pdOutputX, double* pdOutputY,
                      double* pdOutputZ);

    bool IsBesselToGrs80() const { return m_nInEllipsoid == 1 && m_nOutEllipsoid == 4; }
    bool IsGrs80ToBessel() const { return m_nInEllipsoid == 4 && m_nOutEllipsoid == 1; }

    std::uint32_t m_nRefCount = 0;
    bool m_bReady = false;
    // What the last set-up did: SetParam takes its user grid only after a real change.
    MXSetupResult m_lastSetup = MXSetupResult::Identity;
    std::int32_t m_bInCorrected = 0; // stored only: the 10.405-second correction follows the ellipsoid pair
    std::int32_t m_bOutCorrect = 0;
    bool m_bUserGrid = false;
    bool m_bGeocorLoaded = false;
    double m_dGridCorrN = 0;
    double m_dGridCorrE = 0;

    int m_nInEllipsoid = 0;
    int m_nInCoord = 0;
    MXGeodesy::MXProjectionSide m_in;
    int m_nOutEllipsoid = 0;
    int m_nOutCoord = 0;
    MXGeodesy::MXProjectionSide m_out;

    MXGeodesy::MXDatumShift m_shift;
    int m_nModel = 0;

    MXUserGrid m_userGrid;
    CMXNationalGrid m_nationalGrid;
    std::string m_strGeocorFolder;
};
