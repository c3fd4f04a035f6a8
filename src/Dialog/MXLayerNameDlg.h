#pragma once
// The "Layer Name" dialog: one row of the layer option table ("name;U" or "name;S"),
// entered or edited in its edit control.
#include <QDialog>
#include <QString>

class QLineEdit;

class CMXLayerNameDlg : public QDialog
{
public:
    enum
    {
        IDD = 278,
        IDC_NAME = 1318
    };

    explicit CMXLayerNameDlg(QWidget* pParent = nullptr);

    // Shows the dialog with m_strName in the edit; after OK m_strName holds the text.
    int DoModal();
    void accept() override;

    QString m_strName;

private:
    QLineEdit* m_wndName = nullptr;
};
