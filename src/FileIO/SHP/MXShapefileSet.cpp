#include "FileIO/SHP/MXShapefileSet.h"

#include "Database/MXDbaseCodePage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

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

} // namespace

CMXShapefileSet::CMXShapefileSet(std::string shpPath, std::string dbfPath)
    : m_strShpPath(std::move(shpPath)), m_strDbfPath(std::move(dbfPath)),
      m_strTempBase(WithoutExtension(m_strShpPath) + ".kvsaving")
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
    m_hSHP = SHPCreate((m_strTempBase + ".shp").c_str(), nShapeType);
    m_nShapeType = m_hSHP ? nShapeType : 0;
    m_bShapesMade = m_hSHP != nullptr;
    return m_hSHP != nullptr;
}

bool CMXShapefileSet::CreateAttributes()
{
    if (m_hDBF)
        DBFClose(m_hDBF);
    m_hDBF = DBFCreateEx((m_strTempBase + ".dbf").c_str(), CMXDbaseCodePage::kExportLanguageDriver);
    if (!m_hDBF)
        return false;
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
    if (!hSource)
        return false;
    // A new file made from the source's field definitions, not a copy of its header: a
    // header with room after its fields (a backlink, padding) is read the same by every
    // reader but cannot be cloned byte for byte. The records keep their layout, so each
    // copies over whole. shapelib writes the .cpg for a code page that needs one.
    const char* codePage = DBFGetCodePage(hSource);
    m_hDBF = DBFCreateEx((m_strTempBase + ".dbf").c_str(), codePage && *codePage ? codePage : nullptr);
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
    const bool bAttributes = m_hDBF != nullptr && !m_strDbfPath.empty();
    Close();
    const std::string base = WithoutExtension(m_strShpPath);
    bool ok = !m_bProjectionSet || m_strProjection.empty() || WriteTempProjection();
    if (ok && bShapes)
        ok = MoveOver(m_strTempBase + ".shx", base + ".shx") && MoveOver(m_strTempBase + ".shp", m_strShpPath);
    if (ok && bAttributes) {
        // The .cpg goes with its .dbf: a new .dbf without one drops the old one's.
        const std::string cpg = WithoutExtension(m_strDbfPath) + ".cpg";
        ok = MoveOver(m_strTempBase + ".dbf", m_strDbfPath);
        if (ok && FileExists(m_strTempBase + ".cpg"))
            ok = MoveOver(m_strTempBase + ".cpg", cpg);
        else if (ok)
            RemoveFile(cpg);
    }
    if (ok && m_bProjectionSet) {
        if (m_strProjection.empty())
            RemoveFile(base + ".prj");
        else
            ok = MoveOver(m_strTempBase + ".prj", base + ".prj");
    }
    if (!ok)
        Abandon();
    m_bDone = true;
    return ok;
}

void CMXShapefileSet::Abandon()
{
    Close();
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
        RemoveFile(m_strTempBase + extension);
    m_bDone = true;
}
