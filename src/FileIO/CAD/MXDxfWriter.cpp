/*
 * Turns the data set into DXF text, section by section, in the order a reader needs: header,
 * tables, blocks, entities. Write drives the sections, and text reaches the output through Put,
 * directly or by way of Group. Put reports no error itself; the section methods ask the writer
 * whether it is still good and pass a failure up to Write, which abandons the file. Blocks and
 * entities share WriteEntity and the methods under it, so m_bInBlock and the current symbol or
 * layer name must be set before an entity is written.
 */
#include "FileIO/CAD/MXDxfWriter.h"

#include "FileIO/CAD/MXAciColor.h"
#include "FileIO/Common/MXExportLosses.h"
#include "FileIO/Common/MXLayerNameTable.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCancel.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// How many entities are written between two looks at the operator's Cancel.
constexpr std::uint32_t kEntitiesPerCancelCheck = 1024;

// Room for "%.11f" of the largest double (309 digits before the point).
constexpr std::size_t kNumberRoom = 400;

// The value with exactly nPlaces decimals, so Fixed(2.5, 3) gives "2.500". With the 11 places used
// at most here, a sign, 309 digits, the point and the decimals still fit the buffer.
std::string Fixed(double value, int nPlaces)
{
    char text[kNumberRoom];
    std::snprintf(text, sizeof text, "%.*f", nPlaces, value);
    return text;
}

