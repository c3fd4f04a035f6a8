#pragma once
// The layer lists of the check dialogs: one row per system layer (name, description; the
// layer as the row's data), sorted by a click on a column header in the byte order of the
// stored texts, each click on a column reversing that column's direction. Two such lists
// with a ">>" and a "<<" button make a layer chooser: the operator moves layers into the
// chosen list and takes them out again.
#include <QGroupBox>
#include <QTreeWidget>

#include <string>
#include <vector>

class CMXSystemLayer;
class CMXUserLayerList;
class QPushButton;

class CMXLayerChoiceList : public QTreeWidget
{
public:
    // nId: the control's template id. Several rows can be selected.
    CMXLayerChoiceList(QWidget* pParent, int nId, int nNameWidth, int nDescriptionWidth);

    // One row per system layer of every user layer, in data-set order; empties the list
    // first. A null list leaves it empty.
    void Fill(const CMXUserLayerList* pUserLayers);
    void AddLayer(CMXSystemLayer* pLayer);
    // The layer of a row; null outside the list.
    CMXSystemLayer* LayerAt(int nRow) const;
    std::string NameAt(int nRow) const;
    bool HasName(const std::string& name) const;
    // The layers of the selected rows, in list order.
    std::vector<CMXSystemLayer*> SelectedLayers() const;
    // The layers of all rows that are still layers of the user layers, in list order: a
    // row whose layer has been deleted since it was listed is passed over.
    std::vector<CMXSystemLayer*> LayersStillIn(const CMXUserLayerList* pUserLayers) const;
    void RemoveSelected();
    // A click on the header of column 0 (name) or 1 (description).
    void OnColumnClick(int nColumn);

private:
    int m_bAscending[2] = {1, 1};
};

// What a press of ">>" does: the selected rows of the layer list that the chosen list
// does not have yet are appended to it. Without a selected row: "삽입할 Layer를 선택하여
// 주십시오.". Rows already chosen are passed over with "선택하신 Layer가 이미 삽입되어
// 있습니다.", once per such row or, with bTellOnce, once for the press.
void MXAddChosenLayers(const CMXLayerChoiceList& layers, CMXLayerChoiceList& chosen, bool bTellOnce);
// What a press of "<<" does: the selected rows of the chosen list go; without one,
// "제거할 Layer를 선택하여 주십시오.".
void MXRemoveChosenLayers(CMXLayerChoiceList& chosen);

// The layer chooser of a check dialog: a group box with the list of layers, ">>", "<<"
// and the chosen list, taking the control ids the dialog gives. Add and remove work as
// MXAddChosenLayers and MXRemoveChosenLayers, from the buttons or by a double click in
// the list the row leaves.
class CMXLayerChooserBox : public QGroupBox
{
public:
    struct Ids
    {
        int nLayers, nChosen, nAdd, nRemove;
    };
    // bTellOnce: one "already chosen" message per press of ">>", else one per row.
    CMXLayerChooserBox(QWidget* pParent, const QString& title, const Ids& ids, bool bTellOnce);

    CMXLayerChoiceList& Layers() const { return *m_wndLayers; }
    CMXLayerChoiceList& Chosen() const { return *m_wndChosen; }
    // The lists and their buttons take input only while the layers are what is examined.
    void SetChoosing(bool bChoosing);
    void OnAdd();
    void OnRemove();

private:
    bool m_bTellOnce;
    CMXLayerChoiceList* m_wndLayers = nullptr;
    CMXLayerChoiceList* m_wndChosen = nullptr;
    QPushButton* m_wndAdd = nullptr;
    QPushButton* m_wndRemove = nullptr;
};
