// The correction-grid readers of Coordal on arbitrary bytes: the distortion info and
// correction text files, and the national grid file.
#include "Coordal/ITransformation.h"
#include "MXCorrectionGrid.h"
#include "MXDistortionGrid.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const MXTemporaryFile inputFile(nullptr);
    static const MXTemporaryFile infoFile("[Distortion Info]\r\nNX=3\r\nNY=7\r\nNXE=38\r\nNYS=126\r\nInterval=0.1\r\n");
    const std::string& input = inputFile.path;
    const std::string& info = infoFile.path;
    CoordalSetMessageHandler([](const char*, const char*) {});
    WriteFile(input, data, size);

    CMXDistortionGrid grid;
    grid.ReadDistortionInfo(input);
    grid.ReadDistortionInfo(info);
    grid.ReadDistortionDx(input);
    grid.ReadDistortionDy(input);
    double cX = 0, cY = 0;
    grid.Grid().UserGridCorrection(126.15, 37.85, cX, cY);

    CMXNationalGrid national;
    if (national.Decode(data, size)) {
        double dN = 0, dE = 0;
        national.GeocorCorrection(37.5, 127.5, dN, dE);
    }
    return 0;
}
