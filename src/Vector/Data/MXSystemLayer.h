#pragma once
// A system layer holds entities: a number (unique in the data set), a name (in practice
// the feature code), a description, drawing defaults and display switches. It belongs
// to a user layer (a layer group), which belongs to a data set.
//
// Destroying a system layer does not destroy its entities: the data set owns them
// through the layer and deletes them explicitly (DeleteEntityById,
// CMXSystemLayerList::DeleteAll).
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"

#include <cstdint>
#include <string>

class CMXRecordReader;
class CMXRecordWriter;
class CMXUserLayer;

// Bits of CMXSystemLayer::m_byFlags.
constexpr std::uint8_t MX_LAYER_FLAG_BYLAYER = 0x08;      // draw with the user layer's colours, type and width
constexpr std::uint8_t MX_LAYER_FLAG_FILL_POLYGON = 0x80; // polygons of the layer are drawn filled

// Colour of by-layer drawing when there is no layer to take it from.
constexpr std::uint32_t MX_COLOR_WHITE = 0xFFFFFF;

class CMXSystemLayer
{
public:
    CMXSystemLayer() { m_mxEntityList.KeepPlaces(); }
    CMXSystemLayer(const CMXSystemLayer&) = delete;
    CMXSystemLayer& operator=(const CMXSystemLayer&) = delete;

    bool IsByLayer() const { return (m_byFlags & MX_LAYER_FLAG_BYLAYER) != 0; }
    CMXSystemLayer& SetByLayer(bool bByLayer);
    bool IsFillPolygon() const { return (m_byFlags & MX_LAYER_FLAG_FILL_POLYGON) != 0; }
    CMXSystemLayer& SetFillPolygon(bool bFill);

    // Null clears.
    void SetName(const char* pszName);
    void SetDescription(const char* pszDescription);

    // Deletes the first entity of the layer with the id; returns 1.
    int DeleteEntityById(int nId);
    // Unlinks the first entity with the id without deleting it; returns 1 also when none.
    int RemoveEntityById(int nId);
    // Moves every entity of the layer (the layer's rectangle stays as it is).
    void MoveEntities(const CMXVertex& offset);

    // The user layer's colour when the by-layer bit is set (white without a user layer),
    // else the layer's own.
    std::uint32_t GetEffectiveLineColor() const;
    std::uint32_t GetEffectiveFillColor() const;

    // Whether the layer record of a file of this format version holds the visibility field.
    static bool HasVisibilityField(int nVersionMajor, int nVersionMinor);
    // Writes the record, always with the visibility field; MX_RESULT_SUCCESS.
    int Write(CMXRecordWriter& writer) const;
    // Reads the record of a file of the given format version (the visibility field only
    // from 2.1 on; older files leave the layer visible). The entity list is not touched.
    // MX_RESULT_FAILURE, with the layer unchanged and the reader where the record began,
    // when the record is not all there.
    int Read(CMXRecordReader& reader, int nVersionMajor, int nVersionMinor);

    short m_nLayerId = 0;
    short m_nUserLayerId = 0;
    std::uint32_t m_crLineColor = 255;
    std::uint32_t m_crFillColor = 0xFF00;
    int m_nLineType = 0;
    int m_nLineWidth = 1;
    std::uint8_t m_byFlags = 0;
    // Empty when absent.
    std::string m_pszName;
    std::string m_pszDescription;
    // The layer's entities in drawing order.
    CMXCursorList m_mxEntityList;
    CMXMBR m_mxMBR;
    // The owning user layer (not owned); set by the data set when the layer is added.
    CMXUserLayer* m_pUserLayer = nullptr;
    // Second display switch of the layer panels; not stored in the record.
    int m_bIndexView = 1;
    // Visibility: entities of a layer that is off are neither drawn nor picked.
    int m_bOn = 1;
};

// The system layers of a user layer, with a cursor. The list does not own its layers;
// DeleteAll and DeleteByNumber delete them.
class CMXSystemLayerList : public CMXCursorListOf<CMXSystemLayer*>
{
public:
    int AddTail(CMXSystemLayer* layer)
    {
        CMXCursorListOf::AddTail(layer);
        return 1;
    }
    // Layer at a 0-based index; null outside the list.
    CMXSystemLayer* GetAt(int nIndex) const;
    // Deletes every layer together with its entities and empties the list.
    void DeleteAll();
    // Deletes the first layer with the number (not its entities) and unlinks it; 1 also
    // when none.
    int DeleteByNumber(short nNumber);
    // Unlinks the first layer with the number; 1 also when none.
    int RemoveByNumber(short nNumber);
};
