// Packed bitmaps (header, colour table, rows) as the bitmap writer receives them: any
// bytes as the block. The sizes are read and the block written as a .bmp, which must
// either fail or leave a file holding the block after its 14-byte header.
#include "FuzzFile.h"
#include "Utility/MXDib.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile bitmap("bitmap.bmp");
    std::remove(bitmap.Path().c_str());
    MXPackedDib dib(data, data + size);
    MXDIBNumColors(dib);
    MXPaletteSize(dib);
    std::error_code ec;
    if (MXWriteDIB(dib, bitmap.Path())) {
        if (std::filesystem::file_size(bitmap.Path(), ec) != dib.size() + MX_DIB_FILE_HEADER_SIZE)
            __builtin_trap();
    } else if (std::filesystem::exists(bitmap.Path(), ec)) {
        __builtin_trap();
    }
    return 0;
}
