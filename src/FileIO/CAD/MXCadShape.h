#pragma once
// What a drawing's record draws, in world coordinates (or a block's own), before it
// becomes an entity of the data model: points, polylines whose segments may bend,
// circles and ellipses, splines, texts and solids. A shape can be moved by any
// placement without loss (a block inside a block); MakeEntity then gives the data
// model's entity, stroking within the chord tolerance what it cannot hold exactly.
#include "FileIO/CAD/MXCadGeometry.h"
#include "Vector/Data/MXVertex.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMXEntity;
class CMXLine;
struct MXDxfEntity;

enum class MXCadShapeKind
{
    Point,
    Path,  // points, each segment straight or bent (arcs)
    Curve, // a circle, ellipse or their arc
    Spline,
    Text,  // at points[0]
    Solid, // the four corners in the file's order
};

struct MXCadShape
{
    MXCadShapeKind kind = MXCadShapeKind::Point;
    std::string layer; // the drawing layer of the record that drew it
    std::vector<CMXVertex> points;
    // Path: arcs[i], when set, bends the segment from points[i] to points[i + 1].
    std::vector<std::optional<MXCadEllipseArc>> arcs;
    MXCadEllipseArc curve;
    MXCadSpline spline;
    // Text: the string, the directions of its baseline and of its height (length 1),
    // the height and the width factor; a placement turns and scales them.
    std::string text;
    CMXVertex baseline{1.0, 0.0, 0.0};
    CMXVertex up{0.0, 1.0, 0.0};
    double dHeight = 0.0;
    double dWidthFactor = 1.0;
    // The text alignment byte (MXTextAlignment) of the drawing's justification: points[0]
    // is the point the text is justified to.
    std::uint8_t byAlignment = 0x88;

    void Transform(const MXCadAffine& map);
    // The entity of a point, path, curve, spline or solid (texts need a text style: the
    // caller makes them); null when it has nothing to show.
    std::unique_ptr<CMXEntity> MakeEntity(double dTolerance) const;
    // The direction of the text's baseline in degrees, 0 to 360.
    double TextAngle() const;
};

// Turns a drawing's records into shapes, one record after the other; POLYLINE, VERTEX
// and SEQEND records make one shape at the SEQEND.
class CMXDxfShapeBuilder
{
public:
    // Inside a block a closed POLYLINE always gets its first vertex again, and
    // LWPOLYLINE vertices keep their full precision (in model space they are rounded to
    // four places).
    explicit CMXDxfShapeBuilder(bool bInBlock) : m_bInBlock(bInBlock) {}

    // Appends the shapes of the record. False when the program imports no entity of the
    // record's kind (INSERT is the caller's).
    bool Add(const MXDxfEntity& record, std::vector<MXCadShape>& out);
    // Drops the polyline being collected (a record of it was damaged).
    void DiscardPolyline() { m_pending.reset(); }

private:
    void AddPolylineRecord(const MXDxfEntity& record, std::vector<MXCadShape>& out);
    void AddLwPolyline(const MXDxfEntity& record, std::vector<MXCadShape>& out) const;
    bool AddSpline(const MXDxfEntity& record, std::vector<MXCadShape>& out) const;

    struct Pending
    {
        MXCadShape shape;
        std::vector<double> bulges;
        MXCadAffine toWorld;
        double dElevation = 0.0;
        bool bClosed = false;
        bool bPlan = false; // a 2D polyline: vertices in object coordinates, with bulges
        // A polyface mesh: its vertices, and its faces as 1-based vertex numbers (a
        // negative number marks an invisible edge; the vertex is the same).
        bool bPolyface = false;
        std::vector<CMXVertex> meshVertices;
        std::vector<std::vector<int>> faces;
    };
    std::optional<Pending> m_pending;
    bool m_bInBlock;
};

// The whole path as the vertices of a line: bent segments stroked within the tolerance.
void MXStrokePath(const MXCadShape& path, double dTolerance, std::vector<CMXVertex>& out);
