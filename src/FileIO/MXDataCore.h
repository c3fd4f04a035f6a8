#pragma once
// Sets the program's heap up for large maps (Platform/HeapSettings) and connects the
// parts of the data core that sit above the data set: the attribute stores
// behind each data set's store link, the ZRM bridge behind the zrm and zrb extensions,
// the DXF writer behind saving and exporting dxf and the image engine behind the tif
// export. Every program and test run calls it once before it opens a map; calling it
// again does no harm.
void MXInstallDataCore();
