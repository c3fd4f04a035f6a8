/*
 * Emits enterPressed for Return and keypad Enter before QLineEdit handles the key.
 */
#include "Control/MXEnterKeyEdit.h"

#include <QKeyEvent>

void CMXEnterKeyEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit enterPressed();
    QLineEdit::keyPressEvent(event);
}
