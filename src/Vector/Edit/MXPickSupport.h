#pragma once
// What the selection and snap managers share: the layers a search walks and the
// outlines of an entity as vertex lists.
#include "Vector/Data/MXVertexList.h"

#include <memory>
#include <vector>

class CMXCircle;
class CMXEntity;
class CMXMBR;
class CMXSystemLayer;
class CMXVectorEngine;

// The data set's system layers in the order of its layer priority list: numbers without
// a layer and layers that are off are left out, and a number listed twice gives its
// layer once, so that no entity is examined twice by one search.
std::vector<CMXSystemLayer*> MXLayersInPriorityOrder(const CMXVectorEngine& dataSet);

// The circle's hit rule: the pick rectangle's centre lies less than half the rectangle's
// diagonal from the circumference (a click in the middle of a circle does not hit it).
bool MXCirclePassesNearPickCentre(const CMXCircle& circle, const CMXMBR& mbrPick);

// The outlines of an entity, by type: a point gives its one vertex; a line or
// user-style line its vertex list; a polygon its rings, the outer ring first; a placed
// symbol or a text the closed outline of its bounding rectangle; a circle or an ellipse
// its 121-vertex outline (0 to 360 degrees in 3-degree steps); an arc its vertices in
// 3-degree steps. Other types give none. Lists of the entity itself are borrowed, so the
// object must not outlive the entity.
class CMXEntityOutlines
{
public:
    explicit CMXEntityOutlines(const CMXEntity& entity);
    CMXEntityOutlines(const CMXEntityOutlines&) = delete;
    CMXEntityOutlines& operator=(const CMXEntityOutlines&) = delete;

    int GetCount() const { return static_cast<int>(m_lists.size()); }
    const CMXVertexList& operator[](int nIndex) const { return *m_lists[static_cast<size_t>(nIndex)]; }
    auto begin() const { return m_lists.cbegin(); }
    auto end() const { return m_lists.cend(); }

private:
    CMXVertexList& AddOwned();

    std::vector<const CMXVertexList*> m_lists;
    std::vector<std::unique_ptr<CMXVertexList>> m_owned;
};
