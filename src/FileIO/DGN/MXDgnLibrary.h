#pragma once
// The part of GDAL's DGN (v7) library that the DGN exchange uses. GDAL exports these C
// functions but installs no header for them, so the structures and prototypes are
// declared here from the library's documented interface (GDAL 3.x). The build defines
// KARTOVIA_HAVE_DGNLIB only when every function below links against the GDAL found;
// without it this header declares nothing and the exchange says DGN is not available.
// The program does not link GDAL (it is loaded on first use): the exchange calls the
// functions through MXDgn()'s table; the prototypes give the table its types.
//
// The structures carry the element data dgnlib has parsed; every variable-length tail
// (vertices, text) is read through a pointer, never by indexing the declared array.
#ifdef KARTOVIA_HAVE_DGNLIB

#include <string>

extern "C" {

using DGNHandle = void*;

struct DGNPoint
{
    double x;
    double y;
    double z;
};

struct DGNElemCore
{
    int offset;
    int size;
    int element_id;
    int stype;
    int level;
    int type;
    int complex;
    int deleted;
    int graphic_group;
    int properties;
    int color;
    int weight;
    int style;
    int attr_bytes;
    unsigned char* attr_data;
    int raw_bytes;
    unsigned char* raw_data;
};

struct DGNElemMultiPoint
{
    DGNElemCore core;
    int num_vertices;
    DGNPoint vertices[1];
};

struct DGNElemArc
{
    DGNElemCore core;
    DGNPoint origin;
    double primary_axis;
    double secondary_axis;
    double rotation;
    int quat[4];
    double startang;
    double sweepang;
};

struct DGNElemText
{
    DGNElemCore core;
    int font_id;
    int justification;
    double length_mult;
    double height_mult;
    double rotation;
    DGNPoint origin;
    char string[1];
};

struct DGNElemColorTable
{
    DGNElemCore core;
    int screen_flag;
    unsigned char color_info[256][3];
};

struct DGNElemCellHeader
{
    DGNElemCore core;
    int totlength;
    char name[7];
    unsigned short cclass;
    unsigned short levels[4];
    DGNPoint rnglow;
    DGNPoint rnghigh;
    double trans[9];
    DGNPoint origin;
    double xscale;
    double yscale;
    double rotation;
};

DGNHandle DGNOpen(const char* pszFilename, int bUpdate);
void DGNClose(DGNHandle hDGN);
int DGNGetDimension(DGNHandle hDGN);
void DGNSetSpatialFilter(DGNHandle hDGN, double dfXMin, double dfYMin, double dfXMax, double dfYMax);
DGNElemCore* DGNReadElement(DGNHandle hDGN);
void DGNFreeElement(DGNHandle hDGN, DGNElemCore* psElement);
int DGNLookupColor(DGNHandle hDGN, int nColor, int* pnRed, int* pnGreen, int* pnBlue);

DGNHandle DGNCreate(const char* pszNewFilename, const char* pszSeedFile, int nCreationFlags, double dfOriginX,
                    double dfOriginY, double dfOriginZ, int nMasterUnitPerSubUnit, int nUORPerSubUnit,
                    const char* pszMasterUnits, const char* pszSubUnits);
int DGNWriteElement(DGNHandle hDGN, DGNElemCore* psElement);
int DGNUpdateElemCore(DGNHandle hDGN, DGNElemCore* psElement, int nLevel, int nGraphicGroup, int nColor, int nWeight,
                      int nStyle);
DGNElemCore* DGNCreateMultiPointElem(DGNHandle hDGN, int nType, int nPointCount, DGNPoint* pasVertices);
DGNElemCore* DGNCreateArcElem(DGNHandle hDGN, int nType, double dfOriginX, double dfOriginY, double dfOriginZ,
                              double dfPrimaryAxis, double dfSecondaryAxis, double dfStartAngle, double dfSweepAngle,
                              double dfRotation, int* panQuaternion);
DGNElemCore* DGNCreateTextElem(DGNHandle hDGN, const char* pszText, int nFontId, int nJustification,
                               double dfLengthMult, double dfHeightMult, double dfRotation, int* panQuaternion,
                               double dfOriginX, double dfOriginY, double dfOriginZ);
DGNElemCore* DGNCreateComplexHeaderFromGroup(DGNHandle hDGN, int nType, int nNumElems, DGNElemCore** papsElems);
DGNElemCore* DGNCreateCellHeaderFromGroup(DGNHandle hDGN, const char* pszName, short nClass, short* panLevels,
                                          int nNumElems, DGNElemCore** papsElems, DGNPoint* psOrigin, double dfXScale,
                                          double dfYScale, double dfRotation);
int DGNAddShapeFillInfo(DGNHandle hDGN, DGNElemCore* psElement, int nColor);

} // extern "C"

// Structure types (DGNElemCore::stype).
constexpr int DGNST_MULTIPOINT = 2;
constexpr int DGNST_COLORTABLE = 3;
constexpr int DGNST_TCB = 4;
constexpr int DGNST_ARC = 5;
constexpr int DGNST_TEXT = 6;
constexpr int DGNST_COMPLEX_HEADER = 7;
constexpr int DGNST_CELL_HEADER = 8;

// Element types (DGNElemCore::type).
constexpr int DGNT_CELL_HEADER = 2;
constexpr int DGNT_LINE = 3;
constexpr int DGNT_LINE_STRING = 4;
constexpr int DGNT_SHAPE = 6;
constexpr int DGNT_COMPLEX_CHAIN_HEADER = 12;
constexpr int DGNT_COMPLEX_SHAPE_HEADER = 14;
constexpr int DGNT_ELLIPSE = 15;
constexpr int DGNT_ARC = 16;
constexpr int DGNT_TEXT = 17;

// DGNCreate: take the seed file's units and origin.
constexpr int DGNCF_USE_SEED_UNITS = 0x01;
constexpr int DGNCF_USE_SEED_ORIGIN = 0x02;

#define MX_DGN_FUNCTIONS(X)                                                                                            \
    X(DGNOpen)                                                                                                         \
    X(DGNClose)                                                                                                        \
    X(DGNGetDimension)                                                                                                 \
    X(DGNSetSpatialFilter)                                                                                             \
    X(DGNReadElement)                                                                                                  \
    X(DGNFreeElement)                                                                                                  \
    X(DGNLookupColor)                                                                                                  \
    X(DGNCreate)                                                                                                       \
    X(DGNWriteElement)                                                                                                 \
    X(DGNUpdateElemCore)                                                                                               \
    X(DGNCreateMultiPointElem)                                                                                         \
    X(DGNCreateArcElem)                                                                                                \
    X(DGNCreateTextElem)                                                                                               \
    X(DGNCreateComplexHeaderFromGroup)                                                                                 \
    X(DGNCreateCellHeaderFromGroup)                                                                                    \
    X(DGNAddShapeFillInfo)

struct MXDgnApi
{
#define MX_DGN_MEMBER(name) decltype(&::name) name = nullptr;
    MX_DGN_FUNCTIONS(MX_DGN_MEMBER)
#undef MX_DGN_MEMBER
};

// The DGN library's functions, GDAL loaded on the first call; nullptr (and the reason in
// MXDgnError) when GDAL or one of the functions cannot be found.
const MXDgnApi* MXDgn();
std::string MXDgnError();

#endif // KARTOVIA_HAVE_DGNLIB
