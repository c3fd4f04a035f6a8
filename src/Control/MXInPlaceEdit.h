#pragma once
// The edit that CMXEditListCtrl opens over a cell. Enter ends the edit with its text,
// Escape ends it without; so does losing the focus. It then reports to the list and
// frees itself.
#include <QLineEdit>

class CMXEditListCtrl;

class CMXInPlaceEdit : public QLineEdit
{
public:
    enum
    {
        IDC_IN_PLACE_EDIT = 61448
    };

    CMXInPlaceEdit(CMXEditListCtrl* pList, int nRow, int nColumn, const QString& strInitial);

    // Ends the edit (once): reports the text, or none after Escape, and frees itself.
    void EndEdit();
    // Lists whose edits always apply (the range list) make Escape end the edit like Enter.
    void SetEscapeKeepsText(bool bKeep) { m_bEscapeKeepsText = bKeep; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void WidenToText();

    CMXEditListCtrl* m_pList;
    int m_nRow;
    int m_nColumn;
    QString m_strInitial;
    bool m_bEscape = false;
    bool m_bEscapeKeepsText = false;
    bool m_bEnded = false;
};
