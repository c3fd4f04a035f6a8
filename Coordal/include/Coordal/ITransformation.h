#pragma once
// The contract between Coordal and its clients. The client loads the library with
// dlopen, looks up the C functions below by name and creates the Transformation
// object by its class id; everything else goes through the abstract ITransformation.
// Both sides must be built from this header by the same compiler.
#include <cstdint>

using HRESULT = std::int32_t;

// Every method answers S_OK or S_FALSE (refused: not configured, out of range, grid
// missing). Negative values are failures of the client side (no object).
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);

// Class id of Transformation and the id of its one interface.
inline constexpr const char* CLSID_Transformation = "{0D2F3A53-7CEB-4E79-86C0-0431798CC85E}";
inline constexpr const char* IID_ITransformation = "{B79D95B8-EEA4-47D3-92A0-7E4ACA2590E0}";
inline constexpr const char* Coordal_ProgID = "Coordal.Transformation.1";

// Ellipsoid codes.
enum MXCoordalEllipsoid : int
{
    MX_ELLIPSOID_BESSEL = 1,
    MX_ELLIPSOID_WGS84 = 2,
    MX_ELLIPSOID_GRS80 = 4,
};

// Coordinate-system codes. X is always east (easting or longitude), Y north.
enum MXCoordalCoord : int
{
    MX_COORD_GEOGRAPHIC = 257,
    MX_COORD_TM = 258,
    MX_COORD_UTM = 260,
    MX_COORD_UTMK = 264,
};

// Datum-shift models (last argument of SetParameter). Any other code, such as the
// parameter-kind codes 257 to 264 some callers pass, is a plain seven-parameter shift
// about the earth's centre without correction grids.
enum MXCoordalModel : int
{
    MX_MODEL_USER_DEFINE = 1, // seven parameters as given; the user distortion grid may apply
    MX_MODEL_1000 = 2,        // computed exactly as model 1
    MX_MODEL_5000 = 4,        // fixed rotation centres between Bessel and GRS80 TM; national grid may apply
};

// Number of values in each user distortion grid handed to SetParam (200 rows of 200).
inline constexpr int MX_USER_GRID_VALUES = 40000;

// What the parameter dialog hands back to SetParameterDialog: the set-up values in
// SetParameter's order, then the user distortion grid read from the dialog's files.
struct MXCoordalDialogValues
{
    int nInEllipsoidType = 0, nInCoordType = 0;
    double dInOriginLongitude = 0, dInOriginLatitude = 0, dInAddX = 0, dInAddY = 0, dInScale = 1;
    std::int32_t bInCorrected = 0;
    int nOutEllipsoidType = 0, nOutCoordType = 0;
    double dOutOriginLongitude = 0, dOutOriginLatitude = 0, dOutAddX = 0, dOutAddY = 0, dOutScale = 1;
    std::int32_t bOutCorrect = 0;
    double dDeltaX = 0, dDeltaY = 0, dDeltaZ = 0, dOmegaX = 0, dOmegaY = 0, dOmegaZ = 0, dScaleCorrect = 1;
    std::int32_t bInInterCorrect = 0, bOutInterCorrect = 0;
    int nModelScaleType = 0;

    // The user distortion grid: all zero until ReadDistortionFiles succeeds.
    int nCountX = 0, nCountY = 0;
    double dNXE = 0, dNYS = 0, dInterval = 0;
    double* pGridX = nullptr; // MX_USER_GRID_VALUES east-west corrections, owned by the library
    double* pGridY = nullptr; // MX_USER_GRID_VALUES north-south corrections

    // Supplied by the library: reads the info, dx and dy files into the grid fields.
    // 0 on success; -1 after the operator was told which file failed.
    int (*ReadDistortionFiles)(MXCoordalDialogValues* values, const char* infoPath, const char* dxPath,
                               const char* dyPath) = nullptr;
};

// The parameter dialog, installed by the host: fills the values and answers 1 (OK) or
// 2 (Cancel). The library itself shows no window.
using CoordalParameterDialogHandler = int (*)(MXCoordalDialogValues* values);

// One complete transformation set-up: configure once, then convert point by point.
// Reference counted: CoordalCreateInstance returns the object holding one reference;
// Release drops it and frees the object at zero. Use it from the creating thread only.
class ITransformation
{
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

    // Lets the operator compose the set-up in the host's parameter dialog, then applies
    // it through SetParam (user distortion grid) or SetParameter. S_FALSE when the
    // dialog was cancelled or no dialog is installed (the set-up is then unchanged), or
    // when the set-up was refused (the operator has been told).
    virtual HRESULT SetParameterDialog() = 0;

