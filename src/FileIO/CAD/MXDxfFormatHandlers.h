#pragma once
// Serves the map file set's dispatch by extension with the CAD exchange: DXF saving
// and export through the program's own DXF R12 writer; DXF and DWG reading through
// the drawing import (MXCadImport.h), which merges the drawing into the data set.
// DWG writing has no writer on this platform: the DWG export says so and writes
// nothing; the exchange's other file type (DXF) goes through the R12 writer.
void MXInstallDxfFormatHandlers();
