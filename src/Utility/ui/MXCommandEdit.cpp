/*
 * Runs a small console inside a plain text widget. Key presses are filtered and passed to
 * TypeChar, which changes the visible last line and m_strPending together; Enter hands the pending
 * text to the interpreter. The interpreter writes back through the console methods while
 * m_bExecuting is set, and the prompt returns when it is done. The caret is kept as a column of
 * the last line, so code that changes the text must keep m_nCaretColumn in step and then call
 * ShowCaret.
 */
#include "Utility/ui/MXCommandEdit.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

CMXCommandEdit::CMXCommandEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    MXSetControlId(this, IDC_COMMAND_EDIT);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // An undo would change the text without changing m_strPending.
    setUndoRedoEnabled(false);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The document is still empty here, so the caret moves from column 0 to 3, just behind the
    // prompt.
    InsertAtCaret(QString::fromLatin1(kPrompt));
}

int CMXCommandEdit::LastLineLength() const
{
    // A block's length counts its closing separator, so an empty last line has length 1 and gives
    // 0.
    return document()->lastBlock().length() - 1;
}

bool CMXCommandEdit::IsInputEmpty() const
{
    // The character '>' cannot be typed, so a line ending in the prompt has no input after it.
    return document()->lastBlock().text().endsWith(QString::fromLatin1(kPrompt));
}

bool CMXCommandEdit::IsCommandCharacter(int nChar)
{
    return nChar == ' ' || nChar == ',' || nChar == '-' || nChar == '.' || nChar == '=' ||
           (nChar >= '0' && nChar <= '9') || (nChar >= 'A' && nChar <= 'Z') || (nChar >= 'a' && nChar <= 'z');
}

