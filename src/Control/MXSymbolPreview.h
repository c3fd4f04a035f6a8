#pragma once
// A static control that paints one symbol definition scaled to fill it, white lines and
// green fills on black. It draws with a renderer of its own into an off-screen picture of
// its own, so a preview never touches the map view's drawing state, and draws the symbol
// again only after the symbol changed or the control was resized; other repaints copy the
// stored picture. Dialogs that let the operator choose a symbol place one in their layout.
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/ui/MXDibSurface.h"

#include <QFrame>

class CMXMBR;
class CMXSymbol;

class CMXSymbolPreview : public QFrame
{
public:
    explicit CMXSymbolPreview(QWidget* parent = nullptr);

    // The symbol shown; null shows a black rectangle. The control does not own it, and it
    // must stay valid while it is shown (a data set keeps the definitions the operator
    // removed for that reason).
    void SetSymbol(const CMXSymbol* symbol);
    const CMXSymbol* GetSymbol() const { return m_pSymbol; }

    // The world window the symbol's box is shown in for a control of cx by cy pixels.
    static CMXMBR PreviewWindow(const CMXSymbol& symbol, int cx, int cy);

    // Brings the off-screen picture up to date (drawing the symbol when it is dirty) and
    // returns it; without a symbol or without area there is no picture.
    const CMXDibSurface& UpdatePicture();
    // How often the symbol was drawn; for the tests.
    int DrawCount() const { return m_nDrawCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawSymbol();

    CMXDibSurface m_dib;
    CMXDraw m_draw;
    const CMXSymbol* m_pSymbol = nullptr;
    int m_nDrawCount = 0;
};
