#include "FileIO/ZRM/MXZrmSaveCheck.h"

#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <set>

MXZrmUnkept MXFindZrmUnkept(const CMXVectorEngine& dataSet, const CMXVectorEngine* seed)
{
    MXZrmUnkept unkept;
    std::set<std::uint16_t> placedSymbols;
    for (const CMXUserLayer* userLayer : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* systemLayer : userLayer->m_mxSystemLayerList)
            for (const CMXEntity* entity : systemLayer->m_mxEntityList) {
                if (entity->GetType() == MX_ENTITY_SYMBOL)
                    placedSymbols.insert(
                        static_cast<std::uint16_t>(static_cast<const CMXSymbolEntity*>(entity)->m_nSymbolId));
                if (entity->GetEffectiveLineType() >= MX_FIRST_USER_LINE_STYLE)
                    ++unkept.nUserLineStyleEntities;
            }
    for (const std::uint16_t id : placedSymbols) {
        const CMXSymbol* symbol = dataSet.FindSymbolById(id);
        if (!symbol || symbol->m_mxEntityList.GetCount() == 0)
            continue;
        std::string name = symbol->m_pszName;
        if (!seed || !seed->FindSymbolByName(name))
            ++unkept.nSymbolShapes;
    }
    return unkept;
}

MXZrmSaveChoice MXConfirmZrmSave(const CMXVectorEngine& dataSet, const std::string& path)
{
    CMXVectorEngine seed;
    const std::optional<std::string>& seedPath = MXAppSettings().SeedFilePath;
    const bool bSeed = seedPath && !seedPath->empty() && seed.LoadSeedFile(*seedPath) == MX_RESULT_SUCCESS;
    const MXZrmUnkept unkept = MXFindZrmUnkept(dataSet, bSeed ? &seed : nullptr);
    if (!unkept.Any())
        return MXZrmSaveChoice::WriteZrm;
    std::string text = path + "\nZRM 지도에는 다음을 저장할 수 없습니다.\n";
    if (unkept.nSymbolShapes > 0)
        text += "- 기호 " + std::to_string(unkept.nSymbolShapes) +
                "개의 모양 (기호 이름만 저장되어 다시 열면 점으로 보입니다)\n";
    if (unkept.nUserLineStyleEntities > 0)
        text += "- 사용자 선 스타일을 쓰는 객체 " + std::to_string(unkept.nUserLineStyleEntities) +
                "개 (선 스타일 없이 저장됩니다)\n";
    text += "\nSeed 파일(.kvs)로 저장하시겠습니까?\n예: Seed 파일로 저장   아니오: ZRM으로 저장   취소: 저장하지 않음";
    switch (MXPrompt(text, MXPromptButtons::YesNoCancel, MXPromptAnswer::No, "저장경고", MXPromptIcon::Warning)) {
    case MXPromptAnswer::Yes:
        return MXZrmSaveChoice::SaveSeedForm;
    case MXPromptAnswer::No:
        return MXZrmSaveChoice::WriteZrm;
    default:
        return MXZrmSaveChoice::Cancel;
    }
}
