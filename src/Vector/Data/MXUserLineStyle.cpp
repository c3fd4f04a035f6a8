/*
 * Stores a line pattern as a fixed header followed by its elements, and finds and removes styles
 * by name or number. Elements come in either through AddElement, which refreshes their rectangle,
 * or through ReadForm, which keeps the ids from the record. The style deletes its elements when it
 * is destroyed, so one that is to live on must first be taken out with RemoveElement. The style
 * list deletes styles only when asked to.
 */
#include "Vector/Data/MXUserLineStyle.h"

#include "Vector/Data/MXListAccess.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// The smallest element record: kind, offsets, id, rectangle and an absent name.
constexpr std::size_t kSmallestElementRecord = 2 + 8 + 8 + 4 + 48 + 2;

} // namespace

CMXUserLineStyle::~CMXUserLineStyle()
{
    m_mxElementList.DeleteAll();
}

void CMXUserLineStyle::SetName(const char* pszName)
{
    m_pszName = pszName ? pszName : "";
}

void CMXUserLineStyle::SetDescription(const char* pszDescription)
{
    m_pszDescription = pszDescription ? pszDescription : "";
}

void CMXUserLineStyle::AddElement(CMXLineStyleElement* element)
{
    if (!element)
        return;
    element->UpdateMBR();
    m_mxElementList.Add(element);
}

int CMXUserLineStyle::RemoveElement(CMXLineStyleElement* element)
{
    return m_mxElementList.Remove(element);
}

int CMXUserLineStyle::Write(CMXRecordWriter& writer) const
{
    writer.WriteInt16(m_nLineStyleId);
    writer.WriteVertex(m_vtOrigin);
    writer.WriteDouble(m_dPatternLength);
    writer.WriteOptionalCountedString(m_pszName);
    writer.WriteOptionalCountedString(m_pszDescription);
    // Null entries are left out of the count as well as the body, since the reader takes exactly
    // as many elements as the count says. A list of three with one null writes 2 and then two
    // elements.
    std::int32_t nCount = 0;
    for (const CMXLineStyleElement* element : m_mxElementList)
        nCount += element ? 1 : 0;
    writer.WriteInt32(nCount);
    for (const CMXLineStyleElement* element : m_mxElementList)
        if (element)
            element->Write(writer);
    return MX_RESULT_SUCCESS;
}

int CMXUserLineStyle::ReadOld(CMXRecordReader& reader)
{
    return ReadForm(reader, false);
}

int CMXUserLineStyle::Read(CMXRecordReader& reader)
{
    return ReadForm(reader, true);
}

int CMXUserLineStyle::ReadForm(CMXRecordReader& reader, bool bDoubleForm)
{
    const std::size_t start = reader.GetOffset();
    std::int16_t nStyleId = 0;
    CMXVertex origin;
    double dPatternLength = 0.0;
    std::string name;
    std::string description;
    std::int32_t nCount = 0;
    // The count is checked against the remaining data before any element is created. The smallest
    // element takes 72 bytes (2 + 8 + 8 + 4 + 48 + 2), so a count of 100 calls for at least 7200
    // more bytes.
    bool ok = reader.ReadInt16(nStyleId) && reader.ReadVertex(origin) && reader.ReadDouble(dPatternLength) &&
              reader.ReadOptionalCountedString(name) && reader.ReadOptionalCountedString(description) &&
              reader.ReadInt32(nCount) && reader.HasRoomFor(nCount, kSmallestElementRecord);
    // Elements wait here until the whole record is read. If a later one fails, the unique_ptrs
    // delete those already made and the style's own list has not been touched.
    std::vector<std::unique_ptr<CMXLineStyleElement>> elements;
    for (std::int32_t i = 0; ok && i < nCount; ++i) {
        std::unique_ptr<CMXLineStyleElement> element;
        ok = MXReadLineStyleElement(reader, bDoubleForm, element) == MX_RESULT_SUCCESS;
        if (!ok)
            break;
        // In the double form a stroke's dash total replaces the pattern length read from the
        // header. Strokes totalling 6 and then 9 leave 9, not 15; a style without strokes keeps
        // the stored length.
        if (bDoubleForm && element->GetKind() == MX_ELEMENT_STROKE)
            dPatternLength = static_cast<const CMXLineStyleDash&>(*element).GetDashTotal();
        elements.push_back(std::move(element));
    }
    if (!ok) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    m_nLineStyleId = nStyleId;
    m_vtOrigin = origin;
    m_dPatternLength = dPatternLength;
    m_pszName = std::move(name);
    m_pszDescription = std::move(description);
    // Nothing can be refused any more, so ownership passes from the unique_ptrs to the style,
    // whose destructor deletes the elements.
    for (auto& element : elements)
        m_mxElementList.AddKeepingId(element.release());
    return MX_RESULT_SUCCESS;
}

CMXUserLineStyle* CMXUserLineStyleList::GetAt(int nIndex) const
{
    return MXItemAt(m_items, nIndex);
}

CMXUserLineStyle* CMXUserLineStyleList::FindByName(const char* pszName) const
{
    // Null finds nothing here, and neither does an empty name; unlike the layer searches, the
    // comparison respects case.
    if (!pszName)
        return nullptr;
    for (CMXUserLineStyle* style : m_items)
        if (style && !style->m_pszName.empty() && style->m_pszName == pszName)
            return style;
    return nullptr;
}

CMXUserLineStyle* CMXUserLineStyleList::FindByNumber(std::int16_t nNumber) const
{
    for (CMXUserLineStyle* style : m_items)
        if (style && style->m_nLineStyleId == nNumber)
            return style;
    return nullptr;
}

int CMXUserLineStyleList::DeleteByNumber(std::int16_t nNumber)
{
    // Only the first match goes when two styles share a number. With no match this relies on
    // getting null back, which delete ignores.
    delete UnlinkFirst([nNumber](const CMXUserLineStyle* style) { return style && style->m_nLineStyleId == nNumber; });
    return MX_RESULT_SUCCESS;
}

int CMXUserLineStyleList::RemoveByNumber(std::int16_t nNumber)
{
    // The unlinked pointer is dropped here, so a caller that still needs the style, or has to
    // delete it, must hold its pointer beforehand.
    UnlinkFirst([nNumber](const CMXUserLineStyle* style) { return style && style->m_nLineStyleId == nNumber; });
    return MX_RESULT_SUCCESS;
}

void CMXUserLineStyleList::DeleteAll()
{
    for (CMXUserLineStyle* style : TakeAll())
        delete style;
}
