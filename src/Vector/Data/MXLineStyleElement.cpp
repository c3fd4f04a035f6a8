/*
 * Stores, loads, measures and moves the strokes, symbols and texts that make up a line style, and
 * keeps them in a list that hands out their ids. A record is the kind, a common part and a body.
 * Write puts out all three, while MXReadLineStyleElement reads the kind, picks the class and
 * leaves the rest to that class's Read, which goes through ReadWhole to ReadBase and the body.
 * Each reading level puts the reader back to where it started itself, so a failure surfaces with
 * nothing half read.
 */
#include "Vector/Data/MXLineStyleElement.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXListAccess.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolPlacement.h"
#include "Vector/Data/MXVertexListMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// ReadBase and then the body into a fresh element, which replaces the target only when
// everything was there.
template <typename Element, typename ReadBody>
int ReadWhole(Element& target, CMXRecordReader& reader, ReadBody readBody)
{
    // This is the position after the kind, which the caller has already consumed.
    const std::size_t start = reader.GetOffset();
    Element read;
    if (read.ReadBase(reader) != MX_RESULT_SUCCESS || !readBody(read, reader)) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    // The assignment replaces every member, so a stroke also loses its working vertices, which are
    // not in the record.
    target = read;
    return MX_RESULT_SUCCESS;
}

// An entry of the 16-bit form: truncated toward zero and held to the 16-bit range.
std::int16_t DashEntry16(double dEntry)
{
    // clamp lets NaN through, and converting NaN to an integer is undefined. For other values
    // 40000.7 becomes 32767 and -3.9 becomes -3.
    if (std::isnan(dEntry))
        return 0;
    const double dWhole = std::trunc(std::clamp(dEntry, -32768.0, 32767.0));
    return static_cast<std::int16_t>(dWhole);
}

} // namespace

// ---- Common part ----

void CMXLineStyleElement::SetName(const char* pszName)
{
    m_pszName = pszName ? pszName : "";
}

void CMXLineStyleElement::OffsetMBR(double dX, double dY, double dZ)
{
    m_mxMBR.m_vtMin.Offset(dX, dY, dZ);
    m_mxMBR.m_vtMax.Offset(dX, dY, dZ);
}

void CMXLineStyleElement::Write(CMXRecordWriter& writer) const
{
    // The kind must come first, because a reader needs it to choose the class before ReadBase can
    // run. The fields after it must keep the order in which ReadBase takes them.
    writer.WriteInt16(m_nKind);
    writer.WriteDouble(m_dOffsetX);
    writer.WriteDouble(m_dOffsetY);
    writer.WriteInt32(m_nElementId);
    writer.WriteMBR(m_mxMBR);
    writer.WriteOptionalCountedString(m_pszName);
    WriteBody(writer);
}

int CMXLineStyleElement::ReadBase(CMXRecordReader& reader)
{
    const std::size_t start = reader.GetOffset();
    double dOffsetX = 0.0;
    double dOffsetY = 0.0;
    std::int32_t nId = 0;
    CMXMBR mbr;
    std::string name;
    // Everything is read into locals first, so a record that ends early changes no member.
    if (!reader.ReadDouble(dOffsetX) || !reader.ReadDouble(dOffsetY) || !reader.ReadInt32(nId) ||
        !reader.ReadMBR(mbr) || !reader.ReadOptionalCountedString(name)) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    m_dOffsetX = dOffsetX;
    m_dOffsetY = dOffsetY;
    m_nElementId = nId;
    m_mxMBR = mbr;
    m_pszName = std::move(name);
    return MX_RESULT_SUCCESS;
}

// ---- Stroke ----

std::unique_ptr<CMXLineStyleElement> CMXLineStyleDash::Clone() const
{
    return std::make_unique<CMXLineStyleDash>(*this);
}

int CMXLineStyleDash::AddVertex(double dX, double dY, double dZ)
{
    m_mxVertices.AddXYZ(dX, dY, dZ);
    // Only the rectangle follows the new vertex; m_dLength waits for UpdateLength.
    m_mxMBR.ExtendXY(dX, dY);
    return MX_RESULT_SUCCESS;
}

void CMXLineStyleDash::UpdateLength()
{
    m_dLength = MXVertexListLength2D(m_mxVertices);
}

