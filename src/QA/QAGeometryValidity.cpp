// The geometry validity check of the intersection utility. It lives beside the Q/A error
// records and error file it fills, which sit on a higher floor than the utility.
#include "GeoProcess/MXGeosBridge.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "QA/QARecords.h"
#include "Utility/MXCheckErrorMarks.h"
#include "Utility/MXUtilityIntersection.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <memory>
#include <vector>

namespace {

constexpr const char* kErrorLayer = "NotValid";
constexpr const char* kTitle = "## Mirox V2.0 1/5,000 Facilities Err File ##\r\n\r\n";
constexpr const char* kNoErrorLayer = "내부 오류발생 CreateErrCircle";

bool IsTested(const CMXEntity& entity)
{
    // Entities of other types are passed over and do not count as invalid.
    const int nType = entity.GetType();
    return nType == MX_ENTITY_LINE || nType == MX_ENTITY_USER_STYLE_LINE || nType == MX_ENTITY_POLYGON;
}

// GEOS's validity test through the program's one GEOS context; an entity GEOS cannot
// build, or cannot decide on, is not valid.
bool IsValidGeometry(const CMXEntity& entity)
{
    const MXGeosGeometryPtr geometry = CMXGeosBridge().ToGeometry(entity);
    // GEOSisValid_r gives 1 for valid, 0 for invalid and 2 for an exception, so comparing with 1
    // counts the undecided case as invalid.
    return geometry && GEOSisValid_r(MXGeosContext(), geometry.get()) == 1;
}

std::string NotValidName(short)
{
    // The code is ignored: this check files a single kind of error, and its report name is the
    // layer's name.
    return kErrorLayer;
}

} // namespace

unsigned char CMXUtilityIntersection::ValidateSourceEntities()
{
    // Reset first, so a cancelled run leaves 0 and not the count of an earlier run.
    m_nInvalidCount = 0;
    CMXNoProgress noProgress;
    IMXOperationProgress& progress = m_pProgress ? *m_pProgress : noProgress;
    progress.SetRange(0, m_SourceEntityList.GetCount());
    progress.SetStep(1);
    std::vector<CMXEntity*> invalid;
    for (CMXEntity* entity : m_SourceEntityList) {
        // Cancelling returns 0, as a run without invalid entities does. Nothing has been drawn
        // yet, because marks are added only after the whole list is tested.
        if (progress.CheckCancelButton())
            return 0;
        progress.StepIt();
        if (entity && IsTested(*entity) && !IsValidGeometry(*entity))
            invalid.push_back(entity);
    }
    m_nInvalidCount = static_cast<int>(invalid.size());
    // Without a data set there is nowhere to draw, but the count is set and 1 still reports the
    // finding.
    if (invalid.empty() || !m_pDataSet)
        return invalid.empty() ? 0 : 1;

    CMXSystemLayer* layer =
        MXFindOrMakeErrorLayer(*m_pDataSet, QA_ERROR_GROUP_NAME, QA_ERROR_GROUP_NAME, kErrorLayer, kErrorLayer);
    if (!layer) {
        MXMessageBox(kNoErrorLayer);
        return 1;
    }
    MXErrorCircleStyle style;
    style.bByLayer = true;
    CQAErrorList errors;
    for (CMXEntity* entity : invalid) {
        const CMXVertex centre = entity->m_mxMBR.GetCentre();
        CMXVertexList one;
        one.AddXYZ(centre.x, centre.y, 0.0);
        // One call per entity with a single point, so front() is the id of that entity's circle.
        const int nCircleId = MXAddErrorCircles(*m_pDataSet, *layer, one, style).front();
        auto record = std::make_unique<CQAErrorRecord>();
        record->m_nCode = QA_ERR_NOT_VALID;
        record->m_nCircleId = nCircleId;
        record->m_nEntityId = entity->m_nId;
        // Without a layer the text stays unset and the error file shows "(null)" in its place.
        if (entity->m_pSystemLayer)
            record->m_strText = entity->m_pSystemLayer->m_pszName;
        record->m_vtPosition = CMXVertex(centre.x, centre.y, 0.0);
        errors.Add(std::move(record));
    }
    // The result is not used: a failed write has shown its own message, and the 1 returned says
    // that invalid entities were found, not that the file exists.
    WriteErrFile(errors);
    return 1;
}

short CMXUtilityIntersection::WriteErrFile(const CQAErrorList& errors)
{
    if (!m_pDataSet)
        return 0;
    // QAErrorFilePath would turn an empty path into the bare name "err", a file in the current
    // directory, so a map without a path is refused first.
    if (m_pDataSet->m_pszFilePath.empty()) {
        MXMessageBox(std::string(QA_MSG_CANNOT_CREATE) + "\n검사한 지도에 파일 경로가 없습니다.");
        return 0;
    }
    const std::string text = QAErrorFileText(kTitle, errors, &NotValidName);
    return QAWriteErrorFile(QAErrorFilePath(m_pDataSet->m_pszFilePath), text) ? 1 : 0;
}
