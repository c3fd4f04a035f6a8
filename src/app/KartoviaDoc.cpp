#include "app/KartoviaDoc.h"

CKartoviaDoc::CKartoviaDoc()
{
    m_select.m_pMapFileSet = &m_mapFileSet;
    m_snap.m_pMapFileSet = &m_mapFileSet;
    m_undoManager.m_pMapFileSet = &m_mapFileSet;
}

CKartoviaDoc::~CKartoviaDoc() = default;
