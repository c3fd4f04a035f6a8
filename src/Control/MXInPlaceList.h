#pragma once
// The list editor of a grid cell: a list box that opens over the cell and five rows
// below it, filled by the grid's owner with the values allowed in the column. The
// value that starts with the cell's text is preselected. Clicking a value, Enter,
// Tab or leaving the list reports the selected value (or the cell's own text when
// none is selected); Escape reports the cell's own text. The editor then closes and
// frees itself.
#include <QListWidget>

class CGridCtrl;

class CMXInPlaceList : public QListWidget
{
public:
    enum
    {
        IDC_IN_PLACE_LIST = 7
    };

    CMXInPlaceList(CGridCtrl* pGrid, const QRect& cellRect, int nRow, int nColumn, const QString& strInitial);

    int GetLastKey() const { return m_nLastKey; }
    void SetExitOnArrows(bool bExit) { m_bExitOnArrows = bExit; }
    static constexpr int kRowsShown = 5;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void EndByKey(int nKey);
    void EndEdit();

    CGridCtrl* m_pGrid;
    QString m_strInitial;
    int m_nRow;
    int m_nColumn;
    int m_nLastKey = 0;
    bool m_bExitOnArrows = false;
    bool m_bEnded = false;
};
