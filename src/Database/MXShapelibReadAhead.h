#pragma once
// shapelib file hooks that read a file in large blocks. shapelib seeks and reads once per
// record (a shape of a .shp, a record of a .dbf), and every seek of a stdio stream asks
// the system where it is; through these hooks a read that falls inside the block in
// memory is a copy. A file opened for anything but reading ("rb", "r") goes through the
// stream unchanged.
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

class CMXShapelibReadAhead
{
public:
    // The given hooks (their error and number handlers kept) with reading in blocks.
    static SAHooks Hooks(SAHooks hooks)
    {
        hooks.FOpen = &Open;
        hooks.FRead = [](void* p, SAOffset size, SAOffset count, SAFile file) { return Of(file).Read(p, size, count); };
        hooks.FWrite = [](void* p, SAOffset size, SAOffset count, SAFile file) {
            return Of(file).Write(p, size, count);
        };
        hooks.FSeek = [](SAFile file, SAOffset offset, int whence) { return Of(file).Seek(offset, whence); };
        hooks.FTell = [](SAFile file) { return Of(file).m_position; };
        hooks.FFlush = [](SAFile file) { return std::fflush(Of(file).m_stream); };
        hooks.FClose = [](SAFile file) {
            CMXShapelibReadAhead* opened = &Of(file);
            const int nClosed = std::fclose(opened->m_stream);
            delete opened;
            return nClosed;
        };
        return hooks;
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;

    CMXShapelibReadAhead(FILE* stream, bool bReadOnly) : m_stream(stream), m_bReadOnly(bReadOnly) {}

    static SAFile Open(const char* filename, const char* access)
    {
        FILE* stream = std::fopen(filename, access);
        if (!stream)
            return nullptr;
        const bool bReadOnly = std::strcmp(access, "rb") == 0 || std::strcmp(access, "r") == 0;
        return reinterpret_cast<SAFile>(new CMXShapelibReadAhead(stream, bReadOnly));
    }
    static CMXShapelibReadAhead& Of(SAFile file) { return *reinterpret_cast<CMXShapelibReadAhead*>(file); }

    SAOffset Read(void* data, SAOffset size, SAOffset count)
    {
        if (size == 0 || count == 0)
            return 0;
        const SAOffset wanted = size * count;
        if (!m_bReadOnly) {
            if (fseeko(m_stream, static_cast<off_t>(m_position), SEEK_SET) != 0)
                return 0;
            const std::size_t got =
                std::fread(data, static_cast<std::size_t>(size), static_cast<std::size_t>(count), m_stream);
            m_position += got * size;
            return got;
        }
        auto* out = static_cast<char*>(data);
        SAOffset copied = 0;
        while (copied < wanted) {
            if (m_position < m_blockStart || m_position >= m_blockStart + m_block.size()) {
                m_block.resize(kBlock);
                if (fseeko(m_stream, static_cast<off_t>(m_position), SEEK_SET) != 0) {
                    m_block.clear();
                    break;
                }
                m_block.resize(std::fread(m_block.data(), 1, kBlock, m_stream));
                m_blockStart = m_position;
                if (m_block.empty())
                    break;
            }
            const SAOffset at = m_position - m_blockStart;
            const SAOffset part = std::min<SAOffset>(wanted - copied, m_block.size() - at);
            std::memcpy(out + copied, m_block.data() + at, part);
            copied += part;
            m_position += part;
        }
        // Whole items only, as fread counts them; the position stays after the bytes read.
        return copied / size;
    }
    SAOffset Write(const void* data, SAOffset size, SAOffset count)
    {
        if (m_bReadOnly || fseeko(m_stream, static_cast<off_t>(m_position), SEEK_SET) != 0)
            return 0;
        const std::size_t put =
            std::fwrite(data, static_cast<std::size_t>(size), static_cast<std::size_t>(count), m_stream);
        m_position += put * size;
        return put;
    }
    SAOffset Seek(SAOffset offset, int whence)
    {
        if (whence == SEEK_SET) {
            m_position = offset;
        } else if (whence == SEEK_CUR) {
            m_position += offset;
        } else {
            if (fseeko(m_stream, static_cast<off_t>(offset), SEEK_END) != 0)
                return static_cast<SAOffset>(-1);
            m_position = static_cast<SAOffset>(ftello(m_stream));
        }
        return 0;
    }

    FILE* m_stream;
    bool m_bReadOnly;
    SAOffset m_position = 0;
    SAOffset m_blockStart = 0;
    std::vector<char> m_block;
};
