#pragma once
// Keeps one dBase file open for the dBase store's reads of whole records while a long
// run reads many rows of it (an export writes one row per entity): without it each row
// opens the file, reads its header and closes it again, which costs more than the row.
// A write of the store to the file closes the held copy, so that a read after it sees
// the file as written. Per thread; holds of the same file nest, a hold of another file
// while one is held holds nothing.
#include <string>

class CMXDbaseReadHold
{
public:
    // An empty path holds nothing.
    explicit CMXDbaseReadHold(const std::string& path);
    ~CMXDbaseReadHold();
    CMXDbaseReadHold(const CMXDbaseReadHold&) = delete;
    CMXDbaseReadHold& operator=(const CMXDbaseReadHold&) = delete;

private:
    bool m_bHeld = false;
};
