#pragma once
// A report list whose cells are edited in place: clicking a cell of the row that
// already has the focus opens an edit over it. The first row and the first column are
// never edited; editing needs SetEditLabels(true).
#include "Control/MXInPlaceEdit.h"

#include <QPointer>
#include <QTreeWidget>
#include <optional>

class CMXEditListCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CMXEditListCtrl(QWidget* parent = nullptr);
    ~CMXEditListCtrl() override;

    void SetEditLabels(bool bEditLabels) { m_bEditLabels = bEditLabels; }
    // Opens an edit over the cell; nullptr when the cell cannot be shown.
    CMXInPlaceEdit* EditSubLabel(int nItem, int nCol);
    // The row under the point (viewport coordinates) or -1, and its column.
    int HitTestEx(const QPoint& point, int* pCol) const;
    CMXInPlaceEdit* ActiveEdit() const { return m_pEdit; }

    // Called by the edit when it ends: a text that came back goes into the cell.
    void OnEndLabelEdit(int nRow, int nColumn, const std::optional<QString>& text);

signals:
    void LabelEditEnded(int nRow, int nColumn, const QString& text, bool bChanged);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool m_bEditLabels = false;
    QPointer<CMXInPlaceEdit> m_pEdit;
};
