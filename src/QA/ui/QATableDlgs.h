#pragma once
// The editors of the Q/A tables the engines are driven by: the attribute table (which
// fields of which tables are checked and how) and the two class tables (the graphic table
// of the Q/A 2.0 engine, the layer miss table of the facilities engine, also its skip
// layers). Each edits a collection its caller owns, so what the operator leaves in it is
// what the run uses; only "저장"/"Table Save" writes a file, and a file that cannot be
// written is named with the reason.
//
// A row is kept as a table file holds it: attribute values typed as "A;B" are the two
// values the reader would take from the saved line, layer names are upper case, and a
// layer the table already has is refused; so an edited table checks as the same table
// saved and read back.
#include "QA/QATableFile.h"

#include <QDialog>

#include <string>

class CQAAttributeList;
class CQAAttributeRecord;
class CQAGraphicList;
class CQAGraphicRecord;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The attribute table editor (321).
class CQAAttributeTableDlg : public QDialog
{
public:
    enum
    {
        IDD = 321
    };
    explicit CQAAttributeTableDlg(QWidget* parent = nullptr);
    int DoModal();
    // Loads the application's current attribute table when one is set, then lists the rows.
    void OnInitDialog();
    void FillList();
    void OnBrowse();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnSave();

    // Not owned.
    CQAAttributeList* m_pList = nullptr;
    std::string m_strTablePath;

private:
    // Empties the collection and reads the file into it (a wrong header is refused).
    void Load(const std::string& path);

    QLineEdit* m_pPath = nullptr;
    QTreeWidget* m_pRows = nullptr;
    QPushButton* m_pModify = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pSave = nullptr;
};

// Adds (mode 1) or modifies (mode 2) one attribute row (322).
class CQAAttributeRowDlg : public QDialog
{
public:
    enum
    {
        IDD = 322
    };
    explicit CQAAttributeRowDlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    // Refuses an empty table or field name; otherwise sets the record and closes.
    void OnOK();

    // Not owned.
    CQAAttributeRecord* m_pRecord = nullptr;
    short m_nMode = 1;

private:
    QLineEdit* m_pTable = nullptr;
    QLineEdit* m_pField = nullptr;
    QLineEdit* m_pContent = nullptr;
    QRadioButton* m_pFix = nullptr;
    QRadioButton* m_pAdmin = nullptr;
    QRadioButton* m_pCon = nullptr;
};

// The graphic and layer miss table editors: one design over the two letter tables.
class CQAClassTableDlg : public QDialog
{
public:
    int DoModal();
    virtual void OnInitDialog();
    void FillList();
    void OnBrowse();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnSave();

    // Not owned.
    CQAGraphicList* m_pList = nullptr;
    std::string m_strTablePath;

protected:
    struct Design
    {
        int nDialogId;
        const char* pszCaption;
        const char* pszGroup;
        const char* pszPathLabel;
        int nPathId;
        int nLayerWidth;
        int nTypeWidth;
        QALetterTable table;
        // The buttons' ids and captions: add, modify, delete, save.
        int arrButtonIds[4];
        const char* arrButtonTexts[4];
        const char* pszOk;
        const char* pszCancel;
        const char* pszDeleteQuestion;
    };
    CQAClassTableDlg(const Design& design, QWidget* parent);
    // Empties the collection and reads the file with the editor's reader.
    void Load(const std::string& path);

private:
    Design m_design;
    QLineEdit* m_pPath = nullptr;
    QTreeWidget* m_pRows = nullptr;
    QPushButton* m_pModify = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pSave = nullptr;
};

// The graphic table editor (320); opens on the application's current graphic table.
class CQAGraphicTableDlg : public CQAClassTableDlg
{
public:
    enum
    {
        IDD = 320
    };
    explicit CQAGraphicTableDlg(QWidget* parent = nullptr);
    void OnInitDialog() override;
};

// The layer miss table editor (217): mode nonzero edits the run's class table, 0 the
// skip layers of the underground settings. It shows the collection as the caller filled it.
class CQALayerMissTableDlg : public CQAClassTableDlg
{
public:
    enum
    {
        IDD = 217
    };
    explicit CQALayerMissTableDlg(QWidget* parent = nullptr);
    void OnInitDialog() override;

    short m_nMode = 1;
};

// Adds or modifies one row of a class table (270): a layer name and a class letter.
class CQALayerInputDlg : public QDialog
{
public:
    enum
    {
        IDD = 270
    };
    explicit CQALayerInputDlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    // Refuses an empty layer or type and a layer the table already has (ignoring case);
    // otherwise sets the record's name (upper case) and class and closes.
    void OnOK();

    // Not owned. The table the record is in or goes into: its other rows are the layers
    // already there.
    CQAGraphicRecord* m_pRecord = nullptr;
    const CQAGraphicList* m_pTable = nullptr;
    QALetterTable m_letterTable = QALetterTable::Graphic;

private:
    QLineEdit* m_pLayer = nullptr;
    QLineEdit* m_pType = nullptr;
};
