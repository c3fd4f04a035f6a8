/*
 * Moves whole snapshots between the working list and the undo, redo and stored lists. AddRecords
 * fills the working list; SaveState or StoreState then files it away and leaves it empty. Undo and
 * Redo mirror each other, each trading the present states for the newest snapshot on its own side.
 */
#include "Vector/Engine/MXViewOnOffMemento.h"

#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

void MXViewOnOffMemento::AddRecord(short nDataSetId, short nLayerId, int nState)
{
    m_current = CMXViewOnOffRecord(nDataSetId, nLayerId, nState);
    m_listWorking.push_back(m_current);
}

void MXViewOnOffMemento::AddRecords(CMXMapFileSet& fileSet)
{
    for (CMXVectorEngine* dataSet : fileSet.m_dataSets) {
        if (!dataSet)
            continue;
        for (CMXUserLayer* user : dataSet->m_mxUserLayerList)
            if (user)
                for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
                    if (layer)
                        AddRecord(dataSet->m_nDataSetId, layer->m_nLayerId, layer->m_bOn);
    }
}

void MXViewOnOffMemento::SaveState()
{
    m_listUndo.push_back(std::move(m_listWorking));
    // A moved-from vector has no guaranteed content, so it is cleared before records are appended
    // again.
    m_listWorking.clear();
    m_listRedo.clear();
}

void MXViewOnOffMemento::RecordState(CMXMapFileSet& fileSet)
{
    AddRecords(fileSet);
    SaveState();
}

bool MXViewOnOffMemento::Undo(CMXMapFileSet& fileSet)
{
    if (m_listUndo.empty())
        return false;
    // Records left by earlier AddRecord calls would otherwise end up in the redo snapshot.
    m_listWorking.clear();
    AddRecords(fileSet);
    // The present states must be saved before Apply overwrites the flags. With three undo steps
    // and no redo step, one Undo leaves two and one.
    m_listRedo.push_back(std::move(m_listWorking));
    m_listWorking = std::move(m_listUndo.back());
    m_listUndo.pop_back();
    Apply(m_listWorking, fileSet);
    m_listWorking.clear();
    return true;
}

bool MXViewOnOffMemento::Redo(CMXMapFileSet& fileSet)
{
    if (m_listRedo.empty())
        return false;
    m_listWorking.clear();
    AddRecords(fileSet);
    m_listUndo.push_back(std::move(m_listWorking));
    m_listWorking = std::move(m_listRedo.back());
    m_listRedo.pop_back();
    Apply(m_listWorking, fileSet);
    m_listWorking.clear();
    return true;
}

void MXViewOnOffMemento::StoreState()
{
    m_listStored.push_back(std::move(m_listWorking));
    m_listWorking.clear();
}

bool MXViewOnOffMemento::RestoreStored(int nIndex, CMXMapFileSet& fileSet)
{
    if (nIndex < 0 || nIndex >= GetStoredCount())
        return false;
    // The stored state is read in place, so it can be restored again; the undo and redo lists stay
    // as they are.
    Apply(m_listStored[static_cast<std::size_t>(nIndex)], fileSet);
    return true;
}

void MXViewOnOffMemento::Apply(const MXViewOnOffRecordList& records, CMXMapFileSet& fileSet)
{
    // If a layer is listed twice, the later record wins.
    for (const CMXViewOnOffRecord& record : records) {
        CMXVectorEngine* dataSet = fileSet.FindById(record.m_nDataSetId);
        CMXSystemLayer* layer = dataSet ? dataSet->FindSystemLayerById(record.m_nLayerId) : nullptr;
        if (layer)
            layer->m_bOn = record.m_nState;
    }
}
