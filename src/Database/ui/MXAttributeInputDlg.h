#pragma once
// The modeless attribute input dialog "속성 입력": the picked entity's id, its user
// layer's name and description, and a grid of the record's field names and values.
// Apply hands the edited values to the active view, whose attribute input tool writes
// them; the ID row cannot be edited.
#include "Control/MXToolDialogWindow.h"
#include "Database/MXInputAttribute.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QLineEdit;
class QTableWidget;

class CMXAttributeInputDlg : public QDialog, public CMXAttributeInputForm, public IMXToolDialogWindow
{
    Q_OBJECT
public:
    enum
    {
        IDD = 273,
        IDC_ID = 1054,
        IDC_LAYER_NAME = 1057,
        IDC_DESCRIPTION = 1058,
        IDC_GRID = 1364,
        IDC_APPLY = 1,
        IDC_CLOSE = 2,
    };

    explicit CMXAttributeInputDlg(QWidget* parent = nullptr);
    ~CMXAttributeInputDlg() override;

    // ---- CMXAttributeInputForm ----
    void ClearFields() override;
    void ShowFilled() override;
    void HideForm() override { hide(); }
    void Activate() override;
    bool TypedValues(MXStringArray& values) override;
    void ShowTypedValues(const MXStringArray& values) override;

    // ---- IMXToolDialogWindow ----
    void OnToolEnded(MXDialogAction action) override;

    // Builds the grid from the field names and values.
    void FillGrid();
    // Copies the grid's value column into the value array.
    void ReadGridValues();
    // Apply: the values go to the active view's tool, then the dialog hides.
    void OnOK();

    QTableWidget* Grid() const { return m_pGrid; }

    // Sends a message to the active view; tests replace it to record.
    std::function<std::intptr_t(int, std::uintptr_t, std::intptr_t)> m_fnSend;

protected:
    void accept() override { OnOK(); }

private:
    void ShowTexts();
    // The grid's value column.
    MXStringArray GridValues() const;

    QLineEdit* m_pId = nullptr;
    QLineEdit* m_pLayerName = nullptr;
    QLineEdit* m_pDescription = nullptr;
    QTableWidget* m_pGrid = nullptr;
};

// Registers the attribute input and search dialogs with the main frame, which makes
// them hidden at start-up and keeps them for its lifetime.
void MXInstallAttributeToolDialogs();
