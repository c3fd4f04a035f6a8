#pragma once
// Serves the ZRM text and binary pairs (zrm with zra, zrb with zrn) to the map file
// set's dispatch by extension, through the ZRM bridge.
void MXInstallZrmFormatHandlers();
