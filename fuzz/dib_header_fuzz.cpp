// Packed bitmaps (header, colour table, rows) as the bitmap writer receives them: any
// bytes as the block. The sizes are read and the block written as a .bmp, which must
// either fail and leave no file, or leave a file whose header gives its size and which
// holds the start of the block (the part the header describes) after that header.
#include "FuzzFile.h"
#include "Utility/MXDib.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile bitmap("bitmap.bmp");
    std::remove(bitmap.Path().c_str());
    MXPackedDib dib(data, data + size);
    MXDIBNumColors(dib);
    MXPaletteSize(dib);
    std::error_code ec;
    if (!MXWriteDIB(dib, bitmap.Path())) {
        if (std::filesystem::exists(bitmap.Path(), ec))
            __builtin_trap();
        return 0;
    }
    std::ifstream in(bitmap.Path(), std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() <= MX_DIB_FILE_HEADER_SIZE || file[0] != 'B' || file[1] != 'M')
        __builtin_trap();
    const std::size_t body = file.size() - MX_DIB_FILE_HEADER_SIZE;
    const std::uint32_t stated = file[2] | file[3] << 8 | file[4] << 16 | static_cast<std::uint32_t>(file[5]) << 24;
    if (stated != file.size() || body > dib.size() ||
        !std::equal(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(body),
                    file.begin() + MX_DIB_FILE_HEADER_SIZE))
        __builtin_trap();
    return 0;
}
