/*
 * Turns the records of a check run into marks in the data set and into the bytes of the error file
 * beside the map. Where QAMakeErrorMarks draws the marks, it has to run before QAErrorFileText,
 * because it stores each mark's id in its record and the text prints that id in the CircleID
 * column. The text is built whole in memory, and QAWriteErrorFile then puts those bytes on disk
 * unchanged.
 */
#include "QA/QAErrorFile.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "QA/QARecords.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr char kColumnLine[] = "     Error Type         CircleID EntityID(Layer)        x           y           z\r\n";
constexpr char kSeparator[] = "------------------------------------------------------------------------------------";
constexpr char MSG_NO_LAYER_FOR_CODE[] = "내부 오류발생 CreateErrCircle";
constexpr double kQuarterPi = 0.7853981633974483;

// printf into a string of whatever length the values need.
std::string Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // The measuring call uses up args, so the writing call needs a copy taken before it.
    va_list again;
    va_copy(again, args);
    const int nLength = std::vsnprintf(nullptr, 0, pszFormat, args);
    va_end(args);
    std::string text(nLength > 0 ? static_cast<std::size_t>(nLength) : 0, '\0');
    // The extra byte is the string's own terminator slot, where vsnprintf puts its closing zero. A
    // negative length (a format error) leaves the text empty.
    if (nLength > 0)
        std::vsnprintf(text.data(), text.size() + 1, pszFormat, again);
    va_end(again);
    return text;
}

std::unique_ptr<CMXEntity> MakeMark(QAErrorMarkShape shape, const CMXVertex& centre, double dRadius)
{
    if (shape == QAErrorMarkShape::Circle) {
        auto circle = std::make_unique<CMXCircle>();
        circle->m_vtCentre = CMXVertex(centre.x, centre.y, 0.0);
        circle->m_dRadius = dRadius;
        circle->UpdateMBR();
        return circle;
    }
    // Eight points counter-clockwise from the east, and the first again to close the line.
    auto line = std::make_unique<CMXLine>();
    // Steps of 45 degrees: with centre (100, 200) and radius 4, k = 0 gives (104, 200) and k = 2
    // gives (100, 204).
    for (int k = 0; k < 8; ++k)
        line->m_mxVertices.AddVertex(MXPolarPoint(centre, k * kQuarterPi, dRadius));
    line->m_mxVertices.AddVertex(line->m_mxVertices.m_arrVertex[0]);
    // Rectangle and length come from the vertices, so both wait until the closing vertex is in.
    line->UpdateMBR();
    line->ComputeLength();
    return line;
}

} // namespace

CMXUserLayer* QAFindOrMakeErrorGroup(CMXVectorEngine& dataSet)
{
    if (CMXUserLayer* group = dataSet.FindUserLayerByName(QA_ERROR_GROUP_NAME))
        return group;
    // The unique_ptr owns the layer until the data set has accepted it; a refused layer is deleted
    // on return.
    auto group = std::make_unique<CMXUserLayer>();
    group->SetName(QA_ERROR_GROUP_NAME);
    group->SetDescription(QA_ERROR_GROUP_NAME);
    if (dataSet.AddUserLayer(group.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    return group.release();
}

short QAMakeErrorMarks(CMXVectorEngine& dataSet, CQAErrorList& errors, QAErrorMarkShape shape)
{
    // Leaving before the group is looked up keeps a run without errors from adding an empty
    // "QA_Error" layer.
    if (errors.IsEmpty())
        return 0;
    CMXUserLayer* group = QAFindOrMakeErrorGroup(dataSet);
    if (!group)
        return 0;
    bool bToldUnknownCode = false;
    for (const auto& record : errors) {
        if (record->IsNote())
            continue;
        double dRadius = 0.0;
        CMXSystemLayer* layer = QAGetErrorLayer(&dataSet, group, record.get(), &dRadius);
        if (!layer) {
            // One message for the run: a pass that files an unknown code does so often.
            if (!bToldUnknownCode)
                MXMessageBox(MSG_NO_LAYER_FOR_CODE);
            bToldUnknownCode = true;
            continue;
        }
        std::unique_ptr<CMXEntity> mark = MakeMark(shape, record->m_vtPosition, dRadius);
        mark->m_crLineColor = 255;
        mark->m_nLineType = 0;
        mark->m_nLineWidth = 1;
        // AddEntity is handed the entity alone, so the layer id must be set by then to say where
        // the mark belongs.
        mark->m_nLayerId = layer->m_nLayerId;
        mark->SetByLayer(true);
        // A refused mark is deleted at the end of this pass, and its record keeps the circle id it
        // had.
        if (dataSet.AddEntity(mark.get()) != MX_RESULT_SUCCESS)
            continue;
        record->m_nCircleId = mark.release()->m_nId;
    }
    // 1 means the list was worked through, even if some records got no mark.
    return 1;
}

std::string QAErrorFilePath(const std::string& mapPath)
{
    // Three characters, not bytes: a Korean file name keeps its last whole characters.
    std::size_t nCut = mapPath.size();
    // The dot is not looked for: "map.dxf" becomes "map.err" because exactly three characters go.
    // A path of fewer than three gives just "err".
    for (int nCharacters = 0; nCharacters < 3; ++nCharacters) {
        if (nCut == 0)
            return "err";
        --nCut;
        // UTF-8 continuation bytes have the form 10xxxxxx; stepping over them lands on the
        // character's first byte.
        while (nCut > 0 && (static_cast<unsigned char>(mapPath[nCut]) & 0xC0) == 0x80)
            --nCut;
    }
    return mapPath.substr(0, nCut) + "err";
}

std::string QAErrorFileText(const std::string& title, const CQAErrorList& errors, QAErrorTypeNamer typeName)
{
    // The column line follows directly, so a title has to bring its own line ends.
    std::string text = CMXEncoding::ToCp949(title);
    text += kColumnLine;
    text += kSeparator;
    text += "\r\n";
    for (const auto& record : errors) {
        if (record->IsNote()) {
            text += CMXEncoding::ToCp949(record->m_strText.value_or(std::string())) + "\r\n";
            continue;
        }
        // A record without a layer name prints as "3((null))", which still has the digit before
        // the first bracket that QAReadErrorIdPairs looks for.
        const std::string layer = record->m_strText ? CMXEncoding::ToCp949(*record->m_strText) : "(null)";
        // QAReadErrorIdPairs depends on the blanks around the circle id and on the entity id
        // touching the "(". A name over 23 characters is not cut but pushes the columns right.
        text += Format("%-23s %8d %8d(%s)    %6.4f %6.4f %6.4f\r\n", typeName(record->m_nCode).c_str(),
                       record->m_nCircleId, record->m_nEntityId, layer.c_str(), record->m_vtPosition.x,
                       record->m_vtPosition.y, record->m_vtPosition.z);
    }
    text += kSeparator;
    text += Format("\r\nTOTAL %7d Found Error", errors.GetCount());
    return text;
}

bool QAWriteErrorFile(const std::string& path, const std::string& bytes)
{
    CMXReplacingFile file;
    // A failed Open and a failed Commit both fall through to the one message below.
    if (file.Open(path)) {
        file.Writer().WriteBytes(bytes.data(), bytes.size());
        if (file.Commit())
            return true;
    }
    MXMessageBox(std::string(QA_MSG_CANNOT_CREATE) + "\n" + path + "\n" + file.GetErrorText());
    return false;
}