void CMXLineStyleDash::UpdateMBR()
{
    m_mxMBR = MXVertexListMBR(m_mxVertices);
}

void CMXLineStyleDash::UpdateByKind()
{
    // Both values come from the working vertices alone. A stroke just read has none, so calling
    // this replaces its stored rectangle and length with those of an empty list.
    UpdateMBR();
    UpdateLength();
}

double CMXLineStyleDash::GetDashTotal() const
{
    // Summed wide: a narrow sum of long patterns would wrap to a negative length.
    double dTotal = 0.0;
    // Infinite and NaN entries are skipped, as one of them would spoil the whole sum. The entries
    // 5.9, -3.2 and infinity give 5 + 3 = 8.
    for (double dEntry : m_pdDashes)
        if (std::isfinite(dEntry))
            dTotal += std::fabs(std::trunc(dEntry));
    return dTotal;
}

void CMXLineStyleDash::Offset(double dX, double dY, double dZ)
{
    m_mxVertices.Move(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXLineStyleDash::WriteBody(CMXRecordWriter& writer) const
{
    // The count field has 16 bits: without the limit, 70000 entries would be announced as 4464.
    // The loop uses the same limited count, so the count and the entries that follow agree.
    const std::size_t nCount = std::min<std::size_t>(m_pdDashes.size(), std::numeric_limits<std::uint16_t>::max());
    writer.WriteUInt16(static_cast<std::uint16_t>(nCount));
    for (std::size_t i = 0; i < nCount; ++i)
        writer.WriteInt16(DashEntry16(m_pdDashes[i]));
    writer.WriteDouble(m_dLength);
}

int CMXLineStyleDash::ReadOld(CMXRecordReader& reader)
{
    return ReadForm(reader, false);
}

int CMXLineStyleDash::Read(CMXRecordReader& reader)
{
    return ReadForm(reader, true);
}

int CMXLineStyleDash::ReadForm(CMXRecordReader& reader, bool bDoubleForm)
{
    return ReadWhole(*this, reader, [bDoubleForm](CMXLineStyleDash& read, CMXRecordReader& r) {
        std::uint16_t nCount = 0;
        // An entry takes 8 bytes as a double or 2 as an integer. The check runs before the resize
        // and covers all entries, so the reads in the loop need no test; only the length after
        // them can still be cut off.
        if (!r.ReadUInt16(nCount) || !r.HasRoomFor(nCount, bDoubleForm ? 8 : 2))
            return false;
        read.m_pdDashes.resize(nCount);
        for (double& dEntry : read.m_pdDashes) {
            if (bDoubleForm) {
                r.ReadDouble(dEntry);
            } else {
                std::int16_t nEntry = 0;
                r.ReadInt16(nEntry);
                dEntry = nEntry;
            }
        }
        return r.ReadDouble(read.m_dLength);
    });
}

// ---- Symbol ----

std::unique_ptr<CMXLineStyleElement> CMXLineStyleSymbol::Clone() const
{
    return std::make_unique<CMXLineStyleSymbol>(*this);
}

void CMXLineStyleSymbol::UpdateMBR(const CMXSymbol& symbol)
{
    // Emptied first, so the early return below leaves an empty rectangle and not the previous one.
    m_mxMBR.SetEmpty();
    CMXMBR extent;
    bool bAny = false;
    for (CMXEntity* entity : symbol.m_mxEntityList) {
        if (!entity)
            continue;
        // The symbol is const but its entities are reached through pointers, so their own
        // rectangles are really updated by this call.
        entity->UpdateMBR();
        extent.Union(entity->m_mxMBR);
        bAny = true;
    }
    // Without this test the corners below would be worked out from an extent that holds nothing.
    if (!bAny)
        return;
    const CMXVertex& origin = symbol.m_vtOrigin;
    // Each side is its distance from the symbol's origin, scaled and measured from the base point.
    // With origin (5,5), extent (0,0) to (20,10), both scales 2 and base point (100,100), the
    // result runs from (90,90) to (130,110).
    m_mxMBR.m_vtMin.Set(m_vtPoint.x - (origin.x - extent.m_vtMin.x) * m_dScaleX,
                        m_vtPoint.y - (origin.y - extent.m_vtMin.y) * m_dScaleY, extent.m_vtMin.z);
    m_mxMBR.m_vtMax.Set(m_vtPoint.x + (extent.m_vtMax.x - origin.x) * m_dScaleX,
                        m_vtPoint.y + (extent.m_vtMax.y - origin.y) * m_dScaleY, extent.m_vtMax.z);
}

void CMXLineStyleSymbol::Offset(double dX, double dY, double dZ)
{
    m_vtPoint.Offset(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXLineStyleSymbol::WriteBody(CMXRecordWriter& writer) const
{
    // The values are matched by position, so their order must follow the members of
    // MXSymbolPlacement.
    MXSymbolPlacement{m_nSymbolId, m_dScaleX, m_dScaleY, m_nRotation, m_vtPoint}.Write(writer);
}

int CMXLineStyleSymbol::Read(CMXRecordReader& reader)
{
    return ReadWhole(*this, reader, [](CMXLineStyleSymbol& read, CMXRecordReader& r) {
        MXSymbolPlacement placement;
        if (!placement.Read(r))
            return false;
        read.m_nSymbolId = placement.nSymbolId;
        read.m_dScaleX = placement.dScaleX;
        read.m_dScaleY = placement.dScaleY;
        read.m_nRotation = placement.nRotation;
        read.m_vtPoint = placement.point;
        return true;
    });
}

// ---- Text ----

std::unique_ptr<CMXLineStyleElement> CMXLineStyleText::Clone() const
{
    return std::make_unique<CMXLineStyleText>(*this);
}

void CMXLineStyleText::SetText(const char* pszText)
{
    m_pszText = pszText ? pszText : "";
}

void CMXLineStyleText::SetFontName(const char* pszFontName)
{
    m_pszFontName = pszFontName ? pszFontName : "";
}

void CMXLineStyleText::UpdateByKind()
{
    // CP949 takes one byte for an ASCII character and two for a Hangul syllable, so the byte count
    // stands for the width in half-width cells. Two ASCII letters at height 10 give 2 x 10 x 0.65
    // = 13.
    const double dBytes = static_cast<double>(CMXEncoding::Cp949Length(m_pszText));
    // The box is made and turned relative to (0,0) and only then moved, so the rotation is about
    // the base point. m_dWidth plays no part in it.
    CMXMBR box = MXAlignedTextBox(dBytes * m_dHeight * 0.65, m_dHeight, m_byAlignment, m_nRotation);
    box.m_vtMin.OffsetByVertex(m_vtPoint);
    box.m_vtMax.OffsetByVertex(m_vtPoint);
    m_mxMBR = box;
}

void CMXLineStyleText::Offset(double dX, double dY, double dZ)
{
    m_vtPoint.Offset(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXLineStyleText::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteByte(m_byAlignment);
    writer.WriteVertex(m_vtPoint);
    writer.WriteDouble(m_dHeight);
    writer.WriteInt32(m_nRotation);
    writer.WriteDouble(m_dWidth);
    writer.WriteOptionalLongCountedString(m_pszFontName);
    writer.WriteOptionalLongCountedString(m_pszText);
}

int CMXLineStyleText::Read(CMXRecordReader& reader)
{
    return ReadWhole(*this, reader, [](CMXLineStyleText& read, CMXRecordReader& r) {
        std::int32_t nRotation = 0;
        // The chain stops at the first field that is missing. Fields already filled do no harm,
        // because they belong to the fresh element that ReadWhole then drops. The order must match
        // WriteBody.
        const bool ok = r.ReadByte(read.m_byAlignment) && r.ReadVertex(read.m_vtPoint) &&
                        r.ReadDouble(read.m_dHeight) && r.ReadInt32(nRotation) && r.ReadDouble(read.m_dWidth) &&
                        r.ReadOptionalLongCountedString(read.m_pszFontName) &&
                        r.ReadOptionalLongCountedString(read.m_pszText);
        read.m_nRotation = nRotation;
        return ok;
    });
}

// ---- Element list ----

void CMXLineStyleElementList::Add(CMXLineStyleElement* element)
{
    if (!element)
        return;
    element->m_nElementId = m_nNextElementId;
    // The next id stays at the largest value, since a signed increment beyond it is undefined.
    if (m_nNextElementId < std::numeric_limits<std::int32_t>::max())
        ++m_nNextElementId;
    AddTail(element);
}

void CMXLineStyleElementList::AddKeepingId(CMXLineStyleElement* element)
{
    if (!element)
        return;
    // With 3 as the next id, an element with id 7 raises it to 8 and one with id 2 leaves it at 3.
    // Adding 1 is avoided at the largest value, where it would overflow.
    if (element->m_nElementId >= m_nNextElementId)
        m_nNextElementId = element->m_nElementId < std::numeric_limits<std::int32_t>::max() ? element->m_nElementId + 1
                                                                                            : element->m_nElementId;
    AddTail(element);
}

CMXLineStyleElement* CMXLineStyleElementList::GetAt(int nIndex) const
{
    return MXItemAt(m_items, nIndex);
}

CMXLineStyleElement* CMXLineStyleElementList::ReplaceAt(int nIndex, CMXLineStyleElement* element)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    auto it = std::next(m_items.begin(), nIndex);
    // The old element is not deleted but handed to the caller, who must now see to it. The new one
    // keeps the id it came with.
    CMXLineStyleElement* old = *it;
    *it = element;
    return old;
}

int CMXLineStyleElementList::AppendFrom(const CMXLineStyleElementList& other)
{
    // Appending a list to itself needs a copy, because a standard container may not insert a range
    // of its own elements.
    if (&other == this) {
        const Items copy = m_items;
        m_items.insert(m_items.end(), copy.begin(), copy.end());
    } else {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }
    return MX_RESULT_SUCCESS;
}

void CMXLineStyleElementList::DeleteById(std::int32_t nId)
{
    // The predicate passes over null entries. When no element has the id there is only a null
    // pointer to delete, which does nothing.
    delete UnlinkFirst([nId](const CMXLineStyleElement* element) { return element && element->m_nElementId == nId; });
}

int CMXLineStyleElementList::RemoveById(std::int32_t nId)
{
    // The element is unlinked but stays alive, so whoever holds a pointer to it must still delete
    // it.
    const auto* removed =
        UnlinkFirst([nId](const CMXLineStyleElement* element) { return element && element->m_nElementId == nId; });
    return removed ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXLineStyleElementList::Remove(CMXLineStyleElement* element)
{
    // Going on from the iterator that Erase returns, with no further step, catches equal pointers
    // that stand side by side.
    for (auto it = m_items.begin(); it != m_items.end();)
        it = (*it == element) ? Erase(it) : std::next(it);
    return MX_RESULT_SUCCESS;
}

void CMXLineStyleElementList::DeleteAll()
{
    // Every entry is deleted, so a pointer must not be in the list twice, nor be deleted through
    // another list that shares it.
    for (CMXLineStyleElement* element : TakeAll())
        delete element;
}

int MXReadLineStyleElement(CMXRecordReader& reader, bool bDoubleForm, std::unique_ptr<CMXLineStyleElement>& element)
{
    // Cleared before the first read, so that the caller gets null even when the kind cannot be
    // read.
    element.reset();
    const std::size_t start = reader.GetOffset();
    std::int16_t nKind = 0;
    if (!reader.ReadInt16(nKind))
        return MX_RESULT_FAILURE;
    int nResult = MX_RESULT_FAILURE;
    if (nKind == MX_ELEMENT_STROKE) {
        auto dash = std::make_unique<CMXLineStyleDash>();
        // The record carries no mark of its entry form, so the caller has to know it. Write
        // produces the 16-bit form, which needs bDoubleForm to be false.
        nResult = bDoubleForm ? dash->Read(reader) : dash->ReadOld(reader);
        element = std::move(dash);
    } else if (nKind == MX_ELEMENT_SYMBOL) {
        auto symbol = std::make_unique<CMXLineStyleSymbol>();
        nResult = symbol->Read(reader);
        element = std::move(symbol);
    } else if (nKind == MX_ELEMENT_TEXT) {
        auto text = std::make_unique<CMXLineStyleText>();
        nResult = text->Read(reader);
        element = std::move(text);
    }
    // An unknown kind arrives here too, with the result still at failure. The class's Read has
    // only gone back to just after the kind, so this seek returns to before it, and the element
    // made for the failed read is dropped.
    if (nResult != MX_RESULT_SUCCESS) {
        element.reset();
        reader.Seek(start);
    }
    return nResult;
}
