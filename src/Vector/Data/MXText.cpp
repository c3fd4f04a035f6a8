/*
 * Holds a text's placement and content, computes the box it covers from a text style, and stores
 * it all as a record body. The style is held by number, so the full box needs a style passed in by
 * the caller. That box is built around (0, 0) by MXAlignedTextBox and then moved to the insertion
 * point.
 */
#include "Vector/Data/MXText.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXTextStyle.h"

#include <utility>

namespace {

// Bytes before the text itself: angle 4, alignment 1, style number 2 and point 24, 31 in all. Must
// change together with WriteBody and ReadBody.
constexpr std::size_t kFixedBodySize = 4 + 1 + 2 + 24;

} // namespace

double MXTextFontFactor(const std::string& fontName)
{
    if (fontName == "굴림체")
        return 1.2356;
    if (fontName == "돋움체")
        return 1.17975;
    if (fontName == "바탕체")
        return 1.0814;
    return 1.24;
}

CMXText::CMXText() : CMXEntity(MX_ENTITY_TEXT) {}

std::unique_ptr<CMXEntity> CMXText::Clone() const
{
    return std::make_unique<CMXText>(*this);
}

void CMXText::SetText(const char* pszText)
{
    m_pszText = pszText ? pszText : "";
}

CMXText& CMXText::SetAlignment(std::uint8_t byAlignment)
{
    m_byAlignment = byAlignment;
    return *this;
}

void CMXText::Offset(double dX, double dY, double dZ)
{
    m_vtInsertion.Offset(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXText::ExtendMBRByInsertionPoint()
{
    m_mxMBR.Extend(m_vtInsertion);
}

void CMXText::UpdateMBR(const CMXTextStyle* pTextStyle)
{
    if (!pTextStyle)
        return;
    const double dFactor = MXTextFontFactor(pTextStyle->m_pszFontName);
    // Korean syllables take two bytes in CP949 and the box counts bytes.
    const double dBytes = static_cast<double>(CMXEncoding::Cp949Length(m_pszText));
    // Each byte counts half the style width: two Korean syllables are 4 bytes, so at style width
    // 10 they give 4 x 10 x 0.5 = 20.
    double dWidth = dBytes * pTextStyle->m_dWidth * 0.5;
    // With style height 10 and factor 1.24 the flag adds 10 x 0.3 x 1.24 = 3.72 to the width.
    if (pTextStyle->m_byFlag != 0)
        dWidth += pTextStyle->m_dHeight * 0.3 * dFactor;
    const double dHeight = pTextStyle->m_dHeight * dFactor;

    CMXMBR box = MXAlignedTextBox(dWidth, dHeight, m_byAlignment, m_nAngle);
    box.m_vtMin.OffsetByVertex(m_vtInsertion);
    box.m_vtMax.OffsetByVertex(m_vtInsertion);
    // Replaces the old rectangle instead of extending it, so a shortened text gets a smaller box.
    m_mxMBR = box;
}

void CMXText::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteInt32(m_nAngle);
    writer.WriteByte(m_byAlignment);
    writer.WriteInt16(m_nTextStyleId);
    writer.WriteVertex(m_vtInsertion);
    writer.WriteLongCountedString(m_pszText);
}

bool CMXText::ReadBody(CMXRecordReader& reader)
{
    // This check covers the fixed part, which is why the results of the first three reads below
    // are not looked at. The point and the text can still fail and are tested.
    if (!reader.HasRoomFor(1, kFixedBodySize))
        return false;
    const std::size_t start = reader.GetOffset();
    std::int32_t nAngle = 0;
    std::uint8_t byAlignment = 0;
    std::int16_t nStyleId = 0;
    CMXVertex insertion;
    std::string text;
    reader.ReadInt32(nAngle);
    reader.ReadByte(byAlignment);
    reader.ReadInt16(nStyleId);
    if (!reader.ReadPosition(insertion) || !reader.ReadLongCountedString(text)) {
        reader.Seek(start);
        return false;
    }
    // Reached only after every read succeeded, so a failed read leaves the entity as it was.
    m_nAngle = nAngle;
    m_byAlignment = byAlignment;
    m_nTextStyleId = nStyleId;
    m_vtInsertion = insertion;
    m_pszText = std::move(text);
    return true;
}
