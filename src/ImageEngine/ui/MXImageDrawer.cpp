#include "ImageEngine/ui/MXImageDrawer.h"

#include "ImageEngine/MXBridgeTiff.h"
#include "ImageEngine/MXImgEngine.h"
#include "Vector/Draw/MXDraw.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace {

// A cached block is this many device-resolution pixels square.
constexpr int kBlockPixels = 256;
// Rows decoded at once while blocks are reduced: at least this many, more to take in a
// whole tile or strip, at most the second for tiles and the third for strips (strips are
// read on from row to row, so a tall strip is decoded in parts without starting again).
constexpr int kMinChunkRows = 64;
constexpr std::uint32_t kMaxChunkRows = 1024;
constexpr std::uint32_t kMaxStripChunkRows = 256;
// View widths of blocks decoded on either side of the view from a striped image.
constexpr int kStripMarginViews = 4;
// Files kept open between draws.
constexpr std::size_t kOpenFiles = 8;
// New subfile type bit of a reduced-resolution copy of the image.
constexpr int kTagNewSubfileType = 254;

std::int64_t FileStamp(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec + (std::int64_t(st.st_size) << 1);
}

// Map point to device point of the renderer, unrounded.
QTransform WorldToDevice(const CMXDraw& draw)
{
    const CMXMBR& w = draw.m_mbrWorld;
    const double sx = w.GetWidth() > 0 ? (draw.m_rcViewport.right - draw.m_rcViewport.left) / w.GetWidth() : 0.0;
    const double sy = w.GetHeight() > 0 ? (draw.m_rcViewport.bottom - draw.m_rcViewport.top) / w.GetHeight() : 0.0;
    return QTransform(sx, 0.0, 0.0, -sy, draw.m_rcViewport.left - w.m_vtMin.x * sx,
                      draw.m_rcViewport.top + w.m_vtMax.y * sy);
}

QTransform PixelToMap(const MXPixelTransform& t)
{
    return QTransform(t.a[1], t.a[4], t.a[2], t.a[5], t.a[0], t.a[3]);
}

bool Disjoint(const CMXMBR& a, const CMXMBR& b)
{
    return a.m_vtMax.x < b.m_vtMin.x || b.m_vtMax.x < a.m_vtMin.x || a.m_vtMax.y < b.m_vtMin.y ||
           b.m_vtMax.y < a.m_vtMin.y;
}

// Exclusive or of the layer's colours into the picture; black in the layer changes nothing.
void XorInto(QImage& picture, const QImage& layer, const QRect& clip)
{
    for (int y = 0; y < clip.height(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(picture.scanLine(clip.top() + y)) + clip.left();
        const auto* in = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y));
        for (int x = 0; x < clip.width(); ++x)
            out[x] ^= in[x] & 0x00FFFFFFu;
    }
}

} // namespace

CMXImageDrawer::CMXImageDrawer(std::size_t nCacheBytes) : m_nCacheBytes(nCacheBytes) {}

CMXImageDrawer::~CMXImageDrawer() = default;

CBridgeTiff* CMXImageDrawer::OpenDirectory(const std::string& path, std::int64_t nStamp, int nDirectory)
{
    const std::string key = path + '|' + std::to_string(nStamp) + '|' + std::to_string(nDirectory);
    if (const auto it = m_openFiles.find(key); it != m_openFiles.end())
        return it->second.get();
    // A handful of files is enough for the images of one view; the others close.
    if (m_openFiles.size() >= kOpenFiles)
        m_openFiles.clear();
    auto file = std::make_unique<CBridgeTiff>();
    if (file->Open(path) < 0 || file->SetDirectory(static_cast<std::uint16_t>(nDirectory)) <= 0)
        return nullptr;
    return (m_openFiles[key] = std::move(file)).get();
}

int CMXImageDrawer::ChooseDirectory(const std::vector<std::uint32_t>& widths, double dDeviceWidth)
{
    if (widths.empty() || widths[0] == 0)
        return 0;
    const auto mismatch = [&](std::uint32_t w) { return std::abs(1.0 - std::abs(dDeviceWidth) / w); };
    const double m0 = mismatch(widths[0]);
    int chosen = 0;
    for (std::size_t i = 1; i < widths.size(); ++i) {
        if (widths[i] == 0 || mismatch(widths[i]) >= m0)
            break;
        chosen = static_cast<int>(i);
    }
    return chosen;
}

