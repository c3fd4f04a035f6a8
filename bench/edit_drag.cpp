// Dragging a copy of 1,000 selected entities over the 300,000-entity sheet of the
// rendering benchmark, at 1920 x 1080: one frame is a mouse move of a few pixels (the
// XOR preview erased and drawn again) and the paint that follows it, in ms per frame.
// Lines: 1,000 lines only; WithText: 999 lines and one text, whose preview has the
// view repaint its box. full_render_ms is a paint that renders the whole map, which is
// what a frame would cost if the preview forced the map to be drawn again.
#include "BenchViewSupport.h"
#include "Vector/Edit/MXSelect.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace bench;

// The first 1,000 lines of the central part of the sheet, and with bText one text in
// place of the last of them.
void SelectThousand(CKartoviaDoc& doc, bool bText)
{
    CMXSelect& select = doc.GetSelect();
    select.Restart();
    const CMXMBR centre(kWorldW * 0.25, kWorldH * 0.25, kWorldW * 0.75, kWorldH * 0.75);
    CMXEntity* text = nullptr;
    int nLines = 0;
    for (auto& group : doc.GetActiveVectorEngine()->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList) {
                const CMXVertex& low = entity->m_mxMBR.m_vtMin;
                if (low.x < centre.m_vtMin.x || low.y < centre.m_vtMin.y || low.x > centre.m_vtMax.x ||
                    low.y > centre.m_vtMax.y)
                    continue;
                if (entity->GetType() == MX_ENTITY_LINE && nLines < (bText ? 999 : 1000)) {
                    select.m_listSelected.AddTail(entity);
                    ++nLines;
                } else if (entity->GetType() == MX_ENTITY_TEXT && !text) {
                    text = entity;
                }
            }
    if (bText && text)
        select.m_listSelected.AddTail(text);
    select.m_nSelectState = MX_SELECT_DONE;
}

void BM_CopyDrag(benchmark::State& state, bool bText)
{
    App();
    CKartoviaDoc& doc = SheetDocument();
    doc.GetActiveVectorEngine()->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, kWorldW, kWorldH);
    auto view = std::make_unique<CKartoviaView>(&doc);
    view->resize(kWidth, kHeight);
    view->OnDraw();
    view->OnCommand(30102);
    SelectThousand(doc, bText);
    QPoint cursor(kWidth / 2, kHeight / 2);
    view->OnLButtonDown({}, cursor, Qt::LeftButton);
    const int nRenders = view->RenderCount();
    int frame = 0;
    for (auto _ : state) {
        cursor += (frame++ / 40) % 2 == 0 ? QPoint(6, 3) : QPoint(-6, -3);
        view->OnMouseMove(cursor);
        QApplication::processEvents();
        view->OnDraw();
    }
    state.counters["map_renders"] = view->RenderCount() - nRenders;
    state.counters["full_render_ms"] = FullRenderMilliseconds(*view);
    view->EndCurrentTool();
}

} // namespace

BENCHMARK_CAPTURE(BM_CopyDrag, Lines, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CopyDrag, WithText, true)->Unit(benchmark::kMillisecond)->UseRealTime();
