// The repaint after an edit, an undo and a redo, driven as the operator drives them: only
// the parts of the picture the changed entities reach are drawn again, and the picture is
// then, pixel for pixel, the one a render of the whole map gives.
#include "../Vector/EngineTestSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int MX_ID_REPAINT_MOVE = 30107;
constexpr int MX_ID_REPAINT_DELETE = 30111;
constexpr int MX_ID_REPAINT_POINT = 30401;
constexpr int MX_ID_REPAINT_LINE_STRING = 30404;
constexpr int MX_ID_REPAINT_POLYGON = 30407;
constexpr int MX_ID_REPAINT_UNDO = 57643;
constexpr int MX_ID_REPAINT_REDO = 57644;

// Filled blocks under wide roads, labels and trees, drawn in that order (the first of the
// priority list on top), over (0, 0)-(400, 300) in a view of as many pixels. Blocks are the
// 20 x 20 squares from (10 + 40i, 10 + 40j); road k runs from (30k, 0) to (30k + 60, 300).
class ViewRepaint : public ::testing::Test
{
protected:
    ViewRepaint() : m_view(&m_doc)
    {
        MXSetWhiteBackground(false);
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        CMXSystemLayer* blocks = AddLayer(*m_pDataSet, *group, "blocks");
        CMXSystemLayer* roads = AddLayer(*m_pDataSet, *group, "roads");
        m_pDataSet->m_nActiveLayerId = roads->m_nLayerId;
        m_pDataSet->m_crLineColor = 0xF0F0F0;
        m_pDataSet->m_nLineWidth = 2;
        CMXSystemLayer* labels = AddLayer(*m_pDataSet, *group, "labels");
        CMXSystemLayer* trees = AddLayer(*m_pDataSet, *group, "trees");
        blocks->SetFillPolygon(true);
        blocks->m_crFillColor = 0x3080C0;
        blocks->m_crLineColor = 0xE0E0E0;
        for (CMXSystemLayer* layer : {labels, trees, roads, blocks})
            m_pDataSet->m_mxPriorityList.AddTail(layer->m_nLayerId);
        auto* style = new CMXTextStyle;
        style->SetStyleName("label");
        style->SetFontName("굴림체");
        style->m_dWidth = style->m_dHeight = 9;
        m_pDataSet->AddTextStyle(style);
        auto* symbol = new CMXSymbol;
        symbol->SetName("tree");
        auto* crown = new CMXPolygon;
        auto ring = std::make_unique<CMXVertexList>();
        for (auto [x, y] : {std::pair{-2.0, 0.0}, {2.0, 0.0}, {0.0, 4.0}, {-2.0, 0.0}})
            ring->AddXYZ(x, y, 0);
        crown->m_ringList.push_back(std::move(ring));
        symbol->AddEntity(crown);
        m_pDataSet->AddSymbol(symbol);

        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 10; ++i) {
                auto* block = new CMXPolygon;
                block->m_nLayerId = blocks->m_nLayerId;
                auto outline = std::make_unique<CMXVertexList>();
                const double x = 10 + 40 * i, y = 10 + 40 * j;
                for (auto [dx, dy] : {std::pair{0.0, 0.0}, {20.0, 0.0}, {20.0, 20.0}, {0.0, 20.0}, {0.0, 0.0}})
                    outline->AddXYZ(x + dx, y + dy, 0);
                block->m_ringList.push_back(std::move(outline));
                m_pDataSet->AddEntity(block);
                auto* label = new CMXText;
                label->m_nLayerId = labels->m_nLayerId;
                label->m_nTextStyleId = style->m_nTextStyleId;
                label->SetText(("도로 " + std::to_string(i + j)).c_str());
                label->m_vtInsertion = CMXVertex(x + 8, y + 12, 0);
                label->m_nAngle = (i + j) % 3 == 1 ? 30 : 0;
                m_pDataSet->AddEntity(label);
                auto* tree = new CMXSymbolEntity;
                tree->m_nLayerId = trees->m_nLayerId;
                tree->m_nSymbolId = symbol->m_nSymbolId;
                tree->m_vtInsertion = CMXVertex(x + 10, y + 25, 0);
                tree->m_dScaleX = tree->m_dScaleY = 1.5;
                m_pDataSet->AddEntity(tree);
            }
        for (int k = 0; k < 14; ++k) {
            auto* road = new CMXLine;
            road->m_nLayerId = roads->m_nLayerId;
            road->SetByLayer(false);
            road->m_crLineColor = 0x20D0F0;
            road->m_nLineWidth = 3;
            road->AddVertex(30 * k, 0, 0);
            road->AddVertex(30 * k + 60, 300, 0);
            m_pDataSet->AddEntity(road);
        }
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 400, 300);
        m_view.resize(400, 300);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    ~ViewRepaint() override { m_view.EndCurrentTool(); }

    void Click(double x, double y)
    {
        m_view.OnLButtonDown({}, m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)), Qt::LeftButton);
    }
    void RightClick(double x, double y)
    {
        m_view.OnRButtonDown({}, m_view.m_draw.WorldToDevice(CMXVertex(x, y, 0)), Qt::RightButton);
    }

    // The picture as it stands before the next step.
    void Keep() { m_before = m_view.m_dibBack.GetImage().copy(); }

    // The step is drawn again (in part unless bPartial is false), changes the picture, and
    // gives exactly the picture of a whole render.
    void ExpectPartialRepaintLikeAFullOne(const char* step, bool bPartial = true, int nShows = 50)
    {
        SCOPED_TRACE(step);
        const int nPartial = m_view.PartialRenderCount();
        const int nRenders = m_view.RenderCount();
        m_view.OnDraw();
        EXPECT_EQ(m_view.RenderCount(), nRenders + 1);
        EXPECT_EQ(m_view.PartialRenderCount(), nPartial + (bPartial ? 1 : 0));
        const QImage partial = m_view.m_dibBack.GetImage().copy();
        EXPECT_GT(DifferentPixels(partial, m_before), nShows) << "the step shows";
        m_view.MarkStale();
        m_view.OnDraw();
        EXPECT_EQ(m_view.PartialRenderCount(), nPartial + (bPartial ? 1 : 0));
        EXPECT_EQ(DifferentPixels(partial, m_view.m_dibBack.GetImage()), 0);
    }

    static int DifferentPixels(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    QImage m_before;
};

} // namespace

