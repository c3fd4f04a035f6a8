#pragma once
// The entries of a seed file's reference section: the data-set files it refers to.
#include "Vector/Data/MXCursorList.h"

#include <cstdint>
#include <string>

class CMXReferenceEntry
{
public:
    // Null stores the empty name.
    void SetFileName(const char* pszFileName);

    // Path of the referenced data-set file; empty when made.
    std::string m_pszFileName;
    // Stored with the name and kept as read.
    std::uint8_t m_byFlag = 0;
};

// Reference entries, with a cursor. The list does not own its entries; DeleteAll
// deletes them.
class CMXReferenceList : public CMXCursorListOf<CMXReferenceEntry*>
{
public:
    int AddTail(CMXReferenceEntry* entry)
    {
        CMXCursorListOf::AddTail(entry);
        return 1;
    }
    void DeleteAll();
};
