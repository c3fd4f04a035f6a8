#pragma once
// The entity section of a large seed file is read in blocks: each block is split at
// record boundaries into runs, and the runs are read by several threads while the next
// block is read from the file. Finding the boundaries needs only the record sizes,
// which the counts inside a record give without building anything.
#include <cstddef>

struct MXSeedBlockReading
{
    // Bytes read from the file at a time (a record larger than this widens the block).
    std::size_t nBlockBytes = std::size_t(8) << 20;
    // Threads that read records in blocks, the calling one included; 0 reads the section
    // one record after another. That is the default: the work is bound by the first touch
    // of new memory, which threads of one process take in turn, so on the machines
    // measured four threads read at half the speed of one record after another, for
    // four to six times the processor time.
    int nThreads = 0;
    // A section smaller than this is read one record after another: starting threads
    // would cost more than it saves.
    std::size_t nSmallestSection = std::size_t(16) << 20;
};

// The process's settings (tests make the blocks small to cross many block edges).
MXSeedBlockReading MXGetSeedBlockReading();
void MXSetSeedBlockReading(const MXSeedBlockReading& settings);
// Entity sections read in blocks since the program started; a section that had to be
// read again one record after another does not count.
std::size_t MXSeedSectionsReadInBlocks();
void MXCountSeedSectionReadInBlocks();

enum class MXRecordExtent
{
    // The whole record is in the bytes given.
    Whole,
    // More bytes are needed to hold it, or to tell its size.
    Short,
    // No entity reader takes it: an unknown type, a negative count, or more bytes than
    // the file has left.
    Invalid,
};

// Measures the entity record that starts at bytes, of which available are at hand and
// fileRemaining are left in the file from there on. size is the record's size (Whole),
// or, when Short, the bytes known to be needed so far.
MXRecordExtent MXMeasureEntityRecord(const unsigned char* bytes, std::size_t available, std::size_t fileRemaining,
                                     std::size_t& size);
