#pragma once
// Converts a table of surveyed points (name, X(East), Y(North)) between coordinate
// systems: the operator loads a point table file, sets up the conversion in Coordal's
// parameter dialog, converts every point and saves the converted table ("%11.6f"
// values), which can be read back as input.
#include "Utility/MXPointTable.h"

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

class CMXTableTransformDlg : public QDialog
{
public:
    enum
    {
        IDD = 357
    };

    explicit CMXTableTransformDlg(QWidget* pParent = nullptr);

    // 1 after OK, 2 after Cancel.
    int DoModal();

    // Handlers of the buttons.
    void OnSelectInput();  // 1518
    void OnSelectOutput(); // 1441
    void OnTransform();    // 1515
    void accept() override;

    // Points of the input and output lists, as the lists show them.
    std::vector<MXTablePoint> InputPoints() const;
    std::vector<MXTablePoint> OutputPoints() const;
    // Output rows whose point the transformation refused.
    int RefusedCount() const { return m_nRefused; }

private:
    void ReadInputTable();
    // Asks for the output file; false when the operator cancelled.
    bool ChooseOutputFile();
    void AddRow(QTableWidget* list, const MXTablePoint& point);

    QLineEdit* m_wndInputPath = nullptr;
    QLineEdit* m_wndOutputPath = nullptr;
    QTableWidget* m_wndInput = nullptr;
    QTableWidget* m_wndOutput = nullptr;
    QPushButton* m_wndTransform = nullptr;
    int m_nRefused = 0;
};
