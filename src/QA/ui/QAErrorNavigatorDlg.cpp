/*
 * Walks the operator through the entities on a map's Q/A error layers and shows, edits or deletes
 * entities by id. Refresh binds the dialog to a data set, lists the layers, reads the circle and
 * entity id pairs and shows the first entity; the step buttons then move m_nIndex through the
 * chosen layer. Each shown circle is translated to the id of the entity it marks, and that id goes
 * into the edit field, from which the view, info and attribute commands work. The map view is
 * reached only by messages through the sender. The data set and current entity are raw pointers,
 * so the dialog must be told when a map leaves.
 */
#include "QA/ui/QAErrorNavigatorDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "QA/QAErrorFile.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char kCaptionError[] = "Error!!";
constexpr char kNotFound[] = "검색하고자 하는 개체가 존재하지 않습니다.!";
constexpr char kNothingToDelete[] = "삭제하고자 하는 개체가 존재하지 않습니다.!";
// wParam of the view messages: 0 acts on the entity, 1 only repaints.
constexpr std::uintptr_t kOnEntity = 0;
constexpr std::uintptr_t kRepaintOnly = 1;

QPushButton* MakeButton(QWidget* parent, const char* pszText, int nId)
{
    auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(pszText), parent), nId);
    // Enter in the id field finds the id; it never presses another button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CQAErrorNavigatorDlg::CQAErrorNavigatorDlg(ViewSender sender, QWidget* parent)
    : QDialog(parent), m_fnSend(std::move(sender))
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("검수 결과 탐색");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel("오류 레이어 :", this), 0, 0);
    m_pLayers = MXSetControlId(new QComboBox(this), 1294);
    m_pLayers->setMinimumWidth(MXDialogUnitsToPixels(this, 110, 8).width());
    grid->addWidget(m_pLayers, 0, 1, 1, 3);
    grid->addWidget(new QLabel("오류 갯수 :", this), 1, 0);
    m_pCount = MXSetControlId(new QLineEdit(this), 1295);
    m_pCount->setReadOnly(true);
    grid->addWidget(m_pCount, 1, 1);
    m_pFollow = MXSetControlId(new QCheckBox("객체 전환", this), 1075);
    grid->addWidget(m_pFollow, 1, 2);
    layout->addLayout(grid);

    auto* steps = new QHBoxLayout();
    m_pFirst = MakeButton(this, "<<", 1296);
    m_pPrevious = MakeButton(this, "<(&C)", 1031);
    m_pNext = MakeButton(this, ">(&B)", 1033);
    m_pLast = MakeButton(this, ">>", 1032);
    for (QPushButton* button : {m_pFirst, m_pPrevious, m_pNext, m_pLast})
        steps->addWidget(button);
    layout->addLayout(steps);
    QPushButton* remove = MakeButton(this, "해당 객체 삭제(&D)", 1034);
    layout->addWidget(remove);

    m_pIdGroup = MXSetControlId(new QGroupBox("Entity ID", this), 1531);
    auto* idLayout = new QGridLayout(m_pIdGroup);
    m_pTypedId = MXSetControlId(new QLineEdit(m_pIdGroup), 1297);
    idLayout->addWidget(m_pTypedId, 0, 0, 1, 3);
    m_pView = MakeButton(m_pIdGroup, "보기", 1298);
    QPushButton* info = MakeButton(m_pIdGroup, "객체 정보", 1299);
    QPushButton* attributes = MakeButton(m_pIdGroup, "객체 속성", 1571);
    idLayout->addWidget(m_pView, 1, 0);
    idLayout->addWidget(info, 1, 1);
    idLayout->addWidget(attributes, 1, 2);
    layout->addWidget(m_pIdGroup);

    // The activated signal comes only from the operator's choice. Refresh and RelistErrorLayers
    // change the box by code without setting off the handler, and call it themselves when they
    // want it.
    connect(m_pLayers, &QComboBox::activated, this, &CQAErrorNavigatorDlg::OnSelchangeErrorLayer);
    connect(m_pFirst, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnFirst);
    connect(m_pPrevious, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnPrevious);
    connect(m_pNext, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnNext);
    connect(m_pLast, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnLast);
    connect(remove, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnDeleteEntity);
    connect(m_pView, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnView);
    connect(m_pTypedId, &QLineEdit::returnPressed, this, &CQAErrorNavigatorDlg::OnView);
    connect(info, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnEntityInfo);
    connect(attributes, &QPushButton::clicked, this, &CQAErrorNavigatorDlg::OnEntityAttributes);
    // Comes last because it uses widgets made above.
    OnInitDialog();
}

