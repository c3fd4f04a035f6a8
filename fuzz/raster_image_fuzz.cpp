// Feeds any bytes to the readers of raster images: the input holds the image file and
// its world file, each after its length (32 bits, little-endian). The image is loaded
// as a background image (its extent from its tags or the world file) and windows of it
// are decoded at several offsets; the same bytes are opened as an elevation grid
// through GDAL.
#include "FuzzFile.h"
#include "FuzzSections.h"
#include "ImageEngine/MXBridgeTiff.h"
#include "ImageEngine/MXImgEngine.h"
#include "Platform/Prompt.h"
#include "ImageEngine/SDM.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Windows at the corners and inside, never more than a few thousand pixels.
void DecodeWindows(const std::string& path)
{
    CBridgeTiff file;
    if (file.Open(path) < 0)
        return;
    const std::uint32_t width = file.ImageWidth(), length = file.ImageLength();
    if (width == 0 || length == 0)
        return;
    std::vector<std::uint32_t> pixels;
    for (const auto& [fx, fy] : {std::pair{0u, 0u}, {1u, 1u}, {8u, 3u}, {width / 2, length / 2}, {width - 1, 0u}}) {
        const std::uint32_t x = std::min(fx, width - 1), y = std::min(fy, length - 1);
        const std::uint32_t w = std::min<std::uint32_t>(64, width - x), h = std::min<std::uint32_t>(16, length - y);
        pixels.assign(std::size_t(w) * h, 0);
        file.ReadRGB(x, y, w, h, pixels.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    prompts.Clear();
    const std::vector<std::string> parts = FuzzSections(data, size, 2);
    const CFuzzFile image("image.tif"), world("image.tfw");
    std::remove(world.Path().c_str());
    if (!image.Write(reinterpret_cast<const std::uint8_t*>(parts[0].data()), parts[0].size()) ||
        (!parts[1].empty() && !world.Write(reinterpret_cast<const std::uint8_t*>(parts[1].data()), parts[1].size())))
        return 0;
    // Images wider or longer than this are left to the window reads of real use.
    {
        CBridgeTiff file;
        if (file.Open(image.Path()) == 0 && std::uint64_t(file.ImageWidth()) * file.ImageLength() > (1u << 24))
            return 0;
    }
    CMXImgEngine engine;
    if (engine.AddImage(image.Path()) == 1)
        engine.GetImage(0)->ReadExtent();
    DecodeWindows(image.Path());
    CSDM grid;
    grid.SDMOpen(image.Path().c_str());
    return 0;
}
