// Feeds any bytes to the shapefile import, as the program opens and imports a shapefile.
// The input holds the files of one set, each after its length (32 bits, little-endian):
// the .shp, the .shx, the .dbf and the .cpg; a length beyond what is left takes the rest.
// The set is imported into a data set of its own with the .dbf as its dBase store and
// into another data set's table; what was imported is saved back and read again.
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "FuzzFile.h"
#include "FuzzSections.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    prompts.Clear();
    const std::vector<std::string> parts = FuzzSections(data, size, 4);
    const CFuzzFile shp("set.shp"), shx("set.shx"), dbf("set.dbf"), cpg("set.cpg");
    const CFuzzFile* files[] = {&shp, &shx, &dbf, &cpg};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // An empty part stands for a missing file.
        std::remove(files[i]->Path().c_str());
        if (!parts[i].empty() &&
            !files[i]->Write(reinterpret_cast<const std::uint8_t*>(parts[i].data()), parts[i].size()))
            return 0;
    }

    // A data set of its own, whose store is the .dbf itself.
    CMXVectorEngine dataSet;
    CMXDBEngine store;
    store.m_nKind = MX_DBKIND_DBASE;
    store.m_strPath = dbf.Path();
    CMXShape reader;
    reader.m_pVectorEngine = &dataSet;
    reader.m_pDBEngine = &store;
    if (reader.Import(shp.Path()) == 1) {
        const CFuzzFile saved("saved.shp"), savedShx("saved.shx"), savedDbf("saved.dbf"), savedCpg("saved.cpg"),
            savedPrj("saved.prj");
        CMXShape writer;
        writer.m_pVectorEngine = &dataSet;
        writer.m_pDBEngine = &store;
        if (writer.Save(saved.Path()) == 1) {
            CMXVectorEngine again;
            CMXShape second;
            second.m_pVectorEngine = &again;
            second.Import(saved.Path());
        }
    }

    // Into another data set's table.
    CMXVectorEngine other;
    other.m_nNextEntityId = 3;
    CMXDBEngine table;
    table.m_nKind = MX_DBKIND_ZRA;
    CMXShape importer;
    importer.m_pVectorEngine = &other;
    importer.m_pDBEngine = &table;
    importer.Import(shp.Path());
    return 0;
}
