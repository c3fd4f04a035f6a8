#pragma once
// The lines the frame printed into its command window, whichever window the pane holds:
// the stand-in, or the command window with its prompts (prompt-only and empty lines are
// left out).
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"

#include <QPlainTextEdit>
#include <QStringList>

inline QString PrintedCommandLines(CMainFrame& frame)
{
    QWidget* pane = frame.EnsurePaneWindow(MX_PANE_COMMAND);
    auto* edit = qobject_cast<QPlainTextEdit*>(pane);
    if (!edit && pane)
        edit = pane->findChild<QPlainTextEdit*>();
    QStringList lines;
    if (edit)
        for (const QString& line : edit->toPlainText().split('\n'))
            if (!line.isEmpty() && line != QStringLiteral(">> "))
                lines << line;
    return lines.join('\n');
}
