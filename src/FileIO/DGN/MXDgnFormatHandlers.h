#pragma once
// Serves reading and exporting dgn to the map file set's dispatch by extension, through
// the DGN exchange (CMXImportExportDGN). What went wrong, and what an export had to
// change to fit the format, goes to the command window; the callers say that the file
// could not be read or written. Built without GDAL's DGN library, both say DGN is not
// available.
void MXInstallDgnFormatHandlers();
