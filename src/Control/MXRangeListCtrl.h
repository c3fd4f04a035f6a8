#pragma once
// The report list of a legend's value ranges: row i shows the i-th range of the
// owner's range list (number, lower bound, upper bound, description, colour). A click
// on the lower bound, upper bound or description of the focused row edits it in place;
// an applied edit keeps the list free of gaps (the neighbours follow a changed bound)
// and relabels every range, then RangeListChanged is posted so the owner refills the
// rows. A double click on the colour of the focused row asks for a new colour.
#include "Control/MXEditListCtrl.h"
#include "Control/MXRangeItem.h"

class CMXRangeListCtrl : public CMXEditListCtrl
{
    Q_OBJECT
public:
    enum Column
    {
        ColumnNumber = 0,
        ColumnMin = 1,
        ColumnMax = 2,
        ColumnDescription = 3,
        ColumnColor = 4
    };

    explicit CMXRangeListCtrl(QWidget* parent = nullptr);

    // The owner's range list; not owned. Set before the control is used.
    void SetRangeList(MXRangeList* pRangeList) { m_pRangeList = pRangeList; }
    MXRangeList* GetRangeList() const { return m_pRangeList; }

    // Widens the bound and description columns to their widest text, so that no value is
    // cut at a column's edge.
    void FitColumnsToValues();

    // Applies the text of an in-place edit of the cell to the range list.
    void OnEndInPlaceEdit(int nRow, int nColumn, const QString& text);

signals:
    void RangeListChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    MXRangeList* m_pRangeList = nullptr;
};
