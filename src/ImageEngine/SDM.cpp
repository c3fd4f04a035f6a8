#include "ImageEngine/SDM.h"

#include "GeoProcess/MXDelaunay.h"
#include "Platform/MXGdalLibrary.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

namespace {

// GDAL with its drivers registered; nullptr when it cannot be loaded.
const MXGdalApi* RegisteredGdal()
{
    const MXGdalApi* gdal = MXGdal();
    static std::once_flag once;
    if (gdal)
        std::call_once(once, [gdal] { gdal->GDALAllRegister(); });
    return gdal;
}

bool IsFinite(double d)
{
    return std::isfinite(d);
}

// Sorted by x, then y, with one sample per position (the first one handed over).
std::vector<CMXDelaunayVertex> DistinctSamples(const std::vector<MXHeightPoint>& input, const CMXMBR& area)
{
    std::vector<CMXDelaunayVertex> samples;
    samples.reserve(input.size());
    for (const MXHeightPoint& p : input)
        if (IsFinite(p.x) && IsFinite(p.y) && IsFinite(p.z) && area.ContainsVertex(CMXVertex(p.x, p.y, 0.0)))
            samples.emplace_back(p.x, p.y, p.z, 0.0);
    std::stable_sort(samples.begin(), samples.end());
    samples.erase(
        std::unique(samples.begin(), samples.end(),
                    [](const CMXDelaunayVertex& a, const CMXDelaunayVertex& b) { return a.x == b.x && a.y == b.y; }),
        samples.end());
    return samples;
}

} // namespace

CSDM::CSDM() = default;

CSDM::~CSDM() = default;

void CSDM::Init()
{
    m_arrHeights.clear();
    m_arrHeights.shrink_to_fit();
    m_arrValid.clear();
    m_arrValid.shrink_to_fit();
    m_pHeights = nullptr;
    m_dOriginX = m_dOriginY = m_dCellSizeX = m_dCellSizeY = 0.0;
    m_nColumns = m_nRows = 0;
    m_strPath.clear();
    m_arrInput.clear();
    m_arrInput.shrink_to_fit();
    m_mbrArea.SetEmpty();
    m_bAreaSet = false;
    m_bLoaded = 0;
    m_pBuiltFrom = nullptr;
}

void CSDM::SetGrid(int nColumns, int nRows, double dOriginX, double dOriginY, double dCellX, double dCellY)
{
    const std::size_t n = std::size_t(nColumns) * std::size_t(nRows);
    m_arrHeights.assign(n, 0.0);
    m_arrValid.assign(n, 0);
    m_pHeights = m_arrHeights.data();
    m_nColumns = nColumns;
    m_nRows = nRows;
    m_dOriginX = dOriginX;
    m_dOriginY = dOriginY;
    m_dCellSizeX = dCellX;
    m_dCellSizeY = dCellY;
}

