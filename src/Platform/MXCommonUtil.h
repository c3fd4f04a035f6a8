#pragma once
// Rounding of coordinates to a number of decimal places and cutting file paths into
// their parts. Stateless; the application keeps one instance, and the functions are
// static so that readers and writers of the data core can call them directly.
#include <string>

// Parts of a path selected by GetPathPart; combinable.
enum MXPathPart : short
{
    MX_PATH_DRIVE = 0x1000,
    MX_PATH_DIRECTORY = 0x0100,
    MX_PATH_FILENAME = 0x0010,
    MX_PATH_EXTENSION = 0x0001,
};

class CMXCommonUtil
{
public:
    // Rounds the value in place to nDecimalPlace places, halves away from zero
    // (-1.25 at one place gives -1.3). Places are clamped to 0..10; a value too large
    // to scale, or not finite, is left unchanged. Returns 0.
    static int RoundToDecimalPlace(double& value, int nDecimalPlace);

    // Joins the selected parts of the path: drive ("C:", only where the path has one),
    // directory with its trailing separator, file name without extension, extension
    // with its leading dot (taken after the last dot of the file name). Both '/' and
    // '\' separate folders; the parts are cut from the path as they stand, so a
    // separator is never doubled.
    static std::string GetPathPart(const std::string& path, short nParts);

    // The folder of the running program file, ending in '/'; empty when it cannot be
    // told.
    static std::string GetProgramFolder();
};