void CQAErrorNavigatorDlg::OnInitDialog()
{
    m_nIndex = 0;
    SetCurrentEntity(nullptr);
    m_pDataSet = nullptr;
    m_pFollow->setChecked(true);
    MXKeepDialogPlace(this);
}

// The entity travels as a plain address in lParam. Without a sender the result is 0.
std::intptr_t CQAErrorNavigatorDlg::Send(int id, std::uintptr_t wParam, const CMXEntity* entity)
{
    return m_fnSend ? m_fnSend(id, wParam, reinterpret_cast<std::intptr_t>(entity)) : 0;
}

// Looks the layer up by id at each call instead of keeping a pointer, so a layer removed meanwhile
// gives null rather than a dangling address.
CMXSystemLayer* CQAErrorNavigatorDlg::CurrentLayer() const
{
    return m_pDataSet && m_nCurrentLayerId >= 0 ? m_pDataSet->FindSystemLayerById(m_nCurrentLayerId) : nullptr;
}

// The id is copied beside the pointer so that later checks can look it up and compare addresses
// without reading an entity that may be gone.
void CQAErrorNavigatorDlg::SetCurrentEntity(CMXEntity* entity)
{
    m_pCurrentEntity = entity;
    m_nCurrentEntityId = entity ? entity->m_nId : 0;
}

CMXEntity* CQAErrorNavigatorDlg::ShownEntity() const
{
    if (!m_pCurrentEntity || !m_pDataSet || !isVisible())
        return nullptr;
    // Compares addresses only. If entity 57 was deleted, the lookup gives null, or another address
    // when the id was taken again, and neither passes for the current entity.
    return m_pDataSet->FindEntityById(m_nCurrentEntityId) == m_pCurrentEntity ? m_pCurrentEntity : nullptr;
}

void CQAErrorNavigatorDlg::SetStepButtons(bool bEnable)
{
    for (QPushButton* button : {m_pFirst, m_pPrevious, m_pNext, m_pLast})
        button->setEnabled(bEnable);
}

// Reads nothing from the data set or its entities, so it can run when they are already destroyed.
void CQAErrorNavigatorDlg::Forget()
{
    m_pDataSet = nullptr;
    m_nCurrentLayerId = -1;
    SetCurrentEntity(nullptr);
    m_nIndex = 0;
    m_arrIdPairs.clear();
    m_pLayers->clear();
    m_pCount->setText(QStringLiteral("0"));
    SetStepButtons(false);
}

