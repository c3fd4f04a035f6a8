#pragma once
// The text of the command window: the program's message log with a prompt (">> ") at its
// end, after which the operator types coordinate commands. Only the characters of the
// commands are taken (letters, digits, blank, comma, minus, point, equals sign), the
// caret stays on the line being typed and never enters the prompt, and Enter runs the
// line through the command interpreter. There is no history: Up and Down do nothing.
#include "Utility/MXCommandInterpreter.h"

#include <QPlainTextEdit>

#include <string>

class CMXCommandEdit : public QPlainTextEdit, public IMXCommandConsole
{
public:
    enum
    {
        IDC_COMMAND_EDIT = 1009
    };
    static constexpr const char* kPrompt = ">> ";
    static constexpr int kPromptLength = 3;

    explicit CMXCommandEdit(QWidget* parent = nullptr);

    void SetView(IMXCommandView* pView) { m_interpreter.SetView(pView); }
    void SetLastPoint(const CMXVertex& point) { m_interpreter.SetLastPoint(point); }
    const CMXVertex& GetLastPoint() const { return m_interpreter.GetLastPoint(); }

    // A line of the program's log below the text, then a fresh prompt; what was typed
    // stays on its line and is dropped. While a command runs, the line goes below it.
    void PrintMessage(const std::string& text);
    // True when nothing is typed after the prompt.
    bool IsInputEmpty() const;
    // A character typed here or in the map view: Backspace (8), Enter (13) or one of the
    // command characters; any other is ignored.
    void TypeChar(int nChar);
    bool ExecuteLine(const std::string& line) { return m_interpreter.ExecuteLine(line); }

    // ---- IMXCommandConsole ----
    void PrintError(const std::string& text) override;
    void InsertText(const std::string& text) override;
    void ClearText() override;
    std::optional<std::string> ChooseCommandFile() override;

    const std::string& PendingCommand() const { return m_strPending; }
    int CaretColumn() const { return m_nCaretColumn; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The keys that are the window's own; others (Ctrl+C, function keys) stay shortcuts.
    static bool IsOwnKey(const QKeyEvent& event);
    static bool IsCommandCharacter(int nChar);
    void OnEnter();
    int LastLineLength() const;
    // Inserts at the caret and moves the caret behind the text.
    void InsertAtCaret(const QString& text);
    void MoveCaretToEnd();
    void ShowCaret();

    CMXCommandInterpreter m_interpreter{*this};
    std::string m_strPending;
    // Column of the caret in the last line, the prompt included.
    int m_nCaretColumn = 0;
    // While a line runs, printed messages go below it and the prompt follows after.
    bool m_bExecuting = false;
};
