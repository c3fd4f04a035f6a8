#pragma once
// The dialogs that edit one element of a user line type: the kind chooser, and one dialog
// per kind (stroke, symbol, text). Each edits the object its caller hands it: a new
// element in mode 1, an existing one in mode 2 (shown at start); OK writes the fields into
// it, Cancel writes nothing.
#include <QDialog>

#include <array>

class CMXFontComboBox;
class CMXLineStyleDash;
class CMXLineStyleSymbol;
class CMXLineStyleText;
class CMXSymbolList;
class CMXSymbolPreview;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

enum MXElementDialogMode
{
    MX_ELEMENT_DIALOG_ADD = 1,
    MX_ELEMENT_DIALOG_MODIFY = 2,
};

// "Select Sub Element Type": Stroke (preselected), Symbol or Text.
class CMXLineStyleElementTypeDlg : public QDialog
{
public:
    enum
    {
        IDD = 342,
        IDC_STROKE = 1096,
        IDC_SYMBOL = 1073,
        IDC_TEXT = 1074
    };
    explicit CMXLineStyleElementTypeDlg(QWidget* parent = nullptr);
    int DoModal();
    // The chosen element kind (1 stroke, 2 symbol, 3 text).
    int GetKind() const;

private:
    QRadioButton* m_wndStroke = nullptr;
    QRadioButton* m_wndSymbol = nullptr;
};

class CMXLineStyleStrokeDlg : public QDialog
{
public:
    enum
    {
        IDD = 326,
        IDC_NAME = 1428,
        IDC_OFFSET_Y = 1464
    };
    // The pattern edits from left to right.
    static constexpr std::array<int, 10> kPatternIds = {1467, 1003, 1005, 1004, 1006, 1007, 1008, 1009, 1010, 1011};

    explicit CMXLineStyleStrokeDlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    bool OnOK();

    int m_nMode = MX_ELEMENT_DIALOG_ADD;
    CMXLineStyleDash* m_pElement = nullptr;

protected:
    void accept() override;

private:
    QLineEdit* m_wndName = nullptr;
    QLineEdit* m_wndOffsetY = nullptr;
    std::array<QLineEdit*, 10> m_wndPattern{};
};

// The angle edit and its spin button of the symbol and text element dialogs.
class CMXAngleField
{
public:
    CMXAngleField(QWidget* parent, int nEditId, int nSpinId);
    QLineEdit* Edit() const { return m_wndEdit; }
    QSpinBox* Spin() const { return m_wndSpin; }
    // Spin back to 0 (its range is -360 to 360).
    void ResetSpin();

private:
    void OnSpin(int nPosition);

    QLineEdit* m_wndEdit = nullptr;
    QSpinBox* m_wndSpin = nullptr;
    int m_nLastPosition = 0;
};

class CMXLineStyleSymbolDlg : public QDialog
{
public:
    enum
    {
        IDD = 324,
        IDC_PREVIEW = 1113,
        IDC_NAME = 1428,
        IDC_SYMBOL_LIST = 1340,
        IDC_OFFSET_X = 1463,
        IDC_OFFSET_Y = 1464,
        IDC_ANGLE = 1244,
        IDC_ANGLE_SPIN = 1466,
        IDC_HEIGHT = 1159,
        IDC_WIDTH = 1158,
        IDC_BASE_X = 1465,
        IDC_BASE_Y = 1156
    };
    explicit CMXLineStyleSymbolDlg(QWidget* parent = nullptr);
    ~CMXLineStyleSymbolDlg() override;
    int DoModal();
    void OnInitDialog();
    bool OnOK();
    void OnSymbolChanged();

    int m_nMode = MX_ELEMENT_DIALOG_ADD;
    CMXLineStyleSymbol* m_pElement = nullptr;
    // The data set's symbols (not owned).
    CMXSymbolList* m_pSymbolList = nullptr;

protected:
    void accept() override;

private:
    QLineEdit* Field(int id) const;

    CMXSymbolPreview* m_wndPreview = nullptr;
    QComboBox* m_wndSymbols = nullptr;
    CMXAngleField* m_pAngle = nullptr;
};

class CMXLineStyleTextDlg : public QDialog
{
public:
    enum
    {
        IDD = 325,
        IDC_NAME = 1428,
        IDC_FONT = 1218,
        IDC_TEXT = 1106,
        IDC_OFFSET_X = 1463,
        IDC_OFFSET_Y = 1464,
        IDC_ANGLE = 1244,
        IDC_ANGLE_SPIN = 1466,
        IDC_HEIGHT = 1159,
        IDC_WIDTH = 1158,
        IDC_BASE_X = 1465,
        IDC_BASE_Y = 1156
    };
    explicit CMXLineStyleTextDlg(QWidget* parent = nullptr);
    ~CMXLineStyleTextDlg() override;
    int DoModal();
    void OnInitDialog();
    bool OnOK();

    int m_nMode = MX_ELEMENT_DIALOG_ADD;
    CMXLineStyleText* m_pElement = nullptr;

protected:
    void accept() override;

private:
    QLineEdit* Field(int id) const;

    CMXFontComboBox* m_wndFont = nullptr;
    CMXAngleField* m_pAngle = nullptr;
};
