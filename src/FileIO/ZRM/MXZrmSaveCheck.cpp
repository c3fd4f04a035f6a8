/*
 * Works out what a ZRM map would lose from a data set and asks the user about it before a save.
 * One pair of functions covers the drawing: counts of symbol shapes and line styles join the
 * common export and layer setting losses, and the prompt's answer picks the form to save in. A
 * second pair does the same for the field names and kinds of the attribute tables. The last
 * function looks for the first field name or value that cannot be encoded. The code here only
 * reads the data and returns an answer, so the caller must act on it before writing.
 */
#include "FileIO/ZRM/MXZrmSaveCheck.h"

#include "Database/MXDBEngine.h"
#include "Database/MXDbaseReadHold.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXValueFit.h"
#include "FileIO/Common/MXExportLosses.h"
#include "FileIO/Common/MXLayerSettingLosses.h"
#include "FileIO/Common/MXOwnIdField.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"

#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <set>

// Symbols are counted once however often they are placed, line styles once per entity. If symbol 3
// is placed five times and symbol 7 twice, and the seed has a symbol with the name of 7,
// nSymbolShapes is 1. With a null seed both count.
MXZrmUnkept MXFindZrmUnkept(const CMXVectorEngine& dataSet, const CMXVectorEngine* seed)
{
    MXZrmUnkept unkept;
    std::set<std::uint16_t> placedSymbols;
    for (const CMXUserLayer* userLayer : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* systemLayer : userLayer->m_mxSystemLayerList)
            for (const CMXEntity* entity : systemLayer->m_mxEntityList) {
                // Only symbols that are really placed matter; definitions nobody uses are not
                // reported as a loss.
                if (entity->GetType() == MX_ENTITY_SYMBOL)
                    placedSymbols.insert(
                        static_cast<std::uint16_t>(static_cast<const CMXSymbolEntity*>(entity)->m_nSymbolId));
                // A line drawn with a user line style entity is not written at all.
                if (entity->GetType() != MX_ENTITY_USER_STYLE_LINE &&
                    entity->GetEffectiveLineType() >= MX_FIRST_USER_LINE_STYLE)
                    ++unkept.nUserLineStyleEntities;
            }
    for (const std::uint16_t id : placedSymbols) {
        const CMXSymbol* symbol = dataSet.FindSymbolById(id);
        // An id without a definition, or a definition without entities, has no shape to lose.
        if (!symbol || symbol->m_mxEntityList.GetCount() == 0)
            continue;
        std::string name = symbol->m_pszName;
        // The match is by name alone, because the name is what the map stores; the two shapes are
        // not compared.
        if (!seed || !seed->FindSymbolByName(name))
            ++unkept.nSymbolShapes;
    }
    return unkept;
}

std::vector<std::string> MXZrmLosses(const CMXVectorEngine& dataSet)
{
    std::vector<std::string> losses = MXExportLosses(dataSet, MXExportForm::Zrm);
    // The seed is loaded into a local engine on each call, so the data set being saved stays
    // untouched. Without a path, or when loading fails, null is passed on and each placed symbol
    // with a shape is reported.
    CMXVectorEngine seed;
    const std::optional<std::string>& seedPath = MXAppSettings().SeedFilePath;
    const bool bSeed = seedPath && !seedPath->empty() && seed.LoadSeedFile(*seedPath) == MX_RESULT_SUCCESS;
    const MXZrmUnkept unkept = MXFindZrmUnkept(dataSet, bSeed ? &seed : nullptr);
    if (unkept.nSymbolShapes > 0)
        losses.push_back("기호 " + std::to_string(unkept.nSymbolShapes) +
                         "개의 모양 (기호 이름만 저장되어 다시 열면 점으로 보입니다)");
    if (unkept.nUserLineStyleEntities > 0)
        losses.push_back("사용자 선 스타일을 쓰는 객체 " + std::to_string(unkept.nUserLineStyleEntities) +
                         "개 (선 스타일 없이 저장됩니다)");
    for (std::string& setting : MXLayerSettingLosses(dataSet))
        losses.push_back(std::move(setting));
    return losses;
}

// Asks only when something would be lost; an empty list goes straight to WriteZrm.
MXZrmSaveChoice MXConfirmZrmSave(const CMXVectorEngine& dataSet, const std::string& path)
{
    const std::vector<std::string> losses = MXZrmLosses(dataSet);
    if (losses.empty())
        return MXZrmSaveChoice::WriteZrm;
    std::string text = path + "\nZRM 지도에는 다음을 저장할 수 없습니다.\n";
    for (const std::string& loss : losses)
        text += "- " + loss + "\n";
    text += "\nSeed 파일(.kvs)로 저장하시겠습니까?\n예: Seed 파일로 저장   아니오: ZRM으로 저장   취소: 저장하지 않음";
    switch (
        MXPromptKeeping(text, MXPromptButtons::YesNoCancel, MXPromptAnswer::No, MXPromptAnswer::Cancel, "저장경고")) {
    case MXPromptAnswer::Yes:
        return MXZrmSaveChoice::SaveSeedForm;
    case MXPromptAnswer::No:
        return MXZrmSaveChoice::WriteZrm;
    // Any answer other than Yes or No counts as Cancel, so an unexpected one does not lead to a
    // write.
    default:
        return MXZrmSaveChoice::Cancel;
    }
}

