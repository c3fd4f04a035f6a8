#pragma once
// A file of this process under /tmp that holds one fuzz input (or a part of one) at a
// time, for readers that take a path. Removed when the object goes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

class CFuzzFile
{
public:
    explicit CFuzzFile(const std::string& name) : m_path("/tmp/kartovia_fuzz_" + std::to_string(getpid()) + "_" + name)
    {}
    ~CFuzzFile() { std::remove(m_path.c_str()); }
    CFuzzFile(const CFuzzFile&) = delete;
    CFuzzFile& operator=(const CFuzzFile&) = delete;

    const std::string& Path() const { return m_path; }

    bool Write(const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }

private:
    std::string m_path;
};

// The input split at its first zero byte: what comes before it, and what follows it
// (empty when there is none).
struct CFuzzParts
{
    CFuzzParts(const std::uint8_t* data, std::size_t size)
    {
        firstSize = 0;
        while (firstSize < size && data[firstSize] != 0)
            ++firstSize;
        first = data;
        second = data + (firstSize < size ? firstSize + 1 : size);
        secondSize = static_cast<std::size_t>(data + size - second);
    }
    const std::uint8_t* first;
    std::size_t firstSize;
    const std::uint8_t* second;
    std::size_t secondSize;
};