void CMXImageDrawer::ClearCache()
{
    m_blocks.clear();
    m_lru.clear();
    m_files.clear();
    m_openFiles.clear();
    m_nCachedBytes = 0;
}

const CMXImageDrawer::FileInfo* CMXImageDrawer::Info(const std::string& path)
{
    const std::int64_t stamp = FileStamp(path);
    if (stamp < 0)
        return nullptr;
    auto it = m_files.find(path);
    if (it != m_files.end() && it->second.nStamp == stamp)
        return &it->second;
    CBridgeTiff file;
    if (file.Open(path) < 0)
        return nullptr;
    FileInfo info;
    info.nStamp = stamp;
    const int count = std::min(file.NumberOfDirectories(), 0xFFFF);
    for (int i = 0; i < count; ++i) {
        if (file.SetDirectory(static_cast<std::uint16_t>(i)) <= 0)
            break;
        std::uint32_t subfileType = 0;
        file.GetField(kTagNewSubfileType, subfileType);
        // Further pages of a multi-page file are other images, not reductions of this one.
        if (i > 0 && (subfileType & 1) == 0)
            continue;
        info.directories.push_back({i, file.ImageWidth(), file.ImageLength(), file.IsTiled()});
    }
    if (info.directories.empty() || info.directories[0].nWidth == 0 || info.directories[0].nLength == 0)
        return nullptr;
    return &(m_files[path] = std::move(info));
}

