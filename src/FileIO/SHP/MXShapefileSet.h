#pragma once
// A shapefile set being written: the .shp/.shx pair, the .dbf with its .cpg and the .prj
// go to files beside their targets and replace them only on Commit, so a write that
// fails part-way leaves the previous files as they were. Without Commit the new files
// are removed.
#include <shapefil.h>

#include <cstdint>
#include <functional>
#include <string>

class CMXShapefileSet
{
public:
    // shpPath: the target .shp (its .shx beside it); dbfPath: the target .dbf, or
    // empty when the set has none.
    CMXShapefileSet(std::string shpPath, std::string dbfPath);
    ~CMXShapefileSet();
    CMXShapefileSet(const CMXShapefileSet&) = delete;
    CMXShapefileSet& operator=(const CMXShapefileSet&) = delete;

    // An empty shapefile of the type (truncating a file this set made before).
    bool CreateShapes(int nShapeType);
    // An empty .dbf whose text is CP949: language driver 0x79 in its header and a .cpg
    // that says 949, as other GIS read it.
    bool CreateAttributes();
    // An empty .dbf with the fields and the declared code page of another one. The
    // committed file keeps that one's header as it was read (its last-update date, its
    // language driver, its reserved bytes), with its own record count.
    bool CloneAttributes(DBFHandle hSource);
    // The .dbf made by CloneAttributes replaced by the source's own bytes (its header,
    // every record and what follows them, as they are), read through read(at, data, n):
    // for a file whose records all stay where they are, one sequential copy in place of
    // records written one by one. False (nErrno: the system's reason) when they cannot be
    // read or written.
    bool CopyAttributeBytes(const std::function<bool(std::uint64_t, char*, std::size_t)>& read, std::uint64_t nSize,
                            int& nErrno);
    // The coordinate system of the set (the text of a .prj); empty: the set has none,
    // and a .prj of the target's name is removed on Commit. Untouched when not called.
    void SetProjection(const std::string& text);
    SHPHandle Shapes() const { return m_hSHP; }
    DBFHandle Attributes() const { return m_hDBF; }
    int ShapeType() const { return m_nShapeType; }
    const std::string& ShapePath() const { return m_strShpPath; }

    // Dates a .dbf made anew with today's date (shapelib would date it 1995-07-26).
    static void DateToday(DBFHandle hDBF);

    // Closes the files and moves them over the targets, all or none: false (with the new
    // files removed and every target as it was) when one could not be moved. A set
    // without a .dbf removes no .dbf.
    bool Commit();
    // Closes and removes the new files.
    void Abandon();

private:
    void Close();
    bool WriteTempProjection();
    // Puts the header of the file the .dbf was cloned from over the header written.
    bool KeepSourceHeader() const;
    std::string m_strShpPath;
    std::string m_strDbfPath;
    std::string m_strTempBase;
    SHPHandle m_hSHP = nullptr;
    DBFHandle m_hDBF = nullptr;
    int m_nShapeType = 0;
    bool m_bShapesMade = false;
    bool m_bProjectionSet = false;
    std::string m_strProjection;
    // The header bytes of the .dbf the set was cloned from; empty for a new one.
    std::string m_sourceHeader;
    // The .dbf was written by CopyAttributeBytes.
    bool m_bAttributeBytes = false;
    bool m_bDone = false;
};
