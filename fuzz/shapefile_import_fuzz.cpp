// Feeds any bytes to the shapefile import and to the coordinate conversion of a
// shapefile. The input holds the files of one set, each after its length (32 bits,
// little-endian): the .shp, the .shx, the .dbf and the .cpg. The set is imported into a
// data set of its own with the .dbf as its dBase store, into another data set's table,
// and converted file to file; what was imported is saved back and read again.
#include "Coordal/ITransformation.h"
#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShape.h"
#include "FuzzFile.h"
#include "FuzzSections.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The input's parts, each after its length; a length beyond what is left takes the rest.

// Moves every point by a fixed offset; refuses points left of x = -1e6.
class ShiftTransformation : public ITransformation
{
public:
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT SetParameterDialog() override { return S_OK; }
    HRESULT SetParameter(int, int, double, double, double, double, double, std::int32_t, int, int, double, double,
                         double, double, double, std::int32_t, double, double, double, double, double, double, double,
                         std::int32_t, std::int32_t, int) override
    {
        return S_OK;
    }
    HRESULT Transformation2D(double x, double y, double* ox, double* oy) override
    {
        *ox = x + 100.0;
        *oy = y - 100.0;
        return x < -1e6 ? E_POINTER : S_OK;
    }
    HRESULT Transformation3D(double x, double y, double z, double* ox, double* oy, double* oz) override
    {
        *oz = z;
        return Transformation2D(x, y, ox, oy);
    }
    HRESULT TransTypeInfo(int*, int*, int*, int*) override { return S_OK; }
    HRESULT SetParam(int, int, double, double, double, double, double, std::int32_t, int, int, double, double, double,
                     double, double, std::int32_t, double, double, double, double, double, double, double, std::int32_t,
                     std::int32_t, int, int, int, double, double, double, const double*, const double*, const double*,
                     std::int64_t, const double*, std::int64_t) override
    {
        return S_OK;
    }
};

} // namespace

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

    // File to file, into a folder of this process.
    const std::string folder = "/tmp/kartovia_fuzz_" + std::to_string(getpid()) + "_converted";
    std::filesystem::create_directories(folder);
    ShiftTransformation transformation;
    CMXShape converter;
    converter.m_strOutputFolder = folder;
    converter.TransformFile(shp.Path(), &transformation);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
