/*
 * Hands the framework connection to the join engine as its attribute reader, forwarding both calls
 * to CMXSpatialDB.
 */
#include "FrameworkData/MXFWDAttributeReader.h"

#include "FrameworkData/MXSpatialDB.h"
#include "Vector/Edit/MXJoin.h"

namespace {

class CFrameworkAttributeReader : public IMXFrameworkAttributeReader
{
public:
    bool IsConnected() override { return CMXSpatialDB::IsConnected(); }
    int ReadFeatureAttributes(const CMXEntity& entity, std::vector<std::string>& values) override
    {
        return CMXSpatialDB().ReadFeatureAttributes(entity, values);
    }
};

} // namespace

void MXInstallFrameworkAttributeReader()
{
    // A static object, since the join engine is given only its address.
    static CFrameworkAttributeReader reader;
    MXSetFrameworkAttributeReader(&reader);
}
