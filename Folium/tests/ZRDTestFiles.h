// Helpers shared by the ZRD tests: temporary files, hex fixtures and a group of
// records of every kind that can be written and checked back from a seed.
#pragma once

#include "Folium/ZRD.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zrdtest {

using Bytes = std::vector<uint8_t>;

// "0700 0500 524F4144 00": hex digits, blanks ignored.
Bytes Hex(const std::string& digits);
Bytes Concat(std::initializer_list<Bytes> parts);

// A path under the test temp folder, unique to this process; removed by the destructor.
class TempFile
{
public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    const std::string& Path() const { return m_path; }
    const char* CPath() const { return m_path.c_str(); }
    int OpenForWriting() const;
    int OpenReadOnly() const;
    Bytes Contents() const;
    void SetContents(const Bytes& bytes) const;

private:
    std::string m_path;
};

// One record of every kind, with values derived from the seed so that groups differ
// in sizes (counts, name lengths, flags) as well as in values.
class SampleGroup
{
public:
    explicit SampleGroup(int seed);
    // Writes every record; false at the first writer that reports failure.
    bool Write(int file);
    // Reads every record back, expecting the written values while the reader's
    // status stays OK, and frees what it read. Returns false once the status is not OK.
    bool ReadAndCheck(ZRDReader* reader) const;

private:
    int m_seed;
    std::string m_layerName;
    std::string m_symbolName;
    std::string m_text;
    std::string m_styleName;
    std::vector<ZRDPoint> m_linePoints;
    std::vector<std::vector<ZRDPoint>> m_rings;
    std::vector<ZRDPoint> m_stylePoints;
    std::vector<uint16_t> m_priorities;
};

extern const char kIdentifier[ZRD_FILE_IDENTIFIER_SIZE];

// Writes the identifier, a header and `groups` sample groups to the file.
void WriteMixedFile(const TempFile& file, int groups);
// Reads them back; returns false at the first failing read.
bool ReadMixedFile(ZRDReader* reader, int groups);

} // namespace zrdtest
