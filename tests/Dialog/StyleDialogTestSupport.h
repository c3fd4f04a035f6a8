#pragma once
// A stand-in main window for the symbol, text style and line type dialogs: it answers
// the service messages they send and counts the redraw requests. The dialogs' remembered
// positions go to a profile of the test's own.
#include "../app/UiTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

class TestMainWindow : public QWidget, public IMXUserMessageTarget
{
public:
    TestMainWindow() { MXSetMainWindow(this); }
    ~TestMainWindow() override { MXSetMainWindow(nullptr); }

    std::intptr_t HandleUserMessage(int id, std::uintptr_t, std::intptr_t) override
    {
        switch (id) {
        case UWM_MX_GET_ACTIVE_DATA_SET:
            return reinterpret_cast<std::intptr_t>(m_pDataSet);
        case UWM_MX_GET_UNDO_MANAGER:
            return reinterpret_cast<std::intptr_t>(m_pHistory);
        case UWM_MX_GET_SELECT:
            return reinterpret_cast<std::intptr_t>(m_pSelect);
        case UWM_MX_REDRAW_VIEW:
            ++m_nRedraws;
            return 1;
        case UWM_MX_START_SYMBOL_PICK:
            ++m_nPickStarts;
            return 1;
        default:
            return 0;
        }
    }

    CTestProfile m_profile;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pHistory = nullptr;
    CMXSelect* m_pSelect = nullptr;
    int m_nRedraws = 0;
    int m_nPickStarts = 0;
};

// Runs the step on the next modal dialog once it is shown.
inline void OnNextModal(std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            OnNextModal(step);
            return;
        }
        step(dialog);
    });
}
