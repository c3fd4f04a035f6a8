#include "FileIO/SHP/MXShapefileSet.h"

#include "Database/MXDbaseCodePage.h"
#include "Platform/MXFileGroupCommit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The path without the extension of its file name.
std::string WithoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

void RemoveFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
}

bool MoveOver(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// A file the set writes through shapelib, with a write-back stretch of its own: shapelib
// seeks before every record it writes, to where the last one ended or just before (the
// .dbf's end-of-file mark), and every seek of a stdio stream pushes its buffer out, one
// system call per record and file. Writes inside the pending stretch or right after it
// stay in memory until it is large, or until a read, a seek to the end, a flush or the
// close; the file's bytes are the same.
class CWriteBackFile
{
public:
    explicit CWriteBackFile(FILE* stream) : m_stream(stream) {}

    static SAFile Open(const char* filename, const char* access)
    {
        FILE* stream = std::fopen(filename, access);
        return stream ? reinterpret_cast<SAFile>(new CWriteBackFile(stream)) : nullptr;
    }
    static CWriteBackFile& Of(SAFile file) { return *reinterpret_cast<CWriteBackFile*>(file); }

    SAOffset Write(const void* data, SAOffset size, SAOffset count)
    {
        const std::size_t bytes = static_cast<std::size_t>(size * count);
        // shapelib writes nothing at times (the field list of a file without fields): no
        // copy is made from a pointer that may be null.
        if (bytes == 0)
            return m_bFailed ? 0 : count;
        if (!m_pending.empty() && (m_position < m_pendingStart || m_position > m_pendingStart + m_pending.size()))
            Flush();
        if (m_pending.empty())
            m_pendingStart = m_position;
        const std::size_t at = static_cast<std::size_t>(m_position - m_pendingStart);
        if (m_pending.size() < at + bytes)
            m_pending.resize(at + bytes);
        std::memcpy(m_pending.data() + at, data, bytes);
        m_position += bytes;
        if (m_pending.size() >= kPendingLimit)
            Flush();
        return m_bFailed ? 0 : count;
    }
    SAOffset Read(void* data, SAOffset size, SAOffset count)
    {
        if (!Flush() || fseeko(m_stream, static_cast<off_t>(m_position), SEEK_SET) != 0)
            return 0;
        const std::size_t got =
            std::fread(data, static_cast<std::size_t>(size), static_cast<std::size_t>(count), m_stream);
        m_position += got * size;
        return got;
    }
    SAOffset Seek(SAOffset offset, int whence)
    {
        if (whence == SEEK_SET) {
            m_position = offset;
        } else if (whence == SEEK_CUR) {
            m_position += offset;
        } else {
            if (!Flush() || fseeko(m_stream, static_cast<off_t>(offset), SEEK_END) != 0)
                return static_cast<SAOffset>(-1);
            m_position = static_cast<SAOffset>(ftello(m_stream));
        }
        return 0;
    }
    SAOffset Tell() const { return m_position; }
    int FlushAll() { return Flush() ? std::fflush(m_stream) : EOF; }
    int Close()
    {
        const bool bFlushed = Flush();
        const int nClosed = std::fclose(m_stream);
        delete this;
        return bFlushed ? nClosed : EOF;
    }

private:
    static constexpr std::size_t kPendingLimit = 1 << 20;

    bool Flush()
    {
        if (m_pending.empty())
            return !m_bFailed;
        if (fseeko(m_stream, static_cast<off_t>(m_pendingStart), SEEK_SET) != 0 ||
            std::fwrite(m_pending.data(), 1, m_pending.size(), m_stream) != m_pending.size())
            m_bFailed = true;
        m_pending.clear();
        return !m_bFailed;
    }

    FILE* m_stream;
    SAOffset m_position = 0;
    SAOffset m_pendingStart = 0;
    std::vector<char> m_pending;
    bool m_bFailed = false;
};

SAHooks WriteBackHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = &CWriteBackFile::Open;
    hooks.FRead = [](void* p, SAOffset size, SAOffset count, SAFile file) {
        return CWriteBackFile::Of(file).Read(p, size, count);
    };
    hooks.FWrite = [](void* p, SAOffset size, SAOffset count, SAFile file) {
        return CWriteBackFile::Of(file).Write(p, size, count);
    };
    hooks.FSeek = [](SAFile file, SAOffset offset, int whence) {
        return CWriteBackFile::Of(file).Seek(offset, whence);
    };
    hooks.FTell = [](SAFile file) { return CWriteBackFile::Of(file).Tell(); };
    hooks.FFlush = [](SAFile file) { return CWriteBackFile::Of(file).FlushAll(); };
    hooks.FClose = [](SAFile file) { return CWriteBackFile::Of(file).Close(); };
    return hooks;
}

