#pragma once
// The tool dialogs and panes of the frame as the map view's tools end them: which
// dialog, what ending the tool does to it, and the interface of a dialog that has more
// to do than hide.

// The frame's dialogs and panes that belong to tools.
enum class MXToolDialog
{
    CircleInput,
    SymbolInput,
    TextInput,
    CutFill,
    DistanceSetting,
    Resize,
    Rotate,
    Join,
    ChangeEntity,
    ChangeHeight,
    ChangeText,
    ContourInterpolation,
    IntersectionCheck,
    MakePolygon,
    HolePolygon,
    AngleResult,
    DistanceResult,
    AreaResult,
    LineClosing,
    VectorizingStepBar,
    SymbolLibrary,
    EntityInfoPane,
    FeatureInfo,
    NetworkOrder,
    AttributeInput,
    AttributeSearch,
    AttributeAutoOutput,
    Warping,
};

// What ending a tool does to one of those dialogs.
enum class MXDialogAction
{
    Hide,
    // Hide, destroy and forget it: the next start of its command makes a new one.
    Destroy,
    // Disable and hide.
    Disable,
    // Clear its fields and hide.
    Clear,
    // Let it store its fields, then hide.
    StoreFields,
    // Hide and let it end its picking.
    EndPicking,
    // A pane: show no entity and reset it (only while it is shown).
    Reset,
};

// A tool dialog or pane that has more to do than hide when its tool ends (clear or
// store its fields, end its picking, reset its display) implements this.
class IMXToolDialogWindow
{
public:
    virtual ~IMXToolDialogWindow() = default;
    virtual void OnToolEnded(MXDialogAction action) = 0;
};
