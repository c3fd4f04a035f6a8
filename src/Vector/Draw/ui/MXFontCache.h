#pragma once
// Fonts of map text, made once per (face, height, width, weight) and thread and kept
// for the thread's run, with the metrics the renderer asks for again and again.
#include "Vector/Draw/MXDC.h"

#include <QFont>
#include <QFontMetrics>

#include <string>
#include <unordered_map>

struct CMXCachedFont
{
    QFont font;
    QFontMetrics metrics;
    // Advance widths of texts measured in this font (map text repeats its words).
    std::unordered_map<std::string, int> widths;
    int Width(const std::string& text, const QString& qtext);
};

// The font whose character cell is the font's height in pixels, stretched to its width
// when one is given. The escapement is not part of the key.
CMXCachedFont& MXGetCachedFont(const CMXFont& font);

// Makes the Korean face names maps use (굴림체, 돋움체, 바탕체, ...) resolve to the
// installed Korean fonts. Runs once; the font cache calls it before its first font.
void MXInstallKoreanFontAliases();
