#pragma once
// Progress of a shapefile read or write through the frame services. The progress
// range is 16 bits wide: from 32768 items on, the bar steps once every d items,
// d = n / 32768 + 1.
#include <string>

class CMXShapeProgress
{
public:
    void Start(const std::string& statusText, int nItems);
    // Counts one item.
    void Item();
    // Puts the bar back to 0.
    void Finish();

    int Divisor() const { return m_nDivisor; }
    int Range() const { return m_nRange; }

private:
    int m_nDivisor = 1;
    int m_nRange = 0;
    int m_nCounted = 0;
};
