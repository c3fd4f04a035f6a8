#pragma once
// The program as an operator starts it: the application object with the main frame,
// its map views, dialogs and keys, a map named on the command line. The tests drive it
// through the frame's menu and toolbar actions, the keys and the mouse on the map view.
#include "../ImageEngine/RasterFixtures.h"
#include "DocumentTestSupport.h"
#include "MXStartup.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXTextStyle.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "view/KartoviaView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

// Closes every modal dialog that comes up while it lives, as an operator pressing
// Cancel would, and keeps what it saw. Answers given beforehand are used instead, one
// per dialog, in order; an answer may open a further dialog, which gets the next one.
class CModalDialogCloser
{
public:
    CModalDialogCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || m_handled.contains(modal))
                return;
            m_handled.append(modal);
            m_seen.push_back(QString::fromLatin1(modal->metaObject()->className()) + " " + modal->windowTitle());
            if (m_inspect)
                m_inspect(modal);
            QPointer<QWidget> target(modal);
            std::function<void(QWidget*)> act;
            if (!m_answers.empty()) {
                act = std::move(m_answers.front());
                m_answers.pop_front();
            }
            // Outside this slot: an answer may run a dialog of its own, which this timer
            // must see.
            QTimer::singleShot(0, [target, act = std::move(act)] {
                if (!target)
                    return;
                if (act)
                    act(target);
                else if (auto* dialog = qobject_cast<QDialog*>(target.data()))
                    dialog->done(QDialog::Rejected);
                else
                    target->close();
            });
        });
        m_timer.start(5);
    }
    void Answer(std::function<void(QWidget*)> act) { m_answers.push_back(std::move(act)); }
    // Called with every modal window when it is first seen, before it is answered.
    void Inspect(std::function<void(QWidget*)> inspect) { m_inspect = std::move(inspect); }
    const QStringList& Seen() const { return m_seen; }

private:
    QTimer m_timer;
    QStringList m_seen;
    QList<QPointer<QWidget>> m_handled;
    std::deque<std::function<void(QWidget*)>> m_answers;
    std::function<void(QWidget*)> m_inspect;
};

// A map for the program tests, seen in a window of about 200 x 100 map units:
// group "roads": layer "A" with points carrying heights, layer "B" with two crossing
// lines and a square; group "문화재": layer "국보" with one placed symbol; text style "0".
inline CMXVectorEngine* MakeProgramMap(const fs::path& path)
{
    auto* dataSet = new CMXVectorEngine;
    CMXUserLayer* roads = AddGroup(*dataSet, "roads");
    CMXSystemLayer* a = AddLayer(*dataSet, *roads, "A");
    CMXSystemLayer* b = AddLayer(*dataSet, *roads, "B");
    const double heights[][3] = {{10, 10, 12}, {190, 10, 30}, {190, 90, 55}, {10, 90, 20}, {100, 5, 18}};
    for (const auto& h : heights) {
        CMXPoint* point = MakePoint(a->m_nLayerId, h[0], h[1]);
        point->m_vtPoint.z = h[2];
        dataSet->AddEntity(point);
    }
    auto line = [&](std::initializer_list<std::pair<double, double>> vertices) {
        auto* entity = new CMXLine;
        entity->m_nLayerId = b->m_nLayerId;
        for (const auto& [x, y] : vertices)
            entity->m_mxVertices.AddXYZ(x, y, 0);
        entity->UpdateMBR();
        dataSet->AddEntity(entity);
    };
    line({{20, 50}, {80, 50}});
    line({{60, 20}, {60, 80}});
    auto* square = new CMXPolygon;
    square->m_nLayerId = b->m_nLayerId;
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : {std::pair{100.0, 20.0}, {140.0, 20.0}, {140.0, 60.0}, {100.0, 60.0}, {100.0, 20.0}})
        ring->AddXYZ(x, y, 0);
    square->m_ringList.push_back(std::move(ring));
    square->UpdateMBR();
    dataSet->AddEntity(square);

    CMXUserLayer* heritage = AddGroup(*dataSet, "문화재");
    CMXSystemLayer* treasure = AddLayer(*dataSet, *heritage, "국보");
    auto* definition = new CMXSymbol;
    definition->SetName("국보");
    definition->m_vtOrigin = CMXVertex(0, 0, 0);
    auto* cross = new CMXLine;
    cross->m_mxVertices.AddXYZ(-2, -2, 0);
    cross->m_mxVertices.AddXYZ(2, 2, 0);
    cross->UpdateMBR();
    definition->AddEntity(cross);
    dataSet->AddSymbol(definition);
    auto* symbol = new CMXSymbolEntity;
    symbol->m_nSymbolId = definition->m_nSymbolId;
    symbol->m_nLayerId = treasure->m_nLayerId;
    symbol->m_vtInsertion = CMXVertex(170, 70, 0);
    symbol->UpdateMBR(*definition);
    dataSet->AddEntity(symbol);
    auto* style = new CMXTextStyle;
    style->m_pszStyleName = "0";
    style->m_pszFontName = "굴림";
    style->m_dWidth = style->m_dHeight = 5;
    dataSet->AddTextStyle(style);
    dataSet->m_nActiveLayerId = b->m_nLayerId;
    dataSet->m_pszFilePath = path.string();
    return dataSet;
}

class ProgramTest : public DocumentTest
{
protected:
    ~ProgramTest() override { Stop(); }

    // Starts the program with the arguments; the frame, or null when it did not start.
    // Without an application object a fresh one is made, as a restart of the program.
    CMainFrame* Start(const std::vector<std::string>& arguments, CKartoviaApp* pApp = nullptr)
    {
        Stop();
        if (!pApp) {
            m_pOwnedApp = std::make_unique<CKartoviaApp>();
            pApp = m_pOwnedApp.get();
        }
        MXConnectMainFrame(*pApp);
        if (!pApp->InitInstance(arguments))
            return nullptr;
        m_pApp = pApp;
        m_pFrame = qobject_cast<CMainFrame*>(pApp->MainWindow());
        if (m_pFrame)
            m_pFrame->AttachShortcutManager(pApp->ShortcutManager());
        QCoreApplication::processEvents();
        return m_pFrame;
    }
    void Stop()
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp = nullptr;
        m_pFrame = nullptr;
        m_pOwnedApp.reset();
        CChildFrame::SetDocumentCloser(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CKartoviaView* View() const
    {
        CChildFrame* child = m_pFrame ? m_pFrame->ActiveChildFrame() : nullptr;
        return child ? qobject_cast<CKartoviaView*>(child->View()) : nullptr;
    }
    CKartoviaDoc* Document() const { return m_pFrame ? m_pFrame->GetOpenDocument() : nullptr; }
    CMXVectorEngine* Active() const { return Document() ? Document()->GetActiveVectorEngine() : nullptr; }

    // The command as the operator chooses it from a menu or a toolbar.
    void Choose(int id)
    {
        m_pFrame->UpdateCommandUI();
        QAction* action = m_pFrame->CommandAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }

    QPoint Device(double x, double y) const
    {
        CKartoviaView* view = View();
        view->OnDraw();
        return view->m_draw.WorldToDevice(CMXVertex(x, y, 0));
    }
    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(View(), button, {}, Device(x, y));
    }

    CMainFrame* m_pFrame = nullptr;
    CKartoviaApp* m_pApp = nullptr;
    std::unique_ptr<CKartoviaApp> m_pOwnedApp;
};
