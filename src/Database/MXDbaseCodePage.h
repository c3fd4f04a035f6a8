#pragma once
// The text encoding of a dBase (.dbf) file. Other GIS declare it in a .cpg file beside
// the .dbf ("UTF-8", "949", "CP949", "EUC-KR", or any name iconv knows) or in the
// language-driver byte of the header; a file that declares neither is read as CP949,
// the system code page of the program's other files. Field names and text values are
// converted at the file boundary: UTF-8 inside.
#include <shapefil.h>

#include <string>
#include <string_view>

class CMXDbaseCodePage
{
public:
    // CP949.
    CMXDbaseCodePage() = default;
    // The code page of an open file, from what shapelib read: the .cpg text, else
    // "LDID/<n>" of a language-driver byte, else nothing.
    static CMXDbaseCodePage Of(DBFHandle hDBF);
    // From a .cpg text or "LDID/<n>"; an unknown or empty declaration gives CP949.
    static CMXDbaseCodePage FromDeclaration(std::string_view declared);

    // The converter's name ("CP949", "UTF-8", "CP1252", ...).
    const std::string& Name() const { return m_strName; }
    // A declaration no converter knows (the file is read as CP949 then); empty otherwise.
    const std::string& UnknownDeclaration() const { return m_strUnknown; }

    // Bytes of the file as UTF-8: a byte sequence that does not convert becomes U+FFFD.
    std::string ToUtf8(std::string_view bytes) const;
    // UTF-8 as bytes of the file: a character the code page cannot hold becomes '?'.
    std::string FromUtf8(std::string_view utf8) const;
    // The first character of the text that the code page cannot hold (one FromUtf8
    // writes as '?'), as its UTF-8 bytes; empty when it holds every one.
    std::string FirstUnwritable(std::string_view utf8) const;

    // What the program's own exports declare: CP949 text, the language driver 0x79 in
    // the header and this .cpg text, which other GIS read as code page 949.
    static constexpr char kExportLanguageDriver[] = "LDID/121";
    static constexpr char kExportCpgText[] = "949";

private:
    std::string m_strName = "CP949";
    std::string m_strUnknown;
};
