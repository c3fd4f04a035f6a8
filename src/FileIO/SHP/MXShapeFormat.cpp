// The data set's shapefile entries and the shapefile handlers of the extension dispatch.
#include "FileIO/SHP/MXShapeFormat.h"

#include "Database/MXDBEngine.h"
#include "FileIO/Common/MXLayerSettingLosses.h"
#include "FileIO/SHP/MXShape.h"
#include "Platform/MXCancel.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr char PROFILE_SECTION[] = "DialogRecentValue";
constexpr char PROFILE_FOLDER[] = "ShapeImportInitFolder";

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The shape file object prepared for the data set (the import table is not read: no
// operation consults it).
void Prepare(CMXShape& shape, CMXVectorEngine& dataSet, CMXDBEngine* engine)
{
    shape.m_pVectorEngine = &dataSet;
    shape.m_pDBEngine = engine;
}

// A writer's shape file object: the entities the waiting edits made are written with
// their sources' rows.
void PrepareWriter(CMXShape& shape, CMXVectorEngine& dataSet, CMXDBEngine* engine)
{
    if (engine)
        engine->GiveMadeEntitiesTheirRows();
    Prepare(shape, dataSet, engine);
}

} // namespace

std::vector<std::string> MXShapefilesInFolder(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const std::string path = it->path().string();
        if (MXPathExtension(path) == "shp")
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void MXInstallShapefileHandlers()
{
    MXSetFormatHandler(MXFormatOperation::Read, "shp",
                       [](CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path) {
                           CMXShape shape;
                           Prepare(shape, dataSet, engine);
                           if (shape.Import(path) != 1)
                               return MX_RESULT_FAILURE;
                           // A shapefile keeps layer names only: what its reader gave is
                           // what a save keeps.
                           MXNoteLayerSettingsAsRead(dataSet);
                           return MX_RESULT_SUCCESS;
                       });
    MXSetFormatHandler(MXFormatOperation::Write, "shp",
                       [](CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path) {
                           CMXShape shape;
                           PrepareWriter(shape, dataSet, engine);
                           if (shape.Save(path) != 1)
                               return MX_RESULT_FAILURE;
                           dataSet.m_bModified = 0;
                           return MX_RESULT_SUCCESS;
                       });
    MXSetFormatHandler(MXFormatOperation::Export, "shp",
                       [](CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path) {
                           CMXShape shape;
                           PrepareWriter(shape, dataSet, engine);
                           return shape.ExportLayer(path) == 1 ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
                       });
}

int CMXVectorEngine::ImportShapefile(const std::string& path, CMXDBEngineArray* engines)
{
    CMXShape shape;
    CMXDBEngine* engine = nullptr;
    if (engines && FileExists(MXFindCompanion(path, "dbf"))) {
        engine = engines->FindByDataSetId(m_nDataSetId);
        if (!engine && (engine = CreateDatabaseEngine()) != nullptr) {
            if (!ConnectDatabase(engine, false)) {
                // A ZRM map's attribute file is written with the map: until it is saved
                // the tables are kept in memory, and no file is made that a save the
                // operator declines would leave behind.
                if (engine->m_nKind == MX_DBKIND_ZRA) {
                    engine->m_zraFile.Init();
                    engine->m_bOpen = 1;
                } else if (CreateEmptyDatabase(engine) == MX_RESULT_SUCCESS) {
                    ConnectDatabase(engine, false);
                } else {
                    MXMessageBox("Database 파일을 생성할 수 없습니다.", std::string(), MXPromptIcon::Error);
                }
            }
            engines->Add(engine);
        } else if (!engine) {
            // A map whose own format has no attribute file (a drawing, a design file)
            // keeps the imported rows in tables in memory, as a new map does: they
            // reach a file with a save or an export that writes attributes.
            engine = new CMXDBEngine();
            engine->m_nKind = MX_DBKIND_ZRA;
            engine->m_strDriver = MX_DRIVER_ZRA;
            engine->m_pVectorEngine = this;
            engine->m_nDataSetId = m_nDataSetId;
            engine->m_zraFile.Init();
            engine->m_bOpen = 1;
            engines->Add(engine);
        }
    }
    Prepare(shape, *this, engine);
    // A reading that Cancel stopped changed nothing and is no import, nor is a file read
    // in part that the operator did not want merged.
    if (!shape.Import(path) && (MXCancelRequested() || MXPartReadAnswer(path) == false))
        return MX_RESULT_FAILURE;
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::LoadShapefile(const std::string& path, CMXDBEngineArray* engines)
{
    CMXShape shape;
    CMXDBEngine* engine = nullptr;
    if (engines && FileExists(MXFindCompanion(path, "dbf"))) {
        engine = engines->FindByDataSetId(m_nDataSetId);
        if (!engine && (engine = CreateDatabaseEngine()) != nullptr) {
            if (!ConnectDatabase(engine, false)) {
                // Why the file could not be bound, when the binding said it.
                const std::string& why = engine->GetOpenProblem();
                MXMessageBox(std::string("Database 파일을 연결할 수 없습니다.") + (why.empty() ? "" : "\n" + why),
                             std::string(), MXPromptIcon::Error);
                delete engine;
                return MX_RESULT_FAILURE;
            }
            engines->Add(engine);
        }
    }
    Prepare(shape, *this, engine);
    shape.Import(path);
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::ImportShapeFolder(const std::string& folder, CMXDBEngineArray* engines)
{
    CMXDBEngine* engine = engines ? engines->FindByDataSetId(m_nDataSetId) : nullptr;
    if (!engine) {
        MXMessageBox("Database 정보가 존재하지 않습니다. \nSHP 파일을 읽어올 수 없습니다.", std::string(),
                     MXPromptIcon::Warning);
        return MX_RESULT_FAILURE;
    }
    const std::vector<std::string> files = MXShapefilesInFolder(folder);
    if (files.empty())
        return MX_RESULT_SUCCESS;
    MXProfile::WriteProfileString(PROFILE_SECTION, PROFILE_FOLDER, folder);
    CMXShape shape;
    Prepare(shape, *this, engine);
    for (const std::string& file : files)
        shape.Import(file);
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::ImportShapeFolderWithEngines(const std::string& folder, CMXDBEngineArray* engines)
{
    const std::vector<std::string> files = MXShapefilesInFolder(folder);
    if (files.empty() || !engines)
        return MX_RESULT_SUCCESS;
    MXProfile::WriteProfileString(PROFILE_SECTION, PROFILE_FOLDER, folder);
    CMXShape shape;
    Prepare(shape, *this, nullptr);
    for (const std::string& file : files) {
        auto* engine = new CMXDBEngine();
        engine->m_nKind = MX_DBKIND_DBASE;
        engine->m_strDriver = MX_DRIVER_DBASE;
        engine->m_strPath = MXReplaceExtension(file, "dbf");
        engine->m_nDataSetId = m_nDataSetId;
        engines->Add(engine);
        shape.m_pDBEngine = engine;
        shape.Import(file);
    }
    return MX_RESULT_SUCCESS;
}

int CMXMapFileSet::ImportShapeFolder(const std::string& folder, CMXDBEngineArray* engines)
{
    const std::vector<std::string> files = MXShapefilesInFolder(folder);
    for (const std::string& file : files) {
        auto* dataSet = new CMXVectorEngine();
        dataSet->m_pszFilePath = file;
        Add(dataSet);
        auto* engine = new CMXDBEngine();
        engine->m_nKind = MX_DBKIND_DBASE;
        engine->m_strDriver = MX_DRIVER_DBASE;
        engine->m_strPath = MXFindCompanion(file, "dbf");
        engine->m_nDataSetId = dataSet->m_nDataSetId;
        // A batch run reads the files as they are: no working copies.
        if (!dataSet->ConnectDatabase(engine, true))
            MXMessageBox("Database 파일이 존재하지 않습니다.", std::string(), MXPromptIcon::Warning);
        if (engines)
            engines->Add(engine);
        else
            delete engine;
        CMXShape shape;
        Prepare(shape, *dataSet, engines ? engine : nullptr);
        shape.Import(file);
        // The set's extent takes in what was read.
        dataSet->RecalcExtent();
        m_mxUnionMBR.Union(dataSet->m_mxMBR);
    }
    return MX_RESULT_SUCCESS;
}
