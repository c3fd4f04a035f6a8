#pragma once
// The parameter dialogs of the refinement commands (length, area, contour), as the
// commands ask them: the window side shows the modal dialogs, tests answer from a
// script. Each call fills the parameters and returns true on OK; without installed
// dialogs every question is cancelled and nothing changes.
#include <string>

struct MXLengthMultiParams
{
    double dAngle = 120.0;
    double dLength = 25.0;
};

struct MXContourParams
{
    int nMainInterval = 50;
    std::string strMainLayer = "7114";
    int nSubInterval = 10;
    std::string strSubLayer = "7111";
    std::string strValueLayer = "7131";
};

class IMXRefineDialogs
{
public:
    virtual ~IMXRefineDialogs() = default;
    // Single lines: the length in metres (24.9 when the dialog opens).
    virtual bool AskLengthSingle(double& dLength) = 0;
    virtual bool AskLengthMulti(MXLengthMultiParams& params) = 0;
    // The area limit in square map units (2500 when the dialog opens).
    virtual bool AskArea(double& dArea) = 0;
    virtual bool AskContour(MXContourParams& params) = 0;
};

void MXSetRefineDialogs(IMXRefineDialogs* pDialogs);
IMXRefineDialogs& MXRefineDialogs();
