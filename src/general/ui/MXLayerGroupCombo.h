#pragma once
// The drop-down lists of layer groups in the polygon to line and amalgamation dialogs:
// every layer group of the data set by name, sorted without regard to case, the group
// itself as the item's data.
class CMXUserLayer;
class CMXVectorEngine;
class QComboBox;

// Empties the combo and lists the data set's layer groups; a null data set lists none.
void MXFillLayerGroupCombo(QComboBox* combo, CMXVectorEngine* pDataSet);
// The layer group of the selected entry; null when none is selected or it holds none.
CMXUserLayer* MXLayerGroupOfCombo(const QComboBox* combo);
// Selects the entry whose name begins with the prefix (case ignored), searching from
// the second entry and wrapping to the first; the first entry when none matches.
void MXSelectLayerGroupByPrefix(QComboBox* combo, const char* pszPrefix);
