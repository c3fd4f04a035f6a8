/*
 * Holds the one pointer through which the data set side reaches the attribute stores, and a
 * fallback for when none is installed. MXSetStoreLink changes the pointer and MXStoreLink hands
 * out the installed link or the fallback, so callers need no null check on the link itself. They
 * must still expect null engines and refused connections, which is how the fallback answers.
 */
#include "Vector/Engine/MXStoreLink.h"

#include "Vector/Data/MXResultCode.h"

namespace {

// Binds nothing: data sets open and save without attributes.
class CMXNoStores final : public IMXStoreLink
{
public:
    CMXDBEngine* NewEngine() override { return nullptr; }
    void DeleteEngine(CMXDBEngine*) override {}
    bool IsOpen(const CMXDBEngine&) override { return false; }
    void AddEngine(CMXDBEngineArray&, CMXDBEngine*, short) override {}
    CMXDBEngine* FindEngine(const CMXDBEngineArray&, int) override { return nullptr; }
    CMXDBEngineArray* NewEngineArray() override { return nullptr; }
    CMXDBEngine* FirstEngine(const CMXDBEngineArray&) override { return nullptr; }
    void DeleteEngineArray(CMXDBEngineArray*, bool) override {}
    CMXDBEngine* CreateDatabaseEngine(CMXVectorEngine&) override { return nullptr; }
    bool ConnectDatabase(CMXVectorEngine&, CMXDBEngine*, bool) override { return false; }
    bool ConnectAccessDatabase(CMXVectorEngine&, CMXDBEngine*, bool) override { return false; }
    bool ConnectZraDatabase(CMXVectorEngine&, CMXDBEngine*) override { return false; }
    bool ConnectDbaseDatabase(CMXVectorEngine&, CMXDBEngine*) override { return false; }
    // Reports failure because no store file is made, so a caller cannot take the path as written.
    int CreateEmptyDatabaseAt(CMXDBEngine*, const std::string&) override { return MX_RESULT_FAILURE; }
    // Reports success because without stores there are no rows to write back, and a map save need
    // not fail for that.
    int SaveStoreBack(CMXVectorEngine&, CMXDBEngine*) override { return MX_RESULT_SUCCESS; }
    CMXDBEngine* PrepareMapPairEngine(CMXVectorEngine&, CMXDBEngine*, const std::string&, const std::string&) override
    {
        return nullptr;
    }
    void SetKindForMapExtension(CMXDBEngine&, const std::string&) override {}
    void MoveStore(CMXVectorEngine&, CMXDBEngineArray&) override {}
    void FollowMovedMap(CMXVectorEngine&, CMXDBEngineArray&) override {}
    void TakeWrittenRows(CMXVectorEngine&, CMXDBEngine&) override {}
    CMXDBEngine* OpenStoreToRead(const std::string&, const std::string&) override { return nullptr; }
    bool MergeStoreTables(CMXDBEngine&, CMXDBEngine&, const std::vector<MXStoreRowCopy>&, std::string&,
                          std::vector<std::string>&) override
    {
        // With no tables to merge there is nothing to refuse; the message and the notes stay as
        // the caller passed them.
        return true;
    }
    bool CopyStoreRow(CMXDBEngine&, const std::string&, CMXDBEngine&, const std::string&, int, int) override
    {
        return false;
    }
};

// Not owned: the installer must keep the link alive while it is set, and set another or nullptr
// before destroying it.
IMXStoreLink* g_pLink = nullptr;

} // namespace

// A reference kept across a call of MXSetStoreLink still names the earlier link, so ask again
// rather than store it.
IMXStoreLink& MXStoreLink()
{
    static CMXNoStores none;
    return g_pLink ? *g_pLink : none;
}

void MXSetStoreLink(IMXStoreLink* link)
{
    g_pLink = link;
}