// Six decimals whatever the decimal place setting says: radii, scales and angles go through here,
// coordinates through Fixed.
std::string Real(double value)
{
    char text[kNumberRoom];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// A text height in six decimals, or, for one too small for them, in its significant
// digits: never 0.
std::string Height(double value)
{
    char text[kNumberRoom];
    std::snprintf(text, sizeof text, "%f", value);
    // The printed text is read back to see whether the digits were lost: 0.0000004 prints as
    // "0.000000", which reads as 0, so it is printed again as "4e-07".
    if (std::strtod(text, nullptr) == 0.0)
        std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Blanks, CR and LF of a name (and, for the names a layer-name table gives, also the
// characters in the extra set) become '_', so that the name is one CAD token on one line.
std::string CleanName(std::string_view utf8, std::string_view extra)
{
    // Converted first, replaced after: the replaced characters all lie below 0x41, where the
    // second bytes of CP949 begin, so half of a Korean character is never taken for one of them.
    std::string name = CMXEncoding::ToCp949(utf8);
    for (char& c : name)
        if (c == ' ' || c == '\r' || c == '\n' || extra.find(c) != std::string_view::npos)
            c = '_';
    return name;
}

// Parentheses go as well: "Road (old)" becomes "Road__old_". The layer table and the entities must
// both use this for mapped names, or entities would refer to layers the table does not hold.
std::string TableLayerName(std::string_view utf8)
{
    return CleanName(utf8, "()");
}

// A text value on one line: CR and LF become blanks.
std::string TextValue(std::string_view utf8)
{
    // Each character is replaced by one blank, so a CR LF pair leaves two. A line end left in the
    // value would be read as the next group code.
    std::string text = CMXEncoding::ToCp949(utf8);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

int IntoOneTurn(int nDegrees)
{
    // The remainder keeps the sign of the dividend in C++, hence the second step: -30 stays -30
    // and becomes 330, while 370 gives 10 and 360 gives 0.
    const int n = nDegrees % 360;
    return n < 0 ? n + 360 : n;
}

// Colour index of a layer-name table entry whose program layer is not in the data set:
// the CAD default.
constexpr int kDefaultLayerColor = 7;

} // namespace

// Block definitions, the inserts that refer to them and unmapped layer names all pass through
// here, which keeps both sides of each reference spelled alike.
std::string MXDxfName(std::string_view utf8)
{
    return CleanName(utf8, "");
}

CMXDxfWriter::CMXDxfWriter() = default;

// Defined here, where CMXReplacingFile is a complete type: the header only declares it, and the
// unique_ptr needs the full class to delete it.
CMXDxfWriter::~CMXDxfWriter() = default;

std::vector<std::string> CMXDxfWriter::ExportLosses(const CMXVectorEngine& dataSet)
{
    // DXF holds polygons as polygons.
    return MXExportLosses(dataSet, MXExportForm::Dxf);
}

int CMXDxfWriter::Write(const std::string& path)
{
    if (!m_pVectorEngine)
        return MX_RESULT_FAILURE;
    // Read once per export, so one file has one precision throughout. The clamp keeps the count
    // valid for Fixed and its buffer: -1 becomes 0 and 15 becomes 10.
    m_nDecimalPlaces = std::clamp(MXAppSettings().Setting_DecimalPlace, 0, 10);
    if (CreateOutputFile(path) != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    // The first failure stops the chain, and later sections are not started. The order matters
    // too: entities refer to layers, styles and blocks that must be defined above them.
    if (WriteHeader() != MX_RESULT_SUCCESS || WriteTables() != MX_RESULT_SUCCESS ||
        WriteBlocks() != MX_RESULT_SUCCESS || WriteEntities() != MX_RESULT_SUCCESS) {
        m_pFile->Abandon();
        m_pFile.reset();
        return MX_RESULT_FAILURE;
    }
    // The target is replaced only at this point, so a failed commit also counts as a failed
    // export.
    return CloseOutputFile();
}

int CMXDxfWriter::CreateOutputFile(const std::string& path)
{
    m_pFile = std::make_unique<CMXReplacingFile>();
    return m_pFile->Open(path) ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXDxfWriter::CloseOutputFile()
{
    // The result is kept in a local because the file object is destroyed before the method
    // returns.
    const bool bCommitted = m_pFile->Commit();
    m_pFile.reset();
    return bCommitted ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

// The text goes out as it is, so callers supply their own line ends. A failed write shows only in
// the writer's IsGood.
void CMXDxfWriter::Put(std::string_view text)
{
    m_pFile->Writer().WriteBytes(text.data(), text.size());
}

void CMXDxfWriter::Group(std::string_view code, std::string_view value)
{
    Put(code);
    Put("\n");
    Put(value);
    Put("\n");
}

// The extents are written with 11 decimals, independent of m_nDecimalPlaces. Only x and y come
// from the data set; the z range is fixed at 0 to 1000.
int CMXDxfWriter::WriteHeader()
{
    const CMXMBR& extent = m_pVectorEngine->m_mxMBR;
    // Names and texts are CP949: said so, for readers that would take another code page.
    Put("  0\nSECTION\n  2\nHEADER\n"
        "  9\n$ACADVER\n  1\nAC1009\n"
        "  9\n$DWGCODEPAGE\n  3\nANSI_949\n"
        "  9\n$INSBASE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
        "  9\n$EXTMIN\n");
    Group(" 10", Fixed(extent.m_vtMin.x, 11));
    Group(" 20", Fixed(extent.m_vtMin.y, 11));
    Put(" 30\n0.0\n  9\n$EXTMAX\n");
    Group(" 10", Fixed(extent.m_vtMax.x, 11));
    Group(" 20", Fixed(extent.m_vtMax.y, 11));
    Put(" 30\n1000.0\n  0\nENDSEC\n");
    return m_pFile->Writer().IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXDxfWriter::WriteTables()
{
    Put("  0\nSECTION\n  2\nTABLES\n");
    // Line types come first because each layer entry names CONTINUOUS, which that table defines.
    if (WriteLineTypeTable() != MX_RESULT_SUCCESS || WriteLayerTable() != MX_RESULT_SUCCESS ||
        WriteStyleTable() != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    Put(" 0\nENDSEC\n");
    return m_pFile->Writer().IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXDxfWriter::WriteLineTypeTable()
{
    // The count line reads 5 with one entry following, as CAD programs have long accepted.
    Put("  0\nTABLE\n  2\nLTYPE\n 70\n     5\n"
        "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n     0\n  3\nSolid line\n 72\n    65\n 73\n     0\n 40\n0.0\n"
        "  0\nENDTAB\n");
    return m_pFile->Writer().IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXDxfWriter::WriteLayerTable()
{
    // Writes one LAYER record; both branches below use it, so mapped and unmapped layers differ
    // only in name and colour.
    const auto writeEntry = [this](const std::string& name, int nColor) {
        Put("  0\nLAYER\n");
        Group("  2", name);
        Put(" 70\n    64\n");
        Group(" 62", "     " + std::to_string(nColor));
        Put(" 6\nCONTINUOUS\n");
    };
    Put("  0\nTABLE\n  2\nLAYER\n");
    // With a name table the pairs decide the entries: the first name finds the program's layer for
    // its colour, the second is the name written. A pair whose layer is not found still gets its
    // entry.
    if (m_pLayerNameTable) {
        Group(" 70", "    " + std::to_string(m_pLayerNameTable->GetCount()));
        for (const MXLayerNamePair& pair : m_pLayerNameTable->Pairs()) {
            const CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(pair.first.c_str());
            writeEntry(TableLayerName(pair.second), layer ? MXColorToAci(layer->m_crLineColor) : kDefaultLayerColor);
        }
    } else {
        // The count stands ahead of the entries in the file, so the lists are walked twice. Both
        // walks must visit the same layers: groups of 3 and 4 layers give 7 and then seven
        // entries.
        int nCount = 0;
        for (const CMXUserLayer* userLayer : m_pVectorEngine->m_mxUserLayerList)
            nCount += userLayer->m_mxSystemLayerList.GetCount();
        Group(" 70", "    " + std::to_string(nCount));
        for (const CMXUserLayer* userLayer : m_pVectorEngine->m_mxUserLayerList)
            for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
                writeEntry(MXDxfName(layer->m_pszName), MXColorToAci(layer->GetEffectiveLineColor()));
    }
    Put("  0\nENDTAB\n");
    return m_pFile->Writer().IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

// The table is fixed text, independent of the data set's own text styles. WriteText names STANDARD
// for every text, so that entry must stay.
int CMXDxfWriter::WriteStyleTable()
{
    Put("   0\nTABLE\n   2\nSTYLE\n 70\n    2\n"
        "  0\nSTYLE\n  2\nSTANDARD\n 70\n    0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n\t0\n 42\n5.0\n"
        "  3\nromans\n  4\nghs\n"
        "  0\nSTYLE\n  2\nGHS\n 70\n    64\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n\t0\n 42\n5.377037\n"
        "  3\nromans\n  4\nghs\n"
        "  0\nENDTAB\n");
    return m_pFile->Writer().IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXDxfWriter::WriteBlocks()
{
    Put("  0\nSECTION\n  2\nBLOCKS\n");
    // From here until it is cleared, WriteEntity writes the block form: the symbol's name as
    // layer, and polylines with a head at 0,0,0.
    m_bInBlock = true;
    for (const CMXSymbol* symbol : m_pVectorEngine->m_mxSymbolList) {
        // Set before the entities, since WriteLayerGroup reads it for each of their records.
        m_strCurrentSymbol = MXDxfName(symbol->m_pszName);
        Put("  0\nBLOCK\n");
        Group("  8", m_strCurrentSymbol);
        Group("  2", m_strCurrentSymbol);
        // The base point is the symbol's origin, the point that goes on an insertion
        // point: a drawing kept around an origin off 0,0 lands where it was.
        const CMXVertex& origin = symbol->m_vtOrigin;
        // An origin whose x is -DBL_MAX is written as 0,0,0, not as a number of some 300 digits.
        if (origin.x == -DBL_MAX || (origin.x == 0.0 && origin.y == 0.0 && origin.z == 0.0)) {
            Put(" 70\n    0\n 10\n 0.0\n 20\n 0.0\n 30\n 0.0\n");
        } else {
            Put(" 70\n    0\n");
            Group(" 10", Fixed(origin.x, m_nDecimalPlaces));
            Group(" 20", Fixed(origin.y, m_nDecimalPlaces));
            Group(" 30", Fixed(origin.z, m_nDecimalPlaces));
        }
        Group("  3", m_strCurrentSymbol);
        for (const CMXEntity* entity : symbol->m_mxEntityList) {
            // Points, polygons and user-style lines have no form inside a block.
            const int nType = entity->GetType();
            if (nType != MX_ENTITY_POINT && nType != MX_ENTITY_POLYGON)
                WriteEntity(*entity);
        }
        Put("  0\nENDBLK\n  8\n0\n");
        // Looked at after each block, so that a failed write ends the export without going through
        // the remaining symbols.
        if (!m_pFile->Writer().IsGood())
            return MX_RESULT_FAILURE;
    }
    Put("  0\nENDSEC\n");
    // Must be cleared before WriteEntities, which would otherwise put its entities on the last
    // symbol's name.
    m_bInBlock = false;
    return m_pFile->Writer().IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXDxfWriter::WriteEntities()
{
    Put("  0\nSECTION\n  2\nENTITIES\n");
    IMXFrameServices& frame = MXFrameServices();
    // The cap comes before the cast: a next id of 3000000000 does not fit an int, so the range
    // then ends at 2147483647.
    frame.SetProgressRange(0, static_cast<int>(std::min<std::uint32_t>(m_pVectorEngine->m_nNextEntityId, INT_MAX)));
    frame.SetProgressPos(0);
    frame.SetProgressStep(1);
    for (const CMXUserLayer* userLayer : m_pVectorEngine->m_mxUserLayerList) {
        for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList) {
            if (m_pLayerNameTable) {
                const char* pszMapped = m_pLayerNameTable->FindDxfNameForLayer(layer->m_pszName);
                // A layer the name table does not map is left out with all its entities.
                if (!pszMapped)
                    continue;
                // The same name as the layer table gives the pair.
                m_pszLayerName = TableLayerName(pszMapped);
            } else {
                m_pszLayerName = MXDxfName(layer->m_pszName);
            }
            // The counter runs on across layers, so a drawing of many small layers is still
            // checked for Cancel every 1024 entities.
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                // Cancel leaves no drawing: the file written so far is dropped.
                if (++m_nWritten % kEntitiesPerCancelCheck == 0 && MXCancelRequested())
                    return MX_RESULT_FAILURE;
                WriteEntity(*entity);
                frame.StepProgress();
            }
            if (!m_pFile->Writer().IsGood())
                return MX_RESULT_FAILURE;
        }
    }
    Put("  0\nENDSEC\n  0\nEOF\n");
    frame.SetProgressPos(0);
    return m_pFile->Writer().IsGood() ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

// The type number alone decides the cast, with no check of the real class, so GetType must agree
// with it. A type without a case is passed over without an error.
void CMXDxfWriter::WriteEntity(const CMXEntity& entity)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        WritePoint(static_cast<const CMXPoint&>(entity));
        break;
    case MX_ENTITY_LINE:
        WriteLine(static_cast<const CMXLine&>(entity));
        break;
    case MX_ENTITY_POLYGON:
        WritePolygon(static_cast<const CMXPolygon&>(entity));
        break;
    case MX_ENTITY_SYMBOL:
        WriteInsert(static_cast<const CMXSymbolEntity&>(entity));
        break;
    case MX_ENTITY_TEXT:
        WriteText(static_cast<const CMXText&>(entity));
        break;
    case MX_ENTITY_CIRCLE:
        WriteCircle(static_cast<const CMXCircle&>(entity));
        break;
    case MX_ENTITY_ELLIPSE:
        WriteEllipse(static_cast<const CMXEllipse&>(entity));
        break;
    case MX_ENTITY_ARC:
        WriteArc(static_cast<const CMXArc&>(entity));
        break;
    default:
        // User-style lines have no DXF form here.
        break;
    }
}

void CMXDxfWriter::WriteLayerGroup()
{
    Group("  8", m_bInBlock ? m_strCurrentSymbol : m_pszLayerName);
}

// Rounded to the decimal place setting: with 3 places, 12.34567 is written as "12.346".
void CMXDxfWriter::WriteCoordinates(const CMXVertex& vertex)
{
    Group(" 10", Fixed(vertex.x, m_nDecimalPlaces));
    Group(" 20", Fixed(vertex.y, m_nDecimalPlaces));
    Group(" 30", Fixed(vertex.z, m_nDecimalPlaces));
}

void CMXDxfWriter::WritePoint(const CMXPoint& point)
{
    Put("  0\nPOINT\n");
    WriteLayerGroup();
    WriteCoordinates(point.m_vtPoint);
}

void CMXDxfWriter::WritePolyline(const CMXVertex* vertices, int nCount, std::string_view vertexFlag)
{
    // Without vertices no record is begun; the head below also reads vertices[0], which needs at
    // least one.
    if (nCount <= 0)
        return;
    Put("  0\nPOLYLINE\n");
    WriteLayerGroup();
    Put(" 66\n     1\n");
    if (m_bInBlock) {
        WriteCoordinates(CMXVertex(0.0, 0.0, 0.0));
    } else {
        // A 3D polyline, its head at the first vertex.
        WriteCoordinates(vertices[0]);
        Put(" 70\n8\n");
    }
    for (int i = 0; i < nCount; ++i) {
        Put("  0\nVERTEX\n");
        WriteLayerGroup();
        WriteCoordinates(vertices[i]);
        // The flag is a complete group, code and value lines with their line ends, because it goes
        // out through Put unchanged.
        Put(vertexFlag);
    }
    // Closes the vertex sequence: a reader takes VERTEX records as part of this polyline until it
    // meets SEQEND.
    Put("  0\nSEQEND\n");
    WriteLayerGroup();
}

void CMXDxfWriter::WriteVertexList(const CMXVertexList& vertices, std::string_view vertexFlag)
{
    WritePolyline(vertices.m_arrVertex, vertices.m_nCount, vertexFlag);
}

// A line's vertices carry their flag outside blocks; the outlines of ellipses and elliptical arcs
// carry theirs inside.
void CMXDxfWriter::WriteLine(const CMXLine& line)
{
    WriteVertexList(line.m_mxVertices, m_bInBlock ? "" : " 70\n    32\n");
}

// Each ring becomes a polyline of its own, so an outline with two holes gives three, with nothing
// in the file tying them together. A null ring is skipped.
void CMXDxfWriter::WritePolygon(const CMXPolygon& polygon)
{
    for (int i = 0; i < polygon.GetRingCount(); ++i)
        if (const CMXVertexList* ring = polygon.GetRing(i))
            WriteVertexList(*ring, "");
}

// Release 12 has no ellipse entity, so the curve is turned into a list of vertices and goes out as
// a polyline.
void CMXDxfWriter::WriteEllipse(const CMXEllipse& ellipse)
{
    CMXVertexList outline;
    MXVertexListSetEllipse(outline, ellipse);
    WriteVertexList(outline, m_bInBlock ? " 70\n    0\n" : "");
}

void CMXDxfWriter::WriteArc(const CMXArc& arc)
{
    // The comparison is exact: radii that differ at all take the outline path, so below it
    // m_dRadiusX serves for both.
    if (arc.m_dRadiusX != arc.m_dRadiusY) {
        // DXF R12 has no elliptical arc: its outline goes out as an ellipse's does.
        CMXVertexList outline;
        MXVertexListAddArc(outline, arc);
        WriteVertexList(outline, m_bInBlock ? " 70\n    0\n" : "");
        return;
    }
    // The stored angles are in the arc's own frame: its rotation turns them.
    int nStart = arc.m_nStartAngle;
    int nEnd = arc.m_nEndAngle;
    // An arc from 350 to 20 degrees with a rotation of 30 is written from 20 to 50. Without
    // rotation the angles go out as stored, not brought into one turn.
    if (arc.m_nRotation != 0) {
        nStart = IntoOneTurn(nStart + arc.m_nRotation);
        nEnd = IntoOneTurn(nEnd + arc.m_nRotation);
    }
    Put("  0\nARC\n");
    WriteLayerGroup();
    WriteCoordinates(arc.m_vtCentre);
    Group(" 40", Real(arc.m_dRadiusX));
    Group(" 50", std::to_string(nStart));
    Group(" 51", std::to_string(nEnd));
}

void CMXDxfWriter::WriteCircle(const CMXCircle& circle)
{
    Put("  0\nCIRCLE\n");
    WriteLayerGroup();
    WriteCoordinates(circle.m_vtCentre);
    Group(" 40", Real(circle.m_dRadius));
}

void CMXDxfWriter::WriteInsert(const CMXSymbolEntity& insert)
{
    // Looked up before anything is written, so an insert whose symbol is missing leaves no half
    // record.
    const CMXSymbol* symbol = m_pVectorEngine->FindSymbolById(static_cast<std::uint16_t>(insert.m_nSymbolId));
    if (!symbol)
        return;
    Put("  0\nINSERT\n");
    WriteLayerGroup();
    // Cleaned the same way as the name in WriteBlocks, so that the insert finds its block.
    Group("  2", MXDxfName(symbol->m_pszName));
    WriteCoordinates(insert.m_vtInsertion);
    Group(" 41", Real(insert.m_dScaleX));
    Group(" 42", Real(insert.m_dScaleY));
    Group(" 50", Real(insert.m_nRotation));
    Group(" 43", Real(insert.m_dScaleY));
}

void CMXDxfWriter::WriteText(const CMXText& text)
{
    // The style's height as held: a text of 0.4 stays 0.4, and none is written as 0
    // high (which CAD programs do not show); without a style a text is 1 high.
    double dHeight = 1.0;
    // A missing style, a height of zero or less, NaN or infinity all leave the height at 1.
    if (const CMXTextStyle* style = m_pVectorEngine->FindTextStyleById(text.m_nTextStyleId))
        if (style->m_dHeight > 0.0 && std::isfinite(style->m_dHeight))
            dHeight = style->m_dHeight;
    Put("  0\nTEXT\n");
    WriteLayerGroup();
    WriteCoordinates(text.m_vtInsertion);
    Group(" 40", Height(dHeight));
    Group(" 1", TextValue(text.m_pszText));
    // The angle group is written only for a turned text; a reader takes a missing one as 0.
    if (text.m_nAngle != 0)
        Group("  50", Real(text.m_nAngle));
    Put("   7\nSTANDARD\n");
}
