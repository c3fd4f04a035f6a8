#pragma once
// The source file set editor that the Q/A 1.0 run dialog and the Q/A 2.0 multi option
// dialog both carry: the map sheets to check, each with its sheet index number and its
// four neighbours, kept in a command table; the index table of the sheet outlines; and
// the option that takes each sheet's outline from its own frame instead.
#include "QA/QARecords.h"
#include "QA/QATableFile.h"

#include <QDialog>
#include <QObject>

#include <array>
#include <string>

class CQAGraphicList;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

class CQASourceFileSetEditor : public QObject
{
public:
    struct Design
    {
        const char* pszGroup;
        const char* pszPathLabel;
        int nListId;
        std::array<std::pair<const char*, int>, 6> columns;
        // Add, modify, delete and save: ids and captions.
        std::array<int, 4> buttonIds;
        std::array<const char*, 4> buttonTexts;
        const char* pszIndexGroup;
        // Profile section of the sheet-frame option ("QA10", "QA20").
        const char* pszSection;
        // The map files the command table lists and the row dialog offers.
        QACommandFiles files;
    };

    // Builds the controls into the host's layout; the option is read from the profile.
    CQASourceFileSetEditor(const Design& design, QDialog* host, QVBoxLayout* layout);

    void FillList();
    // "...": chooses a command table and reads it; a table that cannot be read leaves the
    // list and the path empty.
    void OnBrowseCommandTable();
    // Reads the command table of the path into the emptied list.
    void LoadCommandTable(const std::string& path);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnSave();
    void OnBrowseIndexTable();
    // The check box clicked: the index table controls follow and the profile keeps it.
    void OnFrameOption();
    // The index table controls follow the option and the profile keeps it.
    void ApplyFrameOption();
    // The index table controls follow the option; the profile is left as it is.
    void ApplyFrameOptionControls();
    // The paths of the controls into the members.
    void UpdateData();

    // Whether a batch can start (QACheckSourceFileSet), with a progress window over the host.
    bool CheckSourceFileSet(const CQAGraphicList& classes);

    CQACommandList m_commands;
    CQAIndexList m_index;
    std::string m_strCommandPath;
    std::string m_strIndexPath;
    // 1: each sheet's outline comes from its own frame, the index table is not used.
    int m_bFrameFromMap = 0;

    QPushButton* ModifyButton() const { return m_pModify; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* SaveButton() const { return m_pSave; }

private:
    Design m_design;
    QDialog* m_pHost = nullptr;
    QTreeWidget* m_pRows = nullptr;
    QLineEdit* m_pCommandPath = nullptr;
    QLineEdit* m_pIndexPath = nullptr;
    QPushButton* m_pIndexBrowse = nullptr;
    QCheckBox* m_pFrameOption = nullptr;
    QPushButton* m_pModify = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pSave = nullptr;
};

// Adds or modifies one row of the source file set (215).
class CQACommandRowDlg : public QDialog
{
public:
    enum
    {
        IDD = 215
    };
    explicit CQACommandRowDlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    // "..." of the field with that id: the chosen map file replaces the field's text.
    void OnChooseFile(int nFieldId);
    // Refuses a number field that is not an integer and paths the command table could not
    // hold; a neighbour left empty becomes "*" (none). Otherwise sets the record and closes.
    void OnOK();

    // Not owned.
    CQACommandRecord* m_pRecord = nullptr;
    QACommandFiles m_files = QACommandFiles::SeedAndMapFiles;

private:
    QLineEdit* m_pTarget = nullptr;
    QLineEdit* m_pIndex = nullptr;
    std::array<QLineEdit*, 4> m_arrReferences{};
};