short CSDM::SDMOpen(const char* pszPath)
{
    Init();
    m_strLastError.clear();
    if (!pszPath || !*pszPath) {
        m_strLastError = "파일 이름이 없습니다.";
        return MX_SDM_NOT_A_GRID;
    }
    const MXGdalApi* api = RegisteredGdal();
    if (!api) {
        m_strLastError = std::string(pszPath) + ": " + MXGdalError();
        return MX_SDM_NOT_A_GRID;
    }
    const MXGdalApi& gdal = *api;
    GDALDatasetH hData = gdal.GDALOpenEx(pszPath, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!hData) {
        m_strLastError = std::string(pszPath) + ": 격자 파일로 읽을 수 없습니다.";
        return MX_SDM_NOT_A_GRID;
    }
    struct Closer
    {
        GDALDatasetH h;
        ~Closer() { MXGdal()->GDALClose(h); }
    } closer{hData};

    const int nColumns = gdal.GDALGetRasterXSize(hData);
    const int nRows = gdal.GDALGetRasterYSize(hData);
    double gt[6] = {0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    const bool bGeo = gdal.GDALGetGeoTransform(hData, gt) == CE_None;
    if (gdal.GDALGetRasterCount(hData) != 1 || nColumns <= 0 || nRows <= 0) {
        m_strLastError = std::string(pszPath) + ": 높이 격자는 밴드가 하나인 래스터여야 합니다.";
        return MX_SDM_NOT_A_GRID;
    }
    // A grid without georeferencing is laid out one unit per cell, row 0 at the top.
    if (!bGeo) {
        gt[0] = 0.0;
        gt[1] = 1.0;
        gt[3] = double(nRows);
        gt[5] = -1.0;
    }
    if (gt[2] != 0.0 || gt[4] != 0.0 || !(std::abs(gt[1]) > 0.0) || !(std::abs(gt[5]) > 0.0) || !IsFinite(gt[0]) ||
        !IsFinite(gt[3]) || !IsFinite(gt[1]) || !IsFinite(gt[5]) || gt[1] < 0.0) {
        m_strLastError = std::string(pszPath) + ": 회전되었거나 셀 크기가 잘못된 격자입니다.";
        return MX_SDM_NOT_A_GRID;
    }
    const std::size_t n = std::size_t(nColumns) * std::size_t(nRows);
    if (n > std::size_t(std::numeric_limits<int>::max())) {
        m_strLastError = std::string(pszPath) + ": 격자가 너무 큽니다.";
        return MX_SDM_NOT_A_GRID;
    }

    // Row 0 of the model is the southern row; a north-up raster stores it last. A
    // raster's value belongs to the centre of its pixel (GDAL gives the pixels'
    // corners, also for a file that declares its values as points), so node (0, 0) lies
    // half a cell in from the raster's corner.
    const bool bNorthUp = gt[5] < 0.0;
    const double dCellY = std::abs(gt[5]);
    const double dOriginY = (bNorthUp ? gt[3] + nRows * gt[5] : gt[3]) + 0.5 * dCellY;
    GDALRasterBandH hBand = gdal.GDALGetRasterBand(hData, 1);
    int bHasNoData = 0;
    const double dNoData = gdal.GDALGetRasterNoDataValue(hBand, &bHasNoData);
    try {
        SetGrid(nColumns, nRows, gt[0] + 0.5 * gt[1], dOriginY, gt[1], dCellY);
    } catch (const std::bad_alloc&) {
        Init();
        m_strLastError = std::string(pszPath) + ": 격자를 담을 메모리가 부족합니다.";
        return MX_SDM_FAILED;
    }
    std::vector<double> row(std::size_t(nColumns), 0.0);
    for (int r = 0; r < nRows; ++r) {
        if (gdal.GDALRasterIO(hBand, GF_Read, 0, r, nColumns, 1, row.data(), nColumns, 1, GDT_Float64, 0, 0) !=
            CE_None) {
            Init();
            m_strLastError = std::string(pszPath) + ": " + std::to_string(r + 1) + "번째 행을 읽을 수 없습니다.";
            return MX_SDM_NOT_A_GRID;
        }
        const int j = bNorthUp ? nRows - 1 - r : r;
        const std::size_t base = std::size_t(j) * std::size_t(nColumns);
        for (int i = 0; i < nColumns; ++i) {
            const double z = row[std::size_t(i)];
            const bool bNoData =
                !IsFinite(z) || (bHasNoData && (z == dNoData || (std::isnan(dNoData) && std::isnan(z))));
            m_arrHeights[base + std::size_t(i)] = bNoData ? 0.0 : z;
            m_arrValid[base + std::size_t(i)] = bNoData ? 0 : 1;
        }
    }
    m_strPath = pszPath;
    m_bLoaded = 1;
    return MX_SDM_OK;
}

bool CSDM::SDMSave(const std::string& strPath, IMXOperationProgress* pProgress, int nFromPos)
{
    m_strLastError.clear();
    if (!m_pHeights || strPath.empty()) {
        m_strLastError = "저장할 높이 격자가 없습니다.";
        return false;
    }
    const MXGdalApi* api = RegisteredGdal();
    if (!api) {
        m_strLastError = strPath + ": " + MXGdalError();
        return false;
    }
    const MXGdalApi& gdal = *api;
    GDALDriverH hDriver = gdal.GDALGetDriverByName("GTiff");
    const std::string strTemp = strPath + ".part";
    // Tiles of kTileSide rows: the write flushes each finished row of them.
    constexpr int kTileSide = 256;
    const char* options[] = {"COMPRESS=DEFLATE", "PREDICTOR=3",    "TILED=YES",
                             "BLOCKXSIZE=256",   "BLOCKYSIZE=256", nullptr};
    GDALDatasetH hData = hDriver ? gdal.GDALCreate(hDriver, strTemp.c_str(), m_nColumns, m_nRows, 1, GDT_Float64,
                                                   const_cast<char**>(options))
                                 : nullptr;
    if (!hData) {
        m_strLastError = strPath + ": 높이 격자 파일을 만들 수 없습니다.";
        return false;
    }
    // Each node is the centre of its pixel.
    double gt[6] = {m_dOriginX - 0.5 * m_dCellSizeX,
                    m_dCellSizeX,
                    0.0,
                    m_dOriginY + (m_nRows - 0.5) * m_dCellSizeY,
                    0.0,
                    -m_dCellSizeY};
    gdal.GDALSetGeoTransform(hData, gt);
    GDALRasterBandH hBand = gdal.GDALGetRasterBand(hData, 1);
    const double dNoData = std::numeric_limits<double>::quiet_NaN();
    gdal.GDALSetRasterNoDataValue(hBand, dNoData);
    std::vector<double> row(static_cast<std::size_t>(m_nColumns));
    bool bOk = true;
    bool bCancelled = false;
    for (int r = 0; r < m_nRows && bOk && !bCancelled; ++r) {
        const int j = m_nRows - 1 - r;
        for (int i = 0; i < m_nColumns; ++i)
            row[std::size_t(i)] = IsValid(i, j) ? GetHeight(i, j) : dNoData;
        bOk = gdal.GDALRasterIO(hBand, GF_Write, 0, r, m_nColumns, 1, row.data(), m_nColumns, 1, GDT_Float64, 0, 0) ==
              CE_None;
        if (!pProgress)
            continue;
        // A finished row of tiles is compressed and written now, not all at the close,
        // so that Cancel is answered between them.
        if ((r + 1) % kTileSide == 0)
            gdal.GDALFlushCache(hData);
        pProgress->SetPos(nFromPos + int(double(r + 1) / m_nRows * (100 - nFromPos)));
        bCancelled = pProgress->CheckCancelButton();
    }
    gdal.GDALClose(hData);
    if (bCancelled) {
        std::remove(strTemp.c_str());
        m_bCancelled = true;
        m_strLastError = strPath + ": 저장을 취소하여 파일을 만들지 않았습니다.";
        return false;
    }
    if (!bOk || std::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        std::remove(strTemp.c_str());
        m_strLastError = strPath + ": 높이 격자 파일을 쓸 수 없습니다.";
        return false;
    }
    return true;
}

CMXMBR CSDM::GetMBR() const
{
    if (!m_pHeights)
        return CMXMBR();
    // The cells around the nodes: a raster's own extent.
    const double x0 = m_dOriginX - 0.5 * m_dCellSizeX;
    const double y0 = m_dOriginY - 0.5 * m_dCellSizeY;
    return CMXMBR(x0, y0, x0 + m_nColumns * m_dCellSizeX, y0 + m_nRows * m_dCellSizeY);
}

const char* CSDM::GetDEMPath() const
{
    return m_bLoaded && !m_strPath.empty() ? m_strPath.c_str() : nullptr;
}

void CSDM::SetDEMPath(const char* pszPath)
{
    m_strBuildPath = pszPath ? pszPath : "";
}

void CSDM::EntityAdd(const CMXEntity* pEntity)
{
    if (!pEntity)
        return;
    if (pEntity->GetType() == MX_ENTITY_POINT) {
        const CMXVertex& v = static_cast<const CMXPoint*>(pEntity)->m_vtPoint;
        if (v.z != 0.0)
            m_arrInput.push_back({v.x, v.y, v.z});
        return;
    }
    if (pEntity->GetType() != MX_ENTITY_LINE)
        return;
    const CMXVertexList& list = static_cast<const CMXLine*>(pEntity)->m_mxVertices;
    if (!list.m_arrVertex || list.m_nCount <= 0)
        return;
    const CMXVertex* first = list.m_arrVertex;
    const CMXVertex* last = list.m_arrVertex + list.m_nCount;
    if (std::all_of(first, last, [](const CMXVertex& v) { return v.z == 0.0; }))
        return;
    for (const CMXVertex* v = first; v != last; ++v)
        m_arrInput.push_back({v->x, v->y, v->z});
}

short CSDM::SetValues(const CMXMBR& area)
{
    const double w = area.GetWidth(), h = area.GetHeight();
    if (!IsFinite(w) || !IsFinite(h) || !(w > 0.0) || !(h > 0.0)) {
        m_bAreaSet = false;
        m_strLastError = "DEM을 만들 영역이 비어 있습니다.";
        return MX_SDM_FAILED;
    }
    m_mbrArea = area;
    m_bAreaSet = true;
    return MX_SDM_OK;
}

std::size_t CSDM::GetInputCountInArea() const
{
    if (!m_bAreaSet)
        return 0;
    std::size_t nSamples = 0;
    for (const MXHeightPoint& p : m_arrInput)
        nSamples += m_mbrArea.ContainsVertex(CMXVertex(p.x, p.y, 0.0)) ? 1 : 0;
    return nSamples;
}

short CSDM::MakeDEMData(IMXOperationProgress* pProgress)
{
    if (!m_bAreaSet)
        return MakeDEMData(0.0, pProgress);
    const double w = m_mbrArea.GetWidth(), h = m_mbrArea.GetHeight();
    // About one node per sample, but never more than kMaxBuildSide nodes a side.
    const std::size_t nSamples = GetInputCountInArea();
    double dCell = std::sqrt(w * h / double(std::max<std::size_t>(nSamples, 1)));
    dCell = std::max(dCell, std::max(w, h) / kMaxBuildSide);
    return MakeDEMData(dCell, pProgress);
}

namespace {

// The parts of the bar each stage of a build takes (of 100): the triangulation is by far
// the longest.
constexpr int kSortedAt = 5;
constexpr int kTriangulatedAt = 85;
constexpr int kInterpolatedAt = 94;
constexpr int kFilledAt = 98;
// Enough to smooth the terraces of the nodes beyond the samples' hull over a few cells.
constexpr int kSmoothingPasses = 32;

// The number of cells of at most dCellSize that tile a side exactly; 0 when there would
// be more than nMax.
int CellsAlong(double dSide, double dCellSize, int nMax)
{
    // A side that is a whole number of cells up to rounding takes no extra sliver of a cell.
    const double dCells = std::ceil(dSide / dCellSize * (1.0 - 1e-12));
    return dCells > nMax ? 0 : std::max(1, int(dCells));
}

// Gives every node without a height the height of the nearest node that has one (by
// distance on the ground): first the nearest in each column, then along each row the
// lower envelope of their distance parabolas. At least one node must have a height.
// Returns the nodes it gave a height, in row order.
std::vector<std::uint32_t> FillFromNearestNodes(std::vector<double>& heights, std::vector<std::uint8_t>& valid,
                                                int nColumns, int nRows, double dCellX, double dCellY)
{
    std::vector<std::uint32_t> filled;
    for (std::size_t k = 0; k < valid.size(); ++k)
        if (!valid[k])
            filled.push_back(std::uint32_t(k));
    if (filled.empty())
        return filled;
    const std::size_t nColumnsZ = std::size_t(nColumns);
    // The row of the nearest node with a height in the same column, -1 where there is none.
    std::vector<int> nearestRow(heights.size(), -1);
    std::vector<int> last(nColumnsZ, -1);
    for (int j = 0; j < nRows; ++j)
        for (std::size_t i = 0; i < nColumnsZ; ++i) {
            const std::size_t k = std::size_t(j) * nColumnsZ + i;
            if (valid[k])
                last[i] = j;
            nearestRow[k] = last[i];
        }
    std::fill(last.begin(), last.end(), -1);
    for (int j = nRows - 1; j >= 0; --j)
        for (std::size_t i = 0; i < nColumnsZ; ++i) {
            const std::size_t k = std::size_t(j) * nColumnsZ + i;
            if (valid[k])
                last[i] = j;
            if (last[i] >= 0 && (nearestRow[k] < 0 || last[i] - j < j - nearestRow[k]))
                nearestRow[k] = last[i];
        }

    std::vector<int> sites(nColumnsZ);
    std::vector<double> starts(nColumnsZ + 1);
    for (int j = 0; j < nRows; ++j) {
        const std::size_t base = std::size_t(j) * nColumnsZ;
        const auto lift = [&](int i) {
            const double dy = (nearestRow[base + std::size_t(i)] - j) * dCellY, x = i * dCellX;
            return dy * dy + x * x;
        };
        // Column i's parabola is (X - i cx)^2 + dy^2; where two meet: X of equal distance.
        const auto meet = [&](int a, int b) { return (lift(b) - lift(a)) / (2.0 * (b - a) * dCellX); };
        int nSites = 0;
        for (int i = 0; i < nColumns; ++i) {
            if (nearestRow[base + std::size_t(i)] < 0)
                continue;
            double s = 0.0;
            while (nSites > 0 && (s = meet(sites[std::size_t(nSites - 1)], i)) <= starts[std::size_t(nSites - 1)])
                --nSites;
            starts[std::size_t(nSites)] = nSites == 0 ? -std::numeric_limits<double>::infinity() : s;
            sites[std::size_t(nSites++)] = i;
        }
        if (nSites == 0)
            continue;
        int nSite = 0;
        for (int i = 0; i < nColumns; ++i) {
            while (nSite + 1 < nSites && starts[std::size_t(nSite + 1)] <= i * dCellX)
                ++nSite;
            const std::size_t k = base + std::size_t(i);
            if (valid[k])
                continue;
            const int q = sites[std::size_t(nSite)];
            heights[k] = heights[std::size_t(nearestRow[base + std::size_t(q)]) * nColumnsZ + std::size_t(q)];
        }
    }
    std::fill(valid.begin(), valid.end(), std::uint8_t(1));
    return filled;
}

// One pass over the filled nodes (the triangulated ones stay as they are), each set to the
// mean of its neighbours, forward or backward: the nearest heights stand in terraces,
// which the relief would show as steps.
void SmoothFilledNodes(std::vector<double>& heights, const std::vector<std::uint32_t>& filled, int nColumns, int nRows,
                       bool bBackward)
{
    const std::size_t nColumnsZ = std::size_t(nColumns), nRowsZ = std::size_t(nRows);
    const auto relax = [&](std::size_t k) {
        const std::size_t i = k % nColumnsZ, j = k / nColumnsZ;
        double dSum = 0.0;
        int nCount = 0;
        const auto add = [&](bool bThere, std::size_t m) {
            if (bThere) {
                dSum += heights[m];
                ++nCount;
            }
        };
        add(i > 0, k - 1);
        add(i + 1 < nColumnsZ, k + 1);
        add(j > 0, k - nColumnsZ);
        add(j + 1 < nRowsZ, k + nColumnsZ);
        if (nCount > 0)
            heights[k] = dSum / nCount;
    };
    if (bBackward)
        std::for_each(filled.rbegin(), filled.rend(), relax);
    else
        std::for_each(filled.begin(), filled.end(), relax);
}

} // namespace

short CSDM::MakeDEMData(double dCellSize, IMXOperationProgress* pProgress)
{
    CMXNoProgress noProgress;
    IMXOperationProgress& progress = pProgress ? *pProgress : noProgress;
    m_strLastError.clear();
    m_bCancelled = false;
    std::vector<MXHeightPoint> input = std::move(m_arrInput);
    const CMXMBR area = m_mbrArea;
    const bool bAreaSet = m_bAreaSet;
    const std::string strBuildPath = m_strBuildPath;
    Init();
    if (!bAreaSet || !(dCellSize > 0.0) || !IsFinite(dCellSize)) {
        m_strLastError = "DEM을 만들 영역이 비어 있습니다.";
        return MX_SDM_FAILED;
    }
    // The cells tile the area exactly, each node at the centre of its cell as in a grid
    // file: the model's extent is the area, and the relief ends at its edges.
    const double w = area.GetWidth(), h = area.GetHeight();
    const int nColumns = CellsAlong(w, dCellSize, kMaxBuildSide), nRows = CellsAlong(h, dCellSize, kMaxBuildSide);
    if (nColumns == 0 || nRows == 0) {
        m_strLastError = "DEM 격자가 너무 큽니다. 셀 크기를 늘리십시오.";
        return MX_SDM_FAILED;
    }
    const double dCellX = w / nColumns, dCellY = h / nRows;

    MXBeginProgress(progress, "DEM을 만들고 있습니다.", 0, 100);
    // Moves the bar and asks for Cancel; false once the operator has cancelled.
    const auto carryOn = [&](int nPos) {
        progress.SetPos(nPos);
        m_bCancelled = m_bCancelled || progress.CheckCancelButton();
        return !m_bCancelled;
    };
    const auto stop = [&]() {
        progress.DestroyWindow();
        Init();
        if (m_bCancelled)
            m_strLastError = "DEM 만들기를 취소하였습니다.";
        return MX_SDM_FAILED;
    };
    if (!carryOn(0))
        return stop();

    const std::vector<CMXDelaunayVertex> samples = DistinctSamples(input, area);
    input.clear();
    input.shrink_to_fit();
    if (!carryOn(kSortedAt))
        return stop();
    progress.SetStatus("높이값의 삼각망을 만들고 있습니다.");
    std::vector<const CMXDelaunayVertex*> points;
    points.reserve(samples.size());
    for (const CMXDelaunayVertex& v : samples)
        points.push_back(&v);
    int nShown = kSortedAt;
    const std::vector<std::uint32_t> corners =
        CMXDelaunay::TriangleCorners(points, [&](std::size_t nDone, std::size_t nTotal) {
            const int nPos = kSortedAt + int(double(nDone) / double(nTotal) * (kTriangulatedAt - kSortedAt));
            if (nPos == nShown)
                return true;
            nShown = nPos;
            return carryOn(nPos);
        });
    if (m_bCancelled || !carryOn(kTriangulatedAt))
        return stop();
    if (corners.empty()) {
        m_strLastError = "높이값을 가진 점이 한 직선 위에 있지 않은 3개 이상이어야 DEM을 만들 수 있습니다.";
        return stop();
    }

    progress.SetStatus("격자의 높이를 계산하고 있습니다.");
    SetGrid(nColumns, nRows, area.m_vtMin.x + 0.5 * dCellX, area.m_vtMin.y + 0.5 * dCellY, dCellX, dCellY);
    const double x0 = m_dOriginX, y0 = m_dOriginY;
    const std::size_t nTriangles = corners.size() / 3;
    nShown = kTriangulatedAt;
    // Every node inside or on a triangle takes the plane through its corners.
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        const int nPos = kTriangulatedAt + int(t / 3 * (kInterpolatedAt - kTriangulatedAt) / nTriangles);
        if (nPos > nShown) {
            nShown = nPos;
            if (!carryOn(nPos))
                return stop();
        }
        const CMXDelaunayVertex& a = *points[corners[t]];
        const CMXDelaunayVertex& b = *points[corners[t + 1]];
        const CMXDelaunayVertex& c = *points[corners[t + 2]];
        const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (det == 0.0)
            continue;
        const double dMinX = std::min({a.x, b.x, c.x}), dMaxX = std::max({a.x, b.x, c.x});
        const double dMinY = std::min({a.y, b.y, c.y}), dMaxY = std::max({a.y, b.y, c.y});
        const int i0 = std::max(0, int(std::ceil((dMinX - x0) / dCellX)));
        const int i1 = std::min(nColumns - 1, int(std::floor((dMaxX - x0) / dCellX)));
        const int j0 = std::max(0, int(std::ceil((dMinY - y0) / dCellY)));
        const int j1 = std::min(nRows - 1, int(std::floor((dMaxY - y0) / dCellY)));
        constexpr double kOnEdge = 1e-12; // nodes on a shared edge belong to the first triangle
        for (int j = j0; j <= j1; ++j) {
            const double y = y0 + j * dCellY;
            const std::size_t base = std::size_t(j) * std::size_t(nColumns);
            for (int i = i0; i <= i1; ++i) {
                if (m_arrValid[base + std::size_t(i)])
                    continue;
                const double x = x0 + i * dCellX;
                // Barycentric weights of b and c; a takes the rest.
                const double wb = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / det;
                const double wc = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
                const double wa = 1.0 - wb - wc;
                if (wa < -kOnEdge || wb < -kOnEdge || wc < -kOnEdge)
                    continue;
                m_arrHeights[base + std::size_t(i)] = wa * a.x2 + wb * b.x2 + wc * c.x2;
                m_arrValid[base + std::size_t(i)] = 1;
            }
        }
    }
    // The samples' hull seldom reaches every corner of the area: the nodes outside it
    // take the nearest height, smoothed, so that the model covers the area to its edges.
    if (std::find(m_arrValid.begin(), m_arrValid.end(), std::uint8_t(1)) == m_arrValid.end()) {
        m_strLastError = "높이값을 가진 점들이 격자 한 칸보다 좁은 곳에 모여 있어 DEM을 만들 수 없습니다.";
        return stop();
    }
    if (!carryOn(kInterpolatedAt))
        return stop();
    const std::vector<std::uint32_t> filled =
        FillFromNearestNodes(m_arrHeights, m_arrValid, nColumns, nRows, dCellX, dCellY);
    for (int nPass = 0; nPass < kSmoothingPasses && !filled.empty(); ++nPass) {
        SmoothFilledNodes(m_arrHeights, filled, nColumns, nRows, nPass % 2 == 1);
        if (!carryOn(kInterpolatedAt + (kFilledAt - kInterpolatedAt) * nPass / kSmoothingPasses))
            return stop();
    }
    if (!carryOn(kFilledAt))
        return stop();

    progress.SetStatus("DEM 파일을 저장하고 있습니다.");
    m_strPath = strBuildPath.empty() ? std::string("DEM") : strBuildPath;
    m_bLoaded = 1;
    const bool bSaved = strBuildPath.empty() || SDMSave(strBuildPath, &progress, kFilledAt);
    if (m_bCancelled)
        return stop();
    progress.SetPos(100);
    progress.DestroyWindow();
    if (!bSaved)
        return MX_SDM_FAILED; // the model stays loaded; only the file is missing
    return MX_SDM_OK;
}

