#pragma once
// The common part of every map feature: identity, layer membership, drawing style,
// type code, bounding rectangle, owning layer and UFID, and the 71-byte record
// header that starts every entity record.
//
// The type code is fixed by the class (files store it and callers switch on it), so
// a caller that has checked GetType() may cast to the class the code names. Every
// entity has one owner - a layer, a symbol or an undo record - which deletes it
// through the virtual destructor (MXDestroyEntity).
#include "Vector/Data/MXMBR.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CMXCursorList;
class CMXEntity;
class CMXRecordReader;
class CMXRecordWriter;
class CMXSystemLayer;
class CMXVertexList;

// Where a list that keeps places (a system layer's) holds the entity: that list's stamp
// and the entity's node in it. Only the list writes it; a stamp of 0 or of another list
// means no place is known. Copying an entity copies no place: the copy is linked nowhere.
struct CMXListPlace
{
    CMXListPlace() = default;
    CMXListPlace(const CMXListPlace&) {}
    CMXListPlace& operator=(const CMXListPlace&) { return *this; }

    std::uint64_t nStamp = 0;
    std::list<CMXEntity*>::iterator itNode;
};

// Type codes stored in entity records.
enum MXEntityType : int
{
    MX_ENTITY_NONE = 0,
    MX_ENTITY_POINT = 1,
    MX_ENTITY_LINE = 2,
    MX_ENTITY_POLYGON = 3,
    MX_ENTITY_SYMBOL = 4,
    MX_ENTITY_TEXT = 5,
    MX_ENTITY_CIRCLE = 6,
    MX_ENTITY_ELLIPSE = 7,
    MX_ENTITY_ARC = 8,
    MX_ENTITY_USER_STYLE_LINE = 9,
};

// Bit of m_byFlags: the entity draws with its layer's colour, line type and width.
constexpr std::uint8_t MX_ENTITY_FLAG_BYLAYER = 0x08;
// Size of the record header shared by all entity types.
constexpr std::size_t MX_ENTITY_HEADER_SIZE = 71;

class CMXEntity
{
public:
    // Type code 0: an entity of no type (it writes its header alone).
    CMXEntity();
    CMXEntity& operator=(const CMXEntity&) = delete;
    virtual ~CMXEntity();

    // A copy of the same type (copy-constructor semantics, so without the id).
    virtual std::unique_ptr<CMXEntity> Clone() const;

    bool IsByLayer() const { return (m_byFlags & MX_ENTITY_FLAG_BYLAYER) != 0; }
    CMXEntity& SetByLayer(bool bByLayer);
    int GetType() const { return m_nType; }

    // Header, then the body of the type; MX_RESULT_SUCCESS.
    int Write(CMXRecordWriter& writer) const;
    // Reads the 71 header bytes into the members. Fails with MX_RESULT_FAILURE, changing
    // nothing, when the bytes are not there or the record is of another type.
    int ReadHeader(CMXRecordReader& reader);
    // Reads the whole record (header and body). On failure the entity is unchanged and
    // the reader stands where the record began.
    int Read(CMXRecordReader& reader);

    // Recomputes the rectangle and what derives from the geometry (a line's length, a
    // polygon's area) as the type defines it.
    void UpdateMBR();
    // The style to draw with: the entity's own line colour, type and width, or, when it
    // is by-layer, those its system layer resolves (white, type 0, width 1 without a
    // layer). Entities have no fill colour of their own: the layer's, white without one.
    std::uint32_t GetEffectiveLineColor() const;
    std::uint32_t GetEffectiveFillColor() const;
    int GetEffectiveLineType() const;
    int GetEffectiveLineWidth() const;

    // Moves every coordinate of the entity and both corners of its rectangle.
    virtual void OffsetByVertex(const CMXVertex& offset);

    // The body of the type's record; nothing for an entity of no type.
    virtual void WriteBody(CMXRecordWriter& writer) const;

    // Spatial relations to another entity through GEOS; false also when either entity
    // gives no geometry (a line of one vertex, a type without one). These and the
    // operations below are defined beside the GEOS bridge (GeoProcess/MXEntityRelations.cpp).
    bool Equals(const CMXEntity& other) const;
    bool Disjoint(const CMXEntity& other) const;
    bool Intersects(const CMXEntity& other) const;
    bool Touches(const CMXEntity& other) const;
    bool Crosses(const CMXEntity& other) const;
    bool Within(const CMXEntity& other) const;
    bool Contains(const CMXEntity& other) const;
    bool Overlaps(const CMXEntity& other) const;
    // Operations through GEOS: true with out = a new list of new entities made from the
    // result (the caller owns list and entities); false with out null on failure.
    bool Buffer(double dDistance, int nQuadrantSegments, std::unique_ptr<CMXCursorList>& out) const;
    bool ConvexHull(std::unique_ptr<CMXCursorList>& out) const;
    bool Intersection(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const;
    // This entity minus the other.
    bool Difference(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const;
    bool SymDifference(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const;
    bool Union(const CMXEntity& other, std::unique_ptr<CMXCursorList>& out) const;

    int m_nId = 0;
    short m_nLayerId = 0;
    std::uint8_t m_byFlags = MX_ENTITY_FLAG_BYLAYER;
    std::uint32_t m_crLineColor = 255;
    int m_nLineType = 0;
    int m_nLineWidth = 1;
    CMXMBR m_mxMBR;
    // The system layer holding the entity (not owned); null for symbol and free entities.
    CMXSystemLayer* m_pSystemLayer = nullptr;
    std::string m_strUFID;
    // Kept by the system layer's list, so that unlinking an entity does not walk the layer.
    CMXListPlace m_place;

protected:
    explicit CMXEntity(int nType);
    // Copies everything but the id: a copy gets its own id when it joins a data set.
    // Only a type copies its base, so that no plain entity ever carries a type's code.
    CMXEntity(const CMXEntity& other);

    // Reads the body into the entity only when all of it was there; false otherwise,
    // with the entity unchanged.
    virtual bool ReadBody(CMXRecordReader& reader);
    // What UpdateMBR does for the type.
    virtual void UpdateByType();

    // Both rectangle corners moved, z included.
    void OffsetMBR(double dX, double dY, double dZ);
    // The rectangle of the vertices' x and y (empty for none); z of both corners 0.
    void SetMBRFromVertices(const CMXVertexList& vertices);

private:
    int m_nType = MX_ENTITY_NONE;
};
