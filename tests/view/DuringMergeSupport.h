#pragma once
// Runs an action once, when the import's merge shows its progress window: from then until
// the merge has returned, the map is held.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

class CDuringMerge : public QObject
{
public:
    explicit CDuringMerge(std::function<void()> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~CDuringMerge() override { qApp->removeEventFilter(this); }
    CDuringMerge(const CDuringMerge&) = delete;
    CDuringMerge& operator=(const CDuringMerge&) = delete;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(object);
        // 355: the view's progress window.
        if (event->type() == QEvent::Show && window && window->objectName() == "355" && m_action) {
            std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            action();
            m_bRan = true;
        }
        return false;
    }
    bool Ran() const { return m_bRan; }

private:
    std::function<void()> m_action;
    bool m_bRan = false;
};
