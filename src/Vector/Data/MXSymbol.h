#pragma once
// A symbol definition: a drawing made of ordinary entities in the symbol's own
// coordinates, placed by placed-symbol entities at their insertion points (the origin
// goes on the insertion point). The symbol owns its entities.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"

#include <string>

class CMXEntity;
class CMXRecordReader;
class CMXRecordWriter;

class CMXSymbol
{
public:
    CMXSymbol() = default;
    CMXSymbol(const CMXSymbol&) = delete;
    CMXSymbol& operator=(const CMXSymbol&) = delete;
    // Deletes the entities of the drawing.
    ~CMXSymbol();

    // Null clears.
    void SetName(const char* pszName);
    void SetDescription(const char* pszDescription);

    // Recomputes the entity's rectangle and appends it to the drawing, which takes it
    // over; a null entity is ignored. The symbol's own rectangle is not changed.
    void AddEntity(CMXEntity* entity);

    // The symbol record with the drawing's entity records in list order;
    // MX_RESULT_SUCCESS. A stored symbol always has a name; one without is still written
    // readably, with the name length 0.
    int Write(CMXRecordWriter& writer) const;
    // Reads the symbol record and its entity records. MX_RESULT_FAILURE, with the symbol
    // unchanged and the reader where the record began, when the record is not all there
    // or holds an entity record of an unknown type (its length cannot be known, so
    // nothing after it could be read in step).
    int Read(CMXRecordReader& reader);

    // The frame of the drawing that a placed symbol maps onto the map: the union of its
    // entities' rectangles, widened to 2 units where it has no width or height. Empty
    // when the drawing has no entity.
    CMXMBR SourceFrame() const;
    // The point of the drawing that a placed symbol puts on its insertion point: the
    // origin, or the centre of the frame when no origin was ever set (an unset origin
    // would throw the symbol to the end of the number range).
    CMXVertex PlacementOrigin(const CMXMBR& frame) const;

    short m_nSymbolId = 0;
    // Unset (-DBL_MAX, -DBL_MAX, 0) when made.
    CMXVertex m_vtOrigin;
    // Empty when absent.
    std::string m_pszName;
    std::string m_pszDescription;
    // The drawing: entities of types 1 to 9 without layer pointers, owned by the symbol.
    CMXCursorList m_mxEntityList;
    // Extent member; not stored in the record and not kept up to date by the symbol.
    CMXMBR m_mxMBR;
};

// The data set's symbols, with a cursor and the next symbol number. The list does not own
// its symbols; DeleteById and DeleteAll delete them.
class CMXSymbolList : public CMXCursorListOf<CMXSymbol*>
{
public:
    // With bAssign the symbol first gets the next number; then it is appended. Returns 1.
    int Add(CMXSymbol* symbol, bool bAssign);
    // Symbol at a 0-based index; null outside the list.
    CMXSymbol* GetAt(int nIndex) const;
    // First symbol whose name equals the given one exactly; null when none. Moves the cursor.
    CMXSymbol* FindByName(const char* pszName);
    // First symbol with the number (compared as unsigned 16-bit); null when none. Moves
    // the cursor.
    CMXSymbol* FindById(short nNumber);
    // Deletes the first symbol with the number, with its entities; 1 also when none.
    int DeleteById(short nNumber);
    // Unlinks the first symbol with the number; returns 1.
    int RemoveById(short nNumber);
    // Deletes every symbol with its entities and empties the list.
    void DeleteAll();

    short m_nNextSymbolId = 0;
};
