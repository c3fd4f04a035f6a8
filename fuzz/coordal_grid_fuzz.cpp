// The correction-grid readers of Coordal on arbitrary bytes: the distortion info and
// correction text files, and the national grid's bytes.
#include "Coordal/ITransformation.h"
#include "MXCorrectionGrid.h"
#include "MXDistortionGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A temporary file for the whole run, removed at exit.
struct MXTemporaryFile
{
    explicit MXTemporaryFile(const char* content)
    {
        char pattern[] = "/tmp/coordal_fuzz_XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) {
            if (content != nullptr)
                (void)!write(fd, content, std::char_traits<char>::length(content));
            close(fd);
        }
        path = pattern;
    }
    ~MXTemporaryFile() { unlink(path.c_str()); }
    std::string path;
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// The national grid takes exactly its file's size. The input's first 16 bytes are a
// point (latitude, longitude), the rest is laid over the start of a grid of that size,
// so inputs of any length reach the decoder and the interpolation.
void NationalGrid(const uint8_t* data, size_t size)
{
    static std::vector<unsigned char> bytes(CMXNationalGrid::FILE_SIZE);
    static CMXNationalGrid national;
    double point[2] = {37.5, 127.5};
    const size_t pointBytes = std::min(size, sizeof point);
    const size_t gridBytes = std::min(size - pointBytes, bytes.size());
    if (pointBytes > 0)
        std::memcpy(point, data, pointBytes);
    if (gridBytes > 0)
        std::memcpy(bytes.data(), data + pointBytes, gridBytes);
    if (!national.Decode(bytes.data(), bytes.size()))
        __builtin_trap();
    std::memset(bytes.data(), 0, gridBytes);
    double dN = 0, dE = 0;
    national.GeocorCorrection(point[0], point[1], dN, dE);
    national.GeocorCorrection(37.5, 127.5, dN, dE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const MXTemporaryFile inputFile(nullptr);
    static const MXTemporaryFile infoFile("[Distortion Info]\r\nNX=3\r\nNY=7\r\nNXE=38\r\nNYS=126\r\nInterval=0.1\r\n");
    // The grids are large: made once, each read replaces what it reads.
    static CMXDistortionGrid grid;
    const std::string& input = inputFile.path;
    const std::string& info = infoFile.path;
    CoordalSetMessageHandler([](const char*, const char*) {});
    WriteFile(input, data, size);

    grid.ReadDistortionInfo(input);
    grid.ReadDistortionInfo(info);
    grid.ReadDistortionDx(input);
    grid.ReadDistortionDy(input);
    double cX = 0, cY = 0;
    grid.Grid().UserGridCorrection(126.15, 37.85, cX, cY);

    NationalGrid(data, size);
    return 0;
}
