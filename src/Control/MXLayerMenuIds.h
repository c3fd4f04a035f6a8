#pragma once
// Commands of the layer menus "User Popup" (303) and "System Popup" (305), which the
// layer pane, the layer bar and the layer configuration dialog share.
enum MXLayerMenuCommand : int
{
    MX_ID_GROUP_DELETE = 33092,
    MX_ID_GROUP_MODIFY = 33093,
    MX_ID_GROUP_ON = 33094,
    MX_ID_GROUP_OFF = 33095,
    MX_ID_LAYER_ON = 33096,
    MX_ID_LAYER_OFF = 33097,
    MX_ID_LAYER_SET_ACTIVE = 33098,
    MX_ID_LAYER_DELETE = 33099,
};
