// Feeds any bytes to the DGN import as a design file; whatever is read is exported on
// GDAL's seed file and read again.
#include "FileIO/DGN/MXImportExportDGN.h"
#include "FuzzFile.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzFile input("dgn_in.dgn");
    if (!input.Write(data, size))
        return 0;
    CMXVectorEngine dataSet;
    CMXImportExportDGN reader;
    reader.m_pVectorEngine = &dataSet;
    if (reader.Import(input.Path(), std::string()) != 1)
        return 0;
    CFuzzFile output("dgn_out.dgn");
    CMXImportExportDGN writer;
    writer.m_pVectorEngine = &dataSet;
    if (writer.Export(output.Path(), "/usr/share/gdal/seed_2d.dgn", std::string()) == 1) {
        CMXVectorEngine again;
        CMXImportExportDGN second;
        second.m_pVectorEngine = &again;
        second.Import(output.Path(), std::string());
    }
    return 0;
}
