#pragma once
// One open TIFF file as the image engine sees it: its tags, its directories (the image
// and any reduced-resolution copies of it), its strips and tiles, pixels decoded to
// colour and the georeference its GeoTIFF tags give. Files are opened for reading only:
// the engine never writes a user's image.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct tiff;
struct _TIFFRGBAImage;

// The affine tie of a pixel position (column, row; the image's upper-left corner is
// (0, 0), a pixel's centre is at +0.5) to a map point, in GDAL's order:
// x = a[0] + column * a[1] + row * a[2], y = a[3] + column * a[4] + row * a[5].
struct MXPixelTransform
{
    double a[6] = {0.0, 1.0, 0.0, 0.0, 0.0, -1.0};

    void ToMap(double dColumn, double dRow, double& x, double& y) const;
    // False when the transform cannot be inverted (a zero pixel size).
    bool ToPixel(double x, double y, double& dColumn, double& dRow) const;
    // North-up, pixels dx wide and dy high, the upper-left corner at (x, y).
    static MXPixelTransform NorthUp(double x, double y, double dx, double dy);
};

// The TIFF tags the engine reads.
enum MXTiffTag : int
{
    MX_TAG_IMAGE_WIDTH = 256,
    MX_TAG_IMAGE_LENGTH = 257,
    MX_TAG_BITS_PER_SAMPLE = 258,
    MX_TAG_COMPRESSION = 259,
    MX_TAG_PHOTOMETRIC = 262,
    MX_TAG_SAMPLES_PER_PIXEL = 277,
    MX_TAG_ROWS_PER_STRIP = 278,
    MX_TAG_X_RESOLUTION = 282,
    MX_TAG_Y_RESOLUTION = 283,
    MX_TAG_TILE_WIDTH = 322,
    MX_TAG_TILE_LENGTH = 323,
    MX_TAG_MODEL_PIXEL_SCALE = 33550,
    MX_TAG_MODEL_TIEPOINT = 33922,
    MX_TAG_MODEL_TRANSFORMATION = 34264,
};

class CBridgeTiff
{
public:
    CBridgeTiff() = default;
    ~CBridgeTiff();
    CBridgeTiff(const CBridgeTiff&) = delete;
    CBridgeTiff& operator=(const CBridgeTiff&) = delete;

    // Opens the file for reading ("r"; any other mode is refused): 0, or -1 when the
    // file does not open as a TIFF.
    int Open(const std::string& path, const char* szMode = "r");
    void Close();
    tiff* GetTiff() const { return m_pTiff; }
    const std::string& GetPath() const { return m_strPath; }

    // Tags of the current directory. False when the tag is absent; the Defaulted forms
    // give the TIFF default then, where the standard has one.
    bool GetField(int nTag, std::uint32_t& nValue) const;
    bool GetField(int nTag, std::uint16_t& nValue) const;
    bool GetField(int nTag, float& fValue) const;
    bool GetField(int nTag, std::vector<double>& values) const;
    bool GetFieldDefaulted(int nTag, std::uint16_t& nValue) const;
    bool GetFieldDefaulted(int nTag, std::uint32_t& nValue) const;

    // Directories as the TIFF library counts them (the image itself included).
    int NumberOfDirectories() const;
    // Greater than 0 when the directory exists and became current.
    int SetDirectory(std::uint16_t nIndex);
    bool IsTiled() const;
    // The Orientation tag (1 = top-left, the default).
    int ImageOrientation() const;
    std::uint32_t ImageWidth() const;
    std::uint32_t ImageLength() const;

    std::uint32_t NumberOfStrips() const;
    std::int64_t StripSize() const;
    std::int64_t ScanlineSize() const;
    std::uint32_t NumberOfTiles() const;
    std::int64_t TileSize() const;
    // The decoded piece, rows one after another: the bytes read, or -1.
    std::int64_t ReadEncodedStrip(std::uint32_t nStrip, void* pBuffer, std::int64_t nSize);
    std::int64_t ReadEncodedTile(std::uint32_t nTile, void* pBuffer, std::int64_t nSize);
    int ReadScanline(void* pBuffer, std::uint32_t nRow);

    // The pixels of the window (x, y, w, h) of the current directory, rows in the file's
    // own order, each 0xFFRRGGBB, into out (w * h values). Bilevel, grey, palette, RGB,
    // 16-bit and tiled or striped images alike. Whole rows (or whole tiles) are decoded
    // and the window is cut from them, so a window that starts inside a byte of packed
    // pixels reads the right columns. Striped images are decoded row after row: calls
    // that go on downwards continue where the last one stopped, so a file of one
    // compressed strip is decoded once per pass, not from its top for every window;
    // the rows of a tall strip are kept (up to 64 MB), so going back up decodes nothing.
    // False when the directory cannot be decoded.
    bool ReadRGB(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out);

    // The GeoTIFF georeference of the current directory: ModelTransformation, or
    // ModelPixelScale with the first ModelTiepoint. False when the file has neither.
    bool GetPixelTransform(MXPixelTransform& transform) const;

private:
    // How the current directory's rows become colour.
    enum class DecodeMode
    {
        Unknown,    // not decided yet for this directory
        None,       // the library cannot turn the pixels into colour
        Scanlines,  // strips read row after row, converted by the library's pixel routine
        WholeRows,  // strips the row reader cannot take: the library decodes whole rows
        Tiles,      // tiles read one by one, converted row by row by the pixel routine
        WholeTiles, // tiles the row routine cannot take: the library decodes whole tiles
    };
    struct RgbaImageEnd
    {
        void operator()(_TIFFRGBAImage* image) const;
    };

    bool PrepareDecoding();
    void ForgetDecoding();
    // One decoded row of a striped image into raw, decoding on from the last row read.
    bool ReadScanline(std::uint32_t nRow, unsigned char* raw);
    bool ReadScanlines(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out);
    bool ReadTiles(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out);
    // The library's own decoding of columns [x0, x1) of the rows, cut to the window.
    bool ReadAligned(std::uint32_t x0, std::uint32_t x1, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                     std::uint32_t h, std::uint32_t* out);

    tiff* m_pTiff = nullptr;
    std::string m_strPath;
    DecodeMode m_eMode = DecodeMode::Unknown;
    std::unique_ptr<_TIFFRGBAImage, RgbaImageEnd> m_pImage;
    std::uint32_t m_nNextRow = 0; // the row the library decodes next
    // Decoded rows of a tall strip, by row (empty: not kept), and their bytes.
    std::vector<std::vector<std::uint8_t>> m_rowCache;
    std::size_t m_nCachedRowBytes = 0;
    std::vector<std::uint64_t> m_raw;    // one decoded scanline, aligned for 16-bit samples
    std::vector<std::uint32_t> m_pixels; // decoded rows before the window is cut from them
};
