#pragma once
// The database schema management window: a list of database files, a property grid of
// settings and the buttons of schema editing. Nothing in the program opens it yet and its
// buttons do nothing.
#include <QDialog>

class CMXPropertyGrid;
class QComboBox;

class CMXSchemaGridDlg : public QDialog
{
public:
    enum
    {
        IDD = 9166,
        IDC_DB_FILES = 1227,
        IDC_GRID_FRAME = 1610
    };

    explicit CMXSchemaGridDlg(QWidget* pParent = nullptr);
    int DoModal();
    // One category "Document Settings" with SaveOnClose, WindowFont and WindowSize.
    void FillDocumentSettings();
    CMXPropertyGrid& Grid() const { return *m_pGrid; }

private:
    CMXPropertyGrid* m_pGrid = nullptr;
    QComboBox* m_wndFiles = nullptr;
};
