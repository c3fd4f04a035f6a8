#pragma once
// Gives the entities an edit made from others their sources' rows as the edit is
// recorded, in the attribute engine of the edit's data set (CMXDBEngine::GiveRowsMadeBy).
#include "Vector/Engine/MXUndoManager.h"

class CMXDBEngineArray;
class IMXDataSetDirectory;

class CMXMadeEntityRows : public IMXMadeEntityRows
{
public:
    // The document's engines and data sets (borrowed).
    CMXMadeEntityRows(const CMXDBEngineArray& engines, IMXDataSetDirectory& dataSets)
        : m_engines(engines), m_dataSets(dataSets)
    {}

    void GiveRows(const CMXUndoRecord& record) override;

private:
    const CMXDBEngineArray& m_engines;
    IMXDataSetDirectory& m_dataSets;
};
