#pragma once
// Installs the band renderer of the map export: the vector data of a file set drawn on
// one band of the export page with the map renderer, on white, as grey bytes.
void MXInstallMapBandRenderer();
