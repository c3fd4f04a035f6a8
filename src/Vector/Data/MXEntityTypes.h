#pragma once
// The one place where entity type codes meet their classes: making an empty entity
// for a code read from a file, and destroying an entity by its code.
#include <memory>

class CMXEntity;
class CMXRecordReader;
class CMXVertex;
class CMXVertexList;

// An empty entity of the class the code names; null for a code without a class.
std::unique_ptr<CMXEntity> MXCreateEntity(int nType);

// Reads the entity record at the reader's position into a new entity of the class
// its type code names. MX_RESULT_FAILURE, with entity null and the reader where it
// was, for an unknown code or a damaged or truncated record.
int MXReadEntity(CMXRecordReader& reader, std::unique_ptr<CMXEntity>& entity);

// Destroys an entity whose type code names a class; true when it was destroyed. A null
// pointer and an entity of any other code are left alone (false).
bool MXDestroyEntity(CMXEntity* entity);

// The one point that places an entity of a type without a vertex list: a point's point,
// a placed symbol's or text's insertion point, a circle's, ellipse's or arc's centre.
// Null for every other type.
const CMXVertex* MXEntityPlacePoint(const CMXEntity& entity);

// The vertices that outline an entity: a line's vertex list, a polygon's outer ring. Null
// for every other type and for a polygon without rings.
const CMXVertexList* MXEntityOutline(const CMXEntity& entity);
