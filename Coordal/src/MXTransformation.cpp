/*
 * Converts points between geographic, TM, UTM and UTMK coordinates on the Bessel, WGS84 and GRS80
 * ellipsoids. A set-up comes in through SetParameter, SetParam or the host's dialog, is checked,
 * and is then stored as two projection sides, a datum shift and, where the model asks for them,
 * correction grids. Each point then runs through Transform: inverse projection to degrees, shift
 * to the other ellipsoid, forward projection, with grid corrections added along the way. A set-up
 * has to be stored before points can be converted; until then Transform hands the input back with
 * S_FALSE. The live-object count and the dialog handler are shared by the whole process,
 * everything else belongs to one object.
 */
#include "MXTransformation.h"

#include "MXCoordalMessage.h"
#include "MXDistortionGrid.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <unistd.h>
#include <vector>

using namespace MXGeodesy;

namespace {

// Raised by the constructor and lowered by the destructor, possibly on different threads, hence
// atomic.
std::atomic<int> g_liveObjects{0};
std::atomic<CoordalParameterDialogHandler> g_dialogHandler{nullptr};

// The dialog's grid files, read with the library's own readers (their messages reach
// the operator through the host's message handler).
int ReadDialogDistortionFiles(MXCoordalDialogValues* values, const char* infoPath, const char* dxPath,
                              const char* dyPath)
{
    // Both grid buffers belong to the dialog's caller and are written in full below, so they are
    // checked before any file is opened.
    if (values == nullptr || values->pGridX == nullptr || values->pGridY == nullptr)
        return -1;
    CMXDistortionGrid reader;
    // The info file has to be read first: the dx and dy readers use its column count to break the
    // numbers into rows, and fail while it is still 0. With 3 columns the fourth value starts row
    // 1 and lands at index 200. The chain stops at the first failure, so the operator sees one
    // message and the dialog's values stay as they were.
    if (reader.ReadDistortionInfo(infoPath != nullptr ? infoPath : "") != 0 ||
        reader.ReadDistortionDx(dxPath != nullptr ? dxPath : "") != 0 ||
        reader.ReadDistortionDy(dyPath != nullptr ? dyPath : "") != 0)
        return -1;
    const MXUserGrid& grid = reader.Grid();
    values->nCountX = grid.nRows;
    values->nCountY = grid.nColumns;
    values->dNXE = grid.dNorthEdge;
    values->dNYS = grid.dWestEdge;
    values->dInterval = grid.dInterval;
    // Copies all 200 × 200 cells whatever the counts say, because rows keep a stride of 200 even
    // in a narrower grid.
    std::copy(grid.x.begin(), grid.x.end(), values->pGridX);
    std::copy(grid.y.begin(), grid.y.end(), values->pGridY);
    return 0;
}

// The folder of the running program (the host, not this library): the national grid
// is installed beside the program that loads the library.
std::string RunningProgramFolder()
{
    // readlink writes no terminating zero, so the path is built from the returned length.
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string(".");
    std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    // The slash stays at the end of the folder: /opt/app/host gives /opt/app/.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool IsKnownCoord(int code)
{
    return code == MX_COORD_GEOGRAPHIC || code == MX_COORD_TM || code == MX_COORD_UTM || code == MX_COORD_UTMK;
}

// Codes accepted here must be ones SetEllipsoid has constants for; with any other code it leaves
// the side's earlier ellipsoid in place.
bool IsKnownEllipsoid(int code)
{
    return code == MX_ELLIPSOID_BESSEL || code == MX_ELLIPSOID_WGS84 || code == MX_ELLIPSOID_GRS80;
}

// In arc-seconds, about 0.00289028°. Transform adds it on the way from Bessel to GRS80 and
// subtracts it on the way back.
constexpr double TOKYO_LONGITUDE_SECONDS = 10.405;

} // namespace

CMXTransformation::CMXTransformation() : m_strGeocorFolder(RunningProgramFolder())
{
    ++g_liveObjects;
}

CMXTransformation::~CMXTransformation()
{
    --g_liveObjects;
}

int CMXTransformation::LiveObjects()
{
    return g_liveObjects.load();
}

std::uint32_t CMXTransformation::AddRef()
{
    return ++m_nRefCount;
}

// The object deletes itself when the last reference goes, so an object handled through Release has
// to come from new.
std::uint32_t CMXTransformation::Release()
{
    // The count is kept in a local because the member is gone once the object has been deleted.
    const std::uint32_t count = --m_nRefCount;
    if (count == 0)
        delete this;
    return count;
}

// Replaces the handler for every object in the process. With a null handler SetParameterDialog
// tells the operator the dialog is unavailable and returns S_FALSE.
void CMXTransformation::SetParameterDialogHandler(CoordalParameterDialogHandler handler)
{
    g_dialogHandler.store(handler);
}

// Lends the host's dialog two zeroed grids and a file reader, then passes what it filled in to
// SetParam or SetParameter. A dialog that does not return 1 counts as cancelled, and the current
// set-up stays in force.
HRESULT CMXTransformation::SetParameterDialog()
{
    const CoordalParameterDialogHandler dialog = g_dialogHandler.load();
    if (dialog == nullptr) {
        MXCoordalShowMessage("좌표변환 설정 대화상자를 사용할 수 없습니다.", "Kartovia");
        return S_FALSE;
    }
    // These buffers live until the function returns, which is long enough because SetParam copies
    // the values; the dialog must not keep the pointers.
    std::vector<double> gridX(MX_USER_GRID_VALUES, 0.0);
    std::vector<double> gridY(MX_USER_GRID_VALUES, 0.0);
    MXCoordalDialogValues v;
    v.pGridX = gridX.data();
    v.pGridY = gridY.data();
    v.ReadDistortionFiles = &ReadDialogDistortionFiles;
    if (dialog(&v) != 1)
        return S_FALSE;

    HRESULT result = S_FALSE;
    // The same model and flag test as in SetParam, so the grid is passed on just where SetParam
    // might take it.
    if ((v.nModelScaleType == MX_MODEL_USER_DEFINE || v.nModelScaleType == MX_MODEL_1000) && v.bOutInterCorrect == 1) {
        result =
            SetParam(v.nInEllipsoidType, v.nInCoordType, v.dInOriginLongitude, v.dInOriginLatitude, v.dInAddX,
                     v.dInAddY, v.dInScale, v.bInCorrected, v.nOutEllipsoidType, v.nOutCoordType, v.dOutOriginLongitude,
                     v.dOutOriginLatitude, v.dOutAddX, v.dOutAddY, v.dOutScale, v.bOutCorrect, v.dDeltaX, v.dDeltaY,
                     v.dDeltaZ, v.dOmegaX, v.dOmegaY, v.dOmegaZ, v.dScaleCorrect, v.bInInterCorrect, v.bOutInterCorrect,
                     v.nModelScaleType, v.nCountX, v.nCountY, v.dNXE, v.dNYS, v.dInterval, nullptr, nullptr,
                     gridX.data(), MX_USER_GRID_VALUES, gridY.data(), MX_USER_GRID_VALUES);
    } else {
        result = SetParameter(v.nInEllipsoidType, v.nInCoordType, v.dInOriginLongitude, v.dInOriginLatitude, v.dInAddX,
                              v.dInAddY, v.dInScale, v.bInCorrected, v.nOutEllipsoidType, v.nOutCoordType,
                              v.dOutOriginLongitude, v.dOutOriginLatitude, v.dOutAddX, v.dOutAddY, v.dOutScale,
                              v.bOutCorrect, v.dDeltaX, v.dDeltaY, v.dDeltaZ, v.dOmegaX, v.dOmegaY, v.dOmegaZ,
                              v.dScaleCorrect, v.bInInterCorrect, v.bOutInterCorrect, v.nModelScaleType);
    }
    if (result != S_OK)
        MXCoordalShowMessage("변환이 필요없는 구성이거나 지원하지 않는 구성입니다.", "Kartovia");
    return result;
}

// Checks everything before StoreSetup touches the object, so a bad value never reaches the
// projection constants.
bool CMXTransformation::IsValidSetup(const MXSetup& s)
{
    if (!IsKnownEllipsoid(s.nInEllipsoid) || !IsKnownEllipsoid(s.nOutEllipsoid) || !IsKnownCoord(s.nInCoord) ||
        !IsKnownCoord(s.nOutCoord))
        return false;
    // NaN and infinity are refused here because they would slip through the comparisons with zero
    // below and spread into every derived constant.
    for (double value : {s.dInOriginLongitude, s.dInOriginLatitude, s.dInAddX, s.dInAddY, s.dInScale,
                         s.dOutOriginLongitude, s.dOutOriginLatitude, s.dOutAddX, s.dOutAddY, s.dOutScale, s.dDeltaX,
                         s.dDeltaY, s.dDeltaZ, s.dOmegaX, s.dOmegaY, s.dOmegaZ, s.dScaleCorrect})
        if (!std::isfinite(value))
            return false;
    // A projection divides by its scale; the datum shift multiplies by its own, which
    // a zero would collapse onto the earth's centre. Geographic sides use no scale.
    if ((s.nInCoord != MX_COORD_GEOGRAPHIC && s.dInScale == 0) ||
        (s.nOutCoord != MX_COORD_GEOGRAPHIC && s.dOutScale == 0))
        return false;
    // The shift's scale matters just when the ellipsoids differ, since Transform skips ShiftDatum
    // otherwise; a zero is therefore accepted between equal ellipsoids.
    return s.nInEllipsoid == s.nOutEllipsoid || s.dScaleCorrect != 0;
}

// Decides whether the set-up changes anything and, if so, fills both sides and the datum shift. It
// relies on IsValidSetup having passed. An Identity result returns before anything but the ready
// flag is written, so the earlier codes and constants remain.
CMXTransformation::MXSetupResult CMXTransformation::StoreSetup(const MXSetup& s)
{
    m_bReady = false;

    // A set-up that changes nothing leaves the object unready: every point then comes
    // back as it went in. The scales are compared too, since a scale alone changes
    // projected coordinates.
    if (s.nInCoord == MX_COORD_GEOGRAPHIC) {
        // Offsets and scales are left out for a geographic pair because such sides are never
        // projected: scales of 1 and 0.9996 still count as no change.
        if (s.nInEllipsoid == s.nOutEllipsoid && s.nOutCoord == MX_COORD_GEOGRAPHIC &&
            s.dInOriginLongitude == s.dOutOriginLongitude && s.dInOriginLatitude == s.dOutOriginLatitude &&
            s.bInCorrected == s.bOutCorrect)
            return MXSetupResult::Identity;
    } else if (s.nInEllipsoid == s.nOutEllipsoid && s.nInCoord == s.nOutCoord &&
               s.dInOriginLongitude == s.dOutOriginLongitude && s.dInOriginLatitude == s.dOutOriginLatitude &&
               s.dInAddX == s.dOutAddX && s.dInAddY == s.dOutAddY && s.dInScale == s.dOutScale &&
               s.bInCorrected == s.bOutCorrect) {
        return MXSetupResult::Identity;
    }

    // X is easting and Y is northing, so addX becomes the false easting. The order of the calls
    // matters: the arc coefficients need the e² that SetEllipsoid sets, and PrepareOrigin needs
    // those coefficients, the ellipsoid and the origin latitude.
    auto storeSide = [this](MXProjectionSide& side, int& ellipsoidCode, int& coordCode, int nEllipsoid, int nCoord,
                            double originLongitude, double originLatitude, double addX, double addY, double scale) {
        ellipsoidCode = nEllipsoid;
        coordCode = nCoord;
        side.dOriginLatitude = originLatitude;
        side.dOriginLongitude = originLongitude;
        side.dFalseNorthing = addY;
        side.dFalseEasting = addX;
        side.dScale = scale;
        if (SetEllipsoid(side, nEllipsoid))
            m_bReady = true;
        ComputeArcCoefficients(side);
        PrepareOrigin(side);
    };
    m_nModel = s.nModelScaleType;
    storeSide(m_in, m_nInEllipsoid, m_nInCoord, s.nInEllipsoid, s.nInCoord, s.dInOriginLongitude, s.dInOriginLatitude,
              s.dInAddX, s.dInAddY, s.dInScale);
    storeSide(m_out, m_nOutEllipsoid, m_nOutCoord, s.nOutEllipsoid, s.nOutCoord, s.dOutOriginLongitude,
              s.dOutOriginLatitude, s.dOutAddX, s.dOutAddY, s.dOutScale);

    m_bInCorrected = s.bInCorrected;
    m_bOutCorrect = s.bOutCorrect;
    // Rotations arrive in arc-seconds and are divided by about 206264.8 to give radians; 1"
    // becomes about 4.848e-6.
    const double secondsPerRadian = 648000.0 / Pi();
    m_shift.dX = s.dDeltaX;
    m_shift.dY = s.dDeltaY;
    m_shift.dZ = s.dDeltaZ;
    m_shift.SetRotations(s.dOmegaX / secondsPerRadian, s.dOmegaY / secondsPerRadian, s.dOmegaZ / secondsPerRadian);
    // Taken as the full factor that multiplies the coordinates, not as a difference from 1: a
    // value of 1 leaves lengths unchanged.
    m_shift.dScale = s.dScaleCorrect;

    // The 1/5,000 model turns about fixed points near Korea between the TM systems.
    m_shift.X0 = m_shift.Y0 = m_shift.Z0 = 0;
    // Has to follow both storeSide calls, which set the codes tested here. The centre is
    // subtracted before the rotation and added back after it, so it limits how far a rotation
    // moves nearby points: 1" moves a point by about 31 m around the earth's centre, 6,370 km
    // away, but by about 0.5 m around a centre 100 km away.
    if (m_nModel == MX_MODEL_5000 && m_nInCoord == MX_COORD_TM && m_nOutCoord == MX_COORD_TM) {
        if (IsBesselToGrs80()) {
            m_shift.X0 = -3159521.31;
            m_shift.Y0 = 4068151.32;
            m_shift.Z0 = 3748113.85;
        } else if (IsGrs80ToBessel()) {
            m_shift.X0 = -3159666.86;
            m_shift.Y0 = 4068655.7;
            m_shift.Z0 = 3748799.65;
        }
    }
    return MXSetupResult::Stored;
}

// Returns true when the set-up has no use for the national grid, so false means just a failed
// load. The grid is wanted for the 1/5,000 model with either correction flag equal to 1 and a
// GRS80 TM system on at least one side.
bool CMXTransformation::LoadGeocorIfNeeded(const MXSetup& s)
{
    const bool inGrs80Tm = s.nInEllipsoid == MX_ELLIPSOID_GRS80 && s.nInCoord == MX_COORD_TM;
    const bool outGrs80Tm = s.nOutEllipsoid == MX_ELLIPSOID_GRS80 && s.nOutCoord == MX_COORD_TM;
    if (s.nModelScaleType != MX_MODEL_5000 || (s.bInInterCorrect != 1 && s.bOutInterCorrect != 1) ||
        !(inGrs80Tm || outGrs80Tm))
        return true;
    // The file is read again for each set-up that needs it. A failed load may leave old values in
    // the grid, so Transform goes by this flag and not by the grid's contents.
    m_bGeocorLoaded = m_nationalGrid.LoadGeocor(m_strGeocorFolder);
    return m_bGeocorLoaded;
}

HRESULT CMXTransformation::SetParameter(int nInEllipsoidType, int nInCoordType, double dInOriginLongitude,
                                        double dInOriginLatitude, double dInAddX, double dInAddY, double dInScale,
                                        std::int32_t bInCorrected, int nOutEllipsoidType, int nOutCoordType,
                                        double dOutOriginLongitude, double dOutOriginLatitude, double dOutAddX,
                                        double dOutAddY, double dOutScale, std::int32_t bOutCorrect, double dDeltaX,
                                        double dDeltaY, double dDeltaZ, double dOmegaX, double dOmegaY, double dOmegaZ,
                                        double dScaleCorrect, std::int32_t bInInterCorrect,
                                        std::int32_t bOutInterCorrect, int nModelScaleType)
{
    // Filled by position, so the order must match the fields of MXSetup; two swapped doubles would
    // compile without complaint.
    const MXSetup setup{nInEllipsoidType,
                        nInCoordType,
                        dInOriginLongitude,
                        dInOriginLatitude,
                        dInAddX,
                        dInAddY,
                        dInScale,
                        bInCorrected,
                        nOutEllipsoidType,
                        nOutCoordType,
                        dOutOriginLongitude,
                        dOutOriginLatitude,
                        dOutAddX,
                        dOutAddY,
                        dOutScale,
                        bOutCorrect,
                        dDeltaX,
                        dDeltaY,
                        dDeltaZ,
                        dOmegaX,
                        dOmegaY,
                        dOmegaZ,
                        dScaleCorrect,
                        bInInterCorrect,
                        bOutInterCorrect,
                        nModelScaleType};
    // A refused set-up leaves the object unready, never converting with what an
    // earlier set-up left behind.
    if (!IsValidSetup(setup)) {
        m_bReady = false;
        m_lastSetup = MXSetupResult::Refused;
        return S_FALSE;
    }
    // The outcome is kept because S_OK covers both a stored set-up and one that changes nothing,
    // and SetParam has to tell them apart.
    m_lastSetup = StoreSetup(setup);
    // Success for the caller, yet the object is not ready: Transform will copy each input to the
    // outputs and return S_FALSE.
    if (m_lastSetup == MXSetupResult::Identity)
        return S_OK;
    if (!LoadGeocorIfNeeded(setup))
        return S_FALSE;
    return m_bReady ? S_OK : S_FALSE;
}

// Runs SetParameter first and then copies the user grid if the model, the output flag and a GRS80
// TM side call for it. Row and column counts come as nCountX and nCountY, in that order.
HRESULT CMXTransformation::SetParam(int nInEllipsoidType, int nInCoordType, double dInOriginLongitude,
                                    double dInOriginLatitude, double dInAddX, double dInAddY, double dInScale,
                                    std::int32_t bInCorrected, int nOutEllipsoidType, int nOutCoordType,
                                    double dOutOriginLongitude, double dOutOriginLatitude, double dOutAddX,
                                    double dOutAddY, double dOutScale, std::int32_t bOutCorrect, double dDeltaX,
                                    double dDeltaY, double dDeltaZ, double dOmegaX, double dOmegaY, double dOmegaZ,
                                    double dScaleCorrect, std::int32_t bInInterCorrect, std::int32_t bOutInterCorrect,
                                    int nModelScaleType, int nCountX, int nCountY, double dNXE, double dNYS,
                                    double dInterval, const double* /*pVecDistX*/, const double* /*pVecDistY*/,
                                    const double* dtest, std::int64_t dtestCount, const double* ytest,
                                    std::int64_t ytestCount)
{
    // The common set-up is SetParameter's; a user grid is only taken for a set-up
    // that changes something.
    const HRESULT result =
        SetParameter(nInEllipsoidType, nInCoordType, dInOriginLongitude, dInOriginLatitude, dInAddX, dInAddY, dInScale,
                     bInCorrected, nOutEllipsoidType, nOutCoordType, dOutOriginLongitude, dOutOriginLatitude, dOutAddX,
                     dOutAddY, dOutScale, bOutCorrect, dDeltaX, dDeltaY, dDeltaZ, dOmegaX, dOmegaY, dOmegaZ,
                     dScaleCorrect, bInInterCorrect, bOutInterCorrect, nModelScaleType);
    if (m_lastSetup != MXSetupResult::Stored)
        return result;

    const bool eitherSideGrs80Tm = (nInEllipsoidType == MX_ELLIPSOID_GRS80 && nInCoordType == MX_COORD_TM) ||
                                   (nOutEllipsoidType == MX_ELLIPSOID_GRS80 && nOutCoordType == MX_COORD_TM);
    if ((nModelScaleType == MX_MODEL_USER_DEFINE || nModelScaleType == MX_MODEL_1000) && bOutInterCorrect == 1 &&
        eitherSideGrs80Tm) {
        // A grid that does not fit the stored 200 × 200 cells, or arrays shorter than
        // the grid, are refused like a missing array.
        m_bUserGrid = MXUserGrid::IsValidDescription(nCountX, nCountY, dNXE, dNYS, dInterval);
        if (!m_bUserGrid)
            return S_FALSE;
        m_userGrid.nRows = nCountX;
        m_userGrid.nColumns = nCountY;
        m_userGrid.dNorthEdge = dNXE;
        m_userGrid.dWestEdge = dNYS;
        m_userGrid.dInterval = dInterval;
        const struct
        {
            const double* values;
            std::int64_t count;
            std::vector<double>& grid;
        } arrays[] = {{dtest, dtestCount, m_userGrid.x}, {ytest, ytestCount, m_userGrid.y}};
        for (const auto& array : arrays) {
            // Each array must hold the full MX_USER_GRID_VALUES even when the counts describe a
            // smaller grid, because the whole block is copied with its fixed stride.
            if (array.values == nullptr || array.count < MX_USER_GRID_VALUES) {
                // The x values may already have been replaced when the y array is refused;
                // clearing the flag keeps such a half-taken grid out of Transform.
                m_bUserGrid = false;
                return S_FALSE;
            }
            // Copies the values, so the caller may free its arrays as soon as the call returns.
            array.grid.assign(array.values, array.values + MX_USER_GRID_VALUES);
        }
    }
    return result;
}

HRESULT CMXTransformation::Transformation2D(double dInputX, double dInputY, double* pdOutputX, double* pdOutputY)
{
    return Transform(false, dInputX, dInputY, 0, pdOutputX, pdOutputY, nullptr);
}

// A missing height pointer is refused before anything is written, so the other two outputs stay
// untouched.
HRESULT CMXTransformation::Transformation3D(double dInputX, double dInputY, double dInputZ, double* pdOutputX,
                                            double* pdOutputY, double* pdOutputZ)
{
    if (pdOutputZ == nullptr)
        return S_FALSE;
    return Transform(true, dInputX, dInputY, dInputZ, pdOutputX, pdOutputY, pdOutputZ);
}

// Shared path of the 2D and 3D calls. The outputs receive the inputs first and are overwritten at
// the very end, so every refusal after the pointer check returns the point as it came in. X is
// longitude or easting, Y latitude or northing.
HRESULT CMXTransformation::Transform(bool b3D, double dInputX, double dInputY, double dInputZ, double* pdOutputX,
                                     double* pdOutputY, double* pdOutputZ)
{
    if (pdOutputX == nullptr || pdOutputY == nullptr)
        return S_FALSE;
    *pdOutputX = dInputX;
    *pdOutputY = dInputY;
    if (pdOutputZ != nullptr)
        *pdOutputZ = dInputZ;
    // These members are written for each point, so calls on one object must not overlap. Clearing
    // them keeps a correction found under an earlier set-up from being added to this point.
    m_dGridCorrN = 0;
    m_dGridCorrE = 0;

    // Sides without an ellipsoid yet, coordinate codes of no known kind and
    // non-finite input have no defined result: refuse them.
    if (!m_bReady || m_in.a == 0 || m_out.a == 0 || !IsKnownCoord(m_nInCoord) || !IsKnownCoord(m_nOutCoord) ||
        !std::isfinite(dInputX) || !std::isfinite(dInputY) || (b3D && !std::isfinite(dInputZ)))
        return S_FALSE;

    double latitude = 0;
    double longitude = 0;
    // Projected input is rounded to 10 decimals first; geographic input is taken as it is.
    double roundedY = dInputY;
    double roundedX = dInputX;
    if (m_nInCoord == MX_COORD_GEOGRAPHIC) {
        // In 2D both angles must lie from 0 up to, but not including, 360, so a longitude of -1
        // comes back unchanged with S_FALSE. The 3D path has no such range.
        if (!b3D && !(dInputX >= 0 && dInputX < 360 && dInputY >= 0 && dInputY < 360))
            return S_FALSE;
        longitude = dInputX;
        latitude = dInputY;
    } else {
        roundedY = RoundTo(dInputY, 10);
        roundedX = RoundTo(dInputX, 10);
        UnprojectTM(m_in, roundedY, roundedX, latitude, longitude);
    }

    // Bessel longitudes on the national origins are counted from a meridian 10.405"
    // apart from the GRS80 ones: 2D corrects every Bessel/GRS80 pair, 3D only
    // between two TM systems.
    const bool tokyoMeridian = !b3D || (m_nInCoord == MX_COORD_TM && m_nOutCoord == MX_COORD_TM);
    // Called even when nothing is added, because it also rounds the seconds to 5 decimals, about
    // 0.3 mm on the ground. From Bessel to GRS80, 127° becomes 127.00289028°.
    longitude = AddSeconds(longitude, IsBesselToGrs80() && tokyoMeridian ? TOKYO_LONGITUDE_SECONDS : 0.0);
    latitude = AddSeconds(latitude, 0.0);

    double height = b3D ? dInputZ : 0.0;
    // The grid is looked up by GRS80 position, so in this direction it is consulted before the
    // shift. The correction is in metres and comes off the projected input, which is then
    // unprojected again: with dN = 0.3, northing 500000 is taken as 499999.7. Outside the grid
    // both corrections are zero and the second pass repeats the first without the rounding of
    // seconds.
    if (m_bGeocorLoaded && IsGrs80ToBessel() && m_nModel == MX_MODEL_5000 && m_nInCoord == MX_COORD_TM) {
        double dN = 0;
        double dE = 0;
        m_nationalGrid.GeocorCorrection(latitude, longitude, dN, dE);
        UnprojectTM(m_in, roundedY - dN, roundedX - dE, latitude, longitude);
    }
    const bool shifted = m_nInEllipsoid != m_nOutEllipsoid;
    if (shifted)
        ShiftDatum(m_in, m_out, m_shift, latitude, longitude, height, b3D);

    // Without a shift both values are as the first rounding left them, and for values
    // from 0 up the rounding finds them on its grid again: it would change nothing.
    if (shifted || !SecondsRoundingKeeps(longitude) || !SecondsRoundingKeeps(latitude)) {
        // Taking the seconds off may make them negative, which needs no borrowing because the
        // parts are simply summed: 127° 0' -10.405" gives 126.99710972°.
        longitude = AddSeconds(longitude, IsGrs80ToBessel() && tokyoMeridian ? -TOKYO_LONGITUDE_SECONDS : 0.0);
        latitude = AddSeconds(latitude, 0.0);
    }

    // In this direction the position is on GRS80 only after the shift, so the look-up waits until
    // here. The result is added further down, to TM output alone, once northing and easting exist.
    if (m_bGeocorLoaded && IsBesselToGrs80() && m_nModel == MX_MODEL_5000)
        m_nationalGrid.GeocorCorrection(latitude, longitude, m_dGridCorrN, m_dGridCorrE);

    double easting = 0;
    double northing = 0;
    if (m_nOutCoord == MX_COORD_GEOGRAPHIC) {
        northing = latitude;
        easting = longitude;
    } else {
        // The 3D UTMK variant rounds its angles to 7 decimals of a radian, steps of about 0.64 m
        // on the ground, so the same point can differ by some decimetres between 2D and 3D.
        // Merging the two branches would change results.
        if (b3D && m_nOutCoord == MX_COORD_UTMK)
            ProjectUTMK3D(m_out, latitude, longitude, northing, easting);
        else
            ProjectTM(m_out, latitude, longitude, northing, easting);
        if (m_nOutCoord == MX_COORD_TM && IsBesselToGrs80()) {
            northing += m_dGridCorrN;
            easting += m_dGridCorrE;
        }
        // Rounds to a hundredth of a millimetre after the national correction but before the user
        // grid, whose values are added unrounded.
        northing = RoundTo(northing, 5);
        easting = RoundTo(easting, 5);
    }

    if (m_bUserGrid) {
        double cX = 0;
        double cY = 0;
        // Takes longitude first, whereas GeocorCorrection takes latitude first; a swap would
        // compile. The position is the one on the output ellipsoid.
        m_userGrid.UserGridCorrection(longitude, latitude, cX, cY);
        // In 2D the sign follows the direction: a cX of 0.12 turns easting 200000 into 200000.12
        // from Bessel to GRS80 and into 199999.88 on the way back. Other ellipsoid pairs in 2D get
        // no correction.
        if (b3D || IsBesselToGrs80()) {
            easting += cX;
            northing += cY;
        } else if (IsGrs80ToBessel()) {
            easting -= cX;
            northing -= cY;
        }
    }

    // Inputs far outside the earth give no number: refused, the outputs keep the inputs.
    if (!std::isfinite(easting) || !std::isfinite(northing) || (b3D && !std::isfinite(height)))
        return S_FALSE;
    *pdOutputX = easting;
    *pdOutputY = northing;
    // Without a shift the height was never changed, and the output already holds the input value.
    if (pdOutputZ != nullptr && shifted)
        *pdOutputZ = height;
    return S_OK;
}

// Reports the codes of the last stored set-up; one that was refused or changed nothing does not
// alter them. If any pointer is null, none of the outputs is written.
HRESULT CMXTransformation::TransTypeInfo(int* nInEllipsType, int* nInOriginType, int* nOutEllipsType,
                                         int* nOutOriginType)
{
    if (nInEllipsType == nullptr || nInOriginType == nullptr || nOutEllipsType == nullptr || nOutOriginType == nullptr)
        return S_FALSE;
    *nInEllipsType = m_nInEllipsoid;
    *nInOriginType = m_nInCoord;
    *nOutEllipsType = m_nOutEllipsoid;
    *nOutOriginType = m_nOutCoord;
    return S_OK;
}
