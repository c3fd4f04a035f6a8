#pragma once
// Reads an ASCII DXF drawing (release 12 to current) group by group. Open reads the
// whole file and checks its structure (every group code a number, every section
// ended), reads the header, the layer table and the blocks; the entities are then
// handed out one at a time, so that a large drawing is never held twice.
//
// Entities come as plain records that keep what the drawing says, flags included:
// POLYLINE, VERTEX and SEQEND stay separate records, as the file holds them. A record
// whose number is damaged (not wholly a number, not finite, beyond the coordinate
// limit) comes with its damage described; the rest of the file reads on. Names and
// texts are turned into UTF-8 by the drawing's $DWGCODEPAGE ("ANSI_1252" and the
// other code pages iconv knows), UTF-8 for "UTF-8" and for release 2007 (AC1021) and
// later, CP949 when the drawing names no code page or one iconv does not know. A byte
// that is no character of that code page is kept as its private-use stand-in (as the
// map readers keep one), so that writing the text back gives the same byte.
#include "Vector/Data/MXVertex.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One entity of a drawing, as read.
struct MXDxfEntity
{
    std::string kind;   // "LINE", "POLYLINE", "VERTEX", ... (group 0)
    std::string layer;  // group 8; "0" when absent
    std::string name;   // group 2: the block of an INSERT or BLOCK
    std::string text;   // group 1, cut before its first byte 0 or 1, at most 2048 bytes
    CMXVertex point[4]; // groups 10-13 / 20-23 / 30-33 (0 when absent)
    bool hasPoint[4] = {false, false, false, false};
    double real[10] = {};               // groups 40-49 as read (0 when absent; see Real)
    unsigned realSet = 0;               // bit i: group 40 + i was read
    double angle[2] = {};               // groups 50 and 51, in degrees as DXF holds them
    double elevation = 0.0;             // group 38
    int flags = 0;                      // group 70
    int integer[9] = {};                // groups 71-79 (a SPLINE's degree is 71)
    bool paperSpace = false;            // group 67 = 1
    bool invisible = false;             // group 60 = 1
    CMXVertex extrusion{0.0, 0.0, 1.0}; // groups 210, 220, 230: the normal of the entity's plane
    // LWPOLYLINE vertices (10, 20 pairs) or SPLINE control points (10, 20, 30).
    std::vector<CMXVertex> vertices;
    // LWPOLYLINE: the bulge (group 42) of the segment that starts at each vertex.
    std::vector<double> bulges;
    // SPLINE fit points (11, 21, 31), knots (40) and control point weights (41).
    std::vector<CMXVertex> fitPoints;
    std::vector<double> knots;
    std::vector<double> weights;
    std::size_t line = 0; // the line of the record's group 0
    // Why the record cannot be used ("줄 12: ..."): a value that is not wholly a number,
    // not finite or beyond the coordinate limit. Empty for a sound record.
    std::string damage;

    void Reset();
    // Group 40 + i when it was read, else the fallback.
    double Real(int nIndex, double dFallback) const { return (realSet >> nIndex) & 1U ? real[nIndex] : dFallback; }
};

struct MXDxfLayerEntry
{
    std::string name;
    int colour = 7; // AutoCAD colour index; negative for a layer that is off
    int flags = 0;  // group 70
};

// A block of the BLOCKS section: its BLOCK record, its entities and its ENDBLK.
struct MXDxfBlock
{
    std::string name;
    int flags = 0;
    std::vector<MXDxfEntity> entities;
};

class CMXCodePageDecoder;

class CMXDxfReader
{
public:
    CMXDxfReader();
    ~CMXDxfReader();
    CMXDxfReader(const CMXDxfReader&) = delete;
    CMXDxfReader& operator=(const CMXDxfReader&) = delete;

    // False with a message (which file, which line, why) when the file cannot be read,
    // is binary DXF, or is damaged in its structure: a group code that is not a number,
    // a group without its value, a section without its end, a header or table value
    // that is not the number its code needs.
    bool Open(const std::string& path, std::string& error);

    const std::vector<MXDxfLayerEntry>& Layers() const { return m_layers; }
    const std::vector<MXDxfBlock>& Blocks() const { return m_blocks; }
    const std::string& Version() const { return m_version; }
    bool IsUtf8() const { return m_bUtf8; }
    // The drawing's default text height ($TEXTSIZE; 2.5 when it names none), which a
    // TEXT of no height takes.
    double TextSize() const { return m_dTextSize; }

    // Hands every entity of the ENTITIES section to the function: model space first,
    // then paper space (group 67 = 1), each in file order; damaged records too, with
    // their damage. False with a message when the structure is damaged.
    bool ReadEntities(const std::function<void(const MXDxfEntity&)>& onEntity, std::string& error);

private:
    struct Group
    {
        int code = 0;
        std::string_view value;
        std::size_t line = 0; // of the code, counted from 1
    };
    // The group at the offset, and the offset after it. False at the end of the text
    // or with m_error set when the group is damaged.
    bool NextGroup(std::size_t& offset, Group& group);
    bool Fail(const Group& group, const char* pszWhy);
    // The operator's Cancel ended the reading: m_error says so; false.
    bool Stopped();
    bool ScanSections();
    bool ReadHeader(std::size_t offset, std::size_t end);
    bool ReadTables(std::size_t offset, std::size_t end);
    bool ReadBlocks(std::size_t offset, std::size_t end);
    // Reads the entity whose group 0 was just read; the offset then stands on the next
    // group 0.
    bool ReadEntity(std::string_view kind, std::size_t& offset, std::size_t end, MXDxfEntity& entity);
    bool SetGroup(const Group& group, MXDxfEntity& entity);
    bool ToReal(const Group& group, double& value);
    bool ToInt(const Group& group, int& value);
    // The value of an entity's group; a damaged one marks the record instead of failing.
    void EntityReal(const Group& group, MXDxfEntity& entity, double& value);
    void EntityInt(const Group& group, MXDxfEntity& entity, int& value);
    void ChooseCodePage(const std::string& codePage);
    std::string ToUtf8(std::string_view raw) const;

    std::string m_path;
    std::string m_text;
    std::string m_error;
    std::string m_version;
    bool m_bUtf8 = false;
    double m_dTextSize = 2.5;
    // The decoder of a code page other than CP949 and UTF-8; null for those two.
    std::unique_ptr<CMXCodePageDecoder> m_pDecoder;
    std::size_t m_nLine = 0; // lines before the next group
    std::size_t m_nEntitiesBegin = 0, m_nEntitiesEnd = 0;
    std::size_t m_nEntitiesLine = 0;
    std::vector<MXDxfLayerEntry> m_layers;
    std::vector<MXDxfBlock> m_blocks;
};
