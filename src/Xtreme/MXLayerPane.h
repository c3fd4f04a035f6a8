#pragma once
// The window of the docking pane "레이어": every data set of the open map as a category
// of a property grid, with its layer groups and layers below it and their drawing
// attributes as editable rows. The operator switches layers on and off, makes a layer
// active, deletes layers and groups and edits colours, line types and widths; only the
// active data set can be changed, and the map is redrawn after each change.
//
// Rows are bound to their data set, group and layer by identity (the objects, checked to
// still belong to the map before use), never by caption: files of the same name in other
// folders and layers of the same name in other groups stay apart. A rebuild asked for
// while the grid is reporting an edit is deferred until the report has returned.
#include "Control/MXLayerMenuIds.h"
#include "app/MainFrame.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CMXMapFileSet;
class CMXPropertyGrid;
class CMXSystemLayer;
class CMXUndoManager;
class CMXUserLayer;
class CMXVectorEngine;
class IMXUserMessageTarget;
class QMenu;
class QToolBar;
class QTreeWidgetItem;

// Commands of the pane's toolbar and context menu.
enum MXLayerPaneCommand : int
{
    MX_ID_LAYERPANE_SORT_CATEGORY = 33174,
    MX_ID_LAYERPANE_SORT_ALPHABETIC = 33175,
    MX_ID_LAYERPANE_ALL_ON = 33176,
    MX_ID_LAYERPANE_ALL_OFF = 33180,
    MX_ID_LAYERPANE_EXPAND_ALL = 33200,
};

class CMXLayerPane : public QWidget, public IMXFrameClient
{
    Q_OBJECT
public:
    // The frame receives the pane's service messages (redraw, drawing attribute, layer
    // lists, edit history); null: none are sent.
    explicit CMXLayerPane(IMXUserMessageTarget* pFrame = nullptr, QWidget* parent = nullptr);
    ~CMXLayerPane() override;

    // Registers the pane's window with the main frame's layer pane.
    static void Install();

    // Ends the running tool of the active map view before the map is redrawn.
    void SetEndToolFunction(std::function<void()> endTool) { m_fnEndCurrentTool = std::move(endTool); }

    void SetMapFileSet(CMXMapFileSet* pMapFileSet);
    void UpdateLayers(CMXVectorEngine* pDataSet);
    // The operator changed the row's value: 0 when refused (no active data set, not the
    // active data set), else 1.
    int OnItemValueChanged(QTreeWidgetItem* item);
    void OnDrawAttributeChanged(CMXVectorEngine* pDataSet, int nType) override;

    // Frame client.
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override { SetMapFileSet(pMapFileSet); }
    void RebuildLayers(const CMXUserLayerList*) override { UpdateLayers(nullptr); }
    void OnDocumentCleared() override;
    // The data set's rows no longer reach it, and a context row of it is forgotten; the
    // frame's refresh that follows builds the grid again.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;

    // The right-click at a point of the grid's viewport: chooses the context row and
    // returns the menu to show (null when none is shown). Its actions run OnCommand.
    std::unique_ptr<QMenu> PrepareContextMenu(const QPoint& viewportPoint);
    // Chooses the row as a right-click on it would (without a menu); false when the row
    // gives no menu.
    bool SelectContextRow(QTreeWidgetItem* item);
    // The toolbar's and the context menu's commands.
    void OnCommand(int id);
    bool IsCommandChecked(int id) const;

    CMXPropertyGrid& Grid() const { return *m_wndPropertyGrid; }
    QToolBar& ToolBar() const { return *m_wndToolBar; }
    // Rows of a data set, a group and a layer; null when not shown.
    QTreeWidgetItem* CategoryRow(const CMXVectorEngine* pDataSet) const;
    QTreeWidgetItem* GroupRow(const CMXUserLayer* pGroup) const;
    QTreeWidgetItem* LayerRow(const CMXSystemLayer* pLayer) const;
    // A property row (caption as shown) below a group or layer row.
    static QTreeWidgetItem* PropertyRow(QTreeWidgetItem* owner, const QString& caption);
    // How often the grid was built; for the tests and the benchmark.
    int BuildCount() const { return m_nBuildCount; }
    QSize sizeHint() const override { return QSize(260, 480); }

signals:
    // An edit of a row was applied: the owning row's caption and the row's.
    void layerItemChanged(const QString& ownerCaption, const QString& itemCaption);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    enum class RowKind
    {
        Category,
        Group,
        GroupProperty,
        Layer,
        LayerProperty,
    };
    struct RowBinding
    {
        RowKind kind = RowKind::Category;
        CMXVectorEngine* dataSet = nullptr;
        CMXUserLayer* group = nullptr;
        CMXSystemLayer* layer = nullptr;
    };
    struct ExpansionRecord
    {
        std::string group;
        std::vector<std::string> layers;
    };

    void CreateToolBar();
    int BuildGrid();
    void AddGroupRows(QTreeWidgetItem* category, CMXVectorEngine& dataSet, CMXUserLayer& group, bool bActive);
    void AddLayerRows(QTreeWidgetItem* groupRow, CMXVectorEngine& dataSet, CMXSystemLayer& layer);
    void SaveExpansion();
    void RestoreExpansion();
    // Rebuild keeping the expansion; deferred while the grid reports an edit.
    void RebuildKeepingExpansion();
    void RefreshMap();
    // The active data set, or null.
    CMXVectorEngine* ActiveDataSet() const;
    // The row's binding with every object still part of the map; null otherwise.
    const RowBinding* Binding(const QTreeWidgetItem* item) const;
    bool CheckActiveFile(const RowBinding& binding) const;
    std::intptr_t Send(int id, std::uintptr_t wParam, std::intptr_t lParam) const;
    CMXUndoManager* UndoManager() const;
    // The group row's value from its layers' on flags.
    void UpdateGroupValue(QTreeWidgetItem* groupRow, CMXUserLayer& group);
    void SwitchContext(int bOn);
    void SetContextActive();
    void DeleteContext();
    void SwitchAll(int bOn);
    void OnGridValueChanged(QTreeWidgetItem* item);

    CMXPropertyGrid* m_wndPropertyGrid = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    CMXSystemLayer* m_pContextLayer = nullptr;
    CMXUserLayer* m_pContextGroup = nullptr;
    QTreeWidgetItem* m_pContextItem = nullptr;
    QTreeWidgetItem* m_pContextCategory = nullptr;
    int m_bContextIsGroup = 0;
    std::vector<ExpansionRecord> m_arrExpansion;
    int m_bExpandAll = 0;
    int m_bAllOff = 0;
    int m_bSkipAttribute = 1;
    std::string m_strActiveLayerName;

    IMXUserMessageTarget* m_pFrame = nullptr;
    std::function<void()> m_fnEndCurrentTool;
    std::unordered_map<const QTreeWidgetItem*, RowBinding> m_bindings;
    int m_nReporting = 0;
    bool m_bRebuildPending = false;
    int m_nBuildCount = 0;
};
