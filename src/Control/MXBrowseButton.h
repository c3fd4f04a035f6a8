#pragma once
// A push button beside an edit: pressing it asks for a file and puts the chosen path
// into the edit.
#include <QPointer>
#include <QPushButton>

class QLineEdit;

class CMXBrowseButton : public QPushButton
{
public:
    explicit CMXBrowseButton(QWidget* parent = nullptr);

    // The edit that receives the chosen path (not owned).
    void SetEdit(QLineEdit* pEdit) { m_pEdit = pEdit; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QLineEdit> m_pEdit;
};
