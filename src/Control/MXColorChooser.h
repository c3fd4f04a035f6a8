#pragma once
// The standard colour dialog, asked through one function so that tests can answer it:
// the program shows QColorDialog; a test installs CMXScriptedColorChooser.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

class IMXColorChooser
{
public:
    virtual ~IMXColorChooser() = default;
    // The chosen colour (0x00BBGGRR), or none when the dialog was cancelled.
    virtual std::optional<std::uint32_t> Choose(std::uint32_t crInitial, QWidget* pParent) = 0;
};

// Installs the chooser of all later questions (nullptr: QColorDialog). The caller keeps ownership.
void MXSetColorChooser(IMXColorChooser* chooser);
std::optional<std::uint32_t> MXChooseColor(std::uint32_t crInitial, QWidget* pParent);

// Answers from a script and records the initial colour of every question; cancels
// when the script is used up. Installs itself for its lifetime.
class CMXScriptedColorChooser : public IMXColorChooser
{
public:
    CMXScriptedColorChooser();
    ~CMXScriptedColorChooser() override;
    CMXScriptedColorChooser(const CMXScriptedColorChooser&) = delete;
    CMXScriptedColorChooser& operator=(const CMXScriptedColorChooser&) = delete;

    void Push(std::uint32_t crColor) { m_answers.push_back(crColor); }
    void PushCancel() { m_answers.push_back(std::nullopt); }
    std::optional<std::uint32_t> Choose(std::uint32_t crInitial, QWidget* pParent) override;
    const std::vector<std::uint32_t>& Asked() const { return m_asked; }

private:
    std::deque<std::optional<std::uint32_t>> m_answers;
    std::vector<std::uint32_t> m_asked;
    IMXColorChooser* m_previous = nullptr;
};
