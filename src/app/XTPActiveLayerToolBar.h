#pragma once
// The controls of the "Active Layer" toolbar: the active layer, the fill and line
// colours, the line style and the line width that new entities receive. The builder
// makes the five controls when the frame builds the bar, keeps them in step with the
// active layer and reports the operator's choices to the frame (WM_USER+7), which
// applies them to the active data set and answers with Synchronize.
#include "Control/MXUserLineStyleList.h"

#include <QPointer>
#include <cstdint>
#include <functional>

class CMXSystemLayer;
class CMXUserLayerList;
class CMXUserLineStyle;
class IMXUserMessageTarget;
class QComboBox;
class QToolBar;
class QToolButton;
class QWidget;

// Flags of the drawing-attribute report and of Synchronize.
enum MXDrawAttributeFlag : int
{
    MX_ATTR_LINE_COLOR = 1,
    MX_ATTR_FILL_COLOR = 2,
    MX_ATTR_LINE_TYPE = 4,
    MX_ATTR_LINE_WIDTH = 8,
    MX_ATTR_LAYER = 15, // the layer with all four attributes
};

class CXTPActiveLayerToolBar : public IMXUserLineStyleList
{
public:
    // pFrame receives the reports; it outlives the builder.
    explicit CXTPActiveLayerToolBar(IMXUserMessageTarget* pFrame);
    ~CXTPActiveLayerToolBar() override;
    CXTPActiveLayerToolBar(const CXTPActiveLayerToolBar&) = delete;
    CXTPActiveLayerToolBar& operator=(const CXTPActiveLayerToolBar&) = delete;

    // Where the colour popups' commands go (the selectors 109 and 112 and the "More
    // Colors..." buttons 110 and 113); the chosen colour is then PickedColor().
    void SetCommandRouter(std::function<void(int)> route) { m_fnRoute = std::move(route); }
    std::uint32_t PickedColor() const { return m_crPicked; }

    // Builders of the bar's controls (commands 33168 to 33172); each keeps its control
    // and returns it for the bar. The controls belong to the bar.
    QComboBox* CreateLayerCombo(QWidget* pParent);
    QToolButton* CreateFillColorPopup(QWidget* pParent);
    QToolButton* CreateLineColorPopup(QWidget* pParent);
    QComboBox* CreateLineStyleCombo(QWidget* pParent);
    QComboBox* CreateWidthCombo(QWidget* pParent);

    // The operator chose a position in one of the combos (-1: none).
    void OnLayerSelected(int nPosition);
    void OnLineStyleSelected(int nPosition);
    void OnWidthSelected(int nPosition);

    // Shows the frame's current attributes; nFlags as MXDrawAttributeFlag.
    void Synchronize(int nFlags, int nLayerNumber, std::uint32_t crLine, std::uint32_t crFill, int nLineType,
                     int nWidth);
    // Refills the layer combo from a data set's layer groups (nullptr: no data set).
    void FillLayers(const CMXUserLayerList* pUserLayers);
    void EnableControls(bool bEnable);
    // pLayer must not be null.
    void SelectLayer(CMXSystemLayer* pLayer);

    // User line styles in the line-style combo; each returns whether it acted.
    bool SelectUserLineStyle(const CMXUserLineStyle* pStyle) override;
    bool AddUserLineStyle(const CMXUserLineStyle* pStyle) override;
    bool RemoveUserLineStyle(const CMXUserLineStyle* pStyle) override;

    CMXSystemLayer* GetActiveLayer() const { return pActiveLayer; }
    // The active layer's by-layer flag, which new entities receive.
    bool IsActiveLayerByLayer() const { return m_bByLayer; }
    bool IsEnabled() const { return bEnabled; }

    QToolBar* pToolBar = nullptr;
    std::uint32_t crLine;
    std::uint32_t crFill;
    CMXSystemLayer* pActiveLayer = nullptr;
    bool bEnabled = false;
    QPointer<QComboBox> pLayerCombo;
    QPointer<QComboBox> pLineStyleCombo;
    QPointer<QComboBox> pWidthCombo;
    QPointer<QToolButton> pFillPopup;
    QPointer<QToolButton> pLinePopup;

private:
    QToolButton* CreateColorPopup(QWidget* pParent, int nCommand, int nSelector, int nMoreColors, const char* pszTitle,
                                  int nBarId);
    void MakeActive(CMXSystemLayer* pLayer);
    void ShowLineType(int nLineType);
    void ShowWidth(int nWidth);
    void ReportLineTypeAt(int nPosition);
    void Report(int nFlags, std::intptr_t value);
    void RepaintColors();
    // Position of the user line style whose name begins with the style's name, searched
    // after the built-in styles and then from the top; -1 when none.
    int FindUserLineStyle(const CMXUserLineStyle* pStyle) const;

    IMXUserMessageTarget* m_pFrame;
    std::function<void(int)> m_fnRoute;
    std::uint32_t m_crPicked = 0;
    bool m_bByLayer = false;
};
