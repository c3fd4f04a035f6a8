#pragma once

#include "Linetrace/LinetraceExport.h"

#include <cstdint>
#include <string>

// A pixel colour as 0x00BBGGRR; kInvalidColor stands for "no pixel here".
using LinetraceColor = std::uint32_t;
constexpr LinetraceColor kInvalidColor = 0xFFFFFFFFu;

// Integer pixel position of the traced surface: x to the right, y downwards.
struct LinetracePoint
{
    int x = 0;
    int y = 0;
};

// The surface whose pixels the vectorizer reads. The host adapts its screen copy (a QImage in the
// program, a plain buffer in tests). The vectorizer never asks for a pixel outside 0..Width()-1 by
// 0..Height()-1: it treats those as kInvalidColor itself.
class LINETRACE_EXPORT IVectorizingPixelSource
{
public:
    virtual ~IVectorizingPixelSource();
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual LinetraceColor GetPixel(int x, int y) const = 0;
};

// What the vectorizer tells its host. The calls arrive on the thread that drives the vectorizer,
// from inside its operations: a host must not call back into the vectorizer from them but act later
// (queue the pause as a posted message would be).
class LINETRACE_EXPORT IVectorizingHost
{
public:
    virtual ~IVectorizingHost();
    // The trace paused and waits for the operator's answer (GetImageCenter tells where).
    virtual void OnTracePaused() = 0;
    // A trace was finished and filed; `message` is the line the command bar shows.
    virtual void OnTraceFiled(const std::string& message) = 0;
    // Something went wrong that the operator should see in a message box.
    virtual void OnError(const std::string& caption, const std::string& text) = 0;
};
