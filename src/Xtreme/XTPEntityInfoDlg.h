#pragma once
// The entity-information pane "객체정보": everything about the entity the
// operator picked in the map view - its graphic properties in a read-only
// property grid, its position data as text lines (a double click copies them to
// the clipboard) and its attribute record as a Name/Type/Value list read from
// its data set's attribute store. Further entities found at the same point wait
// in a pending list and are shown on right clicks. The pane only reads; nothing
// in it changes an entity or a record.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "app/MainFrame.h"
#include "view/MXViewHost.h"

#include <QWidget>

#include <cstdint>
#include <string>

class CMXAttributeHistory;
class CMXDBEngine;
class CMXDBEngineArray;
class CMXEntity;
class CMXPropertyGrid;
class CMXVectorEngine;
class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Control ids of the pane (each control's objectName).
enum MXEntityInfoControl : int
{
    MX_IDC_ENTITYINFO_GRID = 118,
    MX_IDC_ENTITYINFO_ATTRIBUTES = 1071,
    MX_IDC_ENTITYINFO_POSITION_TITLE = 1613,
    MX_IDC_ENTITYINFO_ATTRIBUTE_TITLE = 1614,
    MX_IDC_ENTITYINFO_GRAPHIC_TITLE = 1615,
    MX_IDC_ENTITYINFO_POSITIONS = 1617,
};

class CXTPEntityInfoDlg : public QWidget,
                          public IMXFrameClient,
                          public IMXEntityInfoPane,
                          public IMXToolDialogWindow,
                          public IMXDataSetObserver
{
    Q_OBJECT
public:
    explicit CXTPEntityInfoDlg(QWidget* pParent = nullptr);
    ~CXTPEntityInfoDlg() override;

    // IMXEntityInfoPane
    void Reset() override;
    void SetSelection(const CMXCursorList& candidates) override;
    CMXEntity* GetNextPending() override;
    int& PendingCount() override { return m_nPending; }
    void SetAttributeContext(CMXVectorEngine* pDataSet, CMXDBEngineArray* pEngines) override;
    int ShowEntity(CMXEntity* pEntity) override;
    CMXEntity* ShownEntity() const override { return m_pEntity; }

    // Copies the position text to the clipboard and says so.
    void OnDblclkPositionList();

    // IMXToolDialogWindow: the entity-information tool ended.
    void OnToolEnded(MXDialogAction action) override;
    // IMXFrameClient
    void OnResetEntityInfo() override { Reset(); }
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override;
    // IMXDataSetObserver: an entity or layer is leaving its data set.
    void OnObjectsLeaving() override { Reset(); }
    // A whole data set is leaving: when the pane shows an entity of it, or its attributes,
    // the pane empties and forgets the data set and its attribute engine; otherwise it
    // keeps what it shows and drops only that data set's entities from those waiting.
    void OnDataSetLeaving(CMXVectorEngine& dataSet) override;
    // The frame's word of the same comes too; the observer's above does the work.
    void OnDataSetLeaving(CMXVectorEngine*) override {}

    CMXPropertyGrid& Grid() const { return *m_pGrid; }
    QListWidget& PositionList() const { return *m_pPositionList; }
    QTreeWidget& AttributeList() const { return *m_pAttributeList; }
    const std::string& PositionText() const { return m_strPosition; }
    const std::string& LayerName() const { return m_strLayerName; }
    const std::string& TableName() const { return m_strTableName; }

    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXDBEngineArray* m_pDBEngineArray = nullptr;
    CMXDBEngine* m_pDBEngine = nullptr;
    CMXAttributeHistory* m_pAttributeHistory = nullptr;
    bool m_bHasAttributes = false;
    int m_nPending = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillGraphicGrid(const CMXEntity& entity);
    QTreeWidgetItem* AddGridItem(QTreeWidgetItem* parent, const char* caption, const std::string& value);
    QTreeWidgetItem* AddGridColor(QTreeWidgetItem* parent, const char* caption, std::uint32_t crColor);
    void FillPositions(const CMXEntity& entity, int nDecimalPlaces);
    void ShowAttributes();
    void ResetGrid();
    // Name, Type and Value take 1.2, 1.4 and 2.4 fifths of the list's width.
    void FitAttributeColumns();
    void UpdateEnabled();

    CMXEntity* m_pEntity = nullptr;
    // The map the frame last gave; only compared, never read.
    CMXMapFileSet* m_pMapFileSet = nullptr;
    CMXCursorList m_listPending;
    int m_itPending = 0;
    std::string m_strLayerName;
    std::string m_strTableName;
    std::string m_strMaxX;
    std::string m_strMaxY;
    std::string m_strMinX;
    std::string m_strMinY;
    std::uint32_t m_crLineColor = 0;
    std::uint32_t m_crFillColor = 0;
    std::string m_strPosition;
    int m_nRow = 0;

    QLabel* m_pPositionTitle;
    QListWidget* m_pPositionList;
    QLabel* m_pAttributeTitle;
    QTreeWidget* m_pAttributeList;
    QLabel* m_pGraphicTitle;
    CMXPropertyGrid* m_pGrid;
};
