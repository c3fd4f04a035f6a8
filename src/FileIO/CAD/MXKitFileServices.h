#pragma once
// Buffered file services of the drawing exchange: opening with a full 8192-byte
// buffer, and the text-line reader whose line-end rule the DXF group reader relies on.
#include <cstdio>

// Opens the file in the C library's mode; null when it cannot be opened.
std::FILE* MXKitOpenFile(const char* pszPath, const char* pszMode);
// The same in mode "rb".
std::FILE* MXKitOpenReadFile(const char* pszPath);
// The C library's result: 0 on success.
int MXKitCloseFile(std::FILE* stream);

// Reads one text line into the buffer of nLength bytes and ends it with NUL.
// - Null when nLength is 0 or the stream is already at its end.
// - A line ended by CR or LF keeps that character before the NUL; CR LF and LF CR each
//   end one line (the second character is read and dropped).
// - A line longer than the buffer keeps nLength - 1 characters; the next one read is
//   lost and the following call goes on after it.
// - At the end of the file the characters read so far are the line (possibly none).
// A read error ends the line as the end of the file does.
char* MXKitReadLine(char* pszBuffer, int nLength, std::FILE* stream);
