/*
 * Counts what a data set holds by entity type, turns the counts into lines for the operator
 * according to the target form, and asks whether to go on. The counting and the question are
 * separate: the lines come to MXConfirmExportLosses as an argument, and it adds only the path, the
 * file kind and the closing question. A chain of CMXExportLossesAsked objects, linked from the
 * innermost outwards, tells it when the same data set and path have been asked about already. The
 * head of that chain is one pointer for the whole process.
 */
#include "FileIO/Common/MXExportLosses.h"

#include "Platform/Prompt.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXShapelessRecords.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdint>
#include <map>

std::vector<std::string> MXExportLosses(const CMXVectorEngine& dataSet, MXExportForm form)
{
    std::map<int, int> byType;
    int nOrphans = 0;
    int nNameOnly = 0;
    for (const CMXUserLayer* user : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : user->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                // An empty slot in the list is passed over before its type is read.
                if (entity == nullptr)
                    continue;
                ++byType[entity->GetType()];
                if (entity->GetType() != MX_ENTITY_SYMBOL)
                    continue;
                // The cast takes the id as an unsigned 16-bit number, so one held as -1 is looked
                // up as 65535.
                const CMXSymbol* symbol = dataSet.FindSymbolById(
                    static_cast<std::uint16_t>(static_cast<const CMXSymbolEntity*>(entity)->m_nSymbolId));
                // Each comparison adds 0 or 1. A placement counts in at most one of the two: as an
                // orphan when its symbol is not found, as name-only when the symbol is there but
                // has no entities.
                nOrphans += symbol == nullptr;
                nNameOnly += symbol != nullptr && symbol->m_mxEntityList.GetCount() == 0;
            }
    std::vector<std::string> losses;
    // Indexing the map with a type that was never met inserts a 0, so types absent from the data
    // set need no test of their own.
    const auto count = [&](int nType) { return std::to_string(byType[nType]); };
    if (form == MXExportForm::Dgn && byType[MX_ENTITY_POLYGON] > 0)
        losses.push_back("면(폴리곤) " + count(MX_ENTITY_POLYGON) + "개는 테두리마다 닫힌 선으로 저장됩니다.");
    // A cell is made of a drawing: a symbol known by name only has none.
    if (form == MXExportForm::Dgn && nNameOnly > 0)
        losses.push_back("모양이 없는(이름만 있는) 기호의 배치 " + std::to_string(nNameOnly) +
                         "개는 점으로 저장됩니다.");
    if (form == MXExportForm::Zrm) {
        const std::pair<int, const char*> curves[] = {
            {MX_ENTITY_CIRCLE, "원"}, {MX_ENTITY_ELLIPSE, "타원"}, {MX_ENTITY_ARC, "호"}};
        for (const auto& [nType, name] : curves)
            if (byType[nType] > 0)
                losses.push_back(std::string(name) + " " + count(nType) + "개는 저장되지 않습니다.");
    }
    // Applies to Dxf, Dgn and Zrm alike; only the map's own form keeps these lines.
    if (form != MXExportForm::Seed && byType[MX_ENTITY_USER_STYLE_LINE] > 0)
        losses.push_back("사용자 선형 객체 " + count(MX_ENTITY_USER_STYLE_LINE) + "개는 저장되지 않습니다.");
    if (nOrphans > 0) {
        const char* fate = form == MXExportForm::Zrm    ? "점으로 저장됩니다."
                           : form == MXExportForm::Seed ? "파일을 다시 열면 없어집니다."
                                                        : "저장되지 않습니다.";
        losses.push_back("심볼이 없는 심볼 배치 " + std::to_string(nOrphans) + "개는 " + fate);
    }
    // The text comes ready made and is empty when there is nothing to report; an empty line must
    // not enter the list, since a non-empty list brings up the question.
    if (const std::string shapeless = MXShapelessRecordLoss(dataSet); !shapeless.empty())
        losses.push_back(shapeless);
    return losses;
}

namespace {

// Returns a reference to the pointer itself, so that the constructor and destructor below can
// replace the head of the chain.
const CMXExportLossesAsked*& InnermostAsked()
{
    static const CMXExportLossesAsked* innermost = nullptr;
    return innermost;
}

} // namespace

bool MXConfirmExportLosses(const CMXVectorEngine& dataSet, const std::string& path, const std::string& what,
                           const std::vector<std::string>& losses, bool bBatchGoesOn)
{
    // Checked before any text is built: without losses, or inside a matching CMXExportLossesAsked,
    // the operator sees nothing and the write goes on.
    if (losses.empty() || CMXExportLossesAsked::Covers(dataSet, path))
        return true;
    std::string text = path + "\n" + what + " 파일에는 지도의 일부가 그대로 저장되지 않습니다.\n";
    for (const std::string& loss : losses)
        text += "- " + loss + "\n";
    text += "계속 진행하시겠습니까?";
    // Only Ok lets the write go on; any other answer counts as a refusal.
    return MXPromptKeeping(text, MXPromptButtons::OkCancel, bBatchGoesOn ? MXPromptAnswer::Ok : MXPromptAnswer::Cancel,
                           MXPromptAnswer::Cancel, "저장경고") == MXPromptAnswer::Ok;
}

// The previous head is saved in m_pOuter before the body puts this object in its place; the other
// way round the object would link to itself and Covers would not end.
CMXExportLossesAsked::CMXExportLossesAsked(const CMXVectorEngine& dataSet, const std::string& path)
    : m_pDataSet(&dataSet), m_strPath(path), m_pOuter(InnermostAsked())
{
    InnermostAsked() = this;
}

// Puts back the head saved at construction. This holds only if the objects die in reverse order of
// their making, as locals of nested scopes do; otherwise the chain could lead to a destroyed one.
CMXExportLossesAsked::~CMXExportLossesAsked()
{
    InnermostAsked() = m_pOuter;
}

// Looks through the whole chain, so an outer command's question still counts inside a nested one.
// The data set is compared by address and the path as an exact string: "a.dgn" and "./a.dgn" are
// two different writes.
bool CMXExportLossesAsked::Covers(const CMXVectorEngine& dataSet, const std::string& path)
{
    for (const CMXExportLossesAsked* asked = InnermostAsked(); asked; asked = asked->m_pOuter)
        if (asked->m_pDataSet == &dataSet && asked->m_strPath == path)
            return true;
    return false;
}
