#pragma once
// The elements a user line style repeats along a line: strokes (a dash pattern),
// symbols (a symbol definition placed along the line) and texts. Elements are told
// apart by their kind, which is stored in their records.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXTextBox.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMXRecordReader;
class CMXRecordWriter;
class CMXSymbol;

enum MXLineStyleElementKind : std::int16_t
{
    MX_ELEMENT_STROKE = 1,
    MX_ELEMENT_SYMBOL = 2,
    MX_ELEMENT_TEXT = 3,
};

class CMXLineStyleElement
{
public:
    virtual ~CMXLineStyleElement() = default;

    // A copy of the same kind.
    virtual std::unique_ptr<CMXLineStyleElement> Clone() const = 0;

    std::int16_t GetKind() const { return m_nKind; }
    // Null clears.
    void SetName(const char* pszName);

    // By kind: a stroke recomputes its rectangle and length from its working vertices, a
    // symbol extends its rectangle by its base point, a text computes its box.
    void UpdateMBR() { UpdateByKind(); }
    // Moves the element's geometry (base point or working vertices) and both corners of
    // its rectangle, z included.
    virtual void Offset(double dX, double dY, double dZ) = 0;
    void OffsetByVertex(const CMXVertex& offset) { Offset(offset.x, offset.y, offset.z); }

    // The kind, the common part and the body of the kind (strokes in the 16-bit form).
    void Write(CMXRecordWriter& writer) const;
    // Reads the common part that follows the kind (the caller read the kind to choose
    // the class). MX_RESULT_FAILURE, with the element unchanged and the reader where it
    // was, when the bytes are not all there.
    int ReadBase(CMXRecordReader& reader);

    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    // Empty when absent.
    std::string m_pszName;
    // Id within the style, handed out by the element list.
    std::int32_t m_nElementId = 0;
    std::int16_t m_nKind = 0;
    // Bounding rectangle in the pattern's coordinates; empty when made.
    CMXMBR m_mxMBR;

protected:
    explicit CMXLineStyleElement(std::int16_t nKind) : m_nKind(nKind) {}
    CMXLineStyleElement(const CMXLineStyleElement&) = default;
    CMXLineStyleElement& operator=(const CMXLineStyleElement&) = default;

    virtual void WriteBody(CMXRecordWriter& writer) const = 0;
    virtual void UpdateByKind() = 0;
    void OffsetMBR(double dX, double dY, double dZ);
};

// Kind 1: a dash pattern of signed lengths.
class CMXLineStyleDash : public CMXLineStyleElement
{
public:
    CMXLineStyleDash() : CMXLineStyleElement(MX_ELEMENT_STROKE) {}
    CMXLineStyleDash(const CMXLineStyleDash&) = default;
    CMXLineStyleDash& operator=(const CMXLineStyleDash&) = default;
    std::unique_ptr<CMXLineStyleElement> Clone() const override;

    // Appends a working vertex and extends the rectangle by it; MX_RESULT_SUCCESS.
    int AddVertex(double dX, double dY, double dZ);
    // Sum of the 2D distances between consecutive working vertices.
    void UpdateLength();
    // The rectangle of the working vertices' x and y (empty for none).
    void UpdateMBR();
    // Sum of the absolute values of the entries, each truncated toward zero.
    double GetDashTotal() const;
    void Offset(double dX, double dY, double dZ) override;

    // Read after ReadBase: entries as 16-bit integers (ReadOld) or doubles (Read).
    // MX_RESULT_FAILURE, element unchanged and reader where it was, when not all there.
    int ReadOld(CMXRecordReader& reader);
    int Read(CMXRecordReader& reader);

    // The pattern entries (signed lengths); at most 65535 of them are stored.
    std::vector<double> m_pdDashes;
    double m_dLength = 0.0;
    // Working geometry while drawing; never stored.
    CMXVertexList m_mxVertices;

protected:
    // The 16-bit form: each entry truncated toward zero and held to -32768 .. 32767.
    void WriteBody(CMXRecordWriter& writer) const override;
    void UpdateByKind() override;

private:
    int ReadForm(CMXRecordReader& reader, bool bDoubleForm);
};

// Kind 2: a symbol definition placed along the line.
class CMXLineStyleSymbol : public CMXLineStyleElement
{
public:
    CMXLineStyleSymbol() : CMXLineStyleElement(MX_ELEMENT_SYMBOL) {}
    CMXLineStyleSymbol(const CMXLineStyleSymbol&) = default;
    CMXLineStyleSymbol& operator=(const CMXLineStyleSymbol&) = default;
    std::unique_ptr<CMXLineStyleElement> Clone() const override;

