#pragma once
// What a shapefile map's store holds between saves: its edits over the .dbf live in memory
// (CMXDbaseEdits), not in a file. These helpers read them as the store does, and show them
// to GDAL through a file made for the reading.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "Database/MXDbaseEdits.h"
#include "Platform/MXPathUtil.h"

#include <filesystem>
#include <string>

// The bytes of the store's file (its edits, or the file itself).
inline std::string StoreFileBytes(const std::string& path)
{
    std::uint64_t nSize = 0;
    if (!MXStoreFileSize(path, nSize))
        return std::string();
    std::string bytes(static_cast<std::size_t>(nSize), '\0');
    if (!MXReadStoreFile(path, 0, bytes.data(), bytes.size()))
        return std::string();
    return bytes;
}

// The store's file read through GDAL: its edits written out beside the file they are over
// (with its .cpg), read and removed.
inline OgrTable ReadOgrStoreTable(const std::string& path)
{
    const auto edits = CMXDbaseEdits::Find(path);
    if (!edits)
        return ReadOgrTable(path);
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(edits->BasePath()).parent_path() / ".store-view";
    fs::create_directories(folder);
    const fs::path image = folder / fs::path(path).filename();
    {
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        const std::string bytes = StoreFileBytes(path);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::error_code ec;
    const std::string codePage = MXFindCompanion(edits->BasePath(), "cpg");
    if (fs::exists(codePage, ec))
        fs::copy_file(codePage, MXReplaceExtension(image.string(), "cpg"), fs::copy_options::overwrite_existing, ec);
    OgrTable table = ReadOgrTable(image.string());
    fs::remove_all(folder, ec);
    return table;
}