// Bytes of a .dbf header: the file header before the field descriptors.
constexpr std::size_t kDbfFileHeaderSize = 32;

// The header of an open .dbf as its file holds it (file header, field descriptors and
// whatever lies before the first record); empty when it cannot be read.
std::string ReadHeaderBytes(DBFHandle hDBF)
{
    std::string bytes(static_cast<std::size_t>(std::max(hDBF->nHeaderLength, 0)), '\0');
    if (bytes.size() < kDbfFileHeaderSize || hDBF->sHooks.FSeek(hDBF->fp, 0, SEEK_SET) != 0 ||
        hDBF->sHooks.FRead(bytes.data(), 1, static_cast<SAOffset>(bytes.size()), hDBF->fp) !=
            static_cast<SAOffset>(bytes.size()))
        return std::string();
    return bytes;
}

} // namespace

CMXShapefileSet::CMXShapefileSet(std::string shpPath, std::string dbfPath)
    : m_strShpPath(std::move(shpPath)), m_strDbfPath(std::move(dbfPath)),
      m_strTempBase(MXShapefileSaveTempBase(m_strShpPath))
{}

CMXShapefileSet::~CMXShapefileSet()
{
    if (!m_bDone)
        Abandon();
}

bool CMXShapefileSet::CreateShapes(int nShapeType)
{
    if (m_hSHP)
        SHPClose(m_hSHP);
    // shapelib drops the extension it is given and adds its own.
    SAHooks hooks = WriteBackHooks();
    m_hSHP = SHPCreateLL((m_strTempBase + ".shp").c_str(), nShapeType, &hooks);
    m_nShapeType = m_hSHP ? nShapeType : 0;
    m_bShapesMade = m_hSHP != nullptr;
    return m_hSHP != nullptr;
}

bool CMXShapefileSet::CreateAttributes()
{
    if (m_hDBF)
        DBFClose(m_hDBF);
    SAHooks hooks = WriteBackHooks();
    m_hDBF = DBFCreateLL((m_strTempBase + ".dbf").c_str(), CMXDbaseCodePage::kExportLanguageDriver, &hooks);
    if (!m_hDBF)
        return false;
    DateToday(m_hDBF);
    std::ofstream cpg(m_strTempBase + ".cpg", std::ios::binary | std::ios::trunc);
    cpg << CMXDbaseCodePage::kExportCpgText << "\n";
    return static_cast<bool>(cpg);
}

bool CMXShapefileSet::CloneAttributes(DBFHandle hSource)
{
    if (m_hDBF)
        DBFClose(m_hDBF);
    RemoveFile(m_strTempBase + ".cpg");
    m_hDBF = nullptr;
    m_sourceHeader.clear();
    if (!hSource)
        return false;
    // shapelib dates a file it creates 1995-07-26; the file keeps the header it had.
    m_sourceHeader = ReadHeaderBytes(hSource);
    // A new file made from the source's field definitions, not a copy of its header: a
    // header with room after its fields (a backlink, padding) is read the same by every
    // reader but cannot be cloned byte for byte. The records keep their layout, so each
    // copies over whole. shapelib writes the .cpg for a code page that needs one.
    const char* codePage = DBFGetCodePage(hSource);
    SAHooks hooks = WriteBackHooks();
    m_hDBF = DBFCreateLL((m_strTempBase + ".dbf").c_str(), codePage && *codePage ? codePage : nullptr, &hooks);
    if (!m_hDBF)
        return false;
    for (int i = 0; i < DBFGetFieldCount(hSource); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int nWidth = 0;
        int nDecimals = 0;
        DBFGetFieldInfo(hSource, i, name, &nWidth, &nDecimals);
        if (DBFAddNativeFieldType(m_hDBF, name, DBFGetNativeFieldType(hSource, i), nWidth, nDecimals) < 0) {
            DBFClose(m_hDBF);
            m_hDBF = nullptr;
            return false;
        }
    }
    if (m_hDBF->nRecordLength != hSource->nRecordLength) {
        DBFClose(m_hDBF);
        m_hDBF = nullptr;
        return false;
    }
    return true;
}

