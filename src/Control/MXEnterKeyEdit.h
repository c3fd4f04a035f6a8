#pragma once
// An edit that reports the Enter key to its owner first and then lets the key go on to
// the dialog as usual (so the dialog's default button still sees it).
#include <QLineEdit>

class CMXEnterKeyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CMXEnterKeyEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
