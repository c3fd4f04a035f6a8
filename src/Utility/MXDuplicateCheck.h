#pragma once
// Two clean-ups of the active data set.
//
// The duplicate check finds, layer by layer, the entities that repeat an earlier entity of
// the same layer and type, and marks each with a circle or moves it onto an error layer
// under the user layer "Error" (whose own layers it passes over). Its vertex mode instead
// takes repeated vertices out of lines and polygons. Candidates are found through a grid
// of the entities' rectangles, so a layer of many entities is not compared pair by pair.
//
// The polygon filter removes the polygons of one layer that hold no placed symbol of the
// reference layers.
//
// Both record what they changed as one undo step; nothing is recorded when nothing changed.
#include "Vector/Data/MXCursorList.h"

#include <string>
#include <vector>

class CMXEntity;
class CMXSystemLayer;
class CMXUndoManager;
class CMXVectorEngine;
class CMXVertex;
class IMXOperationProgress;

class CMXDuplicateCheck
{
public:
    // Coordinates closer than this (in x and in y) are the same place.
    static constexpr double kTolerance = 0.001;
    // The undo step's operation code (the command's id: the check has no tool mode).
    static constexpr short kOperation = 30808;
    static constexpr double kCircleRadius = 2.0;

    // Whether entity later repeats entity first of the same layer, by the rules of their
    // type: points, symbols and texts by their place (symbols and texts also by number and
    // text), lines and polygons (outer ring) vertex by vertex in either direction, with the
    // same drawing style unless the layer takes its style from its group. Circles, ellipses,
    // arcs and user-style lines never repeat.
    static bool IsDuplicate(const CMXSystemLayer& layer, const CMXEntity& first, const CMXEntity& later);
    // Where a duplicate's circle goes: a point's point, the first vertex of a line or of a
    // polygon's outer ring, a symbol's or text's insertion point. False for other entities.
    static bool GetReferencePoint(const CMXEntity& entity, CMXVertex& point);

    // The check over the data set with the options below. False when the operator
    // cancelled: nothing is changed then.
    bool Check(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, IMXOperationProgress& progress);

    // Options (the dialog's controls).
    std::string m_strErrorLayer = "DupplicateEntity";
    int m_bMarkToCircle = 0;
    int m_bVerticesOnly = 0;

    // Results of the last check.
    CMXCursorList m_listDuplicate;
    int m_nRemovedVertexCount = 0;
    // The error layer or its group was made: the layer lists need refilling.
    bool m_bLayerMade = false;

private:
    // Appends the repeats of each entity of the layer to the duplicate list; false on
    // Cancel.
    bool FindDuplicates(CMXSystemLayer& layer, IMXOperationProgress& progress);
    void MarkOrMove(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager);
};

// The polygon filter. symbolLayerNames holds one name or several separated by ';'.
// Returns the number of polygons removed, or -1 after the message when a name names no
// layer (nothing is removed then). Entities of the polygon layer that are not polygons
// stay.
int MXFilterPolygons(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, const std::string& symbolLayerNames,
                     const std::string& polygonLayerName);
// The names of the filter's symbol layer text, upper-cased: the part before the first
// ';', every non-empty part between two, and a non-empty last part.
std::vector<std::string> MXSplitSymbolLayerNames(const std::string& text);
