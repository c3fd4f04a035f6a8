#include "Vector/Draw/ui/MXFontCache.h"

#include <QFontDatabase>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

struct FontKey
{
    std::string strFace;
    int nHeight;
    int nWidth;
    int nWeight;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash
{
    std::size_t operator()(const FontKey& key) const
    {
        std::size_t h = std::hash<std::string>()(key.strFace);
        h = h * 31 + static_cast<std::size_t>(key.nHeight);
        h = h * 31 + static_cast<std::size_t>(key.nWidth);
        return h * 31 + static_cast<std::size_t>(key.nWeight);
    }
};

// Cell height (ascent + descent) and average character width of a face, per pixel of
// em size, measured once at a large size.
struct FaceRatios
{
    double dCellPerPixel;
    double dWidthPerPixel;
};

QFont MakeFont(const QString& face, int nPixelSize, int nWeight)
{
    QFont font(face);
    font.setPixelSize(std::max(1, nPixelSize));
    font.setWeight(nWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const FaceRatios& RatiosOf(const std::string& face, int nWeight)
{
    thread_local std::unordered_map<std::string, FaceRatios> ratios;
    const std::string key = face + (nWeight >= 600 ? "\x01" : "\x02");
    auto it = ratios.find(key);
    if (it != ratios.end())
        return it->second;
    constexpr int kProbeSize = 200;
    const QFontMetrics metrics(MakeFont(QString::fromStdString(face), kProbeSize, nWeight));
    FaceRatios r{std::max(0.1, double(metrics.ascent() + metrics.descent()) / kProbeSize),
                 std::max(0.01, double(metrics.averageCharWidth()) / kProbeSize)};
    return ratios.emplace(key, r).first->second;
}

// Beyond this many texts the widths start again, so that a map of unique names does not
// grow the cache without end.
constexpr std::size_t kMaxCachedWidths = 8192;

} // namespace

int CMXCachedFont::Width(const std::string& text, const QString& qtext)
{
    auto it = widths.find(text);
    if (it != widths.end())
        return it->second;
    if (widths.size() >= kMaxCachedWidths)
        widths.clear();
    return widths.emplace(text, metrics.horizontalAdvance(qtext)).first->second;
}

void MXInstallKoreanFontAliases()
{
    static const bool installed = [] {
        const QString sansMono = "Noto Sans Mono CJK KR";
        const QString sans = "Noto Sans CJK KR";
        const QString serif = "Noto Serif CJK KR";
        // The fixed-pitch faces ("...체") keep a fixed-pitch substitute first.
        const struct
        {
            const char* face;
            QStringList substitutes;
        } aliases[] = {
            {"굴림체", {sansMono, sans}},   {"돋움체", {sansMono, sans}},    {"GulimChe", {sansMono, sans}},
            {"DotumChe", {sansMono, sans}}, {"굴림", {sans, sansMono}},      {"돋움", {sans, sansMono}},
            {"새굴림", {sans, sansMono}},   {"맑은 고딕", {sans, sansMono}}, {"Gulim", {sans, sansMono}},
            {"Dotum", {sans, sansMono}},    {"바탕체", {serif, sans}},       {"바탕", {serif, sans}},
            {"궁서체", {serif, sans}},      {"궁서", {serif, sans}},         {"BatangChe", {serif, sans}},
            {"Batang", {serif, sans}},
        };
        for (const auto& alias : aliases)
            QFont::insertSubstitutions(QString::fromUtf8(alias.face), alias.substitutes);
        return true;
    }();
    (void)installed;
}

CMXCachedFont& MXGetCachedFont(const CMXFont& font)
{
    // A font belongs to the thread that made it: Qt's fonts may not be shared between
    // threads, and tiles of one picture are drawn on several.
    thread_local std::unordered_map<FontKey, std::unique_ptr<CMXCachedFont>, FontKeyHash> cache;
    const FontKey key{font.strFace, font.nHeight, font.nWidth, font.nWeight};
    auto it = cache.find(key);
    if (it != cache.end())
        return *it->second;

    MXInstallKoreanFontAliases();
    const FaceRatios& ratios = RatiosOf(font.strFace, font.nWeight);
    // A height is the cell height, as map text sizes are measured; Qt sizes the em.
    const int nPixelSize = std::max(1, int(std::lround(font.nHeight / ratios.dCellPerPixel)));
    QFont qfont = MakeFont(QString::fromStdString(font.strFace), nPixelSize, font.nWeight);
    if (font.nWidth > 0) {
        const double dNatural = ratios.dWidthPerPixel * nPixelSize;
        const int nStretch = int(std::lround(100.0 * font.nWidth / dNatural));
        qfont.setStretch(std::clamp(nStretch, 1, 4000));
    }
    auto entry = std::make_unique<CMXCachedFont>(CMXCachedFont{qfont, QFontMetrics(qfont), {}});
    return *cache.emplace(key, std::move(entry)).first->second;
}
