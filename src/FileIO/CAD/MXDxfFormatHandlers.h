#pragma once
// Serves DXF saving and export to the map file set's dispatch by extension, through the
// program's own DXF R12 writer. Reading DXF is left to an installed handler.
void MXInstallDxfFormatHandlers();