bool CSDM::Assign(int nColumns, int nRows, double dOriginX, double dOriginY, double dCellX, double dCellY,
                  const std::vector<double>& heights, const std::string& strPath)
{
    if (nColumns <= 0 || nRows <= 0 || heights.size() != std::size_t(nColumns) * std::size_t(nRows) ||
        !(dCellX > 0.0) || !(dCellY > 0.0) || !IsFinite(dOriginX) || !IsFinite(dOriginY))
        return false;
    Init();
    SetGrid(nColumns, nRows, dOriginX, dOriginY, dCellX, dCellY);
    for (std::size_t k = 0; k < heights.size(); ++k) {
        const bool bValid = IsFinite(heights[k]);
        m_arrHeights[k] = bValid ? heights[k] : 0.0;
        m_arrValid[k] = bValid ? 1 : 0;
    }
    m_strPath = strPath.empty() ? std::string("DEM") : strPath;
    m_bLoaded = 1;
    return true;
}

bool CSDM::IsValid(int i, int j) const
{
    if (!m_pHeights || i < 0 || j < 0 || i >= m_nColumns || j >= m_nRows)
        return false;
    return m_arrValid[std::size_t(j) * std::size_t(m_nColumns) + std::size_t(i)] != 0;
}

double CSDM::GetHeight(int i, int j) const
{
    return IsValid(i, j) ? m_pHeights[std::size_t(j) * std::size_t(m_nColumns) + std::size_t(i)] : 0.0;
}
