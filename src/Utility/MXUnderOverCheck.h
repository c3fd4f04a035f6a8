#pragma once
// The over- and undershoot check: finds line ends that stop just short of another line
// (undershoot) or run just past it (overshoot), within a limit distance, and marks each
// such end with a circle on an error layer under the user layer "Error". The counts go
// to the command window. The check adds the error layer and its circles and switches on
// the layers it examines; nothing else of the data set changes and no undo step is made.
//
// The ends of the lines of the chosen layers are examined against every line of the data
// set on a layer that is on, as a point pick of the map would see them. The lines near
// an end are found through a grid of the lines' boxes, so a sheet is not searched once
// per end.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXVertexList.h"

#include <string>
#include <vector>

class CMXBoxGrid;
class CMXLine;
class CMXSystemLayer;
class CMXVectorEngine;
class IMXOperationProgress;

class CMXUnderOverCheck
{
public:
    // An end nearer to a line than this lies on it: no finding.
    static constexpr double kOnLine = 1e-5;
    static constexpr double kCircleRadius = 4.0;
    static constexpr const char* kErrorGroup = "Error";
    static constexpr const char* kDefaultErrorLayer = "UnderOverErr";

    // The lines of the layers become the candidates, layer by layer in entity order; a
    // layer that is off is switched on (and stays on), since the check sees only lines
    // on layers that are on. A null layer ends the list.
    void TakeLayers(const std::vector<CMXSystemLayer*>& layers);

    // Examines both ends of every candidate (the first, then the last vertex) against
    // the other lines of the data set on layers that are on; every finding of a ticked
    // kind appends the end (z 0) to the error points and counts it. 1 when it ran to the
    // end; 0 when cancelled or when there are fewer than two candidate lines (then the
    // candidates and error points are emptied).
    int CheckEnds(CMXVectorEngine& dataSet, IMXOperationProgress& progress);

    // Circles around the error points on the error layer (made when missing; *pbLayerMade
    // tells) and the counts of the ticked kinds in the command window. Nothing without
    // error points; false when the data set refused the error layer.
    bool MarkErrors(CMXVectorEngine& dataSet, bool* pbLayerMade = nullptr);

    // Settings.
    double m_dLimit = 0.01;
    int m_bOverShoot = 1;
    int m_bUnderShoot = 1;
    std::string m_strErrorLayer = kDefaultErrorLayer;

    // Results of the last check.
    int m_nUnderShootCount = 0;
    int m_nOverShootCount = 0;
    CMXCursorList m_listCandidate;
    CMXVertexList m_listError;

private:
    // One end P of line E, whose end segment runs from Q to P.
    void CheckEnd(const CMXLine& line, const CMXVertex& p, const CMXVertex& q, const std::vector<CMXLine*>& nearby,
                  const CMXBoxGrid& grid, std::vector<int>& candidates);
};