TEST_F(ViewRepaint, EditsUndoAndRedoRepaintOnlyWhereTheyReachAndMatchAFullRender)
{
    // A block moved under the labels, the trees and a road: it stays under them.
    Keep();
    ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_MOVE));
    Click(170, 135); // the left edge of the block at (170, 130)
    Click(195, 152);
    ASSERT_EQ(m_doc.GetUndoManager().GetUndoList().size(), 1u);
    ExpectPartialRepaintLikeAFullOne("move");

    // A road deleted where it runs between the blocks (a single pick, then the click that
    // deletes).
    Keep();
    ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_DELETE));
    Click(38, 40);
    Click(38, 40);
    ASSERT_EQ(m_doc.GetUndoManager().GetUndoList().size(), 2u);
    ExpectPartialRepaintLikeAFullOne("delete");

    // Undone: the road comes back at the end of its layer, the block to where it was.
    Keep();
    ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_UNDO));
    ExpectPartialRepaintLikeAFullOne("undo delete");
    Keep();
    ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_UNDO));
    ExpectPartialRepaintLikeAFullOne("undo move");
    Keep();
    ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_REDO));
    ExpectPartialRepaintLikeAFullOne("redo move");

    // Shapes digitised with the input tools over blocks, labels and trees: the clicks that
    // only take a point render nothing; the shape, new at the end of its layer (under the
    // labels and trees), and its undo are drawn where they reach.
    struct Shape
    {
        const char* name;
        int nCommand;
        std::vector<std::pair<double, double>> clicks;
        bool bRightClickEnds;
        int nShows;
    };
    const Shape shapes[] = {
        {"line string", MX_ID_REPAINT_LINE_STRING, {{105, 62}, {305, 62}, {305, 222}}, true, 50},
        {"polygon", MX_ID_REPAINT_POLYGON, {{95, 45}, {285, 75}, {215, 245}, {95, 45}}, false, 50},
        {"point", MX_ID_REPAINT_POINT, {{190, 150}}, false, 4},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::size_t nRecords = m_doc.GetUndoManager().GetUndoList().size();
        Keep();
        ASSERT_TRUE(m_view.OnCommand(shape.nCommand));
        for (std::size_t i = 0; i < shape.clicks.size(); ++i) {
            Click(shape.clicks[i].first, shape.clicks[i].second);
            if (shape.bRightClickEnds || i + 1 < shape.clicks.size()) {
                const int nRenders = m_view.RenderCount();
                m_view.OnDraw();
                EXPECT_EQ(m_view.RenderCount(), nRenders) << "click " << i;
            }
        }
        if (shape.bRightClickEnds)
            RightClick(shape.clicks.back().first, shape.clicks.back().second);
        ASSERT_EQ(m_doc.GetUndoManager().GetUndoList().size(), nRecords + 1);
        ExpectPartialRepaintLikeAFullOne(shape.name, true, shape.nShows);
        Keep();
        ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_UNDO));
        ExpectPartialRepaintLikeAFullOne("undo", true, shape.nShows);
    }
}

