// Coordinate conversion of a shapefile, file to file, through the transformation
// object of the coordinate library.
#include "Coordal/ITransformation.h"
#include "FileIO/SHP/MXShape.h"
#include "FileIO/SHP/MXShapefileSet.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXVertexList.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct ShapeObjectDeleter
{
    void operator()(SHPObject* object) const { SHPDestroyObject(object); }
};
using ShapeObject = std::unique_ptr<SHPObject, ShapeObjectDeleter>;

bool IsZType(int nType)
{
    return nType == MX_SHAPE_POINTZ || nType == MX_SHAPE_ARCZ || nType == MX_SHAPE_POLYGONZ;
}

// Converts one vertex of the shape; false when the object refuses it.
bool Convert(ITransformation& transformation, const SHPObject& shape, int i, CMXVertex& out)
{
    out = CMXVertex(0.0, 0.0, 0.0);
    if (IsZType(shape.nSHPType))
        return transformation.Transformation3D(shape.padfX[i], shape.padfY[i], shape.padfZ ? shape.padfZ[i] : 0.0,
                                               &out.x, &out.y, &out.z) == S_OK;
    return transformation.Transformation2D(shape.padfX[i], shape.padfY[i], &out.x, &out.y) == S_OK;
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int CMXShape::TransformFile(const std::string& sourcePath, ITransformation* transformation)
{
    m_nRefusedPoints = 0;
    if (!transformation)
        return 0;
    // The index is checked against its header before shapelib reads what it claims.
    if (const std::string problem = MXShapeIndexProblem(sourcePath); !problem.empty()) {
        MXMessageBox(problem, std::string(), MXPromptIcon::Warning);
        return 0;
    }
    SHPHandle hSource = SHPOpen(sourcePath.c_str(), "rb");
    if (!hSource) {
        MXMessageBox("'" + sourcePath + "'파일을 여는데 실패했습니다.", std::string(), MXPromptIcon::Warning);
        return 0;
    }
    int nRecords = 0;
    int nType = 0;
    SHPGetInfo(hSource, &nRecords, &nType, nullptr, nullptr);
    std::string folder = m_strOutputFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string outputPath = folder + "/" + FileNameOf(sourcePath);
    // The output of each run is new: a second run replaces the first's file.
    CMXShapefileSet files(outputPath, std::string());
    if (!files.CreateShapes(nType)) {
        SHPClose(hSource);
        MXMessageBox("'" + outputPath + "'파일을 만들 수 없습니다.", std::string(), MXPromptIcon::Error);
        return 0;
    }
    std::vector<int> badRecords;
    std::vector<int> otherTypeRecords;
    for (int n = 0; n < nRecords; ++n) {
        ShapeObject shape(SHPReadObject(hSource, n));
        bool bWritten = false;
        int nRefusedHere = 0;
        // Every vertex is offered, so that each refused point is counted.
        const auto convert = [&](int i, CMXVertex& v) {
            const bool ok = Convert(*transformation, *shape, i, v);
            nRefusedHere += ok ? 0 : 1;
            return ok;
        };
        // A record of another type than the file's (its index says one type, the record
        // another) cannot be written into a file of the index's type: it keeps its place
        // as a null shape and is told.
        const bool bOtherType = shape && shape->nSHPType != MX_SHAPE_NULL && shape->nSHPType != nType;
        if (bOtherType)
            otherTypeRecords.push_back(n);
        // A record with a coordinate that is no usable number is not converted.
        const bool bUsable = shape && !bOtherType && shape->nVertices > 0 && MXShapeHasUsableCoordinates(*shape);
        if (shape && !bOtherType && shape->nVertices > 0 && !bUsable)
            badRecords.push_back(n);
        if (bUsable) {
            const bool bZ = IsZType(shape->nSHPType);
            switch (shape->nSHPType) {
            case MX_SHAPE_POINT:
            case MX_SHAPE_POINTZ: {
                CMXVertex v;
                if (convert(0, v))
                    bWritten = bZ ? WritePointZ(files.Shapes(), v) : WritePoint(files.Shapes(), v);
                break;
            }
            case MX_SHAPE_ARC:
            case MX_SHAPE_ARCZ: {
                // Each part stays a part: joined into one they would gain a segment
                // between them that the data does not have.
                std::vector<CMXVertexList> lists;
                CMXVertex v;
                for (const auto& [first, last] : MXShapePartRanges(*shape)) {
                    lists.emplace_back();
                    for (int i = first; i < last; ++i)
                        if (convert(i, v))
                            lists.back().AddVertex(v);
                }
                std::vector<const CMXVertexList*> parts;
                for (const CMXVertexList& list : lists)
                    parts.push_back(&list);
                if (nRefusedHere == 0 && !parts.empty())
                    bWritten = WriteParts(files.Shapes(), shape->nSHPType, parts);
                break;
            }
            case MX_SHAPE_POLYGON:
            case MX_SHAPE_POLYGONZ: {
                CMXPolygon polygon;
                for (const auto& [first, last] : MXShapePartRanges(*shape)) {
                    auto ring = std::make_unique<CMXVertexList>();
                    CMXVertex v;
                    for (int i = first; i < last; ++i)
                        if (convert(i, v))
                            ring->AddVertex(v);
                    // An open part is closed with its converted first vertex.
                    if (shape->padfX[last - 1] != shape->padfX[first] || shape->padfY[last - 1] != shape->padfY[first])
                        if (Convert(*transformation, *shape, first, v))
                            ring->AddVertex(v);
                    polygon.m_ringList.push_back(std::move(ring));
                }
                if (nRefusedHere == 0 && !polygon.m_ringList.empty())
                    bWritten = bZ ? WritePolygonZ(files.Shapes(), polygon) : WritePolygon(files.Shapes(), polygon);
                break;
            }
            default:
                break;
            }
        }
        m_nRefusedPoints += nRefusedHere;
        // A record that gives no shape stays as a null shape, so the source's .dbf
        // copied beside the output still pairs with it.
        if (!bWritten) {
            MXWriteNullShape(files.Shapes());
        }
    }
    SHPClose(hSource);
    if (!files.Commit()) {
        MXMessageBox("'" + outputPath + "'파일을 저장하지 못했습니다.", std::string(), MXPromptIcon::Error);
        return 0;
    }
    const auto places = [](const std::vector<int>& records) {
        std::string text;
        for (std::size_t i = 0; i < records.size() && i < 10; ++i)
            text += (i ? ", " : "") + std::to_string(records[i] + 1);
        return text + (records.size() > 10 ? ", ..." : "");
    };
    if (!badRecords.empty())
        MXMessageBox(sourcePath + "\n좌표가 수가 아니거나 1e12를 넘는 레코드 " + std::to_string(badRecords.size()) +
                         "개는 빈 도형으로 저장했습니다 (레코드 " + places(badRecords) + ").",
                     std::string(), MXPromptIcon::Warning);
    if (!otherTypeRecords.empty())
        MXMessageBox(sourcePath + "\n파일의 형식(" + std::to_string(nType) + ")과 다른 형식의 레코드 " +
                         std::to_string(otherTypeRecords.size()) + "개는 빈 도형으로 저장했습니다 (레코드 " +
                         places(otherTypeRecords) + ").",
                     std::string(), MXPromptIcon::Warning);
    if (m_nRefusedPoints > 0)
        MXMessageBox(outputPath + "\n좌표를 변환할 수 없는 점이 " + std::to_string(m_nRefusedPoints) +
                         "개 있어, 그 점이 속한 도형은 빈 도형으로 저장했습니다.",
                     std::string(), MXPromptIcon::Warning);
    return 1;
}
