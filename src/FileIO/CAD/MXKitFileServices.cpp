/*
 * Opens, closes and reads files through C stdio streams, with one fixed buffer size set at
 * opening. The caller owns the stream from a successful open until it closes it. The line reader
 * keeps no state of its own: its place, its end-of-file test and the one character it may push
 * back all live in the stream.
 */
#include "FileIO/CAD/MXKitFileServices.h"

namespace {

constexpr std::size_t kStreamBufferSize = 8192;

bool AtEndOrFailed(std::FILE* stream)
{
    return std::feof(stream) != 0 || std::ferror(stream) != 0;
}

} // namespace

std::FILE* MXKitOpenFile(const char* pszPath, const char* pszMode)
{
    std::FILE* stream = std::fopen(pszPath, pszMode);
    if (stream)
        std::setvbuf(stream, nullptr, _IOFBF, kStreamBufferSize);
    return stream;
}

std::FILE* MXKitOpenReadFile(const char* pszPath)
{
    return MXKitOpenFile(pszPath, "rb");
}

int MXKitCloseFile(std::FILE* stream)
{
    return std::fclose(stream);
}

char* MXKitReadLine(char* pszBuffer, int nLength, std::FILE* stream)
{
    if (nLength <= 0 || AtEndOrFailed(stream))
        return nullptr;
    int nStored = 0;
    int c = 0;
    while (nStored < nLength) {
        c = std::fgetc(stream);
        if (c == EOF && AtEndOrFailed(stream))
            break;
        pszBuffer[nStored++] = static_cast<char>(c);
        if (c == '\r' || c == '\n')
            break;
    }
    // A full buffer gives up its last character, so that the NUL fits.
    if (nStored == nLength)
        --nStored;
    pszBuffer[nStored] = '\0';
    // Tests c rather than the buffer: with nLength 4, "ABC" and LF fill it and the LF is cut off,
    // yet the line still counts as ended and its partner is consumed.
    if (c == '\r' || c == '\n') {
        // Two equal line ends are two lines, so the second is pushed back. After a final lone LF
        // this read sets the end-of-file flag, and the next call returns null.
        const int next = std::fgetc(stream);
        const int partner = c == '\r' ? '\n' : '\r';
        if (next != EOF && next != partner)
            std::ungetc(next, stream);
    }
    return pszBuffer;
}
