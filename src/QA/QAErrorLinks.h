#pragma once
// What the result navigator reads back from a check run: which error mark stands for
// which entity at fault (the circle and entity ids of the error file's lines), and a
// circle around each entity at fault, so the operator sees the entity itself as well
// as the mark at the error's place.
#include <string>
#include <unordered_map>
#include <vector>

class CMXEntity;
class CMXSystemLayer;
class CMXVectorEngine;

// The group and layer of the circles around the entities at fault.
inline constexpr char QA_LINK_LAYER_NAME[] = "QA_Error";
// The radius of those circles.
inline constexpr double QA_LINK_CIRCLE_RADIUS = 4.0;

struct QAErrorIdPair
{
    int nCircleId = 0;
    int nEntityId = 0;
};

// The id pairs of the error lines of an error file's bytes, in file order. The error
// lines lie between the first line of hyphens and the next one, so a file with or
// without a title reads alike; in each the two numbers before the first "(" that follows
// a digit are the circle and entity ids, so a long error name that pushes the columns
// to the right reads too. Note lines and lines of an entity id -1 give no pair.
std::vector<QAErrorIdPair> QAReadErrorIdPairs(const std::string& bytes);

// Reads the error file at the path as it is written; false when it cannot be read.
bool QAReadErrorFileIdPairs(const std::string& path, std::vector<QAErrorIdPair>& pairs);

// The entities of a data set by id, gathered in one walk over its layers, so that looking
// up every id of a large error file costs one walk and not one walk per id. It holds the
// entities as they were when it was made.
class CQAEntityIdIndex
{
public:
    explicit CQAEntityIdIndex(const CMXVectorEngine& dataSet);
    // The entity of the id; null when none has it (the first one met when several do).
    CMXEntity* Find(int nId) const;

private:
    std::unordered_map<int, CMXEntity*> m_byId;
};

// Drops the pairs whose entity lies apart from the error's mark: the mark is drawn where
// the entity failed, so an entity whose rectangle does not meet the mark's is not the one
// at fault. Error files written before errors found on a neighbouring sheet stopped
// carrying the neighbour's entity id name such an unrelated entity of the checked map.
// A pair whose mark is gone is kept as it stands.
void QADropPairsAwayFromTheirMarks(const CQAEntityIdIndex& index, std::vector<QAErrorIdPair>& pairs);

// Puts a circle around each entity of the pairs (centre of its rectangle, z 0, radius
// QA_LINK_CIRCLE_RADIUS, colour 255, by layer) on the layer QA_LINK_LAYER_NAME under the
// group of that name, both made when missing and reused afterwards. An entity already
// circled there keeps its one circle, and an id that no entity has gets none. Returns
// the layer; null when it could not be made.
CMXSystemLayer* QALinkErrorCircles(CMXVectorEngine& dataSet, const std::vector<QAErrorIdPair>& pairs);
// The same with the entities looked up in an index made beforehand of the data set.
CMXSystemLayer* QALinkErrorCircles(CMXVectorEngine& dataSet, const std::vector<QAErrorIdPair>& pairs,
                                   const CQAEntityIdIndex& index);
