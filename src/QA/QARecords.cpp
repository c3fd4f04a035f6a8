/*
 * Answers lookups in the Q/A tables by scanning the records in order, so the first match wins when
 * a key occurs twice. Missing rows and positions out of range give a neutral value instead of an
 * error.
 */
#include "QA/QARecords.h"

#include "Vector/Data/MXTextCompare.h"

// Returns a reference, so the empty answer is a static string that outlives the call. Positions
// are one higher than sides: GetPath(1) is the path HasReference(0) tests.
const std::string& CQACommandRecord::GetPath(int nPosition) const
{
    static const std::string none;
    if (nPosition == 0)
        return m_strTarget;
    if (nPosition < 1 || nPosition > 4)
        return none;
    return m_arrReference[static_cast<std::size_t>(nPosition - 1)];
}

bool CQACommandRecord::HasReference(int nSide) const
{
    if (nSide < 0 || nSide > 3)
        return false;
    const std::string& path = m_arrReference[static_cast<std::size_t>(nSide)];
    return !path.empty() && path != "*";
}

std::string QATrimmedPath(const std::string& path)
{
    const std::size_t first = path.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = path.find_last_not_of(" \t\r\n");
    // For " ab " first is 1 and last is 2, so two characters are kept.
    return path.substr(first, last - first + 1);
}

CMXVertex CQAIndexRecord::GetCorner(int nCorner) const
{
    // A corner out of range gives the origin, which a caller cannot tell from a real corner there.
    if (nCorner < 0 || nCorner > 3)
        return CMXVertex(0.0, 0.0, 0.0);
    return CMXVertex(m_arrX[static_cast<std::size_t>(nCorner)], m_arrY[static_cast<std::size_t>(nCorner)], 0.0);
}

const CQAIndexRecord* CQAIndexList::FindByNumber(int nIndex) const
{
    for (const auto& record : *this)
        if (record->m_nIndex == nIndex)
            return record.get();
    return nullptr;
}

const CQAGraphicRecord* CQAGraphicList::FindByCode(short nClass) const
{
    for (const auto& record : *this)
        if (record->m_nClass == nClass)
            return record.get();
    return nullptr;
}

const CQAGraphicRecord* CQAGraphicList::FindByName(const std::string& name) const
{
    for (const auto& record : *this)
        if (MXSameTextIgnoringCase(record->m_strLayerName, name))
            return record.get();
    return nullptr;
}

short CQAGraphicList::GetCodeByName(const std::string& name) const
{
    const CQAGraphicRecord* record = FindByName(name);
    // The 0 for an unlisted layer is what lets IsSkippedLayer test for a class above 0.
    return record ? record->m_nClass : 0;
}

std::optional<std::string> CQAGraphicList::GetSheetFrameLayerName() const
{
    const CQAGraphicRecord* record = FindByCode(QA_CLASS_SHEET_FRAME);
    if (!record)
        return std::nullopt;
    return record->m_strLayerName;
}

const CQAAttributeRecord* CQAAttributeList::FindFirstByKind(short nKind) const
{
    for (const auto& record : *this)
        if (record->m_nKind == nKind)
            return record.get();
    return nullptr;
}
