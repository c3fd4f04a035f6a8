#pragma once
// Lets the operator pick one of the registered commands, by its menu group, or the
// "Empty" entry that clears a function key. The dialog changes nothing itself.
#include "Platform/MXAcceleratorManager.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QListWidget;

// The chosen command; id 0 and the name "Empty" for the entry that binds nothing.
struct MXMenuChoice
{
    std::uint16_t id = 0;
    std::string name;
};

class CMXMenuSelectDlg : public QDialog
{
public:
    explicit CMXMenuSelectDlg(const CMXAcceleratorManager& accelerators, QWidget* parent = nullptr);

    // After OK: the chosen command.
    const std::optional<MXMenuChoice>& Result() const { return m_result; }

    // Lists the commands of the group chosen in the combo box.
    void FillCommandList();
    // OK: takes the selected entry, or says that none is selected and stays open.
    void accept() override;

private:
    bool TakeSelection();

    const CMXAcceleratorManager& m_accelerators;
    QComboBox* m_pGroups = nullptr;
    QListWidget* m_pCommands = nullptr;
    std::optional<MXMenuChoice> m_result;
};
