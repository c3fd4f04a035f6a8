#pragma once
// A user layer is a layer group: it carries the group's drawing defaults, keeps its
// system layers in order and points back to its data set.
//
// Destroying a user layer does not destroy its system layers; the data set deletes
// them explicitly (entities, then system layers, then user layers).
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXSystemLayer.h"

#include <cstdint>
#include <string>

class CMXRecordReader;
class CMXRecordWriter;
class CMXVectorEngine;

class CMXUserLayer
{
public:
    CMXUserLayer() = default;
    CMXUserLayer(const CMXUserLayer&) = delete;
    CMXUserLayer& operator=(const CMXUserLayer&) = delete;

    // Appends the layer to the group (its back pointer is set by the data set); returns 1.
    int AddSystemLayer(CMXSystemLayer* layer);
    // First system layer whose name equals the given one ignoring the case of A-Z; null
    // when none. Leaves the list's cursor alone.
    CMXSystemLayer* FindSystemLayerByName(const char* pszName) const;
    // First system layer with the number; null when none. Leaves the cursor alone.
    CMXSystemLayer* FindSystemLayerByNumber(short nNumber) const;
    // Deletes the group's system layer with the number (not its entities) and unlinks
    // it; returns 1.
    int DeleteSystemLayerByNumber(short nNumber);
    // Entities of all system layers together (moves the system layer list's cursor).
    int GetEntityCount();
    // Moves every entity of every system layer (no rectangle is updated).
    void MoveEntities(const CMXVertex& offset);

    // Null clears.
    void SetName(const char* pszName);
    void SetDescription(const char* pszDescription);

    // The user layer record; MX_RESULT_SUCCESS.
    int Write(CMXRecordWriter& writer) const;
    // MX_RESULT_FAILURE, with the layer unchanged and the reader where the record began,
    // when the record is not all there. The system layer list is not touched.
    int Read(CMXRecordReader& reader);

    short m_nLayerId = 0;
    std::uint32_t m_crLineColor = 255;
    std::uint32_t m_crFillColor = 0xFF00;
    int m_nLineType = 0;
    int m_nLineWidth = 1;
    // Empty when absent.
    std::string m_pszName;
    std::string m_pszDescription;
    CMXSystemLayerList m_mxSystemLayerList;
    CMXMBR m_mxMBR;
    // The data set the group belongs to (not owned); set by the data set.
    CMXVectorEngine* m_pVectorEngine = nullptr;
};

// The user layers of a data set, with a cursor. DeleteAll deletes the user layer
// objects only, not their system layers.
class CMXUserLayerList : public CMXCursorListOf<CMXUserLayer*>
{
public:
    int AddTail(CMXUserLayer* layer)
    {
        CMXCursorListOf::AddTail(layer);
        return 1;
    }
    // User layer at a 0-based index; null outside the list.
    CMXUserLayer* GetAt(int nIndex) const;
    void DeleteAll();
    // First user layer with the number, or (FindByName) whose name equals the given one
    // ignoring the case of A-Z; null when none. Both move the cursor.
    CMXUserLayer* FindById(short nNumber);
    CMXUserLayer* FindByName(const char* pszName);
};