std::vector<std::string> MXZrmAttributeLosses(const CMXVectorEngine& dataSet, CMXDBEngine* engine)
{
    std::vector<std::string> losses;
    if (!engine)
        return losses;
    // A table belongs to a layer when it bears the layer's name as it stands or in its ZRM form.
    // The set keeps a table that several layers match from being listed twice.
    std::set<std::string> tables;
    const std::unique_ptr<MXStringArray> names = engine->GetTableNames();
    for (const CMXUserLayer* userLayer : dataSet.m_mxUserLayerList)
        for (const std::string& name : names ? *names : MXStringArray())
            if (name == userLayer->m_pszName || name == ZrmElementName(userLayer->m_pszName))
                tables.insert(name);
    std::string renamed;
    std::string logical;
    std::string ownId;
    for (const std::string& table : tables) {
        const bool bOwnTable = engine->m_nKind == MX_DBKIND_DBASE && !MXDbaseHasSideTable(*engine, table);
        const std::unique_ptr<MXStringArray> fields = engine->GetFieldNames(table);
        for (const std::string& field : fields ? *fields : MXStringArray()) {
            MXFieldLayout layout;
            // The messages show the name from the layout where there is one, while the lookup goes
            // by the field name the engine listed.
            const std::string name = engine->GetFieldLayout(table, field, layout) ? layout.name : field;
            // This comes before the unchanged-name test below, since a logical field changes its
            // kind even when its name stays the same.
            if (layout.kind == 'L')
                logical += (logical.empty() ? "" : ", ") + name;
            // The name the map writes: upper-cased, and a shapefile's own id apart from
            // the map's (kept under another name already in a table in memory).
            const std::string written =
                bOwnTable && MXShapeIsIdName(field) ? std::string(MX_SHAPE_OWN_ID_FIELD) : ZrmElementName(field);
            if (written == name)
                continue;
            // Tells an id field moved aside from a plain change of case. In a dBASE table without
            // a side table, ID is written as MX_SHAPE_OWN_ID_FIELD and goes to ownId; a field
            // "name" becomes "NAME" and goes to renamed.
            if (MXShapeIsIdName(name) && written != ZrmElementName(name))
                ownId += (ownId.empty() ? "" : ", ") + name + " → " + written;
            else
                renamed += (renamed.empty() ? "" : ", ") + name + " → " + written;
        }
    }
    if (!renamed.empty())
        losses.push_back("필드 이름은 대문자로 저장됩니다: " + renamed);
    if (!logical.empty())
        losses.push_back("논리 필드는 문자(T/F) 필드로 저장됩니다: " + logical);
    if (!ownId.empty())
        losses.push_back("필드 ID에는 객체 번호를 두므로 다음 필드는 다른 이름으로 저장됩니다: " + ownId);
    return losses;
}

// True means the save may go on, either because nothing is lost or because the user chose OK.
bool MXConfirmZrmAttributeLosses(const CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path)
{
    const std::vector<std::string> losses = MXZrmAttributeLosses(dataSet, engine);
    if (losses.empty())
        return true;
    std::string text = path + "\nZRM 지도에는 속성의 다음을 그대로 저장할 수 없습니다.\n";
    for (const std::string& loss : losses)
        text += "- " + loss + "\n";
    text += "\n계속 진행하시겠습니까?";
    return MXPromptKeeping(text, MXPromptButtons::OkCancel, MXPromptAnswer::Ok, MXPromptAnswer::Cancel, "저장경고") ==
           MXPromptAnswer::Ok;
}

// Returns the message for the first name or value that does not fit, or an empty string when none
// was found. Names are checked before values, as they need no reading of rows.
std::string MXZrmUnwritableText(CMXDBEngine& engine, const std::string& table, const CMXUserLayer& userLayer)
{
    if (table.empty() || engine.GetTextEncoding(table) == "CP949")
        return std::string();
    const std::unique_ptr<MXStringArray> names = engine.GetFieldNames(table);
    if (!names)
        return std::string();
    for (const std::string& name : *names)
        if (std::string why = MXUnwritableNameMessage(table, name); !why.empty())
            return why;
    std::string why;
    // Once a message is set, further calls do nothing, so the first misfit is the one reported. A
    // value beyond the known names is still checked, with an empty field name.
    const auto check = [&](std::size_t i, const std::string& value) {
        MXValueMisfit misfit;
        misfit.field = i < names->size() ? (*names)[i] : std::string();
        if (why.empty() && !MXCheckEncodable(misfit, value))
            why = MXMisfitMessage(table, misfit);
    };
    // A database gives its rows in one reading; a .dbf is held open while its rows are read.
    if (engine.m_nKind == MX_DBKIND_ACCESS) {
        // The callback cannot stop the reading, so the remaining rows still pass through check
        // without effect. All rows of the table are checked here, whether or not an entity uses
        // them.
        engine.ReadRows(table, [&](const std::vector<CMXOdbcStore::RowValue>& row) {
            for (std::size_t i = 0; i < row.size(); ++i)
                if (row[i].m_kind == CMXOdbcStore::RowValue::Text)
                    check(i, row[i].m_strText);
        });
        return why;
    }
    // Must stay in scope until the loops end, as each entity below causes a separate record read.
    const CMXDbaseReadHold hold(engine.m_nKind == MX_DBKIND_DBASE ? engine.m_strPath : std::string());
    const auto count = static_cast<std::int16_t>(names->size());
    for (const CMXSystemLayer* systemLayer : userLayer.m_mxSystemLayerList)
        for (const CMXEntity* entity : systemLayer->m_mxEntityList) {
            // Records are found by entity id, so only rows of this layer's entities are checked;
            // an entity for which no values come back is passed over.
            const std::unique_ptr<MXStringArray> values = engine.GetRecordValues(table, entity->m_nId, count);
            for (std::size_t i = 0; values && i < values->size() && why.empty(); ++i)
                check(i, (*values)[i]);
            if (!why.empty())
                return why;
        }
    return why;
}