void CMXImageDrawer::Draw(CMXImgEngine& engine, QImage& picture, const CMXDraw& draw, const QRect& clipRect,
                          MXImageCombine combine)
{
    const QRect clip = clipRect & picture.rect();
    if (engine.GetImageCount() == 0 || clip.isEmpty())
        return;
    const QTransform toWorld = WorldToDevice(draw).inverted();
    const QRectF visible = toWorld.mapRect(QRectF(clip));
    const CMXMBR window(visible.left(), visible.top(), visible.right(), visible.bottom());
    // Transparent where no image lies: the exclusive or leaves those pixels as they are
    // (their colour is 0), and laying the layer over the picture shows the picture there.
    QImage layer(clip.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    bool bDrewAny = false;
    {
        QPainter painter(&layer);
        for (int i = 0; i < engine.GetImageCount(); ++i) {
            CMXImage& image = *engine.GetImage(i);
            // The stored extent decides, not the file: an image out of sight is not opened.
            if (!image.IsShown() || Disjoint(image.m_mbrExtent, window))
                continue;
            DrawImage(image, painter, draw, clip, bDrewAny);
        }
    }
    if (!bDrewAny)
        return;
    if (combine == MXImageCombine::Xor) {
        XorInto(picture, layer, clip);
    } else {
        QPainter painter(&picture);
        painter.drawImage(clip.topLeft(), layer);
    }
}

void CMXImageDrawer::DrawImage(CMXImage& image, QPainter& layer, const CMXDraw& draw, const QRect& clip, bool& bDrewAny)
{
    const std::string path = image.GetReadPath();
    const FileInfo* info = Info(path);
    if (!info)
        return;
    const Directory& top = info->directories[0];
    // Level-0 pixel to device.
    const QTransform toDevice = PixelToMap(image.GetPixelTransform()) * WorldToDevice(draw);
    const QLineF topEdge(toDevice.map(QPointF(0, 0)), toDevice.map(QPointF(top.nWidth, 0)));
    const double deviceWidth = topEdge.length();
    if (!(deviceWidth > 0))
        return;
    std::vector<std::uint32_t> widths;
    for (const Directory& d : info->directories)
        widths.push_back(d.nWidth);
    const Directory dir = info->directories[std::size_t(ChooseDirectory(widths, deviceWidth))];
    const double levelX = double(top.nWidth) / dir.nWidth;
    const double levelY = double(top.nLength) / dir.nLength;
    int factor = 1;
    while (factor * 2 <= dir.nWidth / deviceWidth && factor < (1 << 20))
        factor *= 2;
    const int blockSize = kBlockPixels * factor;

    // Directory pixel to device, and the part of the directory the clip shows.
    const QTransform dirToDevice = QTransform::fromScale(levelX, levelY) * toDevice;
    bool bInvertible = false;
    const QTransform deviceToDir = dirToDevice.inverted(&bInvertible);
    if (!bInvertible)
        return;
    const QRectF shown = deviceToDir.mapRect(QRectF(clip)) & QRectF(0, 0, dir.nWidth, dir.nLength);
    if (shown.isEmpty())
        return;
    const int bx0 = std::max(0, int(std::floor(shown.left() / blockSize)));
    const int by0 = std::max(0, int(std::floor(shown.top() / blockSize)));
    const int bx1 = std::min(int((dir.nWidth - 1) / blockSize), int(std::floor(shown.right() / blockSize)));
    const int by1 = std::min(int((dir.nLength - 1) / blockSize), int(std::floor(shown.bottom() / blockSize)));

    const bool bBilevel = image.m_nBitsPerSample == 1;
    const std::string keyPrefix =
        path + '|' + std::to_string(info->nStamp) + '|' + std::to_string(dir.nIndex) + '|' + std::to_string(factor) +
        '|' +
        (bBilevel ? std::to_string(image.m_crColor) + '|' + std::to_string(image.m_bSwitchColor) : std::string("-")) +
        '|';
    const QTransform toLayer = QTransform::fromTranslate(-clip.left(), -clip.top());
    for (int by = by0; by <= by1; ++by) {
        int firstMissing = -1, lastMissing = -1;
        for (int bx = bx0; bx <= bx1; ++bx) {
            if (m_blocks.count(keyPrefix + std::to_string(bx) + ',' + std::to_string(by)) == 0) {
                if (firstMissing < 0)
                    firstMissing = bx;
                lastMissing = bx;
            }
        }
        // A strip is decoded across the whole width whatever part of it is wanted: its
        // blocks are taken for a few view widths on either side, so that panning seldom
        // decodes the same strips again.
        if (firstMissing >= 0 && !dir.bTiled) {
            const int margin = kStripMarginViews * (bx1 - bx0 + 1);
            firstMissing = std::max(0, firstMissing - margin);
            lastMissing = std::min(int((dir.nWidth - 1) / blockSize), lastMissing + margin);
        }
        if (firstMissing >= 0 && !DecodeBlocks(image, dir, factor, by, firstMissing, lastMissing, keyPrefix))
            return;
        for (int bx = bx0; bx <= bx1; ++bx) {
            const auto it = m_blocks.find(keyPrefix + std::to_string(bx) + ',' + std::to_string(by));
            if (it == m_blocks.end())
                continue;
            m_lru.splice(m_lru.begin(), m_lru, it->second.lru);
            const QTransform blockToDir =
                QTransform::fromScale(factor, factor) * QTransform::fromTranslate(bx * blockSize, by * blockSize);
            layer.setTransform(blockToDir * dirToDevice * toLayer);
            layer.drawImage(QPointF(0, 0), it->second.image);
            bDrewAny = true;
        }
    }
}

bool CMXImageDrawer::DecodeBlocks(CMXImage& image, const Directory& dir, int nFactor, int nBlockY, int nFirstX,
                                  int nLastX, const std::string& keyPrefix)
{
    const FileInfo* info = Info(image.GetReadPath());
    CBridgeTiff* opened = info ? OpenDirectory(image.GetReadPath(), info->nStamp, dir.nIndex) : nullptr;
    if (!opened)
        return false;
    CBridgeTiff& file = *opened;
    const std::uint32_t blockSize = std::uint32_t(kBlockPixels) * nFactor;
    const std::uint32_t x0 = std::uint32_t(nFirstX) * blockSize;
    const std::uint32_t y0 = std::uint32_t(nBlockY) * blockSize;
    const std::uint32_t spanW = std::min(std::uint32_t(nLastX - nFirstX + 1) * blockSize, dir.nWidth - x0);
    const std::uint32_t spanH = std::min(blockSize, dir.nLength - y0);
    const std::uint32_t outW = (spanW + nFactor - 1) / nFactor;
    const std::uint32_t outH = (spanH + nFactor - 1) / nFactor;
    const bool bBilevel = image.m_nBitsPerSample == 1;
    const bool bRecolour = bBilevel && (image.m_crColor != 0xFFFFFF || image.m_bSwitchColor);

    // Rows are decoded a few at a time and summed into the reduced rows; a chunk holds
    // whole strips or tiles where it can, so that none is decoded twice.
    std::uint32_t pieceRows = 0;
    if (!file.GetField(file.IsTiled() ? MX_TAG_TILE_LENGTH : MX_TAG_ROWS_PER_STRIP, pieceRows))
        pieceRows = 1;
    pieceRows = std::clamp<std::uint32_t>(pieceRows, 1, file.IsTiled() ? kMaxChunkRows : kMaxStripChunkRows);
    std::uint32_t chunkRows = std::uint32_t(nFactor) * std::max(1, kMinChunkRows / nFactor);
    if (pieceRows > chunkRows)
        chunkRows = (pieceRows + nFactor - 1) / nFactor * nFactor;
    std::vector<std::uint32_t> rgb(std::size_t(spanW) * chunkRows);
    std::vector<std::uint32_t> sums(std::size_t(outW) * 4);
    QImage reduced(int(outW), int(outH), QImage::Format_RGB32);
    for (std::uint32_t row = 0; row < spanH; row += chunkRows) {
        const std::uint32_t rows = std::min(chunkRows, spanH - row);
        if (!file.ReadRGB(x0, y0 + row, spanW, rows, rgb.data()))
            return false;
        if (bRecolour)
            for (std::size_t i = 0, n = std::size_t(spanW) * rows; i < n; ++i)
                rgb[i] = CMXImage::RecolourBilevel(rgb[i], image.m_crColor, image.m_bSwitchColor != 0);
        for (std::uint32_t r = 0; r < rows; r += nFactor) {
            std::fill(sums.begin(), sums.end(), 0);
            const std::uint32_t sampleRows = std::min<std::uint32_t>(nFactor, rows - r);
            for (std::uint32_t sr = 0; sr < sampleRows; ++sr) {
                const std::uint32_t* in = &rgb[std::size_t(r + sr) * spanW];
                for (std::uint32_t c = 0; c < spanW; ++c) {
                    std::uint32_t* s = &sums[std::size_t(c / nFactor) * 4];
                    s[0] += (in[c] >> 16) & 0xFF;
                    s[1] += (in[c] >> 8) & 0xFF;
                    s[2] += in[c] & 0xFF;
                    ++s[3];
                }
            }
            auto* out = reinterpret_cast<std::uint32_t*>(reduced.scanLine(int((row + r) / nFactor)));
            for (std::uint32_t c = 0; c < outW; ++c) {
                const std::uint32_t* s = &sums[std::size_t(c) * 4];
                const std::uint32_t n = std::max<std::uint32_t>(1, s[3]);
                out[c] = 0xFF000000u | ((s[0] / n) << 16) | ((s[1] / n) << 8) | (s[2] / n);
            }
        }
    }
    for (int bx = nFirstX; bx <= nLastX; ++bx) {
        const int left = (bx - nFirstX) * kBlockPixels;
        if (left >= int(outW))
            break;
        Store(keyPrefix + std::to_string(bx) + ',' + std::to_string(nBlockY),
              reduced.copy(left, 0, std::min(kBlockPixels, int(outW) - left), int(outH)));
        ++m_nDecodedBlocks;
    }
    return true;
}

void CMXImageDrawer::Store(const std::string& key, QImage image)
{
    const std::size_t bytes = std::size_t(image.sizeInBytes());
    if (const auto old = m_blocks.find(key); old != m_blocks.end()) {
        m_nCachedBytes -= std::size_t(old->second.image.sizeInBytes());
        m_lru.erase(old->second.lru);
        m_blocks.erase(old);
    }
    while (!m_lru.empty() && m_nCachedBytes + bytes > m_nCacheBytes) {
        const auto it = m_blocks.find(m_lru.back());
        m_nCachedBytes -= std::size_t(it->second.image.sizeInBytes());
        m_blocks.erase(it);
        m_lru.pop_back();
    }
    m_lru.push_front(key);
    m_blocks[key] = Block{std::move(image), m_lru.begin()};
    m_nCachedBytes += bytes;
}
