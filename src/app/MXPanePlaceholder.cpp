#include "app/MXPanePlaceholder.h"

CMXPanePlaceholder::CMXPanePlaceholder(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

CMXCommandWindowPlaceholder::CMXCommandWindowPlaceholder(QWidget* parent) : QPlainTextEdit(parent)
{
    // Blocks typing only; appendPlainText still adds lines.
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void CMXCommandWindowPlaceholder::PrintMessage(const std::string& text)
{
    appendPlainText(QString::fromStdString(text));
}
