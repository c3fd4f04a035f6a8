#pragma once
// One value range of a legend being edited, and the rules that keep a sorted range
// list free of gaps when a range is removed, inserted or changed.
#include <cstdint>
#include <list>
#include <string>

class CMXRangeItem
{
public:
    CMXRangeItem() = default;
    CMXRangeItem(double dMin, double dMax, std::string strDescription, std::uint32_t crColor)
        : m_dMin(dMin), m_dMax(dMax), m_strDescription(std::move(strDescription)), m_crColor(crColor)
    {}
    virtual ~CMXRangeItem() = default;
    CMXRangeItem(const CMXRangeItem&) = default;
    CMXRangeItem& operator=(const CMXRangeItem&) = default;

    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }
    const std::string& GetDescription() const { return m_strDescription; }
    std::uint32_t GetColor() const { return m_crColor; }
    void SetMin(double d) { m_dMin = d; }
    void SetMax(double d) { m_dMax = d; }
    void SetDescription(std::string str) { m_strDescription = std::move(str); }
    void SetColor(std::uint32_t cr) { m_crColor = cr; }

    // Whether this range lies within the other, bounds included.
    bool IsWithin(const CMXRangeItem& other) const { return other.m_dMin <= m_dMin && m_dMax <= other.m_dMax; }
    // Same bounds.
    bool operator==(const CMXRangeItem& other) const { return m_dMin == other.m_dMin && m_dMax == other.m_dMax; }
    bool operator<(const CMXRangeItem& other) const
    {
        return m_dMin < other.m_dMin || (m_dMin == other.m_dMin && m_dMax < other.m_dMax);
    }

private:
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    std::string m_strDescription;
    std::uint32_t m_crColor = 0xFFFFFF;
};

using MXRangeList = std::list<CMXRangeItem>;

// Erases the item; when it has neighbours on both sides the one before grows over its
// range (its upper bound becomes the lower bound of the one after).
void MXRemoveRange(MXRangeList& list, MXRangeList::iterator item);
// Removes every item lying within the new one, adds it, sorts the list and pulls the
// neighbours' bounds to the new item's bounds.
void MXInsertRange(MXRangeList& list, const CMXRangeItem& item);
// Every description becomes "%.2f ~ %.2f" of the item's bounds.
void MXRelabelRanges(MXRangeList& list);
// "%.2f ~ %.2f" of the two bounds.
std::string MXRangeText(double dMin, double dMax);
// The item at that position, or end().
MXRangeList::iterator MXRangeAt(MXRangeList& list, int nIndex);
