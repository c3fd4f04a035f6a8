#pragma once
// Turns an image (a capture of the view) into a packed device-independent bitmap that
// MXWriteDIB can write. Images of 1, 8, 24 and 32 bits per pixel keep their depth;
// others are taken as 32 bits.
#include "Utility/MXDib.h"

#include <QImage>
#include <QList>

// compression must be MX_BI_RGB: bit fields are refused, and run-length encoding is
// not produced. palette, when given, becomes the colour table of a 1- or 8-bit
// bitmap in place of the image's own. Returns an empty block on failure.
MXPackedDib MXDDBToDIB(const QImage& bitmap, std::uint32_t compression, const QList<QRgb>* palette = nullptr);
