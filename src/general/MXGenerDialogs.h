#pragma once
// The parameter dialogs of the generalisation commands, as the commands see them. The
// commands run in the data core and never build a window: they ask through this
// interface, which the window side implements with modal dialogs (general/ui) and tests
// implement with scripted answers. Each call fills the parameters and returns true on OK;
// false (Cancel, or no window at all) leaves the data untouched.
#include <string>

// Simplification methods, in the order the dialog's list offers them.
enum MXSimplificationMethod : short
{
    MX_SIMPLIFY_DISTANCE_ANGLE = 0,
    MX_SIMPLIFY_LANG = 1,
    MX_SIMPLIFY_DOUGLAS = 2,
};

struct MXSimplificationParams
{
    short nMethod = MX_SIMPLIFY_DISTANCE_ANGLE;
    double dDistanceTolerance = 0.8716;
    double dAngleTolerance = 10.0;
    // Lang: how many vertices ahead the window reaches, and the corridor half-width.
    int nLookAhead = 8;
    double dLangTolerance = 0.8716;
    // Douglas-Peucker: the corridor half-width.
    double dDouglasTolerance = 0.8716;
};

struct MXSmoothingParams
{
    short nMethod = 0;
    float fTolerance = 0.2617f;
};

struct MXAggregationParams
{
    std::string strDrawingLayer;
    double dRatio = 50.0;
    bool bDeleteSource = false;
};

class IMXGenerDialogs
{
public:
    virtual ~IMXGenerDialogs() = default;
    virtual bool AskSimplification(MXSimplificationParams& params) = 0;
    virtual bool AskSmoothing(MXSmoothingParams& params) = 0;
    // Reduce: the tolerance in map units (12.5 when the dialog opens).
    virtual bool AskReduce(double& dTolerance) = 0;
    // Separate: the area limit in square map units (156.25 when the dialog opens).
    virtual bool AskSeparate(double& dAreaSize) = 0;
    virtual bool AskAggregation(MXAggregationParams& params) = 0;
};

// Installs the dialogs every command uses unless it was given its own (nullptr: none,
// every question is cancelled). The caller keeps ownership.
void MXSetGenerDialogs(IMXGenerDialogs* pDialogs);
// The installed dialogs, or the stand-in that cancels every question.
IMXGenerDialogs& MXGenerDialogs();
