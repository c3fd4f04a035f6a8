#include "Database/MXDBEngine.h"

#include "Platform/MXPathUtil.h"

#include <shapefil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder; empty when none can be made.
std::string MakeWorkingFolder()
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        return std::string();
    std::string pattern = (base / "kartovia-dbf-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return std::string();
    return pattern;
}

int RecordCountOf(const std::string& path)
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    DBFHandle handle = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (!handle)
        return 0;
    const int nRecords = DBFGetRecordCount(handle);
    DBFClose(handle);
    return nRecords;
}

} // namespace

int CMXDBEngine::OpenAccess(const std::string& path, const std::string& driver)
{
    m_strPath = path;
    m_strDriver = driver;
    m_bOpen = m_odbcStore.Open(path);
    return m_bOpen ? 1 : 0;
}

int CMXDBEngine::CloseAccess()
{
    m_odbcStore.Close();
    m_bOpen = 0;
    return 1;
}

bool CMXDBEngine::BindDbaseFile(const std::string& path, bool bWorkingCopy)
{
    const bool bWritten = !path.empty() && path == m_strWrittenDbase;
    const bool bSameFile = path == m_strPath && !bWritten;
    // The copy the store already works on keeps its edits while it stands for this file.
    if (bSameFile && bWorkingCopy == !m_strDbaseWorking.empty()) {
        m_strPath = path;
        return true;
    }
    std::string working;
    if (bWorkingCopy) {
        const std::string folder = MakeWorkingFolder();
        if (folder.empty())
            return false;
        // The copy keeps the file's name, by which the store names its table, and its
        // code page.
        working = (fs::path(folder) / (fs::path(path).stem().string() + ".dbf")).string();
        const std::string codePage = MXFindCompanion(path, "cpg");
        std::error_code error;
        bool ok = fs::copy_file(path, working, fs::copy_options::overwrite_existing, error);
        if (ok && fs::is_regular_file(codePage, error))
            ok = fs::copy_file(codePage, MXReplaceExtension(working, "cpg"), fs::copy_options::overwrite_existing,
                               error);
        if (!ok) {
            fs::remove_all(folder, error);
            return false;
        }
    }
    DropDbaseWorkingCopy();
    m_strDbaseWorking = working;
    if (bWritten) {
        m_dbaseSharedRecords = std::move(m_writtenDbaseRecords);
        m_writtenDbaseRecords.clear();
        m_strWrittenDbase.clear();
        // The save wrote every made entity's row where the entity is.
        m_rowSources.clear();
        m_madeRows.clear();
    } else if (!bSameFile) {
        m_dbaseSharedRecords.clear();
    }
    m_strPath = path;
    m_nDbaseFileRecords = RecordCountOf(DbaseFile());
    return true;
}

void CMXDBEngine::DropDbaseWorkingCopy()
{
    if (m_strDbaseWorking.empty())
        return;
    std::error_code error;
    fs::remove_all(fs::path(m_strDbaseWorking).parent_path(), error);
    m_strDbaseWorking.clear();
}

bool CMXDBEngine::DbaseFileHolds(const std::string& path) const
{
    const std::string& own = DbaseFile();
    if (own == path)
        return true;
    std::error_code error;
    const std::uintmax_t nSize = fs::file_size(own, error);
    if (error || fs::file_size(path, error) != nSize || error)
        return false;
    std::ifstream mine(own, std::ios::binary);
    std::ifstream theirs(path, std::ios::binary);
    std::vector<char> a(1 << 16);
    std::vector<char> b(1 << 16);
    for (std::uintmax_t nAt = 0; nAt < nSize;) {
        const auto nBlock = static_cast<std::streamsize>(std::min<std::uintmax_t>(a.size(), nSize - nAt));
        if (!mine.read(a.data(), nBlock) || !theirs.read(b.data(), nBlock))
            return false;
        // Bytes 1 to 3 of the header are the date of the last write.
        if (nAt == 0)
            for (std::size_t i = 1; i < 4 && i < std::size_t(nBlock); ++i)
                a[i] = b[i];
        if (!std::equal(a.begin(), a.begin() + nBlock, b.begin()))
            return false;
        nAt += std::uintmax_t(nBlock);
    }
    return true;
}

void CMXDBEngine::ForgetStore()
{
    Close();
    m_bOpen = 0;
    m_zraFile.Clear();
    ForgetIndexes();
    m_pZrnReader.reset();
    m_marked.clear();
    DropDbaseWorkingCopy();
    m_dbaseSharedRecords.clear();
    m_nDbaseFileRecords = 0;
    m_rowSources.clear();
    m_madeRows.clear();
    m_sourceLayouts.clear();
    m_bOpenFailed = false;
    m_strOpenProblem.clear();
}

int CMXDBEngine::OpenDbase()
{
    if (!m_pVectorEngine)
        return 0;
    m_bOpen = 1;
    return 1;
}