    // Origins in degrees, false origins in metres, rotations in arc-seconds,
    // dScaleCorrect the datum-shift scale (1 plus the change). bInCorrected and
    // bOutCorrect are stored only; the grid flags select the correction grids.
    virtual HRESULT SetParameter(int nInEllipsoidType, int nInCoordType, double dInOriginLongitude,
                                 double dInOriginLatitude, double dInAddX, double dInAddY, double dInScale,
                                 std::int32_t bInCorrected, int nOutEllipsoidType, int nOutCoordType,
                                 double dOutOriginLongitude, double dOutOriginLatitude, double dOutAddX,
                                 double dOutAddY, double dOutScale, std::int32_t bOutCorrect, double dDeltaX,
                                 double dDeltaY, double dDeltaZ, double dOmegaX, double dOmegaY, double dOmegaZ,
                                 double dScaleCorrect, std::int32_t bInInterCorrect, std::int32_t bOutInterCorrect,
                                 int nModelScaleType) = 0;

    // On S_FALSE the outputs hold the inputs.
    virtual HRESULT Transformation2D(double dInputX, double dInputY, double* pdOutputX, double* pdOutputY) = 0;
    virtual HRESULT Transformation3D(double dInputX, double dInputY, double dInputZ, double* pdOutputX,
                                     double* pdOutputY, double* pdOutputZ) = 0;

    virtual HRESULT TransTypeInfo(int* nInEllipsType, int* nInOriginType, int* nOutEllipsType, int* nOutOriginType) = 0;

    // SetParameter plus a user distortion grid: nCountX rows, nCountY columns (each at
    // most 200), dNXE the north-edge latitude, dNYS the west-edge longitude, dInterval
    // the cell size in degrees. dtest (east-west) and ytest (north-south) hold at
    // least MX_USER_GRID_VALUES corrections in metres, row after row of 200, row 0 the
    // southernmost. pVecDistX and pVecDistY are accepted and ignored.
    virtual HRESULT SetParam(int nInEllipsoidType, int nInCoordType, double dInOriginLongitude,
                             double dInOriginLatitude, double dInAddX, double dInAddY, double dInScale,
                             std::int32_t bInCorrected, int nOutEllipsoidType, int nOutCoordType,
                             double dOutOriginLongitude, double dOutOriginLatitude, double dOutAddX, double dOutAddY,
                             double dOutScale, std::int32_t bOutCorrect, double dDeltaX, double dDeltaY, double dDeltaZ,
                             double dOmegaX, double dOmegaY, double dOmegaZ, double dScaleCorrect,
                             std::int32_t bInInterCorrect, std::int32_t bOutInterCorrect, int nModelScaleType,
                             int nCountX, int nCountY, double dNXE, double dNYS, double dInterval,
                             const double* pVecDistX, const double* pVecDistY, const double* dtest,
                             std::int64_t dtestCount, const double* ytest, std::int64_t ytestCount) = 0;

protected:
    ~ITransformation() = default;
};

// Shows a message to the operator; installed by the host program (text and caption UTF-8).
using CoordalMessageHandler = void (*)(const char* text, const char* caption);
// Receives one registration entry: the class id and the full path of the library file.
using CoordalRegistryWriter = void (*)(void* context, const char* classId, const char* modulePath);

extern "C" {
// Creates a new object of the class, or returns null for an unknown class id.
ITransformation* CoordalCreateInstance(const char* classId);
// S_OK when no object is alive, else S_FALSE.
HRESULT CoordalCanUnloadNow();
// Hands the library's registration entry to the writer, which stores it where the
// host keeps its settings; S_FALSE when the library cannot find its own file.
HRESULT CoordalRegisterServer(CoordalRegistryWriter writer, void* context);
// Installs the message handler (null: messages go to standard error).
void CoordalSetMessageHandler(CoordalMessageHandler handler);
// Installs the parameter dialog of SetParameterDialog (null: none).
void CoordalSetParameterDialogHandler(CoordalParameterDialogHandler handler);
}

// Types of the exported functions, for dlsym.
using CoordalCreateInstanceFn = ITransformation* (*)(const char*);
using CoordalCanUnloadNowFn = HRESULT (*)();
using CoordalRegisterServerFn = HRESULT (*)(CoordalRegistryWriter, void*);
using CoordalSetMessageHandlerFn = void (*)(CoordalMessageHandler);
using CoordalSetParameterDialogHandlerFn = void (*)(CoordalParameterDialogHandler);
