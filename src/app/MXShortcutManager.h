#pragma once
// Turns the command keys of the accelerator store into shortcuts of the main window:
// one QAction per command, carrying the command's keys, added to the window so that
// the keys work with or without a menu. The main frame puts the same actions into its
// menus and toolbars and answers CommandTriggered.
#include "Platform/MXAcceleratorManager.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <map>

class QAction;
class QWidget;

class CMXShortcutManager : public QObject
{
    Q_OBJECT
public:
    explicit CMXShortcutManager(CMXAcceleratorManager& accelerators, QObject* parent = nullptr);

    // The window that receives the keys (nullptr detaches).
    void Attach(QWidget* window);
    // Gives every command's action the keys the store holds now.
    void Rebuild();
    // The action of a command, or nullptr before the first Rebuild.
    QAction* Action(std::uint16_t id) const;

    // The key as Qt names it; an empty sequence for a key Qt has no name for.
    static QKeySequence ToKeySequence(const MXAccel& accel);

signals:
    void CommandTriggered(int id);

private:
    CMXAcceleratorManager& m_accelerators;
    QPointer<QWidget> m_pWindow;
    std::map<std::uint16_t, QPointer<QAction>> m_mapAction;
};
