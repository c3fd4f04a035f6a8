#pragma once
// Text entity (type code 5): a text at an insertion point, turned by a whole-degree
// angle and aligned by the alignment byte (MXTextBox.h); its size and font come from a
// text style of the data set, held by number.
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXTextBox.h"

#include <cstdint>
#include <string>

class CMXTextStyle;

class CMXText : public CMXEntity
{
public:
    CMXText();
    CMXText(const CMXText& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    // Null stores the empty text.
    void SetText(const char* pszText);
    std::uint8_t GetAlignment() const { return m_byAlignment; }
    CMXText& SetAlignment(std::uint8_t byAlignment);

    // Move the insertion point and both rectangle corners, z included.
    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset) override { Offset(offset.x, offset.y, offset.z); }

    // Extends the rectangle by the insertion point without emptying it first; this is
    // what the type dispatch does, since it has no style at hand.
    void ExtendMBRByInsertionPoint();
    // The text box from the style: width = CP949 bytes x style width x 0.5 (plus
    // 0.3 x height x font factor when the style's flag is set), height = style height x
    // font factor, placed by the alignment, turned by the angle and moved to the
    // insertion point (both corners get its z). Nothing happens without a style.
    using CMXEntity::UpdateMBR;
    void UpdateMBR(const CMXTextStyle* pTextStyle);

    void WriteBody(CMXRecordWriter& writer) const override;

    // Whole degrees, counter-clockwise.
    int m_nAngle = 0;
    std::uint8_t m_byAlignment = MX_TEXT_ALIGN_LEFT | MX_TEXT_ALIGN_BOTTOM;
    std::int16_t m_nTextStyleId = 0;
    // Unset (-DBL_MAX, -DBL_MAX, 0) until placed.
    CMXVertex m_vtInsertion;
    // The text (UTF-8; CP949 in the record); empty when there is none.
    std::string m_pszText;
    // The style the text was last set up with; owned by the data set's style list and
    // never stored. Null when made.
    CMXTextStyle* m_pTextStyle = nullptr;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override { ExtendMBRByInsertionPoint(); }
};

// Height factor of a font face name (compared exactly): "굴림체" 1.2356, "돋움체"
// 1.17975, "바탕체" 1.0814, any other name 1.24.
double MXTextFontFactor(const std::string& fontName);