void CMXCommandEdit::ShowCaret()
{
    QTextCursor cursor(document());
    // The column must lie within the last line, so callers correct m_nCaretColumn before they come
    // here.
    cursor.setPosition(document()->lastBlock().position() + m_nCaretColumn);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CMXCommandEdit::MoveCaretToEnd()
{
    m_nCaretColumn = LastLineLength();
    ShowCaret();
}

void CMXCommandEdit::InsertAtCaret(const QString& text)
{
    QTextCursor cursor(document());
    cursor.setPosition(document()->lastBlock().position() + m_nCaretColumn);
    cursor.insertText(text);
    // The column is taken from the block where the insertion ended, since the text may hold line
    // breaks: "\nReady\n>> " leaves the caret at column 3 of the new last line.
    m_nCaretColumn = cursor.position() - cursor.block().position();
    ShowCaret();
}

void CMXCommandEdit::PrintError(const std::string& text)
{
    // No line break is added here; OnEnter adds one when the command fails.
    InsertText("[Command Error] " + text);
}

void CMXCommandEdit::InsertText(const std::string& text)
{
    InsertAtCaret(QString::fromStdString(text));
}

void CMXCommandEdit::ClearText()
{
    document()->clear();
    // The old column would lie outside the emptied document. No prompt is written: OnEnter adds it
    // after the command.
    m_nCaretColumn = 0;
    ShowCaret();
}

std::optional<std::string> CMXCommandEdit::ChooseCommandFile()
{
    CMXFileDialog dialog(true, "kvc", nullptr, 0, "Kartovia Command Files(*.kvc)|*.kvc|", window());
    // Cancelling gives no value rather than an empty path.
    if (dialog.DoModal() != MX_IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

void CMXCommandEdit::PrintMessage(const std::string& text)
{
    MoveCaretToEnd();
    if (m_bExecuting) {
        // A message starts on a line of its own, but an already empty line is used as it is.
        if (LastLineLength() > 0)
            InsertAtCaret(QStringLiteral("\n"));
        InsertAtCaret(QString::fromStdString(text) + '\n');
        return;
    }
    InsertAtCaret('\n' + QString::fromStdString(text) + '\n' + QString::fromLatin1(kPrompt));
    // The typed text stays visible above the message but no longer counts as input.
    m_strPending.clear();
}

void CMXCommandEdit::OnEnter()
{
    MoveCaretToEnd();
    InsertAtCaret(QStringLiteral("\n"));
    // The line is copied and the pending text cleared before the run, so the new prompt starts
    // with no input whatever the command prints.
    const std::string line = m_strPending;
    m_strPending.clear();
    m_bExecuting = true;
    const bool bDone = ExecuteLine(line);
    m_bExecuting = false;
    if (!bDone)
        InsertAtCaret(QStringLiteral("\n"));
    InsertAtCaret(QString::fromLatin1(kPrompt));
}

void CMXCommandEdit::TypeChar(int nChar)
{
    // Characters that arrive during a command, for instance while its file dialog is open, are
    // dropped.
    if (m_bExecuting)
        return;
    // Index in m_strPending that matches the caret: column 5 in ">> L1" gives 2. Columns inside
    // the prompt give 0.
    const std::size_t at = static_cast<std::size_t>(std::max(0, m_nCaretColumn - kPromptLength));
    if (nChar == 8) {
        if (m_nCaretColumn <= kPromptLength)
            return;
        QTextCursor cursor(document());
        cursor.setPosition(document()->lastBlock().position() + m_nCaretColumn);
        cursor.deletePreviousChar();
        // The character before the caret goes from both copies: with ">> L1" and the caret at 5,
        // index 1 is erased and the column becomes 4.
        if (at > 0 && at <= m_strPending.size())
            m_strPending.erase(at - 1, 1);
        --m_nCaretColumn;
        ShowCaret();
    } else if (nChar == 13) {
        OnEnter();
    } else if (IsCommandCharacter(nChar)) {
        // The index is limited to the size because std::string::insert throws beyond the end.
        m_strPending.insert(std::min(at, m_strPending.size()), 1, static_cast<char>(nChar));
        InsertAtCaret(QString(QChar(nChar)));
    }
}

bool CMXCommandEdit::IsOwnKey(const QKeyEvent& event)
{
    // Shift is not in the list, so capital letters still count as typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return event.text().size() == 1 && IsCommandCharacter(event.text().at(0).unicode());
    }
}

bool CMXCommandEdit::event(QEvent* event)
{
    // The menus' keys work while the caret is here, except the keys the window takes.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An accepted override makes Qt deliver the key as an ordinary press instead of triggering
        // a shortcut.
        key->setAccepted(IsOwnKey(*key));
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CMXCommandEdit::keyPressEvent(QKeyEvent* event)
{
    if (!IsOwnKey(*event)) {
        // An ignored key goes on to the parent. The base class handler is not called, so it cannot
        // edit the text or move the caret on its own.
        event->ignore();
        return;
    }
    const std::size_t at = static_cast<std::size_t>(std::max(0, m_nCaretColumn - kPromptLength));
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_nCaretColumn > kPromptLength) {
            --m_nCaretColumn;
            ShowCaret();
        }
        break;
    case Qt::Key_Right:
        if (m_nCaretColumn < LastLineLength()) {
            ++m_nCaretColumn;
            ShowCaret();
        }
        break;
    case Qt::Key_Delete:
        // There is nothing to delete at the end of the line, and the text is left alone while a
        // command runs.
        if (m_nCaretColumn != LastLineLength() && !m_bExecuting) {
            QTextCursor cursor(document());
            cursor.setPosition(document()->lastBlock().position() + m_nCaretColumn);
            cursor.deleteChar();
            if (at < m_strPending.size())
                m_strPending.erase(at, 1);
            ShowCaret();
        }
        break;
    case Qt::Key_Backspace:
        TypeChar(8);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        TypeChar(13);
        break;
    default:
        TypeChar(event->text().at(0).unicode());
        break;
    }
}

void CMXCommandEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text (Hangul and the like) is none of the command characters.
    event->accept();
}

void CMXCommandEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class puts the cursor where the click fell, perhaps in the old log, so it is
    // brought back afterwards.
    QPlainTextEdit::mousePressEvent(event);
    MoveCaretToEnd();
}

void CMXCommandEdit::mouseMoveEvent(QMouseEvent* event)
{
    // No selection: the caret belongs at the end of the text.
    event->accept();
}

void CMXCommandEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    MoveCaretToEnd();
}

bool CMXCommandEdit::canInsertFromMimeData(const QMimeData*) const
{
    // Pasted or dropped text would bypass the character filter and m_strPending.
    return false;
}

void CMXCommandEdit::insertFromMimeData(const QMimeData*) {}
