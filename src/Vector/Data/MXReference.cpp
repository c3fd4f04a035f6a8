/*
 * Stores reference names, with null as empty, and deletes entries on request.
 */
#include "Vector/Data/MXReference.h"

void CMXReferenceEntry::SetFileName(const char* pszFileName)
{
    m_pszFileName = pszFileName ? pszFileName : "";
}

void CMXReferenceList::DeleteAll()
{
    for (CMXReferenceEntry* entry : TakeAll())
        delete entry;
}
