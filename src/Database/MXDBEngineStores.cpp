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

int CMXDBEngine::OpenDbase()
{
    if (!m_pVectorEngine)
        return 0;
    m_bOpen = 1;
    return 1;
}
