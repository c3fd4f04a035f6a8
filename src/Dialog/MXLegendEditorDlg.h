#pragma once
// The "Legend Editor": edits the classes of a legend table in a range list. Classes are
// edited in place, added, deleted, coloured in one go, regenerated in equal steps
// ("Apply") and saved to another file ("Save As"). The table changes only on OK and
// Save As.
#include "Control/MXRangeItem.h"

#include <QDialog>
#include <QString>

class CMXLegendTable;
class CMXNumericEdit;
class CMXRangeListCtrl;
class QPushButton;

class CMXLegendEditorDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 544
    };

    explicit CMXLegendEditorDlg(QWidget* parent = nullptr);

    void SetTable(CMXLegendTable* pTable) { m_pTable = pTable; }
    int DoModal();
    // Copies the table's classes into the range list and shows them; DoModal does it.
    void FillFromTable();

    void OnApply();
    void OnAdd();
    void OnDelete();
    void OnSetColor();
    void OnSaveAs();
    void OnRangeListChanged();
    void accept() override;

    const MXRangeList& RangeList() const { return m_listRange; }
    CMXRangeListCtrl* ClassList() const { return m_pClassList; }

    // Reads the fields into the values (bSave) or shows the values.
    void UpdateData(bool bSave);

    MXRangeList m_listRange;
    int m_nLevelCount = 0;
    int m_nClassCount = 0;
    double m_dInterval = 0.0;
    double m_dMaximum = 0.0;
    double m_dMinimum = 0.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FieldsFromList();
    void OnBoundsLeft();
    void OnIntervalLeft();
    void CopyRangesToTable();

    CMXLegendTable* m_pTable = nullptr; // not owned
    CMXNumericEdit* m_pIntervalEdit = nullptr;
    CMXNumericEdit* m_pMaximumEdit = nullptr;
    CMXNumericEdit* m_pMinimumEdit = nullptr;
    CMXNumericEdit* m_pLevelCountEdit = nullptr;
    CMXRangeListCtrl* m_pClassList = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pDelete = nullptr;
};
