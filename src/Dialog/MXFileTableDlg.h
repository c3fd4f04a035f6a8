#pragma once
// What the import and export dialogs share: a map file and a conversion table file,
// each typed or chosen with its browse button, handed to the caller on confirm. The
// dialogs read and write no file themselves.
#include <QDialog>

#include <string>

class QLineEdit;

class CMXFileTableDlg : public QDialog
{
public:
    enum
    {
        IDC_TABLE = 1175
    };
    ~CMXFileTableDlg() override;

    // The browse buttons: a confirmed choice replaces the path and is shown.
    void OnBrowseFile();
    void OnBrowseTable();

protected:
    // The dialog with its id, caption, the map file's label, edit and browse button ids
    // and the confirm button's text.
    CMXFileTableDlg(QWidget* parent, int nId, const char* pszCaption, const char* pszFileLabel, int nFileEdit,
                    int nFileBrowse, int nTableBrowse, const char* pszConfirm);
    void accept() override;

    std::string m_strFilePath;
    std::string m_strTablePath;

private:
    QLineEdit* m_wndFile = nullptr;
    QLineEdit* m_wndTable = nullptr;
};
