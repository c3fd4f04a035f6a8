#pragma once
// The text styles of a data set ("글자 스타일 설정"): lists them and adds, changes and
// removes them; a style that texts use goes only together with those texts. The combo
// keeps style numbers and looks them up in the data set whenever it uses them.
#include <QDialog>
#include <QString>

class CMXFontComboBox;
class CMXTextStyle;
class CMXVectorEngine;
class QComboBox;
class QLineEdit;

// One style's name, font, width and height ("Text Style Add/Change").
class CMXTextStyleEditDlg : public QDialog
{
public:
    enum
    {
        IDD = 207,
        IDC_STYLE = 1241,
        IDC_FONT = 1218,
        IDC_WIDTH = 1158,
        IDC_HEIGHT = 1159
    };
    explicit CMXTextStyleEditDlg(QWidget* parent = nullptr);
    // Shows the values below and waits; MX_IDOK with the entered values, else MX_IDCANCEL.
    int DoModal();
    // The OK button: the name loses its outer blanks; an empty name or no font keeps the
    // dialog open with a message. True when the values were taken.
    bool OnOK();

    QString m_strStyleName;
    QString m_strFontName;
    double m_dWidth = 1.0;
    double m_dHeight = 1.0;

protected:
    void accept() override;

private:
    QLineEdit* m_wndStyle = nullptr;
    CMXFontComboBox* m_wndFont = nullptr;
    QLineEdit* m_wndWidth = nullptr;
    QLineEdit* m_wndHeight = nullptr;
};

class CMXTextStyleDlg : public QDialog
{
public:
    enum
    {
        IDD = 201,
        IDC_STYLE = 1217,
        IDC_FONT = 1240,
        IDC_WIDTH = 1158,
        IDC_HEIGHT = 1159,
        IDC_ADD = 1200,
        IDC_REMOVE = 1144,
        IDC_CHANGE = 1207
    };
    explicit CMXTextStyleDlg(QWidget* parent = nullptr);
    ~CMXTextStyleDlg() override;

    void SetVectorEngine(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    // Fills the combo, shows the first style and runs the dialog.
    int DoModal();
    // Fills the combo and shows the first style (what DoModal does before it waits).
    void OnInitDialog();

    void OnAdd();
    void OnChange();
    void OnRemove();
    void OnSelectionChanged();

    // The style of the selected item; null when none is selected or it is gone.
    CMXTextStyle* SelectedStyle() const;

private:
    void FillCombo();
    void SelectItem(int nIndex);

    CMXVectorEngine* m_pDataSet = nullptr;
    QComboBox* m_wndStyle = nullptr;
    QLineEdit* m_wndFont = nullptr;
    QLineEdit* m_wndWidth = nullptr;
    QLineEdit* m_wndHeight = nullptr;
};
