#pragma once
// The user-defined line types of a data set ("User Defined Line Control"): the list
// dialog creates, edits, deletes them and hands one to the active-layer toolbar; the
// editor changes one type's name, description, base point and elements. The lists keep
// line type numbers and look them up in the data set whenever they use them.
#include <QDialog>

#include <cstdint>

class CMXLineStyleElement;
class CMXSymbolList;
class CMXUserLineStyle;
class CMXVectorEngine;
class IMXUserLineStyleList;
class QLineEdit;
class QTreeWidget;

class CMXUserLineStyleEditDlg : public QDialog
{
public:
    enum
    {
        IDD = 343,
        IDC_NAME = 1241,
        IDC_DESCRIPTION = 1462,
        IDC_BASE_X = 1004,
        IDC_BASE_Y = 1005,
        IDC_ELEMENTS = 1008,
        IDC_ADD = 1029,
        IDC_MODIFY = 1031,
        IDC_DELETE = 1030
    };
    explicit CMXUserLineStyleEditDlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    // Element changes take effect on the line type at once.
    void OnAddElement();
    void OnModifyElement();
    void OnDeleteElement();
    // True when the name, description and base point were taken.
    bool OnOK();

    // 1 add, 2 modify.
    int m_nMode = 1;
    CMXUserLineStyle* m_pLineStyle = nullptr;
    // The data set's symbols, for the symbol elements (not owned).
    CMXSymbolList* m_pSymbolList = nullptr;

protected:
    void accept() override;

private:
    void FillElements();
    CMXLineStyleElement* SelectedElement() const;
    // Edits the element in the dialog of its kind; true after OK.
    bool EditElement(CMXLineStyleElement& element, int nMode);

    QLineEdit* m_wndName = nullptr;
    QLineEdit* m_wndDescription = nullptr;
    QLineEdit* m_wndBaseX = nullptr;
    QLineEdit* m_wndBaseY = nullptr;
    QTreeWidget* m_wndElements = nullptr;
};

class CMXUserLineStyleDlg : public QDialog
{
public:
    enum
    {
        IDD = 323,
        IDC_LINE_STYLES = 1034,
        IDC_ELEMENTS = 1426,
        IDC_ADD = 1031,
        IDC_DELETE = 1033,
        IDC_MODIFY = 1032,
        IDC_ACTIVE = 1029
    };
    explicit CMXUserLineStyleDlg(QWidget* parent = nullptr);

    void SetVectorEngine(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    // The toolbar whose line-style list the types go to (not owned; null: none).
    void SetToolBar(IMXUserLineStyleList* pToolBar) { m_pToolBar = pToolBar; }
    int DoModal();
    void OnInitDialog();

    void OnLineStyleClicked();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnActive();

    CMXUserLineStyle* SelectedLineStyle() const;

private:
    void FillList();

    CMXVectorEngine* m_pDataSet = nullptr;
    IMXUserLineStyleList* m_pToolBar = nullptr;
    QTreeWidget* m_wndLineStyles = nullptr;
    QTreeWidget* m_wndElements = nullptr;
};