TEST_F(ViewRepaint, ARepaintLeavesThePictureAloneBeyondWhereTheChangeReaches)
{
    // Pixels of the picture set apart: one under the road to be deleted, and one beside
    // the road's rectangle, in the same tile of any size the render cuts (the first
    // column), but farther from it than its pen and caps reach.
    constexpr QRgb kMark = 0xFF123456;
    QImage& picture = m_view.m_dibBack.GetImage();
    const QPoint under = m_view.m_draw.WorldToDevice(CMXVertex(70, 200, 0));
    const QPoint beside = m_view.m_draw.WorldToDevice(CMXVertex(8, 200, 0));
    picture.setPixel(under, kMark);
    picture.setPixel(beside, kMark);

    ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_DELETE));
    Click(38, 40);
    Click(38, 40);
    ASSERT_EQ(m_doc.GetUndoManager().GetUndoList().size(), 1u);
    const int nPartial = m_view.PartialRenderCount();
    m_view.OnDraw();
    EXPECT_EQ(m_view.PartialRenderCount(), nPartial + 1);
    EXPECT_NE(m_view.m_dibBack.GetImage().pixel(under), kMark) << "drawn again where the road was";
    EXPECT_EQ(m_view.m_dibBack.GetImage().pixel(beside), kMark) << "left alone beyond its reach";
    m_view.MarkStale();
    m_view.OnDraw();
    EXPECT_NE(m_view.m_dibBack.GetImage().pixel(beside), kMark);
}

