/*
 * Gives each call the map view makes on its surroundings a neutral answer, so that a host can
 * stand in with no window behind it. Notifications are dropped, and requests for a dialog, pane or
 * engine come back null or false, which the caller must read as "not there" and check before going
 * on. No method keeps state or depends on an earlier call, so a derived host may override any
 * subset. The connection query is the one default that looks at live state.
 */
#include "view/MXViewHost.h"

#include "FrameworkData/MXSpatialDB.h"
#include "Vector/Draw/MXViewCodes.h"

void IMXViewHost::SetStatusText(const std::string&) {}

void IMXViewHost::RedrawIndex() {}
void IMXViewHost::RebuildIndex() {}

void IMXViewHost::SetLastPoint(const CMXVertex&) {}

// With no input line there can be no half-typed text, so the answer is true rather than the false
// other queries give.
bool IMXViewHost::IsCommandInputEmpty()
{
    return true;
}

void IMXViewHost::ForwardChar(int) {}

// Without a toolbar to ask, the flag counts as set, hence 1 and not 0.
std::uint8_t IMXViewHost::IsByLayer()
{
    return 1;
}

void IMXViewHost::ToolDialog(MXToolDialog, MXDialogAction) {}

bool IMXViewHost::ShowJoinDialog(CMXVectorEngine*, CMXDBEngine*, CMXUndoManager*)
{
    return false;
}

bool IMXViewHost::ShowIntersectionCheck(CMXVectorEngine*, CMXUndoManager*, CMXDBEngine*)
{
    return false;
}

IMXLineCloseOptions* IMXViewHost::ShowLineClosing(CMXVectorEngine*)
{
    return nullptr;
}

CMXTool* IMXViewHost::DialogTool(short)
{
    return nullptr;
}

void IMXViewHost::RemoveNetworkLayer() {}

void IMXViewHost::UpdateTitle() {}

void IMXViewHost::ApplyFrameworkEdits() {}

// The connection state is held by CMXSpatialDB and not by a window, so even the default can give a
// real answer.
bool IMXViewHost::IsFrameworkConnectionAlive()
{
    return CMXSpatialDB::IsConnected();
}

IMXFWDFeatureInfoView* IMXViewHost::FeatureInfoDialog()
{
    return nullptr;
}

IMXEntityInfoPane* IMXViewHost::EntityInfoPane(bool)
{
    return nullptr;
}

void IMXViewHost::ShowCommandPrompt(int) {}
void IMXViewHost::UpdateModifiedMark() {}

void IMXViewHost::ShowSymbolLibrary(CMXVectorEngine*) {}

// The entity list is neither read nor emptied here; the caller still holds what was picked.
short IMXViewHost::CreateSymbol(const CMXVertex&, CMXCursorList&)
{
    return MX_TOOL_NONE;
}

CXTPActiveLayerToolBar* IMXViewHost::ActiveLayerToolBar()
{
    return nullptr;
}

IMXDistanceOptions* IMXViewHost::ShowDistanceSetting(bool)
{
    return nullptr;
}

IMXRotateOptions* IMXViewHost::ShowRotate()
{
    return nullptr;
}

IMXResizeOptions* IMXViewHost::ShowResize()
{
    return nullptr;
}

IMXChangeHeightOptions* IMXViewHost::ShowChangeHeight()
{
    return nullptr;
}

IMXChangeEntityInfoOptions* IMXViewHost::ShowChangeEntityInfo(CMXVectorEngine*)
{
    return nullptr;
}

IMXChangeTextOptions* IMXViewHost::ShowChangeText(CMXVectorEngine*)
{
    return nullptr;
}

void IMXViewHost::ShowHolePolygon() {}

IMXMakePolygonOptions* IMXViewHost::ShowMakePolygon(CMXVectorEngine*, CMXUndoManager*)
{
    return nullptr;
}

void IMXViewHost::ShowNetworkOrder() {}

IMXCutFillOptions* IMXViewHost::ShowCutFill()
{
    return nullptr;
}

IMXContourAutoOptions* IMXViewHost::ShowContourAuto()
{
    return nullptr;
}

CMXImgEngine* IMXViewHost::ImageEngine()
{
    return nullptr;
}

QWidget* IMXViewHost::ModelessDialog(int)
{
    return nullptr;
}

IMXCircleInputOptions* IMXViewHost::ShowCircleInput()
{
    return nullptr;
}

IMXSymbolInputOptions* IMXViewHost::ShowSymbolInput(CMXVectorEngine*)
{
    return nullptr;
}

IMXTextInputOptions* IMXViewHost::ShowTextInput(CMXVectorEngine*)
{
    return nullptr;
}

CMXReferenceDlg* IMXViewHost::ReferenceDialog()
{
    return nullptr;
}

CSDM* IMXViewHost::ElevationModel()
{
    return nullptr;
}

CMXAttributeInputForm* IMXViewHost::AttributeInputForm()
{
    return nullptr;
}

void IMXViewHost::UpdateLayerControls(CMXVectorEngine*) {}

bool IMXViewHost::ShowAttributeSearch(CMXMapFileSet*, CMXDBEngineArray*)
{
    return false;
}

const CMXLegendTable* IMXViewHost::ElevationLegend()
{
    return nullptr;
}

// False agrees with the null table that ElevationLegend returns by default.
bool IMXViewHost::LoadElevationLegend()
{
    return false;
}