    // From the symbol: the union R of its entities' rectangles (each recomputed first),
    // scaled about the origin and placed at the base point: from (P - (origin - R.min) x s)
    // to (P + (R.max - origin) x s) in x and y, z the z range of R. Rotation is not
    // applied. A symbol without entities leaves the rectangle empty.
    using CMXLineStyleElement::UpdateMBR;
    void UpdateMBR(const CMXSymbol& symbol);
    void Offset(double dX, double dY, double dZ) override;

    // ReadBase, then the body; as for the stroke.
    int Read(CMXRecordReader& reader);

    std::int16_t m_nSymbolId = 0;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    int m_nRotation = 0;
    // Unset (-DBL_MAX, -DBL_MAX, 0) when made.
    CMXVertex m_vtPoint;

protected:
    void WriteBody(CMXRecordWriter& writer) const override;
    void UpdateByKind() override { m_mxMBR.Extend(m_vtPoint); }
};

// Kind 3: a short text placed along the line.
class CMXLineStyleText : public CMXLineStyleElement
{
public:
    CMXLineStyleText() : CMXLineStyleElement(MX_ELEMENT_TEXT) {}
    CMXLineStyleText(const CMXLineStyleText&) = default;
    CMXLineStyleText& operator=(const CMXLineStyleText&) = default;
    std::unique_ptr<CMXLineStyleElement> Clone() const override;

    // Null clears.
    void SetText(const char* pszText);
    void SetFontName(const char* pszFontName);
    std::uint8_t GetAlignment() const { return m_byAlignment; }
    void SetAlignment(std::uint8_t byAlignment) { m_byAlignment = byAlignment; }

    void Offset(double dX, double dY, double dZ) override;

    // ReadBase, then the body; as for the stroke.
    int Read(CMXRecordReader& reader);

    int m_nRotation = 0;
    std::uint8_t m_byAlignment = MX_TEXT_ALIGN_H_CENTER | MX_TEXT_ALIGN_V_CENTER;
    // Unset (-DBL_MAX, -DBL_MAX, 0) when made.
    CMXVertex m_vtPoint;
    // Empty when absent.
    std::string m_pszText;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    std::string m_pszFontName;

protected:
    void WriteBody(CMXRecordWriter& writer) const override;
    // The text box (UpdateMBR): width = CP949 bytes x height x 0.65, height = m_dHeight,
    // placed by the alignment, turned by the rotation and moved to the base point.
    void UpdateByKind() override;
};

// The elements of a style in order, with a cursor and the next element id. The list does
// not own its elements: DeleteById and DeleteAll delete them, and the style that holds
// the list deletes its elements when it is destroyed.
class CMXLineStyleElementList : public CMXCursorListOf<CMXLineStyleElement*>
{
public:
    // Appends the element and gives it the next id.
    void Add(CMXLineStyleElement* element);
    // Appends the element keeping its id; the next id is raised above it.
    void AddKeepingId(CMXLineStyleElement* element);
    // Element at a 0-based position; null outside the list.
    CMXLineStyleElement* GetAt(int nIndex) const;
    // Puts the element at the position and returns the one that was there; null and no
    // change outside the list.
    CMXLineStyleElement* ReplaceAt(int nIndex, CMXLineStyleElement* element);
    // Appends every pointer of the other list (the elements are then in both lists, and
    // only one of them may delete them); returns 1.
    int AppendFrom(const CMXLineStyleElementList& other);
    // Deletes the first element with the id and unlinks it.
    void DeleteById(std::int32_t nId);
    // Unlinks the first element with the id: MX_RESULT_SUCCESS, or MX_RESULT_FAILURE when none.
    int RemoveById(std::int32_t nId);
    // Unlinks every occurrence of the pointer; returns 1.
    int Remove(CMXLineStyleElement* element);
    // Deletes every element and empties the list.
    void DeleteAll();

    std::int32_t m_nNextElementId = 0;
};

// Reads one element record (kind, common part, body; strokes in the 16-bit form unless
// bDoubleForm). MX_RESULT_FAILURE, with element null and the reader where it was, for a
// kind other than 1, 2 or 3 or a record that is not all there.
int MXReadLineStyleElement(CMXRecordReader& reader, bool bDoubleForm, std::unique_ptr<CMXLineStyleElement>& element);
