#pragma once
// A user line style: a repeating pattern of stroke, symbol and text elements that lines
// of line type 5 or more are drawn with (0 to 4 are the built-in dash styles).
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXVertex.h"

#include <cstdint>
#include <string>

class CMXRecordReader;
class CMXRecordWriter;

// The first number of a user line style.
constexpr std::int16_t MX_FIRST_USER_LINE_STYLE = 5;

class CMXUserLineStyle
{
public:
    CMXUserLineStyle() = default;
    CMXUserLineStyle(const CMXUserLineStyle&) = delete;
    CMXUserLineStyle& operator=(const CMXUserLineStyle&) = delete;
    // Deletes the elements.
    ~CMXUserLineStyle();

    // Null clears.
    void SetName(const char* pszName);
    void SetDescription(const char* pszDescription);

    // Updates the element's rectangle (CMXLineStyleElement::UpdateMBR), then appends it
    // with the next id; the style takes it over.
    void AddElement(CMXLineStyleElement* element);
    // Unlinks the element without deleting it; returns 1.
    int RemoveElement(CMXLineStyleElement* element);

    // The style record with every element, strokes in the 16-bit form; MX_RESULT_SUCCESS.
    int Write(CMXRecordWriter& writer) const;
    // Read a style record with strokes in the 16-bit form (ReadOld) or as doubles (Read).
    // The elements keep their stored ids and are appended; the next id is raised above
    // them. Read also sets the pattern length from each stroke's dash total, so the last
    // stroke decides. MX_RESULT_FAILURE, with the style unchanged and the reader where
    // the record began, when the record is not all there or holds an element of an
    // unknown kind (its length cannot be known, so nothing after it could be read in step).
    int ReadOld(CMXRecordReader& reader);
    int Read(CMXRecordReader& reader);

    std::int16_t m_nLineStyleId = MX_FIRST_USER_LINE_STYLE;
    CMXVertex m_vtOrigin{0.0, 0.0, 0.0};
    double m_dPatternLength = 10.0;
    // Empty when absent.
    std::string m_pszName;
    std::string m_pszDescription;
    CMXLineStyleElementList m_mxElementList;

private:
    int ReadForm(CMXRecordReader& reader, bool bDoubleForm);
};

// The data set's user line styles, with a cursor. The list does not own its styles:
// DeleteByNumber and DeleteAll delete them.
class CMXUserLineStyleList : public CMXCursorListOf<CMXUserLineStyle*>
{
public:
    // Style at a 0-based position; null outside the list.
    CMXUserLineStyle* GetAt(int nIndex) const;
    // First style, in list order, whose name equals the argument exactly; styles without
    // a name never match. Null when none.
    CMXUserLineStyle* FindByName(const char* pszName) const;
    // First style with the number; null when none.
    CMXUserLineStyle* FindByNumber(std::int16_t nNumber) const;
    // Deletes the style with the number and its elements; 1 also when none.
    int DeleteByNumber(std::int16_t nNumber);
    // Unlinks the style with the number; 1 also when none.
    int RemoveByNumber(std::int16_t nNumber);
    // Deletes every style with its elements and empties the list.
    void DeleteAll();

    std::int16_t m_nNextLineStyleId = MX_FIRST_USER_LINE_STYLE;
};
