#pragma once
// Draws the raster images of an image engine onto a picture under the vector data.
//
// Each image is drawn from the resolution level that fits the zoom (the file's own
// reduced-resolution directories, chosen by how far each misses the image's width on
// the device), read in blocks of whole strips or tiles and reduced once to the view's
// resolution (a power of two of the level's pixels per device pixel). The reduced
// blocks are kept, up to a memory budget, so panning and repainting decode only what
// came into sight, and a zoom within the same power of two decodes nothing.
//
// On the screen the images are combined with the picture by exclusive or: on the black
// background they show their own colours, on white inverted. On paper they are laid over
// the picture in their own colours. Bilevel images are drawn in their display colours
// (CMXImage::RecolourBilevel).
#include <QImage>
#include <QRect>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CBridgeTiff;
class CMXDraw;
class CMXImage;
class CMXImgEngine;
class QPainter;

// How the images meet the picture: by exclusive or (the screen), or laid over it (paper).
enum class MXImageCombine
{
    Xor,
    Over,
};

class CMXImageDrawer
{
public:
    explicit CMXImageDrawer(std::size_t nCacheBytes = std::size_t(192) << 20);
    ~CMXImageDrawer();
    CMXImageDrawer(const CMXImageDrawer&) = delete;
    CMXImageDrawer& operator=(const CMXImageDrawer&) = delete;

    // Draws every shown image that meets the clip rectangle of the picture, placed by
    // the renderer's world window and viewport. Images that do not open are skipped.
    void Draw(CMXImgEngine& engine, QImage& picture, const CMXDraw& draw, const QRect& clip,
              MXImageCombine combine = MXImageCombine::Xor);
    // Forgets every decoded block (the images changed in a way their files do not show).
    void ClearCache();

    // The directory to draw from: widths of directory 0 and of the reduced-resolution
    // directories after it, and the image's width on the device. A directory's mismatch
    // is |1 - deviceWidth / width|; the search takes directories 1, 2, ... while each
    // misses less than directory 0 does and uses the last one taken.
    static int ChooseDirectory(const std::vector<std::uint32_t>& widths, double dDeviceWidth);

    // Blocks decoded since construction (each is read from the file once while cached).
    int DecodedBlockCount() const { return m_nDecodedBlocks; }
    std::size_t CachedBytes() const { return m_nCachedBytes; }

private:
    struct Directory
    {
        int nIndex = 0;
        std::uint32_t nWidth = 0;
        std::uint32_t nLength = 0;
        bool bTiled = false;
    };
    struct FileInfo
    {
        std::int64_t nStamp = 0;
        std::vector<Directory> directories; // directory 0, then the reduced ones
    };
    struct Block
    {
        QImage image;
        std::list<std::string>::iterator lru;
    };

    const FileInfo* Info(const std::string& path);
    // The file open at the directory. Files stay open between draws, so that rows read
    // further down a strip continue its decoding instead of starting it again.
    CBridgeTiff* OpenDirectory(const std::string& path, std::int64_t nStamp, int nDirectory);
    void DrawImage(CMXImage& image, QPainter& layer, const CMXDraw& draw, const QRect& clip, bool& bDrewAny);
    bool DecodeBlocks(CMXImage& image, const Directory& dir, int nFactor, int nBlockY, int nFirstX, int nLastX,
                      const std::string& keyPrefix);
    void Store(const std::string& key, QImage image);

    std::size_t m_nCacheBytes;
    std::size_t m_nCachedBytes = 0;
    int m_nDecodedBlocks = 0;
    std::unordered_map<std::string, FileInfo> m_files;
    std::unordered_map<std::string, Block> m_blocks;
    std::list<std::string> m_lru; // most recently used first
    std::unordered_map<std::string, std::unique_ptr<CBridgeTiff>> m_openFiles;
};
