/*
 * Sends each colour question to the installed chooser, or to QColorDialog when there is none.
 * Scripted choosers nest: each puts back the one it replaced, so they must be destroyed in reverse
 * order of creation.
 */
#include "Control/MXColorChooser.h"

#include <QColorDialog>

namespace {

IMXColorChooser* g_chooser = nullptr;

} // namespace

void MXSetColorChooser(IMXColorChooser* chooser)
{
    g_chooser = chooser;
}

std::optional<std::uint32_t> MXChooseColor(std::uint32_t crInitial, QWidget* pParent)
{
    if (g_chooser)
        return g_chooser->Choose(crInitial, pParent);
    // Red is the lowest byte: 0x000000FF opens as pure red, and the answer is packed the same way.
    const QColor chosen =
        QColorDialog::getColor(QColor(crInitial & 0xFF, (crInitial >> 8) & 0xFF, (crInitial >> 16) & 0xFF), pParent);
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
           static_cast<std::uint32_t>(chosen.blue()) << 16;
}

CMXScriptedColorChooser::CMXScriptedColorChooser() : m_previous(g_chooser)
{
    g_chooser = this;
}

CMXScriptedColorChooser::~CMXScriptedColorChooser()
{
    g_chooser = m_previous;
}

std::optional<std::uint32_t> CMXScriptedColorChooser::Choose(std::uint32_t crInitial, QWidget*)
{
    // Recorded first, so questions past the script's end count too.
    m_asked.push_back(crInitial);
    if (m_answers.empty())
        return std::nullopt;
    const std::optional<std::uint32_t> answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
