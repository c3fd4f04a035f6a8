#pragma once
// "Delete Features..": drops every feature of the chosen framework categories (all of
// them, or the ones selected in the list) from the framework database, in one
// transaction that is committed when the deletion ran through and rolled back when the
// operator cancels it. The map in the program is not touched.
#include "FrameworkData/MXSpatialDB.h"

#include <QDialog>
#include <string>
#include <vector>

class QTreeWidget;

class CMXFWDDeleteFeaturesDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 9152
    };

    explicit CMXFWDDeleteFeaturesDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    int DoModal();
    // Radio buttons 1311 (0, every category) and 1312 (1, the selected ones).
    void OnChoice(int nChoice);
    // "Delete": the categories of the choice, then the dialog closes.
    void OnOK();
    void DeleteClasses(const std::vector<std::string>& names);

    // The categories offered, in list order.
    std::vector<std::string> m_arrCategories;
    int m_nChoice = 0;
    // The UGID counter read before the deletion.
    int m_nMaxSoid = 0;
    // The progress of the deletion; null: the dialog's own progress window.
    IMXOperationProgress* m_pProgress = nullptr;

private:
    CMXSpatialDB m_db;
    QTreeWidget* m_pList = nullptr;
};