// Entities drawn far past their rectangles, right of the map: a fence line drawn with a
// user line style of spikes 60 units high and a word 18 units high, a text 30 units high
// turned 15 degrees (its rectangle made while its style was 6 units high), a placed board
// whose circle is stretched 20 times upward (its radius follows the y scale, its
// rectangle the x scale). Deleted, moved, and each undone, at four zooms (each where it
// shows): each is drawn again as far as it reaches, and the picture is the one of a whole
// render.
TEST_F(ViewRepaint, StyledLinesTextsAndSymbolsRepaintAsFarAsTheyDrawAtAnyZoom)
{
    CMXSystemLayer* far = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "far");
    m_pDataSet->m_mxPriorityList.AddTail(far->m_nLayerId);

    auto* spike = new CMXSymbol;
    spike->SetName("spike");
    spike->m_vtOrigin = CMXVertex(0, 0, 0);
    auto* triangle = new CMXPolygon;
    auto ring = std::make_unique<CMXVertexList>();
    for (auto [x, y] : {std::pair{-2.0, 0.0}, {2.0, 0.0}, {0.0, 4.0}, {-2.0, 0.0}})
        ring->AddXYZ(x, y, 0);
    triangle->m_ringList.push_back(std::move(ring));
    triangle->UpdateMBR();
    spike->AddEntity(triangle);
    m_pDataSet->AddSymbol(spike);
    auto* fenceStyle = new CMXUserLineStyle;
    fenceStyle->SetName("fence");
    fenceStyle->m_dPatternLength = 60;
    auto* dash = new CMXLineStyleDash;
    dash->m_pdDashes = {20, -20};
    fenceStyle->AddElement(dash);
    auto* spikes = new CMXLineStyleSymbol;
    spikes->m_nSymbolId = spike->m_nSymbolId;
    spikes->m_dScaleX = spikes->m_dScaleY = 15;
    spikes->m_dOffsetX = 20;
    spikes->UpdateMBR(*spike);
    fenceStyle->AddElement(spikes);
    auto* word = new CMXLineStyleText;
    word->SetText("울타리");
    word->SetFontName("굴림");
    word->m_dWidth = word->m_dHeight = 18;
    word->m_dOffsetX = 50;
    fenceStyle->AddElement(word);
    m_pDataSet->AddUserLineStyle(fenceStyle);
    auto* fence = new CMXUserStyleLine;
    fence->m_nLayerId = far->m_nLayerId;
    fence->m_nLineStyleId = fenceStyle->m_nLineStyleId;
    fence->AddVertex(480, 20, 0);
    fence->AddVertex(480, 280, 0);
    fence->UpdateMBR();
    ASSERT_EQ(m_pDataSet->AddEntity(fence), 1);

    auto* big = new CMXTextStyle;
    big->SetStyleName("big");
    big->SetFontName("굴림체");
    big->m_dWidth = big->m_dHeight = 6;
    m_pDataSet->AddTextStyle(big);
    auto* text = new CMXText;
    text->m_nLayerId = far->m_nLayerId;
    text->m_nTextStyleId = big->m_nTextStyleId;
    text->SetText("큰 글씨 ROAD 7");
    text->m_vtInsertion = CMXVertex(590, 245, 0);
    text->m_byAlignment = MX_TEXT_ALIGN_H_CENTER | MX_TEXT_ALIGN_V_CENTER;
    text->m_nAngle = 15;
    ASSERT_EQ(m_pDataSet->AddEntity(text), 1);
    // The style made larger afterwards: the text's rectangle stays as it was made.
    big->m_dWidth = big->m_dHeight = 30;

    auto* board = new CMXSymbol;
    board->SetName("board");
    board->m_vtOrigin = CMXVertex(0, 0, 0);
    auto* plate = new CMXPolygon;
    auto outline = std::make_unique<CMXVertexList>();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 6.0}, {0.0, 6.0}, {0.0, 0.0}})
        outline->AddXYZ(x, y, 0);
    plate->m_ringList.push_back(std::move(outline));
    plate->UpdateMBR();
    board->AddEntity(plate);
    auto* disc = new CMXCircle;
    disc->m_vtCentre = CMXVertex(5, 3, 0);
    disc->m_dRadius = 3;
    disc->UpdateMBR();
    board->AddEntity(disc);
    m_pDataSet->AddSymbol(board);
    auto* sign = new CMXSymbolEntity;
    sign->m_nLayerId = far->m_nLayerId;
    sign->m_nSymbolId = board->m_nSymbolId;
    sign->m_vtInsertion = CMXVertex(540, 80, 0);
    sign->m_dScaleX = 2;
    sign->m_dScaleY = 20;
    ASSERT_EQ(m_pDataSet->AddEntity(sign), 1);

    const struct
    {
        const char* name;
        double x, y;
    } picks[] = {{"styled line", 480, 150}, {"text", 590, 245}, {"symbol", 550, 140}};
    const CMXMBR windows[] = {CMXMBR(200, 0, 600, 300), CMXMBR(410, 110, 610, 260), CMXMBR(530, 190, 630, 265),
                              CMXMBR(0, -150, 800, 450)};
    for (const CMXMBR& window : windows) {
        SCOPED_TRACE(std::to_string(window.GetWidth()) + " units across");
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = window;
        m_view.MarkStale();
        m_view.OnDraw();
        for (const auto& pick : picks) {
            if (pick.x < window.m_vtMin.x || pick.x > window.m_vtMax.x || pick.y < window.m_vtMin.y ||
                pick.y > window.m_vtMax.y)
                continue;
            SCOPED_TRACE(pick.name);
            const std::size_t nRecords = m_doc.GetUndoManager().GetUndoList().size();
            Keep();
            ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_DELETE));
            Click(pick.x, pick.y);
            Click(pick.x, pick.y);
            ASSERT_EQ(m_doc.GetUndoManager().GetUndoList().size(), nRecords + 1);
            ExpectPartialRepaintLikeAFullOne("delete");
            Keep();
            ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_UNDO));
            ExpectPartialRepaintLikeAFullOne("undo delete");

            Keep();
            ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_MOVE));
            Click(pick.x, pick.y);
            Click(pick.x - 12, pick.y + 9);
            ASSERT_EQ(m_doc.GetUndoManager().GetUndoList().size(), nRecords + 1);
            ExpectPartialRepaintLikeAFullOne("move");
            Keep();
            ASSERT_TRUE(m_view.OnCommand(MX_ID_REPAINT_UNDO));
            ExpectPartialRepaintLikeAFullOne("undo move");
        }
    }
    for (CMXEntity* entity : std::vector<CMXEntity*>{fence, text, sign})
        EXPECT_GE(far->m_mxEntityList.IndexOfItem(entity), 0);
}
