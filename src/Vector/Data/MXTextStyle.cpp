/*
 * Reads and writes text styles in several record layouts and keeps them in an owning list with a
 * cursor. The three public read methods differ only in the layout they pass to ReadLayout, which
 * changes the style only once the whole record has been read. In the list, the cursor is the index
 * of the style GetNext hands out next, and inserting or releasing a style shifts it so that a
 * running walk neither repeats nor skips one.
 */
#include "Vector/Data/MXTextStyle.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns a size into the whole number of the old layout by cutting off the fraction, kept within 1
// to the int32 maximum: 12.9 gives 12, 0.6 gives 1.
std::int32_t WholeSize(double dValue)
{
    // Written as a negation so that NaN, for which each comparison is false, also gives 1.
    if (!(dValue >= 1.0))
        return 1;
    // Converting a double beyond the int32 range is undefined, so large values are capped before
    // the cast.
    if (dValue >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(dValue);
}

} // namespace

void CMXTextStyle::SetFontName(const char* pszFontName)
{
    m_pszFontName = pszFontName ? pszFontName : "";
}

void CMXTextStyle::SetStyleName(const char* pszStyleName)
{
    m_pszStyleName = pszStyleName ? pszStyleName : "";
}

int CMXTextStyle::WriteOld(CMXRecordWriter& writer) const
{
    // The old layout stores sizes as int32, so fractions are lost. The flag byte is written
    // neither here nor in Write; only ReadWithFlag expects one.
    writer.WriteInt16(m_nTextStyleId);
    writer.WriteInt32(WholeSize(m_dWidth));
    writer.WriteInt32(WholeSize(m_dHeight));
    writer.WriteCountedString(m_pszStyleName);
    writer.WriteCountedString(m_pszFontName);
    return MX_RESULT_SUCCESS;
}

int CMXTextStyle::Write(CMXRecordWriter& writer) const
{
    writer.WriteInt16(m_nTextStyleId);
    writer.WriteDouble(m_dWidth);
    writer.WriteDouble(m_dHeight);
    writer.WriteCountedString(m_pszStyleName);
    writer.WriteCountedString(m_pszFontName);
    return MX_RESULT_SUCCESS;
}

int CMXTextStyle::ReadOld(CMXRecordReader& reader)
{
    return ReadLayout(reader, Layout::Old);
}

int CMXTextStyle::Read(CMXRecordReader& reader)
{
    return ReadLayout(reader, Layout::Current);
}

int CMXTextStyle::ReadWithFlag(CMXRecordReader& reader)
{
    return ReadLayout(reader, Layout::Flagged);
}

int CMXTextStyle::ReadLayout(CMXRecordReader& reader, Layout layout)
{
    const std::size_t start = reader.GetOffset();
    // A fresh style collects the fields, so whatever the layout does not hold ends up at its
    // default instead of keeping the old value.
    CMXTextStyle read;
    bool ok = reader.ReadInt16(read.m_nTextStyleId);
    if (layout == Layout::Old) {
        std::int32_t nWidth = 0;
        std::int32_t nHeight = 0;
        ok = ok && reader.ReadInt32(nWidth) && reader.ReadInt32(nHeight);
        read.m_dWidth = nWidth;
        read.m_dHeight = nHeight;
    } else {
        ok = ok && reader.ReadDouble(read.m_dWidth) && reader.ReadDouble(read.m_dHeight);
    }
    // The flag byte sits between the sizes and the names; reading it anywhere else would put the
    // names out of step.
    if (layout == Layout::Flagged)
        ok = ok && reader.ReadByte(read.m_byFlag);
    ok = ok && reader.ReadCountedString(read.m_pszStyleName) && reader.ReadCountedString(read.m_pszFontName);
    if (!ok) {
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    *this = std::move(read);
    return MX_RESULT_SUCCESS;
}

CMXTextStyle* CMXTextStyleList::GetNext()
{
    // At the end the cursor stays put, so further calls keep returning null until it is moved.
    if (m_nCursor >= m_items.size())
        return nullptr;
    return m_items[m_nCursor++].get();
}

CMXTextStyle* CMXTextStyleList::GetAt(int nIndex) const
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_items.size())
        return nullptr;
    return m_items[static_cast<std::size_t>(nIndex)].get();
}

CMXTextStyle* CMXTextStyleList::AddTail(std::unique_ptr<CMXTextStyle> style)
{
    if (!style)
        return nullptr;
    m_items.push_back(std::move(style));
    // The list owns the style, but the returned pointer stays valid when the list grows, because
    // only the unique_ptrs move.
    return m_items.back().get();
}

int CMXTextStyleList::IndexOf(const CMXTextStyle* style) const
{
    // Compares addresses, not contents: an equal copy of a listed style gives -1.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == style)
            return static_cast<int>(i);
    return -1;
}

CMXTextStyle* CMXTextStyleList::InsertAt(int nIndex, std::unique_ptr<CMXTextStyle> style)
{
    if (!style)
        return nullptr;
    // Clamps the index instead of refusing it: in a list of 3, -5 inserts at 0 and 9 appends at 3.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(nIndex, 0)), m_items.size());
    // With the cursor at 2, inserting at 1 moves it to 3, so the same style still comes next.
    // Inserting at 2 leaves it, and the new style comes next.
    if (m_nCursor > at)
        ++m_nCursor;
    return m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(style))->get();
}

std::unique_ptr<CMXTextStyle> CMXTextStyleList::Release(const CMXTextStyle* style)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == style) {
            const auto index = static_cast<std::size_t>(it - m_items.begin());
            // Ownership is moved out before the erase, which would otherwise delete the style.
            std::unique_ptr<CMXTextStyle> released = std::move(*it);
            m_items.erase(it);
            // With the cursor at 2, releasing index 1 moves it back to 1. Releasing index 2 leaves
            // it, as the following style has moved into that place.
            if (m_nCursor > index)
                --m_nCursor;
            return released;
        }
    }
    return nullptr;
}

void CMXTextStyleList::DeleteAll()
{
    m_items.clear();
    // The old index would point past the end of the emptied list and skip styles added later.
    m_nCursor = 0;
}
