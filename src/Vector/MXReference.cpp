/*
 * Sets an entry's file name, with null stored as empty, and deletes the entries a list owns.
 */
#include "Vector/MXReference.h"

void CMXReferenceEntry::SetFileName(const char* pszFileName)
{
    m_pszFileName = pszFileName ? pszFileName : "";
}

void CMXReferenceList::DeleteAll()
{
    // The list is already empty when the first entry is deleted.
    Items items;
    items.swap(m_items);
    m_itCursor = m_items.end();
    for (CMXReferenceEntry* entry : items)
        delete entry;
}
