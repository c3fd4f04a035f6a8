#include "FileIO/SHP/MXShapefileSet.h"

#include <cstdio>
#include <filesystem>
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
    m_hDBF = DBFCreateEx((m_strTempBase + ".dbf").c_str(), "LDID/121");
    return m_hDBF != nullptr;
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
    bool ok = true;
    if (bShapes)
        ok = MoveOver(m_strTempBase + ".shx", WithoutExtension(m_strShpPath) + ".shx") &&
             MoveOver(m_strTempBase + ".shp", m_strShpPath);
    if (ok && bAttributes)
        ok = MoveOver(m_strTempBase + ".dbf", m_strDbfPath);
    if (!ok)
        Abandon();
    m_bDone = true;
    return ok;
}

void CMXShapefileSet::Abandon()
{
    Close();
    for (const char* extension : {".shp", ".shx", ".dbf"})
        RemoveFile(m_strTempBase + extension);
    m_bDone = true;
}