bool CMXShapefileSet::CopyAttributeBytes(const std::function<bool(std::uint64_t, char*, std::size_t)>& read,
                                         std::uint64_t nSize, int& nErrno)
{
    nErrno = 0;
    if (!m_hDBF)
        return false;
    DBFClose(m_hDBF);
    m_hDBF = nullptr;
    m_sourceHeader.clear();
    const int fd = ::open((m_strTempBase + ".dbf").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        nErrno = errno;
        return false;
    }
    // Written straight from the block read: a buffered writer would copy every byte once more.
    std::vector<char> block(std::size_t(1) << 20);
    bool ok = true;
    for (std::uint64_t nAt = 0; ok && nAt < nSize;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), nSize - nAt));
        ok = read(nAt, block.data(), n);
        if (!ok)
            nErrno = EIO;
        for (std::size_t nDone = 0; ok && nDone < n;) {
            const ssize_t put = ::write(fd, block.data() + nDone, n - nDone);
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            if (ok)
                nDone += static_cast<std::size_t>(put);
            else
                nErrno = put < 0 ? errno : ENOSPC;
        }
        nAt += n;
    }
    // A write the disk could not take shows at the latest when the file is closed.
    if (::close(fd) != 0 && ok) {
        ok = false;
        nErrno = errno;
    }
    m_bAttributeBytes = ok;
    return ok;
}

void CMXShapefileSet::DateToday(DBFHandle hDBF)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (hDBF && localtime_r(&now, &local))
        DBFSetLastModifiedDate(hDBF, local.tm_year, local.tm_mon + 1, local.tm_mday);
}

bool CMXShapefileSet::KeepSourceHeader() const
{
    if (m_sourceHeader.empty())
        return true;
    std::fstream file(m_strTempBase + ".dbf", std::ios::in | std::ios::out | std::ios::binary);
    char written[kDbfFileHeaderSize];
    if (!file.read(written, sizeof written))
        return false;
    // Bytes 4-7 count the records, 8-9 give the header's length, 10-11 the record's.
    std::string header = m_sourceHeader;
    if (std::memcmp(written + 8, header.data() + 8, 4) == 0) {
        // Laid out alike: the source's header whole (its field descriptors too).
        std::memcpy(header.data() + 4, written + 4, 4);
    } else {
        // A source header with room after its fields is written without it: only its
        // file header is kept, with the new layout.
        header.resize(kDbfFileHeaderSize);
        std::memcpy(header.data() + 4, written + 4, 8);
    }
    file.seekp(0);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    return static_cast<bool>(file.flush());
}

void CMXShapefileSet::SetProjection(const std::string& text)
{
    m_bProjectionSet = true;
    m_strProjection = text;
}

bool CMXShapefileSet::WriteTempProjection()
{
    std::ofstream prj(m_strTempBase + ".prj", std::ios::binary | std::ios::trunc);
    prj << m_strProjection;
    return static_cast<bool>(prj.flush());
}

void CMXShapefileSet::Close()
{
    if (m_hSHP)
        SHPClose(m_hSHP);
    if (m_hDBF)
        DBFClose(m_hDBF);
    m_hSHP = nullptr;
    m_hDBF = nullptr;
}

bool CMXShapefileSet::Commit()
{
    const bool bShapes = m_bShapesMade;
    const bool bAttributes = (m_hDBF != nullptr || m_bAttributeBytes) && !m_strDbfPath.empty();
    Close();
    const std::string base = WithoutExtension(m_strShpPath);
    bool ok = !m_bProjectionSet || m_strProjection.empty() || WriteTempProjection();
    if (ok && bAttributes)
        ok = KeepSourceHeader();
    // Each target with the new file that replaces it (empty: the target goes).
    std::vector<std::pair<std::string, std::string>> targets;
    if (bShapes) {
        targets.emplace_back(base + ".shx", m_strTempBase + ".shx");
        targets.emplace_back(m_strShpPath, m_strTempBase + ".shp");
    }
    if (bAttributes) {
        targets.emplace_back(m_strDbfPath, m_strTempBase + ".dbf");
        // The .cpg goes with its .dbf: a new .dbf without one drops the old one's.
        const std::string cpg = m_strTempBase + ".cpg";
        targets.emplace_back(WithoutExtension(m_strDbfPath) + ".cpg", FileExists(cpg) ? cpg : std::string());
    }
    if (m_bProjectionSet)
        targets.emplace_back(base + ".prj", m_strProjection.empty() ? std::string() : m_strTempBase + ".prj");
    // All or none, also when the program is killed half-way (the next open settles it):
    // no file of the map is ever left without its partners.
    if (ok) {
        CMXFileGroupCommit group(MXShapefileSaveMarker(m_strShpPath));
        for (auto& [target, made] : targets)
            group.Add(target, made);
        ok = group.Run();
    }
    if (!ok) {
        Abandon();
        m_bDone = true;
        return false;
    }
    m_bDone = true;
    return true;
}

void CMXShapefileSet::Abandon()
{
    Close();
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
        RemoveFile(m_strTempBase + extension);
    m_bDone = true;
}
