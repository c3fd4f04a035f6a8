#pragma once
// The table grid of the attribute-database and check dialogs. Each column has its
// own cell editor: the grid's text editor, a list of allowed values (CMXInPlaceList,
// filled by the grid's owner through FillListItems), an editor the owner makes, or none.
#include "Control/MXInPlaceList.h"

#include <QPointer>
#include <QTableWidget>
#include <QVariant>
#include <vector>

enum MXGridEditorType
{
    MX_GRID_EDITOR_NONE = 0,
    MX_GRID_EDITOR_TEXT = 1,
    MX_GRID_EDITOR_LIST = 2,
    MX_GRID_EDITOR_OWNER = 4,
    MX_GRID_EDITOR_DISABLED = 8,
};

// The end of an in-place edit as the editor reports it.
struct MXGridEditEnd
{
    int nRow = 0;
    int nColumn = 0;
    QString strText;
    QVariant data; // the chosen item's data; invalid when nothing was chosen
};

class CGridCtrl : public QTableWidget
{
    Q_OBJECT
public:
    explicit CGridCtrl(QWidget* parent = nullptr);
    ~CGridCtrl() override;

    // Refuses a column outside the grid and a negative type.
    bool SetColumnEditorType(int nColumn, int nType);
    int GetColumnEditorType(int nColumn) const;

    // Adds the values allowed in the column to a list editor; the grid itself adds none.
    virtual void FillListItems(int nColumn, QListWidget* pList);
    // Makes the editor of a column of type MX_GRID_EDITOR_OWNER; the grid itself makes none.
    virtual QWidget* CreateInPlaceEditor(int nRow, int nColumn, const QRect& rect);

    // Called by an in-place editor when its edit ends: the text goes into the cell.
    void OnEndInPlaceEdit(const MXGridEditEnd& end);
    // The open list editor, if any.
    CMXInPlaceList* ActiveListEditor() const { return m_pListEditor; }

signals:
    void CellEditEnded(int nRow, int nColumn, const QString& text, const QVariant& data);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    std::vector<int> m_arrEditorType;
    QPointer<CMXInPlaceList> m_pListEditor;
};
