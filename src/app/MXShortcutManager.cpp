/*
 * Mirrors the accelerator store as QActions keyed by command id. Rebuild creates missing actions,
 * refreshes the keys of existing ones and adds them to the attached window; Attach moves them to
 * another window and then rebuilds. A triggered action comes out as CommandTriggered with its id.
 */
#include "app/MXShortcutManager.h"

#include <QAction>
#include <QWidget>

CMXShortcutManager::CMXShortcutManager(CMXAcceleratorManager& accelerators, QObject* parent)
    : QObject(parent), m_accelerators(accelerators)
{}

void CMXShortcutManager::Attach(QWidget* window)
{
    // The old window must lose the actions before the pointer changes, or its keys would go on
    // firing. A destroyed window reads as null here and is skipped.
    if (m_pWindow)
        for (const auto& [id, action] : m_mapAction)
            if (action)
                m_pWindow->removeAction(action);
    m_pWindow = window;
    Rebuild();
}

QKeySequence CMXShortcutManager::ToKeySequence(const MXAccel& accel)
{
    int key = 0;
    if ((accel.key >= 'A' && accel.key <= 'Z') || (accel.key >= '0' && accel.key <= '9'))
        key = accel.key; // Qt's letter and digit keys carry the same codes
    else if (accel.key >= MX_VK_F1 && accel.key < MX_VK_F1 + 24)
        key = Qt::Key_F1 + (accel.key - MX_VK_F1);
    else if (accel.key == MX_VK_ESCAPE)
        key = Qt::Key_Escape;
    else
        return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if (accel.flags & MX_FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (accel.flags & MX_FALT)
        modifiers |= Qt::AltModifier;
    if (accel.flags & MX_FSHIFT)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

void CMXShortcutManager::Rebuild()
{
    for (const CMXAcceleratorManager::Command& command : m_accelerators.Commands()) {
        QPointer<QAction>& action = m_mapAction[command.id];
        // An existing action is reused, so menus and toolbars holding it keep a valid pointer and
        // pick up the new keys.
        if (!action) {
            action = new QAction(this);
            action->setObjectName(QString::number(command.id));
            action->setText(QString::fromStdString(command.name));
            const int id = command.id;
            connect(action, &QAction::triggered, this, [this, id] { emit CommandTriggered(id); });
        }
        QList<QKeySequence> keys;
        for (const MXAccel& accel : command.keys) {
            const QKeySequence sequence = ToKeySequence(accel);
            if (!sequence.isEmpty())
                keys.append(sequence);
        }
        // Replaces the whole set; an empty list clears the action's shortcuts.
        action->setShortcuts(keys);
        if (m_pWindow && !m_pWindow->actions().contains(action))
            m_pWindow->addAction(action);
    }
}

QAction* CMXShortcutManager::Action(std::uint16_t id) const
{
    // Looked up with find because operator[] would insert an empty entry for an unknown id.
    const auto it = m_mapAction.find(id);
    return it == m_mapAction.end() ? nullptr : it->second.data();
}