void CQAErrorNavigatorDlg::Refresh(CMXVectorEngine* dataSet)
{
    Forget();
    m_pDataSet = dataSet;
    // The data set stays bound even without group layers, so with a map given the id field can
    // still find entities while the layer controls are off.
    if (!dataSet || dataSet->m_mxUserLayerList.GetCount() == 0) {
        m_pLayers->setEnabled(false);
        m_pCount->setEnabled(false);
        SetStepButtons(false);
        m_pTypedId->setEnabled(true);
        m_pView->setEnabled(true);
        MXMessageBox("그룹레이어가 존재하지 않습니다.", kCaptionError);
        return;
    }
    m_pLayers->setEnabled(true);
    if (ListErrorLayers()) {
        // The file is found as the engines wrote it: beside the map, its name as given.
        const std::string errorFile = QAErrorFilePath(dataSet->m_pszFilePath);
        // A missing error file does not end the refresh: the layers stay navigable.
        if (!QAReadErrorFileIdPairs(errorFile, m_arrIdPairs)) {
            MXMessageBox("Q/A Error layer는 존재하나, err 파일을 찾을수 없어 연동에 실패하였습니다.\n" + errorFile);
        } else {
            // A large error file takes a moment: one index of the ids serves every line.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const CQAEntityIdIndex index(*dataSet);
            // The linking takes the pairs as this call leaves them, and MapCircleToEntity later
            // searches the same array.
            QADropPairsAwayFromTheirMarks(index, m_arrIdPairs);
            QALinkErrorCircles(*dataSet, m_arrIdPairs, index);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    if (m_pLayers->count() > 0)
        m_pLayers->setCurrentIndex(0);
    OnSelchangeErrorLayer();
}

// Takes the layers of each group whose name contains "QA" in capitals anywhere, so "MYQA1" counts
// and "qa" does not. The result tells whether such a group exists, even one without layers. Items
// are appended, so the callers clear the box first; the layer id is kept as item data because the
// text is only the name.
bool CQAErrorNavigatorDlg::ListErrorLayers()
{
    bool bQAGroup = false;
    for (const CMXUserLayer* group : m_pDataSet->m_mxUserLayerList) {
        if (!group || group->m_pszName.find("QA") == std::string::npos)
            continue;
        bQAGroup = true;
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            if (layer)
                m_pLayers->addItem(QString::fromStdString(layer->m_pszName), QVariant(int(layer->m_nLayerId)));
    }
    return bQAGroup;
}

void CQAErrorNavigatorDlg::RelistErrorLayers(const CMXUserLayerList* pUserLayers)
{
    // The address of the list identifies the map, so a change in another map's layers is ignored.
    if (!m_pDataSet || pUserLayers != &m_pDataSet->m_mxUserLayerList)
        return;
    const int nChosen = m_nCurrentLayerId;
    m_pLayers->clear();
    ListErrorLayers();
    const int nItem = nChosen >= 0 ? m_pLayers->findData(QVariant(nChosen)) : -1;
    if (nItem >= 0) {
        // The layer navigated is still there: the step goes on where it was.
        m_pLayers->setCurrentIndex(nItem);
        if (const CMXSystemLayer* layer = CurrentLayer())
            m_pCount->setText(QString::number(layer->m_mxEntityList.GetCount()));
        // m_nIndex is not clamped here. If it was 4 and the layer shrank to 3 entities, Next goes
        // off because 4 is not below 2, and Previous asks for 3, which Step brings down to 2.
        UpdateNavButtons();
        return;
    }
    if (m_pLayers->count() > 0)
        m_pLayers->setCurrentIndex(0);
    OnSelchangeErrorLayer();
}

void CQAErrorNavigatorDlg::OnMapFileSetChanged(CMXMapFileSet* pMapFileSet)
{
    // Only pointers are compared, so a data set already deleted is not read. A null file set
    // counts as not holding the map.
    const bool bHeld = pMapFileSet && std::find(pMapFileSet->m_dataSets.begin(), pMapFileSet->m_dataSets.end(),
                                                m_pDataSet) != pMapFileSet->m_dataSets.end();
    if (!bHeld)
        Forget();
}

void CQAErrorNavigatorDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    if (pDataSet && pDataSet == m_pDataSet)
        Forget();
}

void CQAErrorNavigatorDlg::OnSelchangeErrorLayer()
{
    SetCurrentEntity(nullptr);
    const int nItem = m_pLayers->currentIndex();
    // The id must be set before CurrentLayer is asked, which resolves exactly this member.
    m_nCurrentLayerId = nItem >= 0 ? static_cast<short>(m_pLayers->itemData(nItem).toInt()) : -1;
    CMXSystemLayer* layer = CurrentLayer();
    const int nCount = layer ? layer->m_mxEntityList.GetCount() : 0;
    if (!layer || nCount == 0) {
        // An empty layer is treated as no choice: with -1, a later relisting starts again at the
        // first item.
        m_nCurrentLayerId = -1;
        m_pCount->setText(QStringLiteral("0"));
        SetStepButtons(false);
    } else {
        // ShowCurrent reads the index, so it is reset first.
        m_nIndex = 0;
        ShowCurrent();
        m_pCount->setText(QString::number(nCount));
        UpdateNavButtons();
    }
    m_pTypedId->setEnabled(true);
    m_pView->setEnabled(true);
    m_pCount->setEnabled(false);
}

// With 5 entities, index 0 enables Next and Last, index 4 First and Previous, and index 2 all
// four. A layer of one entity or none enables nothing.
void CQAErrorNavigatorDlg::UpdateNavButtons()
{
    const CMXSystemLayer* layer = CurrentLayer();
    const int nCount = layer ? layer->m_mxEntityList.GetCount() : 0;
    const bool bSeveral = nCount > 1;
    m_pFirst->setEnabled(bSeveral && m_nIndex > 0);
    m_pPrevious->setEnabled(bSeveral && m_nIndex > 0);
    m_pNext->setEnabled(bSeveral && m_nIndex < nCount - 1);
    m_pLast->setEnabled(bSeveral && m_nIndex < nCount - 1);
}

void CQAErrorNavigatorDlg::Step(int nIndex)
{
    const CMXSystemLayer* layer = CurrentLayer();
    if (!layer) {
        TellLayerGone();
        return;
    }
    const int nCount = layer->m_mxEntityList.GetCount();
    // Keeps the index within the layer as it is now: with 5 entities, 7 becomes 4 and -1 becomes
    // 0. The outer max makes an emptied layer give 0 instead of -1.
    m_nIndex = std::max(0, std::min(nIndex, nCount - 1));
    ShowCurrent();
    UpdateNavButtons();
}

void CQAErrorNavigatorDlg::OnFirst()
{
    Step(0);
}

void CQAErrorNavigatorDlg::OnPrevious()
{
    Step(m_nIndex - 1);
}

void CQAErrorNavigatorDlg::OnNext()
{
    Step(m_nIndex + 1);
}

void CQAErrorNavigatorDlg::OnLast()
{
    const CMXSystemLayer* layer = CurrentLayer();
    if (layer)
        Step(layer->m_mxEntityList.GetCount() - 1);
    else
        TellLayerGone();
}

void CQAErrorNavigatorDlg::TellLayerGone()
{
    // A step without a layer to step through: the layer left the map by a way that did
    // not tell the dialog (or the map went). The operator hears why, and the list follows.
    if (!m_pDataSet) {
        MXMessageBox("검수 결과를 탐색하던 지도 파일이 닫혔습니다. 검수 결과 탐색을 다시 실행하여 주십시요.",
                     kCaptionError);
        return;
    }
    // The name has to be taken from the box before the relisting below clears it.
    MXMessageBox("[" + m_pLayers->currentText().toStdString() +
                     "] 오류 레이어가 지도에 없습니다. 오류 레이어 목록을 다시 읽습니다.",
                 kCaptionError);
    RelistErrorLayers(&m_pDataSet->m_mxUserLayerList);
}

void CQAErrorNavigatorDlg::ShowCurrent()
{
    const CMXSystemLayer* layer = CurrentLayer();
    if (!layer)
        return;
    SetCurrentEntity(layer->m_mxEntityList.GetAt(m_nIndex));
    if (!m_pCurrentEntity)
        return;
    // If circle 900 is paired with entity 57, the field shows 57 under "Entity ID"; without a pair
    // it shows 900 under "Err Circle ID". The current entity remains the circle, and the view
    // zooms to it.
    const int nId = MapCircleToEntity(m_pCurrentEntity);
    m_pTypedId->setText(QString::number(nId));
    m_pIdGroup->setTitle(nId == m_pCurrentEntity->m_nId ? "Err Circle ID" : "Entity ID");
    if (m_pFollow->isChecked()) {
        Send(UWM_MX_ZOOM_TO_ENTITY, kOnEntity, m_pCurrentEntity);
        // Takes its entity from the id field, so the text must be set before this. The information
        // is therefore that of the paired entity, not of the circle.
        OnEntityInfo();
    } else {
        Send(UWM_MX_ZOOM_TO_ENTITY, kRepaintOnly, m_pCurrentEntity);
    }
}

// The first pair naming the circle wins. A circle without a pair, or a listed layer whose name the
// map no longer has, gives the circle's own id; null gives 0.
int CQAErrorNavigatorDlg::MapCircleToEntity(const CMXEntity* entity) const
{
    if (!entity)
        return 0;
    if (!m_pDataSet || !m_pDataSet->FindSystemLayerByName(m_pLayers->currentText().toStdString().c_str()))
        return entity->m_nId;
    for (const QAErrorIdPair& pair : m_arrIdPairs)
        if (pair.nCircleId == entity->m_nId)
            return pair.nEntityId;
    return entity->m_nId;
}

// Returns null after the caller's message when the field is empty, is not a number, overflows an
// int or names an id the map lacks, and also when no map is bound.
CMXEntity* CQAErrorNavigatorDlg::FindTypedEntity(const char* pszNotFound)
{
    bool bNumber = false;
    const int nId = m_pTypedId->text().trimmed().toInt(&bNumber);
    CMXEntity* entity = bNumber && m_pDataSet ? m_pDataSet->FindEntityById(nId) : nullptr;
    if (!entity)
        MXMessageBox(pszNotFound, kCaptionError);
    return entity;
}

void CQAErrorNavigatorDlg::FocusTypedId()
{
    m_pTypedId->setFocus();
    m_pTypedId->selectAll();
}

void CQAErrorNavigatorDlg::OnView()
{
    CMXEntity* entity = FindTypedEntity(kNotFound);
    // The typed entity becomes the one Delete acts on, and a failed search leaves none. m_nIndex
    // is untouched, so the step buttons go on from the earlier place.
    SetCurrentEntity(entity);
    Send(UWM_MX_ZOOM_TO_ENTITY, entity ? kOnEntity : kRepaintOnly, entity);
    FocusTypedId();
}

void CQAErrorNavigatorDlg::OnEntityInfo()
{
    CMXEntity* entity = FindTypedEntity(kNotFound);
    // A found entity is deliberately not made current, unlike in OnView: ShowCurrent calls this
    // after choosing a circle, and replacing the circle would turn Delete on the entity it marks.
    if (!entity)
        SetCurrentEntity(nullptr);
    Send(UWM_MX_SHOW_ENTITY_INFO, entity ? kOnEntity : kRepaintOnly, entity);
    FocusTypedId();
}

void CQAErrorNavigatorDlg::OnEntityAttributes()
{
    CMXEntity* entity = FindTypedEntity(kNotFound);
    SetCurrentEntity(entity);
    if (entity && entity->m_pSystemLayer)
        m_nCurrentLayerId = entity->m_pSystemLayer->m_nLayerId;
    Send(UWM_MX_EDIT_ENTITY_ATTRIBUTES, entity ? kOnEntity : kRepaintOnly, entity);
    FocusTypedId();
}

void CQAErrorNavigatorDlg::OnDeleteEntity()
{
    // An entity deleted meanwhile by another tool is no longer the data set's to delete.
    if (!m_pCurrentEntity || !m_pDataSet || m_pDataSet->FindEntityById(m_nCurrentEntityId) != m_pCurrentEntity) {
        SetCurrentEntity(nullptr);
        MXMessageBox(kNothingToDelete, kCaptionError);
        return;
    }
    UpdateNavButtons();
    // Nothing reads the entity after this message, since the view may have destroyed it. The
    // pointer stays set, and the id check above refuses a second deletion once the lookup no
    // longer finds it.
    Send(UWM_MX_DELETE_ENTITY, kOnEntity, m_pCurrentEntity);
}

// Esc and the window's close button end here too. The dialog is hidden and kept, without the base
// call, and the map is unbound, so Refresh must run before it can navigate again. The null entity
// asks the view only to repaint.
void CQAErrorNavigatorDlg::reject()
{
    m_nIndex = 0;
    SetCurrentEntity(nullptr);
    m_pDataSet = nullptr;
    Send(UWM_MX_ZOOM_TO_ENTITY, kRepaintOnly, nullptr);
    hide();
}

void MXInstallQAErrorNavigator()
{
    MXRegisterModelessDialog(CQAErrorNavigatorDlg::IDD, [](IMXDialogFrame& frame, QWidget* pParent) -> QWidget* {
        // The active view is looked up at each message, so a message goes to whichever map view is
        // active then; without one, or with a view that takes no user messages, the cast gives
        // null and the result is 0. The frame is captured by reference and must outlive the
        // dialog.
        auto sender = [&frame](int id, std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
            auto* view = dynamic_cast<IMXUserMessageTarget*>(frame.ActiveMapView());
            return view ? view->HandleUserMessage(id, wParam, lParam) : 0;
        };
        return new CQAErrorNavigatorDlg(sender, pParent);
    });
}
