/*
 * Finds the attribute engine of a recorded edit's data set and, if it is open, hands the record
 * on.
 */
#include "Database/MXMadeEntityRows.h"

#include "Database/MXDBEngine.h"
#include "Vector/Engine/MXDataSetDirectory.h"

void CMXMadeEntityRows::GiveRows(const CMXUndoRecord& record)
{
    CMXDBEngine* engine = m_engines.FindByDataSetId(record.m_nDataSetId);
    if (engine && engine->IsOpen())
        engine->GiveRowsMadeBy(record, m_dataSets.FindById(record.m_nDataSetId));
}
