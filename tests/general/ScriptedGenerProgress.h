#pragma once
// A progress window whose Cancel button is pressed at a chosen poll; counts the steps.
#include "Platform/MXOperationProgress.h"

#include <string>

class ScriptedGenerProgress : public IMXOperationProgress
{
public:
    // nCancelAt: the poll (1-based) at which Cancel is seen pressed; 0 never.
    explicit ScriptedGenerProgress(int nCancelAt = 0) : m_nCancelAt(nCancelAt) {}
    void Create(const std::string&) override {}
    void SetRange(int nLower, int nUpper) override
    {
        m_nLower = nLower;
        m_nUpper = nUpper;
    }
    void SetStep(int) override {}
    void StepIt() override { ++m_nSteps; }
    void OffsetPos(int) override {}
    bool CheckCancelButton() override { return ++m_nPolls == m_nCancelAt; }
    void DestroyWindow() override {}

    int m_nCancelAt = 0;
    int m_nPolls = 0;
    int m_nSteps = 0;
    int m_nLower = 0;
    int m_nUpper = 0;
};
