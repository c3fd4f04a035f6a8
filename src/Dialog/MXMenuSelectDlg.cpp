/*
 * Lets the user pick one command from the accelerator manager by menu group. Changing the group
 * refills the list, and each row carries its command id. OK or a double click goes through
 * TakeSelection, which stores the pick in m_result before the dialog closes. The manager is kept
 * by reference and must outlive the dialog.
 */
#include "Dialog/MXMenuSelectDlg.h"

#include "Control/MXDialogUtil.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The menu groups of the command names; the generalisation and framework commands
// have groups of their own after the tools.
const char* const kGroups[] = {"없음",     "파일", "보기", "편집",   "입력",
                               "속성정보", "측정", "도구", "일반화", "기본지리정보"};
// Row id of the empty command. Real ids are 16-bit unsigned, so -1 cannot clash with them.
constexpr int kEmptyEntry = -1;
} // namespace

CMXMenuSelectDlg::CMXMenuSelectDlg(const CMXAcceleratorManager& accelerators, QWidget* parent)
    : QDialog(parent), m_accelerators(accelerators)
{
    setWindowTitle("Menu Select");
    m_pGroups = MXSetControlId(new QComboBox(this), 1360);
    for (const char* group : kGroups)
        m_pGroups->addItem(QString::fromUtf8(group));
    m_pCommands = MXSetControlId(new QListWidget(this), 1008);
    m_pCommands->setSortingEnabled(true);
    auto* ok = MXSetControlId(new QPushButton("OK", this), 1);
    ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pGroups);
    layout->addWidget(m_pCommands);
    layout->addWidget(ok, 0, Qt::AlignRight);

    connect(m_pGroups, &QComboBox::currentIndexChanged, this, [this] { FillCommandList(); });
    // Calls the base accept directly, since the selection has just been taken.
    connect(m_pCommands, &QListWidget::itemDoubleClicked, this, [this] {
        if (TakeSelection())
            QDialog::accept();
    });
    connect(ok, &QPushButton::clicked, this, &CMXMenuSelectDlg::accept);
    // The combo chose its first group before the signal was connected, so the first fill is done
    // by hand.
    FillCommandList();
}

void CMXMenuSelectDlg::FillCommandList()
{
    m_pCommands->clear();
    // The first group, or no group, offers only the empty command.
    if (m_pGroups->currentIndex() <= 0) {
        auto* item = new QListWidgetItem(QString::fromUtf8(MXAppKey::EmptyCommand), m_pCommands);
        item->setData(Qt::UserRole, kEmptyEntry);
        return;
    }
    const std::string group = m_pGroups->currentText().toStdString();
    for (const CMXAcceleratorManager::Command& command : m_accelerators.Commands()) {
        // A command with several keys is not offered for a function key.
        if (command.keys.size() > 1)
            continue;
        // The part before the first underscore is the group, the rest is the row text: "파일_A_B"
        // appears under "파일" as "A_B". Names without an underscore are left out.
        const size_t underscore = command.name.find('_');
        if (underscore == std::string::npos || command.name.substr(0, underscore) != group)
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(command.name.substr(underscore + 1)), m_pCommands);
        item->setData(Qt::UserRole, int(command.id));
    }
}

bool CMXMenuSelectDlg::TakeSelection()
{
    const QListWidgetItem* item = m_pCommands->currentItem();
    // A list's current item need not be selected, so both are checked. On false, m_result stays as
    // it was.
    if (!item || !item->isSelected())
        return false;
    const int id = item->data(Qt::UserRole).toInt();
    if (id == kEmptyEntry) {
        m_result = MXMenuChoice{0, MXAppKey::EmptyCommand};
    } else {
        const CMXAcceleratorManager::Command* command = m_accelerators.FindCommand(static_cast<std::uint16_t>(id));
        m_result = MXMenuChoice{command->id, command->name};
    }
    return true;
}

void CMXMenuSelectDlg::accept()
{
    if (!TakeSelection()) {
        MXMessageBox("선택된 메뉴가 없습니다!");
        return;
    }
    QDialog::accept();
}
