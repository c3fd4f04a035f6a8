#pragma once
// A small dialog that asks for a table name, titled by its caller ("Table 추가",
// "Table 변경").
#include <QDialog>
#include <QString>

class QLineEdit;

class CMXTableNameDlg : public QDialog
{
public:
    enum
    {
        IDD = 9168,
        IDC_NAME = 1016
    };

    explicit CMXTableNameDlg(QWidget* parent = nullptr);

    void SetCaption(const QString& caption) { m_strCaption = caption; }
    // Shows the name and waits for the operator; MX_IDOK with the name in m_strName,
    // else MX_IDCANCEL.
    int DoModal();

    QString m_strName;

private:
    QString m_strCaption;
    QLineEdit* m_wndName = nullptr;
};
