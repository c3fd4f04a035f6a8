#pragma once
// A text style names a font and a character size; text entities refer to one by number.
// It is stored in three record layouts: the older one (whole-number sizes), the current
// one (double sizes) and the flagged one (double sizes and a flag byte). The program
// writes the first two; the flagged layout is only read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMXRecordReader;
class CMXRecordWriter;

class CMXTextStyle
{
public:
    CMXTextStyle() = default;
    CMXTextStyle(const CMXTextStyle&) = default;
    CMXTextStyle& operator=(const CMXTextStyle&) = default;

    // Null stores the empty name.
    void SetFontName(const char* pszFontName);
    void SetStyleName(const char* pszStyleName);

    // Sizes as whole numbers: below 1.0 (and NaN) becomes 1, anything else is truncated
    // toward zero and held to the 32-bit range. MX_RESULT_SUCCESS.
    int WriteOld(CMXRecordWriter& writer) const;
    int Write(CMXRecordWriter& writer) const;
    // Each reads its layout; MX_RESULT_FAILURE, with the style unchanged and the reader
    // where the record began, when the record is not all there. Read and ReadOld set the
    // flag to 0, since their layouts hold none.
    int ReadOld(CMXRecordReader& reader);
    int Read(CMXRecordReader& reader);
    int ReadWithFlag(CMXRecordReader& reader);

    std::int16_t m_nTextStyleId = 0;
    // Windows font face name, for example "굴림체".
    std::string m_pszFontName;
    // The name shown to the operator.
    std::string m_pszStyleName;
    // Character width and height in map units.
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    // When not 0, text boxes of the style are widened (CMXText::UpdateMBR).
    std::uint8_t m_byFlag = 0;

private:
    enum class Layout
    {
        Old,
        Current,
        Flagged
    };
    int ReadLayout(CMXRecordReader& reader, Layout layout);
};

// The data set's text styles in order, with a cursor. The list owns its styles.
class CMXTextStyleList
{
public:
    CMXTextStyleList() = default;
    CMXTextStyleList(const CMXTextStyleList&) = delete;
    CMXTextStyleList& operator=(const CMXTextStyleList&) = delete;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    void MoveFirst() { m_nCursor = 0; }
    // The style at the cursor, which then moves on; null at the end.
    CMXTextStyle* GetNext();
    // Style at a 0-based position; null outside the list.
    CMXTextStyle* GetAt(int nIndex) const;
    // Appends the style and takes it over; returns the pointer the list keeps.
    CMXTextStyle* AddTail(std::unique_ptr<CMXTextStyle> style);
    // Unlinks the style and hands it to the caller; null when it is not in the list.
    std::unique_ptr<CMXTextStyle> Release(const CMXTextStyle* style);
    // Position of the style; -1 when it is not in the list.
    int IndexOf(const CMXTextStyle* style) const;
    // Puts the style before the one at the index (at the end when the index is not below
    // the count) and takes it over; returns the pointer the list keeps.
    CMXTextStyle* InsertAt(int nIndex, std::unique_ptr<CMXTextStyle> style);
    // Deletes every style.
    void DeleteAll();

private:
    std::vector<std::unique_ptr<CMXTextStyle>> m_items;
    std::size_t m_nCursor = 0;
};
