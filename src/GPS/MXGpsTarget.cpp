/*
 * Stores receiver positions in a data set as points with optional number texts. Each call to
 * MXAddGpsPosition first has MXEnsureGpsTarget make what is missing, then finds the layers and the
 * style again by name and adds the entities. The group has to exist before its layers, since they
 * carry its id. New objects are held by a unique_ptr and released once the data set takes them
 * over.
 */
#include "GPS/MXGpsTarget.h"

#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// The font, height and width of the id texts.
constexpr const char* kIdFont = "굴림";
constexpr double kIdHeight = 1.0;
constexpr double kIdWidth = 20.0;
// Centred on the position both ways.
constexpr std::uint8_t kIdAlignment = 0x88;

// Searches the whole data set, not just the group, so a layer of that name in another group is
// used where it is.
bool EnsureLayer(CMXVectorEngine& dataSet, CMXUserLayer& group, const char* pszName)
{
    if (dataSet.FindSystemLayerByName(pszName))
        return false;
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName(pszName);
    layer->SetDescription(pszName);
    layer->m_nUserLayerId = group.m_nLayerId;
    if (dataSet.AddSystemLayer(layer.get()) == MX_RESULT_SUCCESS)
        layer.release();
    return true;
}

// Copies the layer's colour into the entity besides marking it as drawn by layer. A template,
// because points and texts are set up alike.
template <typename Entity> void DrawnByLayer(Entity& entity, const CMXSystemLayer& layer)
{
    entity.m_nLayerId = layer.m_nLayerId;
    entity.m_crLineColor = layer.m_crLineColor;
    entity.m_nLineType = 0;
    entity.m_nLineWidth = 1;
    entity.SetByLayer(true);
}

// Returns how many entities were added, 1 or 0, for the caller to sum; an entity not accepted is
// freed on return.
int Add(CMXVectorEngine& dataSet, std::unique_ptr<CMXEntity> entity)
{
    if (dataSet.AddEntity(entity.get()) != MX_RESULT_SUCCESS)
        return 0;
    entity.release();
    return 1;
}

} // namespace

bool MXEnsureGpsTarget(CMXVectorEngine& dataSet)
{
    bool bMade = false;
    CMXUserLayer* group = dataSet.FindUserLayerByName(MX_GPS_GROUP);
    if (!group) {
        auto made = std::make_unique<CMXUserLayer>();
        made->SetName(MX_GPS_GROUP);
        made->SetDescription(MX_GPS_GROUP);
        if (dataSet.AddUserLayer(made.get()) != MX_RESULT_SUCCESS)
            return false;
        // The data set owns the group from here on; the plain pointer stays for EnsureLayer to
        // read the id.
        group = made.release();
        bMade = true;
    }
    // The call stands before the ||. The other way round, a bMade that is already true would skip
    // it and the layer would not be made.
    bMade = EnsureLayer(dataSet, *group, MX_GPS_POINT_LAYER) || bMade;
    bMade = EnsureLayer(dataSet, *group, MX_GPS_ID_LAYER) || bMade;
    if (!dataSet.FindTextStyleByName(MX_GPS_ID_STYLE)) {
        auto style = std::make_unique<CMXTextStyle>();
        style->SetFontName(kIdFont);
        style->SetStyleName(MX_GPS_ID_STYLE);
        style->m_dHeight = kIdHeight;
        style->m_dWidth = kIdWidth;
        dataSet.AddTextStyle(style.release());
        bMade = true;
    }
    return bMade;
}

int MXAddGpsPosition(CMXVectorEngine& dataSet, int nId, double x, double y)
{
    MXEnsureGpsTarget(dataSet);
    const CMXSystemLayer* pointLayer = dataSet.FindSystemLayerByName(MX_GPS_POINT_LAYER);
    const CMXSystemLayer* idLayer = dataSet.FindSystemLayerByName(MX_GPS_ID_LAYER);
    const CMXTextStyle* style = dataSet.FindTextStyleByName(MX_GPS_ID_STYLE);
    int nAdded = 0;
    // Either layer or the style may still be missing if it could not be made; its part is then
    // left out, so the result runs from 0 to 2.
    if (pointLayer) {
        auto point = std::make_unique<CMXPoint>();
        DrawnByLayer(*point, *pointLayer);
        point->m_vtPoint = CMXVertex(x, y, 0.0);
        point->UpdateMBR();
        nAdded += Add(dataSet, std::move(point));
    }
    if (nId != MX_GPS_NO_ID && idLayer && style) {
        auto text = std::make_unique<CMXText>();
        DrawnByLayer(*text, *idLayer);
        text->SetText(std::to_string(nId).c_str());
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->m_nAngle = 0;
        text->SetAlignment(kIdAlignment);
        text->m_vtInsertion = CMXVertex(x, y, 0.0);
        nAdded += Add(dataSet, std::move(text));
    }
    return nAdded;
}
