#pragma once
// The last ten view steps of a map view, so that "previous view" can step back. Every
// data set keeps its own view window; one step holds the windows of all data sets at
// that moment, each under its data-set number, so stepping back gives every data set
// its own earlier window whatever the number of data sets.
#include "Vector/Data/MXMBR.h"

#include <deque>
#include <utility>
#include <vector>

// The windows of one step: (data-set number, window) pairs in file-set order.
using CMXViewStep = std::vector<std::pair<short, CMXMBR>>;

class CMXViewHistory
{
public:
    static constexpr int kMaxCount = 10;

    int GetCount() const { return static_cast<int>(m_steps.size()); }
    void Clear() { m_steps.clear(); }
    // Keeps the windows' x and y corners (z 0); the oldest step goes when ten are kept.
    void Push(const CMXViewStep& step);
    // Takes out the newest step; an empty step when there is none.
    CMXViewStep Pop();

private:
    std::deque<CMXViewStep> m_steps;
};
