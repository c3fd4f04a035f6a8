#pragma once
// The "Add" dialog of the legend editor: asks for one new value range. The upper bound
// is proposed from the lower one (the lower bound of the next range of the editor's
// list, or the lower bound + 1) and the colour is chosen by a double click on the dialog.
#include "Control/MXRangeItem.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class CMXNumericEdit;
class QFrame;

class CMXAddRangeDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 185
    };

    explicit CMXAddRangeDlg(QWidget* parent = nullptr);

    // Reads the fields into the values (bSave) or shows the values' texts.
    virtual void UpdateValues(bool bSave);
    int DoModal();

    std::uint32_t m_crColor = 0xFFFFFF;
    double m_dUpper = 0.0;
    double m_dLower = 0.0;
    const MXRangeList* m_pRangeList = nullptr; // the editor's; not owned
    int m_nPropose = 0;
    CMXNumericEdit* m_pMinEdit = nullptr;
    CMXNumericEdit* m_pMaxEdit = nullptr;
    CMXNumericEdit* m_pDescEdit = nullptr;
    QString m_strDescription;
    QString m_strUpper;
    QString m_strLower;

    // Takes the values from the fields, prepares them and shows them.
    void InitDialog();
    void accept() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnMinChanged();
    void ShowColor();

    QFrame* m_pSwatch = nullptr;
    bool m_bShowing = false;
};
