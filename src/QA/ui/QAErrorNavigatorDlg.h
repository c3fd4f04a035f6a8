#pragma once
// The Q/A result navigator (268), a modeless dialog of the main frame: it lists the error
// layers of the map (the layers of the groups whose name holds "QA"), steps through the
// marks of one of them with the view following, tells the entity at fault of each mark
// from the error file beside the map, and finds any entity by its id for its
// information, its attributes or its deletion. The view's command "검수 결과 탐색" refreshes
// it with the active data set and shows it.
#include "Control/MXFrameClient.h"
#include "Control/MXModelessDialogs.h"
#include "QA/QAErrorLinks.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMXEntity;
class CMXSystemLayer;
class CMXUserLayerList;
class CMXVectorEngine;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CQAErrorNavigatorDlg : public QDialog, public IMXFrameClient
{
public:
    enum
    {
        IDD = 268
    };
    // Sends a service message to the active map view (0 without one).
    using ViewSender = std::function<std::intptr_t(int id, std::uintptr_t wParam, std::intptr_t lParam)>;

    CQAErrorNavigatorDlg(ViewSender sender, QWidget* parent = nullptr);

    // Lists the error layers of the data set, reads the error file beside its map and
    // circles the entities at fault, then shows the first error of the first layer.
    void Refresh(CMXVectorEngine* dataSet);

    void OnSelchangeErrorLayer();
    void OnFirst();
    void OnPrevious();
    void OnNext();
    void OnLast();
    // Finds the entity of the typed id and moves the view to it (also Enter in the id field).
    void OnView();
    void OnEntityInfo();
    void OnEntityAttributes();
    void OnDeleteEntity();

    // The id of the entity at fault that the mark stands for; the entity's own id when the
    // error file names none for it.
    int MapCircleToEntity(const CMXEntity* entity) const;

    // The view deleted the current entity.
    void ClearCurrentEntity() { SetCurrentEntity(nullptr); }
    CMXEntity* CurrentEntity() const { return m_pCurrentEntity; }
    // The current entity while its data set still holds it (the view highlights it).
    CMXEntity* ShownEntity() const;
    CMXSystemLayer* CurrentLayer() const;
    int CurrentIndex() const { return m_nIndex; }
    const std::vector<QAErrorIdPair>& IdPairs() const { return m_arrIdPairs; }

    // The document went, or its set no longer holds the data set navigated: nothing of it
    // is kept.
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override;
    void OnDocumentCleared() override { Forget(); }
    // The data set navigated leaves the map: nothing of it is kept.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;
    // Layers of the data set were added, deleted or brought back: the error layers are
    // listed again, the chosen one kept while it is there.
    void RebuildLayers(const CMXUserLayerList* pUserLayers) override { RelistErrorLayers(pUserLayers); }
    void RefillLayerLists(const CMXUserLayerList* pUserLayers) override { RelistErrorLayers(pUserLayers); }

public slots:
    // The close box: the view repaints without a current error and the dialog hides.
    void reject() override;

private:
    void OnInitDialog();
    void ShowCurrent();
    void UpdateNavButtons();
    void Step(int nIndex);
    // The entity of the typed id in the data set; null after the message when none.
    CMXEntity* FindTypedEntity(const char* pszNotFound);
    void FocusTypedId();
    void Forget();
    // Lists the layers of the data set's groups whose name holds "QA"; false when it has
    // no such group.
    bool ListErrorLayers();
    void RelistErrorLayers(const CMXUserLayerList* pUserLayers);
    // A step found no layer: says why and lists the layers again.
    void TellLayerGone();
    void SetStepButtons(bool bEnable);
    void SetCurrentEntity(CMXEntity* entity);
    std::intptr_t Send(int id, std::uintptr_t wParam, const CMXEntity* entity);

    ViewSender m_fnSend;
    CMXVectorEngine* m_pDataSet = nullptr;
    // The layer by its number, looked up at each use: the operator may delete layers.
    short m_nCurrentLayerId = -1;
    CMXEntity* m_pCurrentEntity = nullptr;
    // Its id: another tool may have taken the entity out of the data set meanwhile.
    int m_nCurrentEntityId = 0;
    int m_nIndex = 0;
    std::vector<QAErrorIdPair> m_arrIdPairs;

    QComboBox* m_pLayers = nullptr;
    QLineEdit* m_pCount = nullptr;
    QCheckBox* m_pFollow = nullptr;
    QGroupBox* m_pIdGroup = nullptr;
    QLineEdit* m_pTypedId = nullptr;
    QPushButton* m_pFirst = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pLast = nullptr;
    QPushButton* m_pView = nullptr;
};

// Registers the navigator with the frame's modeless dialogs.
void MXInstallQAErrorNavigator();
