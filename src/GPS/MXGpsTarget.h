#pragma once
// Where the positions a GPS receiver stores go in a data set: points on the layer
// "GPS_POINT" and, for numbered positions, their number as a text on the layer "GPS_ID"
// in the text style "GPS_ID", both layers in the layer group "GPS_DATA".
class CMXVectorEngine;

inline constexpr const char* MX_GPS_GROUP = "GPS_DATA";
inline constexpr const char* MX_GPS_POINT_LAYER = "GPS_POINT";
inline constexpr const char* MX_GPS_ID_LAYER = "GPS_ID";
inline constexpr const char* MX_GPS_ID_STYLE = "GPS_ID";
// An unnumbered position.
inline constexpr int MX_GPS_NO_ID = -1;

// Makes what is missing of the group, the two layers and the text style; true when
// anything was made (the layer panes then need refilling).
bool MXEnsureGpsTarget(CMXVectorEngine& dataSet);

// Adds a point at (x, y, 0) and, unless the id is MX_GPS_NO_ID, a text of the id at the
// same place, each drawn by its layer; the target is made first when it is missing.
// Returns the number of entities added.
int MXAddGpsPosition(CMXVectorEngine& dataSet, int nId, double x, double y);
