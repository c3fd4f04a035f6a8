#include "Database/MXDBEngine.h"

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

void CMXDBEngine::BindDbaseFile(const std::string& path)
{
    if (path == m_strWrittenDbase) {
        m_dbaseSharedRecords = std::move(m_writtenDbaseRecords);
        m_writtenDbaseRecords.clear();
        m_strWrittenDbase.clear();
    } else if (path != m_strPath) {
        m_dbaseSharedRecords.clear();
    }
    m_strPath = path;
}

int CMXDBEngine::OpenDbase()
{
    if (!m_pVectorEngine)
        return 0;
    m_bOpen = 1;
    return 1;
}
