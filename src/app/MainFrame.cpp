#include "app/MainFrame.h"

#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXProgressDlg.h"
#include "Database/MXDBEngine.h"
#include "Dialog/MXSettingConfigurationSheet.h"
#include "Dialog/MXTableTransformDlg.h"
#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/ui/MXFWDTransDlg.h"
#include "GPS/MXGpsLog.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Platform/Encoding.h"
#include "Platform/FileError.h"
#include "Platform/HeapSettings.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "QA/QA20Main.h"
#include "QA/ui/QARunCommands.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXMergeProgress.h"
#include "Vector/Engine/MXTransformEntity.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/KartoviaDoc.h"
#include "app/MXAboutDlg.h"
#include "app/MXCommandsNotBuilt.h"
#include "app/MXFrameLayout.h"
#include "app/MXMapWindowPlacement.h"
#include "app/MXPanePlaceholder.h"
#include "app/MXShortcutManager.h"
#include "app/XTPActiveLayerToolBar.h"
#include "conversion/ui/MXCodeConvertDlg.h"
#include "conversion/ui/MXMultiConvertDlg.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

// Whether a map of the document is the file (by its name, or the same file under another).
bool DocumentHoldsFile(CKartoviaDoc& document, const std::string& path)
{
    const CMXMapFileSet& maps = document.GetMapFileSet();
    for (int i = 0; i < maps.GetCount(); ++i) {
        const CMXVectorEngine* map = maps.GetAt(static_cast<short>(i));
        if (!map || map->m_pszFilePath.empty())
            continue;
        std::error_code error;
        if (map->m_pszFilePath == path || std::filesystem::equivalent(map->m_pszFilePath, path, error))
            return true;
    }
    return false;
}

// The memory a closed or replaced map (or a read that failed) leaves free inside the
// heap goes back to the system once the frame has shown what follows: freeing the pages
// of a large map takes a good part of a second, which the operator should not wait for.
// It goes in slices between the frame's events, the rest on a thread of its own.
void GiveBackFreeMemoryLater(QObject* frame)
{
    static bool bGivingBack = false;
    if (bGivingBack)
        return;
    bGivingBack = true;
    struct Slice
    {
        QObject* frame;
        void operator()() const
        {
            if (MXGiveBackFreeMemorySlice()) {
                QTimer::singleShot(0, frame, Slice{frame});
                return;
            }
            bGivingBack = false;
            MXGiveBackFreeMemory();
        }
    };
    QTimer::singleShot(0, frame, Slice{frame});
}

// A command's picture, drawn from its SVG when it is first shown or asked about: the frame
// gives some hundred commands a picture at start, and most of them wait in hidden toolbars
// and closed menus. Drawn, it is the icon it always was: each size drawn from the SVG
// itself, so the outlines stay sharp at 16 and 24 pixels.
class CCommandIconEngine : public QIconEngine
{
public:
    explicit CCommandIconEngine(QString path) : m_strPath(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Asked in device pixels; the drawn icon takes the size before the scale.
        return Drawn().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().availableSizes(mode, state);
    }
    // The file is there (the icon is made only then); whether it draws is known once drawn.
    bool isNull() override { return m_drawn && m_drawn->isNull(); }
    QString key() const override { return QStringLiteral("KartoviaCommandIcon"); }
    QIconEngine* clone() const override { return new CCommandIconEngine(*this); }

private:
    const QIcon& Drawn()
    {
        if (!m_drawn)
            m_drawn = Draw(m_strPath);
        return *m_drawn;
    }

    static QIcon Draw(const QString& path)
    {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return QIcon();
        QIcon icon;
        for (const int size : {16, 24, 32, 48}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            icon.addPixmap(pixmap);
        }
        return icon;
    }

    QString m_strPath;
    std::optional<QIcon> m_drawn;
};

const char* const kStateSection = "CommandBars";
const char* const kLayoutValue = "Layout";
const char* const kPaneOptionsValue = "PaneOptions";
const char* const kMaximizeValue = "PaneMaximize";
const char* const kFallbackSkin = "Vista.cjstyles";
const char* const kSkinFiles[] = {"Office2007.cjstyles", "Vista.cjstyles", "WinXP.Luna.cjstyles"};
// The view's redraw message: wParam the new stale flag, lParam 0 to repaint.
constexpr int kClassifyResultDialog = 386;
// The operation of the GPS log's undo step: point input, whose entities are new ones.
constexpr short kGpsLogOperation = 15;
constexpr char kNewFilter[] = "Kartovia Files (*.zrm)|*.zrm|Mirox Files (*.kvs)|*.kvs||";
constexpr char kOpenFilter[] =
    "Map Files (*.zrm;*.zrb;*.dxf;*.shp;*.kvs)|*.zrm;*.zrb;*.dxf;*.shp;*.kvs|Mirox Files (*.kvs)|*.kvs||";

// The open map as the Q/A runs see it.
class CFrameQADocument : public IQA20Document
{
public:
    explicit CFrameQADocument(CMainFrame& frame) : m_frame(frame) {}
    CMXVectorEngine* GetActiveDataSet() override { return m_frame.GetActiveVectorEngine(); }
    CMXDBEngine* GetActiveDatabase() override
    {
        CKartoviaDoc* document = m_frame.GetOpenDocument();
        const CMXVectorEngine* active = GetActiveDataSet();
        return document && active ? document->GetDBEngines().FindByDataSetId(active->m_nDataSetId) : nullptr;
    }
    bool CloseAllDocuments() override { return m_frame.CloseAllDocuments(); }
    void ReopenDocument(const std::string& path) override { m_frame.OpenDocumentFile(path); }
    void UpdateLayerControls(CMXVectorEngine& dataSet) override
    {
        m_frame.UpdateLayerControls(&dataSet.m_mxUserLayerList, 0);
    }

private:
    CMainFrame& m_frame;
};

struct PaneDefinition
{
    int id;
    const char* title;
    int width;
    int height;
    bool startsShown;
};
const PaneDefinition kPanes[] = {{MX_PANE_INDEX, "작게보기", 200, 200, false},
                                 {MX_PANE_LAYER, "레이어", 220, 100, true},
                                 {MX_PANE_ENTITY_INFO, "객체정보", 210, 670, false},
                                 {MX_PANE_COMMAND, "결과창", 440, 130, true}};

// The frame's modeless dialogs in the order they are created, every one owned by the frame:
// a dialog without an owner falls behind the main window at the first click on the map.
const int kDialogIds[] = {183, 228, 229, 282, 233, 253, 255, 234, 279, 240, 241,  9164, 250, 245,
                          244, 243, 267, 136, 137, 252, 242, 273, 141, 268, 9154, 9157, 347, 386};

std::map<int, CMainFrame::PaneFactory>& PaneFactories()
{
    static std::map<int, CMainFrame::PaneFactory> factories;
    return factories;
}

bool IsFrameCommand(int id)
{
    switch (id) {
    case MX_ID_FILE_NEW:
    case MX_ID_FILE_OPEN:
    case MX_ID_FILE_MRU:
    case MX_ID_FILE_MRU + 1:
    case MX_ID_FILE_MRU + 2:
    case MX_ID_FILE_MRU_LAST:
    case MX_ID_APP_ABOUT:
    case MX_ID_APP_EXIT:
    case MX_ID_VIEW_TOOLBAR:
    case MX_ID_VIEW_INDEX:
    case MX_ID_VIEW_COMMAND:
    case MX_ID_VIEW_LAYER:
    case MX_ID_VIEW_ENTITY_INFO:
    case MX_ID_PANE_CLOSE_BUTTON:
    case MX_ID_PANE_HIDE_BUTTON:
    case MX_ID_PANE_MAXIMIZE_BUTTON:
    case MX_ID_PANE_MENU_BUTTON:
    case MX_ID_SKIN_OFFICE2007:
    case MX_ID_SKIN_VISTA:
    case MX_ID_SKIN_WINXP:
    case 30901: // settings
    case 33077: // multi-format conversion
    case 33148: // coordinate table transformation
    case 33194: // standard-code converter
    case MX_ID_QA10:
    case MX_ID_QA20:
    case MX_ID_FWD_TRANSFORM_NO_MAP:
    case MX_ID_WINDOW_NEW:
    case MX_ID_HELP:
    case MX_ID_REDRAW:
    case MX_ID_ACTIVE_LAYER:
    case MX_ID_LINE_STYLE:
    case MX_ID_LINE_WIDTH:
        return true;
    default:
        return false;
    }
}

// The name of a button: its menu text without the key text and the mnemonic mark.
QString ButtonText(const char* menuText)
{
    if (!menuText)
        return QString();
    QString text = QString::fromUtf8(menuText);
    const qsizetype tab = text.indexOf('\t');
    if (tab >= 0)
        text.truncate(tab);
    return text.remove('&');
}

// The screen tip of a button: its name followed by its key, as the menu shows it.
QString ToolTipText(const char* menuText)
{
    QString tip = ButtonText(menuText);
    const QString text = menuText ? QString::fromUtf8(menuText) : QString();
    const qsizetype tab = text.indexOf('\t');
    if (tab >= 0)
        tip += QStringLiteral(" (") + text.mid(tab + 1) + ')';
    return tip;
}
} // namespace

QString CMainFrame::CommandIconPath(int id)
{
    return QStringLiteral(":/toolbar/%1.svg").arg(id);
}

QIcon CMainFrame::CommandIcon(int id)
{
    // A command without a picture gets none.
    const QString path = CommandIconPath(id);
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(new CCommandIconEngine(path));
}

void CMainFrame::SetPaneFactory(int nPaneId, PaneFactory factory)
{
    if (factory)
        PaneFactories()[nPaneId] = std::move(factory);
    else
        PaneFactories().erase(nPaneId);
}

void CMainFrame::RegisterModelessDialog(int nResourceId, DialogFactory factory)
{
    if (!factory) {
        MXRegisterModelessDialog(nResourceId, nullptr);
        return;
    }
    // Only a frame calls the factories, with itself.
    MXRegisterModelessDialog(nResourceId, [factory = std::move(factory)](IMXDialogFrame& frame, QWidget* pParent) {
        return factory(static_cast<CMainFrame&>(frame), pParent);
    });
}

std::vector<int> CMainFrame::ModelessDialogIds()
{
    return std::vector<int>(std::begin(kDialogIds), std::end(kDialogIds));
}

std::map<std::string, CMainFrame::SkinStyle>& CMainFrame::SkinStyles()
{
    static std::map<std::string, SkinStyle> styles = {{"Office2007.cjstyles", {"Fusion", 0x3D6FB4}},
                                                      {"Vista.cjstyles", {"Fusion", 0x308CC6}},
                                                      {"WinXP.Luna.cjstyles", {"Windows", 0x316AC5}}};
    return styles;
}

CMainFrame::CMainFrame(QWidget* pParent)
    : QMainWindow(pParent), m_pActiveLayerToolBar(std::make_unique<CXTPActiveLayerToolBar>(this)),
      m_pImgEngine(std::make_unique<CMXImgEngine>()), m_strTitle(g_szMainWindowTitle),
      m_pElevationModel(std::make_unique<CSDM>()), m_pElevationLegend(std::make_unique<CMXLegendTable>())
{
    setObjectName(QString::number(MX_IDR_MAINFRAME));
    setWindowTitle(QString::fromUtf8(g_szMainWindowTitle));
    setWindowState(windowState() | Qt::WindowMaximized);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    LoadSkin(kFallbackSkin);

    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName("MDIClient");
    m_pMdiArea->setBackground(QColor(128, 128, 128));
    setCentralWidget(m_pMdiArea);

    CreateStatusBar();
    CreateMenus();
    CreateToolBars();
    CreatePanes();
    LoadCommandBarState();
    ApplyPaneOptions();
    CreateModelessDialogs();
    MXSetFrameServices(this);
    MXAddDataSetObserver(this);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    MXRemoveDataSetObserver(this);
    if (&MXFrameServices() == this)
        MXSetFrameServices(nullptr);
    // The child frames talk to the frame while they go.
    for (QMdiSubWindow* child : m_pMdiArea->subWindowList())
        delete child;
    // The frame owns its dialogs, the parentless ones as well.
    for (const auto& [id, dialog] : m_mapDialog)
        if (dialog && !dialog->parent())
            delete dialog.data();
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(MX_ID_STATUS_BAR));
    auto addPane = [this, bar](int id, const QString& text, int stretch) {
        auto* pane = new QLabel(text, bar);
        pane->setObjectName(QString::number(id));
        bar->addWidget(pane, stretch);
        m_mapStatusPane[id] = pane;
        return pane;
    };
    addPane(MX_ID_STATUS_MESSAGE, QString(), 1);

    // The progress pane sits right after the message pane.
    m_wndProgress = new CEstProgressCtrl(bar);
    m_wndProgress->setObjectName(QString::number(MX_ID_INDICATOR_PROGRESS));
    m_wndProgress->setFixedWidth(100);
    bar->addWidget(m_wndProgress);
    m_wndProgress->SetRange(0, 5000);
    m_wndProgress->SetPos(0);
    m_wndProgress->SetStep(1);

    // The lock-key states are not known to a portable program: the indicators stay grey.
    for (const auto& [id, text] : {std::pair{MX_ID_INDICATOR_CAPS, "CAP"}, std::pair{MX_ID_INDICATOR_NUM, "NUM"},
                                   std::pair{MX_ID_INDICATOR_SCRL, "SCRL"}})
        addPane(id, QString::fromLatin1(text), 0)->setEnabled(false);
}

QAction* CMainFrame::MakeAction(int id, const char* text)
{
    auto it = m_mapAction.find(id);
    if (it != m_mapAction.end())
        return it->second;
    auto* action = new QAction(text ? QString::fromUtf8(text) : QString(), this);
    action->setObjectName(QString::number(id));
    // The keys belong to the accelerator store; the menu only shows their names.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_mapAction.emplace(id, action);
    return action;
}

QAction* CMainFrame::MenuAction(int id, const char* text)
{
    QAction* action = MakeAction(id, text);
    if (!text || action->text() == QString::fromUtf8(text))
        return action;
    // The command stands in another menu under a caption of its own: an action of its
    // own that runs the same command and follows its state.
    for (const auto& [twinId, twin] : m_twinActions)
        if (twinId == id && twin->text() == QString::fromUtf8(text))
            return twin;
    auto* twin = new QAction(QString::fromUtf8(text), this);
    twin->setObjectName(QString::number(id));
    connect(twin, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_twinActions.emplace(id, twin);
    return twin;
}

QMenu* CMainFrame::BuildMenu(const char* title, const MXMenuEntry* entries, std::size_t count)
{
    auto* menu = new QMenu(QString::fromUtf8(title), this);
    for (std::size_t i = 0; i < count; ++i) {
        const MXMenuEntry& entry = entries[i];
        if (entry.id == 0 && !entry.text)
            menu->addSeparator();
        else if (entry.id == 0)
            menu->addMenu(BuildMenu(entry.text, entry.children.data(), entry.children.size()));
        else
            menu->addAction(MenuAction(entry.id, entry.text));
    }
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    return menu;
}

void CMainFrame::CreateMenus()
{
    menuBar()->setObjectName("Menu Bar");
    for (const int menuId : {MX_IDR_MAINFRAME, MX_IDR_KARTOVIATYPE})
        for (const MXMenuDefinition& definition : MXFrameMenu(menuId))
            m_mapMenus[menuId].push_back(
                BuildMenu(definition.title, definition.entries.data(), definition.entries.size()));
    // The further recent-file entries follow the first in every menu that holds it.
    QAction* first = MakeAction(MX_ID_FILE_MRU, nullptr);
    for (const auto& [menuId, menus] : m_mapMenus)
        for (QMenu* menu : menus) {
            const QList<QAction*> actions = menu->actions();
            const qsizetype at = actions.indexOf(first);
            if (at < 0)
                continue;
            QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
            for (int id = MX_ID_FILE_MRU + 1; id <= MX_ID_FILE_MRU_LAST; ++id)
                menu->insertAction(before, MakeAction(id, nullptr));
        }
    m_recentFileList.ReadList();
    UpdateRecentFileMenu();
    ShowMenu(MX_IDR_MAINFRAME);
}

void CMainFrame::UpdateRecentFileMenu()
{
    const int nCount = m_recentFileList.GetSize();
    for (int id = MX_ID_FILE_MRU; id <= MX_ID_FILE_MRU_LAST; ++id) {
        QAction* action = CommandAction(id);
        const int nIndex = id - MX_ID_FILE_MRU;
        if (nIndex < nCount)
            action->setText(QString::fromStdString(m_recentFileList.MenuText(nIndex)));
        else if (id == MX_ID_FILE_MRU)
            action->setText(QString::fromUtf8(MXCommandMenuText(MX_ID_FILE_MRU)));
        action->setVisible(id == MX_ID_FILE_MRU || nIndex < nCount);
        action->setEnabled(nIndex < nCount);
    }
}

void CMainFrame::AddToRecentFileList(const std::string& path)
{
    m_recentFileList.Add(path);
    UpdateRecentFileMenu();
}

void CMainFrame::ShowMenu(int nMenuId)
{
    if (m_nMenuId == nMenuId)
        return;
    m_nMenuId = nMenuId;
    menuBar()->clear();
    for (QMenu* menu : m_mapMenus[nMenuId])
        menuBar()->addMenu(menu);
}

QWidget* CMainFrame::CreateActiveLayerControl(int id, QToolBar* bar)
{
    CXTPActiveLayerToolBar& builder = *m_pActiveLayerToolBar;
    switch (id) {
    case MX_ID_ACTIVE_LAYER: {
        QComboBox* combo = builder.CreateLayerCombo(bar);
        connect(combo, &QComboBox::activated, this, [this](int index) {
            m_pActiveLayerToolBar->OnLayerSelected(index);
            UpdateCommandUI();
        });
        return combo;
    }
    case MX_ID_FILL_COLOR:
        return builder.CreateFillColorPopup(bar);
    case MX_ID_LINE_COLOR:
        return builder.CreateLineColorPopup(bar);
    case MX_ID_LINE_STYLE: {
        QComboBox* combo = builder.CreateLineStyleCombo(bar);
        connect(combo, &QComboBox::activated, this,
                [this](int index) { m_pActiveLayerToolBar->OnLineStyleSelected(index); });
        return combo;
    }
    case MX_ID_LINE_WIDTH: {
        QComboBox* combo = builder.CreateWidthCombo(bar);
        connect(combo, &QComboBox::activated, this,
                [this](int index) { m_pActiveLayerToolBar->OnWidthSelected(index); });
        return combo;
    }
    default:
        return nullptr;
    }
}

void CMainFrame::CreateToolBars()
{
    m_pActiveLayerToolBar->SetCommandRouter([this](int id) { OnCommand(id); });
    bool bFirst = true;
    for (const MXToolBarDefinition& definition : MXFrameToolBars()) {
        if (definition.newRow && !bFirst)
            addToolBarBreak(Qt::TopToolBarArea);
        bFirst = false;
        auto* bar = new QToolBar(QString::fromLatin1(definition.title), this);
        bar->setObjectName(QString::number(definition.barId));
        bar->setIconSize(QSize(16, 16));
        for (const int id : definition.buttons) {
            if (id == 0) {
                bar->addSeparator();
            } else if (definition.barId == MX_BAR_ACTIVE_LAYER) {
                bar->addWidget(CreateActiveLayerControl(id, bar));
            } else {
                QAction* action = MakeAction(id, MXCommandMenuText(id));
                if (action->icon().isNull())
                    action->setIcon(CommandIcon(id));
                action->setToolTip(ToolTipText(MXCommandMenuText(id)));
                bar->addAction(action);
            }
        }
        if (definition.barId == MX_BAR_FILE)
            bar->toggleViewAction()->setEnabled(false); // "File" cannot be closed
        if (definition.barId == MX_BAR_ACTIVE_LAYER)
            m_pActiveLayerToolBar->pToolBar = bar;
        addToolBar(Qt::TopToolBarArea, bar);
        m_mapToolBar[definition.barId] = bar;
    }
}

void CMainFrame::CreatePanes()
{
    for (const PaneDefinition& definition : kPanes) {
        auto* pane = new QDockWidget(QString::fromUtf8(definition.title), this);
        pane->setObjectName(QString::number(definition.id));
        m_mapPane[definition.id] = pane;
        const int id = definition.id;
        // A pane gets its window when it is first shown.
        connect(pane, &QDockWidget::visibilityChanged, this, [this, id](bool bVisible) {
            if (bVisible)
                EnsurePaneWindow(id);
        });
    }
    addDockWidget(Qt::LeftDockWidgetArea, m_mapPane[MX_PANE_INDEX]);
    splitDockWidget(m_mapPane[MX_PANE_INDEX], m_mapPane[MX_PANE_LAYER], Qt::Vertical);
    addDockWidget(Qt::RightDockWidgetArea, m_mapPane[MX_PANE_ENTITY_INFO]);
    addDockWidget(Qt::BottomDockWidgetArea, m_mapPane[MX_PANE_COMMAND]);
    for (const PaneDefinition& definition : kPanes) {
        QDockWidget* pane = m_mapPane[definition.id];
        resizeDocks({pane}, {definition.width}, Qt::Horizontal);
        resizeDocks({pane}, {definition.height}, Qt::Vertical);
        pane->setVisible(definition.startsShown);
    }
}

QWidget* CMainFrame::EnsurePaneWindow(int nPaneId)
{
    QDockWidget* pane = Pane(nPaneId);
    if (!pane)
        return nullptr;
    if (pane->widget())
        return pane->widget();
    QWidget* window = nullptr;
    const auto it = PaneFactories().find(nPaneId);
    if (it != PaneFactories().end())
        window = it->second(*this);
    if (!window) {
        if (nPaneId == MX_PANE_COMMAND)
            window = new CMXCommandWindowPlaceholder;
        else
            window = new CMXPanePlaceholder;
    }
    pane->setWidget(window);
    return window;
}

void CMainFrame::CreateModelessDialogs()
{
    for (const int id : kDialogIds) {
        const MXDialogFactory* factory = MXFindModelessDialog(id);
        if (!factory)
            continue;
        QWidget* dialog = (*factory)(*this, this);
        if (!dialog)
            continue;
        dialog->setObjectName(QString::number(id));
        dialog->hide();
        // Where it opens, and whether it keeps a position of the operator's, is the keeper's
        // alone.
        MXKeepDialogPlace(dialog);
        m_mapDialog[id] = dialog;
    }
}

QWidget* CMainFrame::ModelessDialog(int nResourceId) const
{
    const auto it = m_mapDialog.find(nResourceId);
    return it == m_mapDialog.end() ? nullptr : it->second.data();
}

void CMainFrame::AdoptModelessDialog(int nResourceId, QWidget* dialog)
{
    QPointer<QWidget>& slot = m_mapDialog[nResourceId];
    if (slot && slot.data() != dialog)
        delete slot.data();
    slot = dialog;
    MXKeepDialogPlace(dialog);
}

void CMainFrame::HideModelessDialogs()
{
    for (const auto& [id, dialog] : m_mapDialog)
        if (dialog)
            dialog->hide();
}

QAction* CMainFrame::CommandAction(int id) const
{
    const auto it = m_mapAction.find(id);
    return it == m_mapAction.end() ? nullptr : it->second;
}

QToolBar* CMainFrame::ToolBar(int nBarId) const
{
    const auto it = m_mapToolBar.find(nBarId);
    return it == m_mapToolBar.end() ? nullptr : it->second;
}

QDockWidget* CMainFrame::Pane(int nPaneId) const
{
    const auto it = m_mapPane.find(nPaneId);
    return it == m_mapPane.end() ? nullptr : it->second;
}

QWidget* CMainFrame::PaneWindow(int nPaneId) const
{
    QDockWidget* pane = Pane(nPaneId);
    return pane ? pane->widget() : nullptr;
}

QLabel* CMainFrame::StatusPane(int nId) const
{
    const auto it = m_mapStatusPane.find(nId);
    return it == m_mapStatusPane.end() ? nullptr : it->second;
}

void CMainFrame::AttachShortcutManager(CMXShortcutManager* pShortcuts)
{
    if (pShortcuts)
        connect(pShortcuts, &CMXShortcutManager::CommandTriggered, this, &CMainFrame::OnCommand, Qt::UniqueConnection);
}

// Frame services.

void CMainFrame::SetProgressRange(int lower, int upper)
{
    m_wndProgress->SetRange(lower, upper);
}

void CMainFrame::SetProgressPos(int position)
{
    m_wndProgress->SetPos(position);
}

void CMainFrame::SetProgressStep(int step)
{
    m_wndProgress->SetStep(step);
}

void CMainFrame::StepProgress()
{
    m_wndProgress->StepIt();
}

void CMainFrame::SetStatusText(const std::string& text)
{
    QLabel* pane = StatusPane(MX_ID_STATUS_MESSAGE);
    pane->setText(QString::fromStdString(text));
    statusBar()->repaint();
}

void CMainFrame::AddCommandMessage(const std::string& text, int kind)
{
    std::string line;
    if (kind == MX_COMMAND_INFO)
        line = " :";
    else if (kind == MX_COMMAND_ERROR)
        line = "[Error] ";
    line += text;
    if (auto* window = dynamic_cast<IMXCommandWindow*>(EnsurePaneWindow(MX_PANE_COMMAND)))
        window->PrintMessage(line);
}

std::intptr_t CMainFrame::HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Text and values behind a pointer are copied before anything else runs.
    const auto text = [](std::uintptr_t pointer) {
        const char* p = reinterpret_cast<const char*>(pointer);
        return p ? std::string(p) : std::string();
    };
    CKartoviaDoc* document = GetActiveDocument();
    auto address = [](auto* object) { return reinterpret_cast<std::intptr_t>(object); };
    switch (id) {
    case UWM_MX_REDRAW_VIEW:
        if (!m_pDocument)
            return 0;
        ForwardToView(FirstView(), UWM_MX_REFRESH_VIEW, wParam, lParam);
        return 1;
    case UWM_MX_REDRAW_INDEX:
        RequestIndexRedraw(wParam != 0);
        return 0;
    case UWM_MX_SYNC_ACTIVE_LAYER:
        if (CMXVectorEngine* active = document ? document->GetActiveVectorEngine() : nullptr)
            m_pActiveLayerToolBar->Synchronize(MX_ATTR_LAYER, active->m_nActiveLayerId, active->m_crLineColor,
                                               active->m_crFillColor, active->m_nLineType, active->m_nLineWidth);
        return 0;
    case UWM_MX_SET_DRAW_ATTRIBUTE:
        return SetDrawAttribute(static_cast<int>(wParam), lParam) ? 1 : 0;
    case UWM_MX_IMPORT_GPS_LOG:
        ImportGpsLog();
        return 0;
    case UWM_MX_DATA_SET_ACTIVATED:
        OnDataSetActivated(reinterpret_cast<CMXVectorEngine*>(wParam));
        return 0;
    case UWM_MX_REFRESH_FILE_SET:
        if (document)
            SetMapFileSet(&document->GetMapFileSet());
        return 0;
    case UWM_MX_COMMAND_MESSAGE:
        AddCommandMessage(text(wParam), static_cast<int>(lParam));
        return 0;
    case UWM_MX_UPDATE_LAYER_CONTROLS:
        UpdateLayerControls(reinterpret_cast<const CMXUserLayerList*>(wParam), static_cast<int>(lParam));
        return 0;
    case UWM_MX_COMMAND_PROMPT:
        ShowCommandPrompt(static_cast<int>(wParam));
        return 0;
    case UWM_MX_SET_LAST_POINT:
        if (const auto* p = reinterpret_cast<const CMXVertex*>(wParam)) {
            const CMXVertex point = *p;
            for (IMXFrameClient* client : Clients())
                client->OnLastPoint(point);
        }
        return 0;
    case UWM_MX_UPDATE_SYMBOL_DIALOGS:
        UpdateSymbolDialogs(reinterpret_cast<CMXVectorEngine*>(wParam));
        return 0;
    case UWM_MX_REFILL_LAYER_LISTS:
        RefillLayerLists(reinterpret_cast<CMXVectorEngine*>(wParam));
        return 0;
    case UWM_MX_SYNC_TOOLBAR:
        if (const auto* p = reinterpret_cast<const std::intptr_t*>(lParam)) {
            const std::intptr_t values[5] = {p[0], p[1], p[2], p[3], p[4]};
            m_pActiveLayerToolBar->Synchronize(
                static_cast<int>(wParam), static_cast<int>(values[0]), static_cast<std::uint32_t>(values[1]),
                static_cast<std::uint32_t>(values[2]), static_cast<int>(values[3]), static_cast<int>(values[4]));
        }
        return 0;
    case UWM_MX_GET_ACTIVE_DATA_SET:
        return document ? address(document->GetActiveVectorEngine()) : 0;
    case UWM_MX_FIND_DATA_SET_BY_PATH:
        return document ? address(document->GetMapFileSet().FindByPath(text(wParam))) : 0;
    case UWM_MX_GET_SELECT:
        return document ? address(&document->GetSelect()) : 0;
    case UWM_MX_GET_UNDO_MANAGER:
        return document ? address(&document->GetUndoManager()) : 0;
    case UWM_MX_GET_DATA_SET:
        return document ? address(document->GetMapFileSet().FindById(static_cast<short>(wParam & 0xFFFF))) : 0;
    case UWM_MX_MAILSLOT_COMMAND:
    case UWM_MX_START_SYMBOL_PICK:
    // The input option dialogs talk to the active view.
    case UWM_MX_SET_CIRCLE_KIND:
    case UWM_MX_TOOL_DIALOG_CLOSED:
    case UWM_MX_RESTART_SELECTION:
    case UWM_MX_RESET_INPUT_FEEDBACK:
    case UWM_MX_REFRESH_VIEW:
    // The edit, change and hole-polygon tools' dialogs apply their values through it.
    case UWM_MX_SET_ROTATE_KIND:
    case UWM_MX_RESET_EDIT_FEEDBACK:
    case UWM_MX_APPLY_ENTITY_INFO:
    case UWM_MX_APPLY_TEXT_INFO:
    case UWM_MX_MAKE_HOLE_POLYGON:
    // The line-closing dialog runs its tool.
    case UWM_MX_RUN_LINE_CLOSING:
    // The polygon-making dialog runs its tool.
    case UWM_MX_MAKE_POLYGON:
    // The cut/fill dialog switches between fill and cut.
    case UWM_MX_START_CUT_FILL:
    // The area dialog switches between rectangle and polygon.
    case UWM_MX_SET_AREA_KIND:
    // The Feature Information dialog's Update writes through the view's tool.
    case UWM_MX_FEATURE_INFO_UPDATE:
        return ForwardToView(ActiveView(), id, wParam, lParam);
    case UWM_MX_GET_CLASSIFY_RESULT_DLG:
        return address(ModelessDialog(kClassifyResultDialog));
    case UWM_MX_TRANSFORM_COORDINATES:
        TransformCoordinates(static_cast<int>(wParam));
        return 0;
    case UWM_MX_PROGRESS_SET_RANGE:
        SetProgressRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case UWM_MX_PROGRESS_SET_POS:
        SetProgressPos(static_cast<int>(wParam & 0xFFFF));
        return 0;
    case UWM_MX_PROGRESS_SET_STEP:
        SetProgressStep(static_cast<int>(wParam));
        return 0;
    case UWM_MX_PROGRESS_STEP:
        StepProgress();
        return 0;
    case UWM_MX_WRITE_LOG:
        WriteLog(text(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case UWM_MX_RESET_ENTITY_INFO:
        if (IMXFrameClient* pane = PaneClient(MX_PANE_ENTITY_INFO))
            pane->OnResetEntityInfo();
        return 0;
    case UWM_MX_SET_STATUS_TEXT:
        SetStatusText(text(wParam));
        return 0;
    default:
        return 0;
    }
}

// Commands.

void CMainFrame::OnCommand(int id)
{
    // A key may name a command whose menu item is greyed.
    if (MXIsCommandNotBuilt(id))
        return;
    // The frame's own commands too: New, Open and Exit close the map, the others read it.
    if (RefuseWhileMerging())
        return;
    CChildFrame* child = ActiveChildFrame();
    bool bHandled = false;
    if (child && !IsFrameCommand(id))
        if (auto* view = dynamic_cast<IMXCommandTarget*>(child->View()))
            bHandled = view->OnCommand(id);
    if (!bHandled && child)
        bHandled = child->OnCommand(id);
    if (!bHandled)
        HandleFrameCommand(id);
    UpdateCommandUI();
}

bool CMainFrame::RefuseWhileMerging()
{
    if (!m_pDocument || !m_pDocument->GetMapFileSet().IsWriteHeld())
        return false;
    AddCommandMessage(MX_MERGE_HOLD_MESSAGE, MX_COMMAND_INFO);
    return true;
}

bool CMainFrame::OnFrameCommand(int id)
{
    if (RefuseWhileMerging())
        return true;
    const bool bHandled = HandleFrameCommand(id);
    UpdateCommandUI();
    return bHandled;
}

bool CMainFrame::HandleFrameCommand(int id)
{
    switch (id) {
    case MX_ID_FILE_NEW:
        OnFileNew();
        return true;
    case MX_ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case MX_ID_FILE_MRU:
    case MX_ID_FILE_MRU + 1:
    case MX_ID_FILE_MRU + 2:
    case MX_ID_FILE_MRU_LAST:
        OnOpenRecentFile(id);
        return true;
    case MX_ID_WINDOW_NEW:
        OnNewWindow();
        return true;
    case MX_ID_REDRAW:
        HandleUserMessage(UWM_MX_REDRAW_VIEW, 1, 0);
        return true;
    case MX_ID_HELP: {
        const QString help = QCoreApplication::applicationDirPath() + QStringLiteral("/Help/Kartovia.chm");
        if (!QFileInfo::exists(help) || !QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
            MXMessageBox("도움말을 사용할 수 없습니다.\n" + help.toStdString() + " 파일을 열 수 없습니다.",
                         std::string(), MXPromptIcon::Information);
        return true;
    }
    case 30901:
        OnSettings();
        return true;
    case 33148: {
        CMXTableTransformDlg dialog;
        dialog.DoModal();
        return true;
    }
    case 33077:
        OnMultiConvert();
        return true;
    case MX_ID_QA10:
    case MX_ID_QA20: {
        CFrameQADocument document(*this);
        if (id == MX_ID_QA20)
            QARunQA20Command(this, &document);
        else
            QARunQA10Command(this, &document);
        return true;
    }
    case MX_ID_FWD_TRANSFORM_NO_MAP: {
        // The copy opens its own connections: no map and no framework connection needed.
        CMXFWDTransDlg dialog(this);
        dialog.DoModal();
        return true;
    }
    case 33194: {
        AddCommandMessage(":표준 코드 변환기를 실행합니다.", MX_COMMAND_INFO);
        CMXCodeConvertDlg dialog(this);
        dialog.DoModal();
        return true;
    }
    case MX_ID_APP_ABOUT: {
        CMXAboutDlg dialog(this);
        dialog.exec();
        return true;
    }
    case MX_ID_APP_EXIT:
        close();
        return true;
    case MX_ID_VIEW_TOOLBAR: {
        const bool bShow = !ToolBar(MX_BAR_EDIT)->isVisible();
        for (const auto& [barId, bar] : m_mapToolBar)
            if (barId != MX_BAR_FILE)
                bar->setVisible(bShow);
        return true;
    }
    case MX_ID_VIEW_INDEX:
        TogglePane(MX_PANE_INDEX);
        return true;
    case MX_ID_VIEW_COMMAND:
        TogglePane(MX_PANE_COMMAND);
        return true;
    case MX_ID_VIEW_LAYER:
        TogglePane(MX_PANE_LAYER);
        return true;
    case MX_ID_VIEW_ENTITY_INFO:
        TogglePane(MX_PANE_ENTITY_INFO);
        return true;
    case MX_ID_PANE_CLOSE_BUTTON:
        TogglePaneOption(MX_PANE_NO_CLOSE_BUTTON);
        return true;
    case MX_ID_PANE_HIDE_BUTTON:
        TogglePaneOption(MX_PANE_NO_HIDE_BUTTON);
        return true;
    case MX_ID_PANE_MENU_BUTTON:
        TogglePaneOption(MX_PANE_MENU_BUTTON);
        return true;
    case MX_ID_PANE_MAXIMIZE_BUTTON:
        ToggleMaximizeButton();
        return true;
    case MX_ID_SKIN_OFFICE2007:
    case MX_ID_SKIN_VISTA:
    case MX_ID_SKIN_WINXP:
        LoadSkin(kSkinFiles[id - MX_ID_SKIN_OFFICE2007]);
        return true;
    default:
        return false;
    }
}

void CMainFrame::UpdateCommandUI()
{
    // The views answer from the map, which a merge is writing: the commands keep their
    // states, and are refused meanwhile anyway.
    if (m_pDocument && m_pDocument->GetMapFileSet().IsWriteHeld())
        return;
    CChildFrame* child = ActiveChildFrame();
    // A map window being closed has let its document go already: its view must not be asked.
    auto* view = child && child->GetDocument() ? dynamic_cast<IMXCommandTarget*>(child->View()) : nullptr;
    for (const auto& [id, action] : m_mapAction) {
        bool bEnabled = true;
        bool bChecked = false;
        bool bCheckable = true;
        switch (id) {
        case MX_ID_VIEW_TOOLBAR:
            bChecked = ToolBar(MX_BAR_EDIT)->isVisible();
            break;
        case MX_ID_VIEW_INDEX:
        case MX_ID_VIEW_COMMAND:
        case MX_ID_VIEW_LAYER:
        case MX_ID_VIEW_ENTITY_INFO: {
            static const std::map<int, int> panes = {{MX_ID_VIEW_INDEX, MX_PANE_INDEX},
                                                     {MX_ID_VIEW_COMMAND, MX_PANE_COMMAND},
                                                     {MX_ID_VIEW_LAYER, MX_PANE_LAYER},
                                                     {MX_ID_VIEW_ENTITY_INFO, MX_PANE_ENTITY_INFO}};
            bChecked = IsPaneShown(panes.at(id));
            break;
        }
        case MX_ID_PANE_CLOSE_BUTTON:
            bChecked = !(m_nPaneOptions & MX_PANE_NO_CLOSE_BUTTON);
            break;
        case MX_ID_PANE_HIDE_BUTTON:
            bChecked = !(m_nPaneOptions & MX_PANE_NO_HIDE_BUTTON);
            break;
        case MX_ID_PANE_MENU_BUTTON:
            bChecked = (m_nPaneOptions & MX_PANE_MENU_BUTTON) != 0;
            break;
        case MX_ID_PANE_MAXIMIZE_BUTTON:
            bChecked = m_bShowMaximize;
            break;
        case MX_ID_SKIN_OFFICE2007:
        case MX_ID_SKIN_VISTA:
        case MX_ID_SKIN_WINXP:
            bChecked = m_nSkinIndex == id - MX_ID_SKIN_OFFICE2007;
            break;
        case MX_ID_FILE_MRU:
        case MX_ID_FILE_MRU + 1:
        case MX_ID_FILE_MRU + 2:
        case MX_ID_FILE_MRU_LAST:
            bEnabled = id - MX_ID_FILE_MRU < m_recentFileList.GetSize();
            bCheckable = false;
            break;
        case MX_ID_DB_DISCONNECT:
            // Enabled whenever a data set of the open map has a store connected.
            bEnabled = m_pDocument && m_pDocument->GetDBEngines().GetSize() > 0;
            bCheckable = false;
            break;
        case MX_ID_APP_ABOUT:
            // The menu resource's Korean text is replaced whenever the menu is brought up to date.
            action->setText(QStringLiteral("&About Kartovia..."));
            bCheckable = false;
            break;
        default:
            bCheckable = false;
            // The map's commands need a map window.
            bEnabled = IsFrameCommand(id) || m_nChildCount > 0;
            break;
        }
        if (view && !IsFrameCommand(id) && view->OnUpdateCommand(id, bEnabled, bChecked))
            bCheckable = true;
        if (MXIsCommandNotBuilt(id))
            bEnabled = false;
        // Only a checked command shows a mark; the others look like plain commands.
        const auto [first, last] = m_twinActions.equal_range(id);
        std::vector<QAction*> shown{action};
        for (auto it = first; it != last; ++it)
            shown.push_back(it->second);
        for (QAction* each : shown) {
            each->setCheckable(bCheckable && bChecked);
            each->setChecked(bCheckable && bChecked);
            each->setEnabled(bEnabled);
        }
    }
}

// Panes.

bool CMainFrame::IsPaneShown(int nPaneId) const
{
    QDockWidget* pane = Pane(nPaneId);
    return pane && pane->widget() && !pane->isHidden();
}

void CMainFrame::TogglePane(int nPaneId)
{
    QDockWidget* pane = Pane(nPaneId);
    if (!pane)
        return;
    if (pane->isHidden()) {
        pane->show();
        pane->raise();
        EnsurePaneWindow(nPaneId);
    } else {
        pane->hide();
    }
    UpdateCommandUI();
}

void CMainFrame::TogglePaneOption(int nOption)
{
    m_nPaneOptions ^= nOption;
    ApplyPaneOptions();
    UpdateCommandUI();
}

void CMainFrame::ToggleMaximizeButton()
{
    m_bShowMaximize = !m_bShowMaximize;
    ApplyPaneOptions();
    UpdateCommandUI();
}

void CMainFrame::ApplyPaneOptions()
{
    // A pane's title bar offers closing and floating; the maximize and menu buttons
    // have no counterpart there and are kept as settings only.
    for (const auto& [id, pane] : m_mapPane) {
        QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
        if (!(m_nPaneOptions & MX_PANE_NO_CLOSE_BUTTON))
            features |= QDockWidget::DockWidgetClosable;
        if (!(m_nPaneOptions & MX_PANE_NO_HIDE_BUTTON))
            features |= QDockWidget::DockWidgetFloatable;
        pane->setFeatures(features);
    }
}

// Skins.

bool CMainFrame::ApplySkin(const std::string& fileName)
{
    const auto it = SkinStyles().find(fileName);
    if (it == SkinStyles().end())
        return false;
    QStyle* style = QStyleFactory::create(QString::fromStdString(it->second.styleKey));
    if (!style)
        return false;
    QApplication::setStyle(style);
    QPalette palette = style->standardPalette();
    palette.setColor(QPalette::Highlight, QColor::fromRgb(it->second.accent));
    QApplication::setPalette(palette);
    for (int i = 0; i < static_cast<int>(std::size(kSkinFiles)); ++i)
        if (fileName == kSkinFiles[i])
            m_nSkinIndex = i;
    return true;
}

bool CMainFrame::LoadSkin(const std::string& fileName)
{
    if (ApplySkin(fileName))
        return true;
    MXMessageBox("스킨 파일이 존재 하지 않습니다.");
    // The fallback is tried once: a missing fallback ends here.
    if (fileName == kFallbackSkin)
        return false;
    if (ApplySkin(kFallbackSkin))
        return true;
    MXMessageBox("스킨 파일이 존재 하지 않습니다.");
    return false;
}

// State.

void CMainFrame::SaveCommandBarState() const
{
    MXProfile::WriteProfileString(kStateSection, kLayoutValue, saveState().toBase64().toStdString());
    MXProfile::WriteProfileInt(kStateSection, kPaneOptionsValue, m_nPaneOptions);
    MXProfile::WriteProfileInt(kStateSection, kMaximizeValue, m_bShowMaximize ? 1 : 0);
}

bool CMainFrame::LoadCommandBarState()
{
    if (!MXProfile::HasProfileValue(kStateSection, kLayoutValue))
        return false;
    m_nPaneOptions = MXProfile::GetProfileInt(kStateSection, kPaneOptionsValue, MX_PANE_MENU_BUTTON) &
                     (MX_PANE_NO_CLOSE_BUTTON | MX_PANE_NO_HIDE_BUTTON | MX_PANE_MENU_BUTTON);
    m_bShowMaximize = MXProfile::GetProfileInt(kStateSection, kMaximizeValue, 1) != 0;
    ApplyPaneOptions();
    const std::string stored = MXProfile::GetProfileString(kStateSection, kLayoutValue);
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(stored), QByteArray::AbortOnBase64DecodingErrors);
    const bool bRestored = decoded && restoreState(*decoded);
    for (const auto& [id, pane] : m_mapPane)
        if (!pane->isHidden())
            EnsurePaneWindow(id);
    UpdateCommandUI();
    return bRestored;
}

// Map windows.

CChildFrame* CMainFrame::CreateChildFrame(CKartoviaDoc* pDocument)
{
    const bool bFirst = ActiveChildFrame() == nullptr;
    auto* child = new CChildFrame(*this, pDocument);
    m_pMdiArea->addSubWindow(child);
    MXKeepMapWindowRoomy(*m_pMdiArea, *child);
    // A second window on the same document waits hidden until it is shown.
    if (bFirst)
        child->showMaximized();
    UpdateChildCaptions();
    return child;
}

std::vector<CChildFrame*> CMainFrame::ChildFrames() const
{
    std::vector<CChildFrame*> children;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<CChildFrame*>(window))
            children.push_back(child);
    return children;
}

CChildFrame* CMainFrame::ActiveChildFrame() const
{
    if (auto* child = qobject_cast<CChildFrame*>(m_pMdiArea->activeSubWindow()))
        return child;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(window))
            return child;
    return nullptr;
}

void CMainFrame::OnChildFrameCreated()
{
    if (m_nChildCount == 0)
        EnableActiveLayerToolBar(true);
    ++m_nChildCount;
    ShowMenu(MX_IDR_KARTOVIATYPE);
    UpdateCommandUI();
}

void CMainFrame::OnChildFrameClosed()
{
    if (m_nChildCount > 0)
        --m_nChildCount;
    if (m_nChildCount == 0) {
        EnableActiveLayerToolBar(false);
        HideModelessDialogs();
        ShowMenu(MX_IDR_MAINFRAME);
    }
    // The windows left lose their numbers once the window going has left the area.
    QTimer::singleShot(0, this, [this] { UpdateChildCaptions(); });
    UpdateCommandUI();
}

void CMainFrame::EnableActiveLayerToolBar(bool bEnable)
{
    m_pActiveLayerToolBar->EnableControls(bEnable);
}

bool CMainFrame::LoadElevationLegend()
{
    CMXLegendTable& legend = ElevationLegend();
    if (legend.GetCount() > 0)
        return true;
    // Without a table of the operator's the program's own legend serves; it is written out
    // first, so that the operator can edit it like any other.
    const std::string legendPath = MXAppSettings().LegendTablePath.value_or(MXReferenceLegendTablePath());
    if (legendPath == MXReferenceLegendTablePath() && !MXEnsureReferenceLegendTable(legendPath))
        return false;
    legend.Load(legendPath);
    return legend.GetCount() > 0;
}

bool CMainFrame::OpenElevationGrid(const std::string& path)
{
    CSDM& model = ElevationModel();
    if (model.m_bLoaded)
        model.Init();
    if (!LoadElevationLegend())
        return false;
    if (model.SDMOpen(path.c_str()) == MX_SDM_NOT_A_GRID) {
        MXMessageBox("올바른 형식의 파일이 아닙니다.");
        model.Init();
        return false;
    }
    OnCommand(MX_ID_REDRAW);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The program does not end under a merge: the map it writes would go half written.
    if (RefuseWhileMerging()) {
        m_bCloseRefused = true;
        event->ignore();
        return;
    }
    // The save questions come once, here; the document then closes without asking.
    if (!m_bClosingApplication) {
        if (QueryCloseDocument() != 1) {
            m_bCloseRefused = true;
            event->ignore();
            return;
        }
        m_bClosingApplication = true;
    }
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    CloseAllDocuments();
    MXSaveWindowPlacement(this);
    SaveCommandBarState();
    DestroyModelessDialogs();
    event->accept();
}

// The document.

CKartoviaDoc* CMainFrame::GetActiveDocument() const
{
    CChildFrame* child = ActiveChildFrame();
    return child ? child->GetDocument() : nullptr;
}

QWidget* CMainFrame::ActiveMapView() const
{
    CChildFrame* child = ActiveChildFrame();
    return child ? child->View() : nullptr;
}

IMXMapDocument* CMainFrame::ActiveMapDocument() const
{
    return GetActiveDocument();
}

bool CMainFrame::OpenDocumentFile(const std::string& requested)
{
    // A map named relative to the folder the program started in keeps naming it from any
    // folder: the document, its title and the Recent list hold the whole path.
    const std::string path = MXAbsolutePath(requested);
    // The mode serves this one open: a later open that does not set it (a file from
    // the command line or the shell) must never replace an existing map by a new one.
    const int nOpenMode = m_nOpenMode;
    m_nOpenMode = 0;
    // A map of the open document opened again is closed first, with its save question:
    // read before that save, it would show the files as they were and a later save would
    // write back over what that save wrote.
    if (m_pDocument && DocumentHoldsFile(*m_pDocument, path) && !CloseAllDocuments()) {
        AddCommandMessage(path + " 파일을 다시 열지 않았습니다. 열려 있는 지도를 닫지 않았습니다.", MX_COMMAND_INFO);
        return false;
    }
    // The file is read before the open map is closed: a file that cannot be read
    // leaves the open map as it was.
    auto document = std::make_unique<CKartoviaDoc>(this);
    if (!document->ReadDocument(path, nOpenMode)) {
        document.reset();
        GiveBackFreeMemoryLater(this);
        UpdateCommandUI();
        return false;
    }
    if (m_pDocument && !CloseAllDocuments()) {
        // The save question was cancelled or the save did not happen: the map stays open.
        const CMXVectorEngine* open = m_pDocument ? m_pDocument->GetActiveVectorEngine() : nullptr;
        AddCommandMessage(path + " 파일을 열지 않았습니다. 열려 있는 지도" +
                              (open ? " " + open->m_pszFilePath : std::string()) + "을(를) 닫지 않았습니다.",
                          MX_COMMAND_INFO);
        return false;
    }
    m_pDocument = std::move(document);
    // A map opened again while it was open passes from the closed document to this one.
    m_pDocument->GetMapFileSet().TakeHeldMaps();
    CChildFrame* child = CreateChildFrame(m_pDocument.get());
    if (!m_pDocument->ShowDocument()) {
        child->DetachDocument();
        delete child;
        m_pDocument.reset();
        SetMapFileSet(nullptr);
        ForgetDocumentLayers();
        UpdateCommandUI();
        return false;
    }
    // The document keeps the name it was opened by; the list takes it once it is open.
    AddToRecentFileList(path);
    UpdateCommandUI();
    return true;
}

// The conversion works on maps of its own: the open map is closed first and opened
// again afterwards.
void CMainFrame::OnMultiConvert()
{
    std::string reopen;
    if (m_pDocument && m_pDocument->GetMapFileSet().GetCount() > 0) {
        if (MXPrompt("현재파일을 닫습니다.\n\n 확인을 하시면 계속 진행됩니다.", MXPromptButtons::OkCancel,
                     MXPromptAnswer::Ok, "Multi File Import/Export", MXPromptIcon::Information) != MXPromptAnswer::Ok)
            return;
        if (const CMXVectorEngine* active = m_pDocument->GetMapFileSet().GetActive())
            reopen = active->m_pszFilePath;
    }
    if (!CloseAllDocuments())
        return;
    {
        // Owned by the main window: it stays in front of it and the program's windows go
        // with it.
        CMXMultiConvertDlg dialog(this);
        dialog.DoModal();
    }
    if (!reopen.empty())
        OpenDocumentFile(reopen);
}

bool CMainFrame::CloseAllDocuments(CChildFrame* pClosing)
{
    if (!m_pDocument)
        return true;
    if (RefuseWhileMerging() || !m_pDocument->OnCloseDocument())
        return false;
    // The operator has decided about the changes: the autosave copy is of no more use.
    m_pDocument->RemoveAutosaveFile();
    // The images shown under the map go with it (asking about unsaved georeferencing).
    m_pImgEngine->UnloadAll();
    // The windows go before the document their views point into.
    for (CChildFrame* child : ChildFrames()) {
        if (child->GetDocument() != m_pDocument.get())
            continue;
        child->DetachDocument();
        if (child != pClosing)
            delete child;
    }
    m_pDocument.reset();
    ForgetDocumentLayers();
    // The elevation model belongs to the map that was open.
    if (m_pElevationLegend->GetCount() > 0)
        m_pElevationLegend->RemoveAll();
    if (m_pElevationModel->m_bLoaded)
        m_pElevationModel->Init();
    // When the program ends, its end gives everything back.
    if (!m_bClosingApplication)
        GiveBackFreeMemoryLater(this);
    UpdateCommandUI();
    return true;
}

void CMainFrame::ForgetDocumentLayers()
{
    m_pActiveLayer = nullptr;
    m_pActiveLayerToolBar->FillLayers(nullptr);
    m_pActiveLayerToolBar->pActiveLayer = nullptr;
}

// Services.

std::vector<IMXFrameClient*> CMainFrame::Clients() const
{
    std::vector<IMXFrameClient*> clients;
    for (const auto& [id, pane] : m_mapPane)
        if (auto* client = dynamic_cast<IMXFrameClient*>(pane->widget()))
            clients.push_back(client);
    for (const auto& [id, dialog] : m_mapDialog)
        if (auto* client = dynamic_cast<IMXFrameClient*>(dialog.data()))
            clients.push_back(client);
    // Docking bars that later parts add to the frame besides its four panes.
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (dock->objectName() == "LayerBar")
            if (auto* client = dynamic_cast<IMXFrameClient*>(dock->widget()))
                clients.push_back(client);
    return clients;
}

IMXFrameClient* CMainFrame::PaneClient(int nPaneId) const
{
    return dynamic_cast<IMXFrameClient*>(PaneWindow(nPaneId));
}

QWidget* CMainFrame::FirstView() const
{
    if (!m_pDocument)
        return nullptr;
    const std::vector<QWidget*> views = m_pDocument->Views();
    return views.empty() ? nullptr : views.front();
}

QWidget* CMainFrame::ActiveView() const
{
    CChildFrame* child = ActiveChildFrame();
    return child ? child->View() : nullptr;
}

std::intptr_t CMainFrame::ForwardToView(QWidget* view, int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto* target = dynamic_cast<IMXUserMessageTarget*>(view);
    return target ? target->HandleUserMessage(id, wParam, lParam) : 0;
}

void CMainFrame::UpdateLayerControls(const CMXUserLayerList* pUserLayers, int nMode)
{
    if (!pUserLayers)
        return;
    const std::vector<IMXFrameClient*> clients = Clients();
    for (IMXFrameClient* client : clients)
        client->RebuildLayers(pUserLayers);
    if (nMode == 1)
        return;
    m_pActiveLayerToolBar->FillLayers(pUserLayers);
    for (IMXFrameClient* client : clients)
        client->RefillLayerLists(pUserLayers);
    // A refilled layer list shows its first layer: the active layer is shown again.
    CMXVectorEngine* active = m_pDocument ? m_pDocument->GetActiveVectorEngine() : nullptr;
    if (active && pUserLayers == &active->m_mxUserLayerList)
        if (CMXSystemLayer* layer = active->FindSystemLayerById(active->m_nActiveLayerId))
            SetActiveLayer(layer);
}

void CMainFrame::RefillLayerLists(CMXVectorEngine* pDataSet)
{
    if (!pDataSet)
        return;
    m_pActiveLayerToolBar->FillLayers(&pDataSet->m_mxUserLayerList);
    for (IMXFrameClient* client : Clients())
        client->RefillLayerLists(&pDataSet->m_mxUserLayerList);
}

void CMainFrame::SetActiveLayer(CMXSystemLayer* pLayer)
{
    m_pActiveLayer = pLayer;
    if (pLayer)
        m_pActiveLayerToolBar->Synchronize(MX_ATTR_LAYER, pLayer->m_nLayerId, pLayer->m_crLineColor,
                                           pLayer->m_crFillColor, pLayer->m_nLineType, pLayer->m_nLineWidth);
}

void CMainFrame::ClearDocumentControls()
{
    for (IMXFrameClient* client : Clients())
        client->OnDocumentCleared();
}

void CMainFrame::UpdateSymbolDialogs(CMXVectorEngine* pDataSet)
{
    if (!pDataSet)
        return;
    for (IMXFrameClient* client : Clients())
        client->OnSymbolsChanged(pDataSet);
}

void CMainFrame::SetMapFileSet(CMXMapFileSet* pMapFileSet)
{
    m_pMapFileSet = pMapFileSet;
    for (IMXFrameClient* client : Clients())
        client->OnMapFileSetChanged(pMapFileSet);
    UpdateTitle();
}

CMXVectorEngine* CMainFrame::GetActiveVectorEngine() const
{
    return m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
}

void CMainFrame::UpdateChildCaptions()
{
    const std::vector<CChildFrame*> children = ChildFrames();
    for (CChildFrame* child : children) {
        CKartoviaDoc* document = child->GetDocument();
        CMXVectorEngine* active = document ? document->GetActiveVectorEngine() : nullptr;
        if (!active)
            continue;
        // A map with unsaved changes carries a mark after its name; several windows of one
        // map are told apart by their number (":1", ":2"), in the order they were opened.
        QString caption = QString::fromStdString(CMXCommonUtil::GetPathPart(active->m_pszFilePath, 0x0011));
        int nNumber = 0;
        int nWindows = 0;
        for (CChildFrame* other : children)
            if (other->GetDocument() == document) {
                ++nWindows;
                if (other == child)
                    nNumber = nWindows;
            }
        if (nWindows > 1)
            caption += QStringLiteral(":%1").arg(nNumber);
        if (!document->GetMapFileSet().HeldElsewhereBy(*active).empty())
            caption += QStringLiteral(" [읽기 전용]");
        if (document->IsModified())
            caption += QStringLiteral(" *");
        if (child->windowTitle() != caption)
            child->setWindowTitle(caption);
    }
}

bool CMainFrame::HasOpenStore(const CMXVectorEngine& dataSet) const
{
    if (!m_pDocument || &m_pDocument->GetMapFileSet() != m_pMapFileSet)
        return false;
    const CMXDBEngine* engine = m_pDocument->GetDBEngines().FindByDataSetId(dataSet.m_nDataSetId);
    return engine && engine->IsOpen();
}

void CMainFrame::UpdateTitle()
{
    std::string title = g_szMainWindowTitle;
    const CMXVectorEngine* active = GetActiveVectorEngine();
    // Only a store the map works with is named: a description left by a store that
    // could not be opened is no store.
    if (active && !active->m_pszDescription.empty() && HasOpenStore(*active)) {
        const std::string store = active->m_pszDescription.substr(0, active->m_pszDescription.find(';'));
        title += " [DB : " + CMXCommonUtil::GetPathPart(store, 0x0011) + "]";
    }
    setWindowTitle(QString::fromStdString(title));
    UpdateChildCaptions();
}

bool CMainFrame::IsWhiteBackground() const
{
    return MXAppSettings().m_bWhiteBackground == 1;
}

void CMainFrame::SetWhiteBackground(bool bWhite)
{
    MXAppSettings().m_bWhiteBackground = bWhite ? 1 : 0;
    if (QDockWidget* index = Pane(MX_PANE_INDEX); index && !index->isHidden())
        RequestIndexRedraw(true);
}

void CMainFrame::ShowCommandPrompt(int nPrompt)
{
    static const struct
    {
        const char* text;
        int kind;
    } prompts[] = {{"원본개체를 선택하여 주십시요.", MX_COMMAND_INFO},
                   {"대상위치를 정하세요.", MX_COMMAND_INFO},
                   {"실행할 수 없는 개체를 선택하셨습니다!", MX_COMMAND_ERROR},
                   {"기준개체를 선택하여 주십시요.", MX_COMMAND_INFO},
                   {"맞으면 L-Button을 Click 합니다.", MX_COMMAND_INFO},
                   {"선택하신 Select Mode로 명령을 실행할 수 없습니다.", MX_COMMAND_ERROR},
                   {"Break 할 시작점을 선택해 주십시오.", MX_COMMAND_INFO},
                   {"Break 할 끝점을 선택해 주십시오.", MX_COMMAND_INFO}};
    if (nPrompt < 1 || nPrompt > static_cast<int>(std::size(prompts)))
        return;
    AddCommandMessage(prompts[nPrompt - 1].text, prompts[nPrompt - 1].kind);
}

void CMainFrame::OnDataSetActivated(CMXVectorEngine* pDataSet)
{
    if (!pDataSet)
        return;
    if (m_pDocument) {
        // The views first: a tool picked in the data set before would otherwise change
        // it while the operator works on this one.
        for (QWidget* view : m_pDocument->Views())
            ForwardToView(view, UWM_MX_DATA_SET_ACTIVATED, reinterpret_cast<std::uintptr_t>(pDataSet), 0);
        m_pDocument->SetPathName(pDataSet->m_pszFilePath);
    }
    m_pActiveLayerToolBar->FillLayers(&pDataSet->m_mxUserLayerList);
    if (CMXSystemLayer* layer = pDataSet->FindSystemLayerById(pDataSet->m_nActiveLayerId))
        SetActiveLayer(layer);
    for (IMXFrameClient* client : Clients())
        client->OnDataSetActivated(pDataSet);
    UpdateTitle();
}

void CMainFrame::OnDataSetLeaving(CMXVectorEngine& dataSet)
{
    // The views first: a tool they end may take a dialog of its own with it, and the
    // dialogs are listed afresh afterwards.
    if (m_pDocument) {
        const std::list<CMXVectorEngine*>& dataSets = m_pDocument->GetMapFileSet().m_dataSets;
        if (std::find(dataSets.begin(), dataSets.end(), &dataSet) != dataSets.end())
            for (QWidget* view : m_pDocument->Views())
                if (auto* documentView = dynamic_cast<IMXDocumentView*>(view))
                    documentView->OnDataSetLeaving(dataSet);
    }
    if (m_pActiveLayer && MXIsLayerOf(dataSet, m_pActiveLayer))
        ForgetDocumentLayers();
    for (IMXFrameClient* client : Clients())
        client->OnDataSetLeaving(&dataSet);
    // An elevation model built from the data set's heights goes with it; one read from a
    // file stays with the frame.
    if (m_pElevationModel->m_pBuiltFrom == &dataSet) {
        m_pElevationModel->Init();
        AddCommandMessage(CMXCommonUtil::GetPathPart(dataSet.m_pszFilePath, 0x0011) +
                              " 파일이 닫혀 그 파일로 만든 DEM을 지웠습니다.",
                          MX_COMMAND_INFO);
        if (m_pDocument)
            for (QWidget* view : m_pDocument->Views())
                ForwardToView(view, UWM_MX_REFRESH_VIEW, 1, 0);
        RequestIndexRedraw(true);
    }
}

void CMainFrame::RequestIndexRedraw(bool bRebuild)
{
    if (IMXFrameClient* index = PaneClient(MX_PANE_INDEX))
        index->OnIndexRedraw(bRebuild);
}

bool CMainFrame::SetDrawAttribute(int nKind, std::intptr_t value)
{
    CKartoviaDoc* document = GetActiveDocument();
    CMXVectorEngine* active = document ? document->GetActiveVectorEngine() : nullptr;
    if (!active || (nKind == MX_ATTR_LAYER && value == 0))
        return false;
    int nLayerNumber = 0;
    std::uint32_t crLine = 0;
    std::uint32_t crFill = 0;
    int nLineType = 0;
    int nWidth = 0;
    switch (nKind) {
    case MX_ATTR_LINE_COLOR:
        active->m_crLineColor = crLine = static_cast<std::uint32_t>(value);
        break;
    case MX_ATTR_FILL_COLOR:
        active->m_crFillColor = crFill = static_cast<std::uint32_t>(value);
        break;
    case MX_ATTR_LINE_TYPE:
        active->m_nLineType = nLineType = static_cast<int>(value);
        break;
    case MX_ATTR_LINE_WIDTH:
        active->m_nLineWidth = nWidth = static_cast<int>(value);
        break;
    case MX_ATTR_LAYER: {
        auto* layer = reinterpret_cast<CMXSystemLayer*>(value);
        m_pActiveLayer = layer;
        active->m_nActiveLayerId = static_cast<short>(nLayerNumber = layer->m_nLayerId);
        active->m_crLineColor = crLine = layer->m_crLineColor;
        active->m_crFillColor = crFill = layer->m_crFillColor;
        active->m_nLineType = nLineType = layer->m_nLineType;
        active->m_nLineWidth = nWidth = layer->m_nLineWidth;
        break;
    }
    default:
        break;
    }
    m_pActiveLayerToolBar->Synchronize(nKind, nLayerNumber, crLine, crFill, nLineType, nWidth);
    if (IMXFrameClient* pane = PaneClient(MX_PANE_LAYER))
        pane->OnDrawAttributeChanged(active, nKind);
    return true;
}

void CMainFrame::ReportLayerItemChanged(const std::string& layerCaption, const std::string& itemCaption)
{
    // Joined, never used as a format: a percent sign in a caption prints as it is.
    AddCommandMessage(": " + layerCaption + " 레이어의 '" + itemCaption + "' 정보가 변경되었습니다.", 2);
}

void CMainFrame::TransformCoordinates(int nOperation)
{
    CMXVectorEngine* active = GetActiveVectorEngine();
    if (!active || !MXTransformDataSet(*active, nOperation))
        return;
    m_pMapFileSet->RecalcExtents();
    HandleUserMessage(UWM_MX_REDRAW_VIEW, 1, 0);
}

void CMainFrame::ImportGpsLog()
{
    CMXVectorEngine* active = m_pDocument ? m_pDocument->GetActiveVectorEngine() : nullptr;
    if (!active) {
        MXMessageBox("열려진 KVS 파일이 없습니다");
        return;
    }
    CMXFileDialog dialog(true, "txt", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_FILEMUSTEXIST,
                         "Trackelle Log Files (*.txt)|*.txt|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    std::ifstream file(dialog.GetPathName(), std::ios::binary);
    if (!file.is_open()) {
        MXMessageBox("Trackelle의 Log 파일을 열 수 없습니다.");
        return;
    }
    std::vector<std::string> refused;
    CMXCursorList added;
    const int nLine = MXReadGpsLog(file, *active, &refused, &added);
    // What the log brought is one undo step of new entities, as if drawn.
    if (added.GetCount() > 0 && m_pDocument)
        m_pDocument->GetUndoManager().AddRecord(MX_UNDO_ADDED, &added, kGpsLogOperation);
    if (!refused.empty()) {
        std::string text = dialog.GetPathName() + "\n좌표가 잘못된 레코드를 읽지 않았습니다.";
        for (const std::string& each : refused)
            text += "\n" + each;
        MXMessageBox(text, std::string(), MXPromptIcon::Warning);
    }
    if (nLine)
        MXMessageBox("Trackelle Log 파일 형식에 문제가 있습니다.\n줄번호 : " + std::to_string(nLine));
    if (m_pDocument)
        for (QWidget* view : m_pDocument->Views())
            ForwardToView(view, UWM_MX_REFRESH_VIEW, 1, 0);
}

// Close, autosave and the log file.

int CMainFrame::QueryCloseDocument()
{
    if (!m_pDocument)
        return 1;
    // The edit history goes with the map: a send whose answer was lost, and the edits
    // made after it, would then never reach the database. Kept unless the operator says.
    if (MXFWDHasUnknownSend(m_pDocument->GetUndoManager()) &&
        MXPromptDefaultNo(
            "이 지도의 편집 내역에는 기본지리정보(Framework) DBMS에 저장되었는지 아직 알 수 없는 "
            "반영(COMMIT)이 있습니다. 지도를 닫으면 편집 내역의 편집 " +
                std::to_string(m_pDocument->GetUndoManager().GetUndoList().size()) +
                "건(그 반영의 것과 그 뒤의 것)이 사라져 다시 보낼 수 없습니다.\n지도를 닫지 않고 DBMS에 다시 "
                "접속하여 반영하면(편집 내용 반영) 저장 여부를 확인하거나 다시 보낼지 고를 수 "
                "있습니다.\n그래도 닫으시겠습니까?",
            "Warning") != MXPromptAnswer::Yes)
        return 0;
    CMXMapFileSet& fileSet = m_pDocument->GetMapFileSet();
    CMXDBEngineArray& engines = m_pDocument->GetDBEngines();
    const std::vector<CMXVectorEngine*> dataSets(fileSet.m_dataSets.begin(), fileSet.m_dataSets.end());
    for (CMXVectorEngine* dataSet : dataSets) {
        UpdateTitle();
        if (!dataSet || !dataSet->m_bModified || MXAppSettings().m_bPrintMode)
            continue;
        const MXPromptAnswer answer = MXPrompt(dataSet->m_pszFilePath + " 파일을 저장하시겠습니까?",
                                               MXPromptButtons::YesNoCancel, MXPromptAnswer::No, "저장");
        if (answer == MXPromptAnswer::Cancel)
            return 0;
        if (answer != MXPromptAnswer::Yes)
            continue;
        const bool bActive = dataSet->m_nDataSetId == fileSet.GetActiveId();
        // The active ZRM map, a shapefile map, and a map read only in part, is saved as the
        // Save command saves it: the operator hears first what the file cannot keep, or
        // would lose, and may choose another form or name, or not to save.
        if (const std::string extension = MXPathExtension(dataSet->m_pszFilePath);
            bActive && (extension == "zrm" || extension == "zrb" || extension == "shp" ||
                        !dataSet->ReadInPart(dataSet->m_pszFilePath).empty())) {
            if (!m_pDocument->SaveActive())
                return 0;
            continue;
        }
        CMXDBEngine* engine = engines.FindByDataSetId(dataSet->m_nDataSetId);
        // A store used through a working copy is written back below, to the store the
        // engine is connected to; other stores are written by the map's own writer.
        CMXDBEngine* mapEngine = engine && engine->m_nKind != MX_DBKIND_ACCESS ? engine : nullptr;
        // A reference is written in its own format, as Save writes a map, never as a seed
        // file under its name.
        const int nSaved =
            bActive ? fileSet.SaveActiveWithDatabase(mapEngine, false) : fileSet.SaveDataSetOf(dataSet, mapEngine);
        bool bStoreSaved = true;
        if (nSaved == MX_RESULT_SUCCESS && engine && !engine->m_strPath.empty()) {
            bStoreSaved = MXWriteBackStore(*engine);
            fileSet.NoteFilesWritten(*dataSet);
        }
        // A save that failed or that the operator declined keeps the document open:
        // closing would lose the edits.
        if (nSaved == MX_RESULT_CANCELLED) {
            AddCommandMessage(MXSaveDeclinedMessage(dataSet->m_pszFilePath), MX_COMMAND_INFO);
            return 0;
        }
        if (nSaved != MX_RESULT_SUCCESS || !bStoreSaved) {
            AddCommandMessage(MXSaveFailedMessage(dataSet->m_pszFilePath), MX_COMMAND_ERROR);
            return 0;
        }
        MXTellAttributeFileLeft(*dataSet, engines);
    }
    for (CMXVectorEngine* dataSet : dataSets) {
        CMXDBEngine* engine = dataSet ? engines.FindByDataSetId(dataSet->m_nDataSetId) : nullptr;
        if (!engine || engine->m_strPath.empty())
            continue;
        engine->Close();
        engines.RemoveByDataSetId(dataSet->m_nDataSetId);
        delete engine;
    }
    return 1;
}

void CMainFrame::StartAutosaveTimer()
{
    if (!m_nTimerId)
        m_nTimerId = startTimer(1000);
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimerId)
        OnTimer();
    QMainWindow::timerEvent(event);
}

void CMainFrame::OnTimer()
{
    // A merge writes the map's entities and its modified flag on another thread: the
    // captions and the autosave read them once it has ended.
    if (m_pDocument && m_pDocument->GetMapFileSet().IsWriteHeld())
        return;
    // The mark of unsaved changes follows edits that no command reported.
    UpdateChildCaptions();
    if (!m_pDocument) {
        m_nTick = 0;
        return;
    }
    // Events keep running under a long operation: its data must not be saved half done.
    if (CMXProgressDlg::IsAnyRunning())
        return;
    ++m_nTick;
    const int nInterval = MXAppSettings().m_nAutoSaveInterval;
    if (nInterval <= 0 || m_nTick < nInterval * 60)
        return;
    m_nTick = 0;
    // A map without unsaved changes is on disk already: no copy is written.
    if (!m_pDocument->IsModified())
        return;
    // The autosave file is a complete seed file beside the map; the map, its attribute
    // store and their read-only flags stay as they are until the operator saves.
    const int nAutosaved = m_pDocument->GetMapFileSet().Autosave();
    if (nAutosaved == MX_RESULT_SUCCESS) {
        SetStatusText("자동저장을 하였습니다");
        return;
    }
    // The autosave file of a map another program holds is that program's.
    if (nAutosaved == MX_RESULT_CANCELLED) {
        SetStatusText("다른 프로그램이 쓰고 있는 지도(읽기 전용)는 자동저장하지 않습니다");
        return;
    }
    const CMXVectorEngine* active = m_pDocument->GetActiveVectorEngine();
    AddCommandMessage((active ? active->m_pszFilePath : std::string()) + " 자동저장에 실패하였습니다.",
                      MX_COMMAND_ERROR);
}

std::string CMainFrame::LogFilePath() const
{
    if (!m_strLogPath.empty())
        return m_strLogPath;
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/Log.txt")).toStdString();
}

void CMainFrame::WriteLog(const std::string& text)
{
    std::ofstream file(LogFilePath(), std::ios::binary | std::ios::app);
    if (file.is_open())
        file << text << "\r\n";
}

void CMainFrame::DestroyModelessDialogs()
{
    // A dialog still open stores the position the operator gave it as it goes (its keeper
    // sees it hidden).
    for (const int id : kDialogIds) {
        const auto it = m_mapDialog.find(id);
        if (it == m_mapDialog.end())
            continue;
        delete it->second.data();
        m_mapDialog.erase(it);
    }
}

// Frame commands.

void CMainFrame::OnFileNew()
{
    CMXFileDialog dialog(false, "zrm", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, kNewFilter, this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    // The new map's file exists from now on; an existing file is left as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0)
        ::close(fd);
    m_nOpenMode = 1;
    OpenDocumentFile(path);
}

void CMainFrame::OnFileOpen()
{
    CMXFileDialog dialog(true, nullptr, nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, kOpenFilter, this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_nOpenMode = 2;
    OpenDocumentFile(dialog.GetPathName());
}

void CMainFrame::OnOpenRecentFile(int id)
{
    const int nIndex = id - MX_ID_FILE_MRU;
    if (nIndex < 0 || nIndex >= m_recentFileList.GetSize())
        return;
    const std::string path = m_recentFileList[nIndex];
    if (m_pDocument) {
        const CMXVectorEngine* active = m_pDocument->GetActiveVectorEngine();
        if (active && active->m_pszFilePath == path)
            return;
    }
    // A file that is gone is said before anything is closed: the open map stays as it
    // is, and the entry leaves the list.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        MXMessageBox(path + "\n파일이 없습니다. 최근 파일 목록에서 지웁니다.", std::string(), MXPromptIcon::Error);
        m_recentFileList.Remove(path);
        UpdateRecentFileMenu();
        return;
    }
    // The file is read first and the open map closed only then (with its save question).
    m_nOpenMode = 2;
    OpenDocumentFile(path);
}

void CMainFrame::OnNewWindow()
{
    if (!m_pDocument)
        return;
    CChildFrame* child = CreateChildFrame(m_pDocument.get());
    child->show();
    if (auto* documentView = dynamic_cast<IMXDocumentView*>(child->View()))
        documentView->OnDocumentOpened(*m_pDocument);
}

void CMainFrame::OnSettings()
{
    const std::uint32_t crSelect = MXAppSettings().m_crSelectColor;
    const int bWhite = MXAppSettings().m_bWhiteBackground;
    CMXSettingConfigurationSheet sheet(QStringLiteral("Configuration"), this);
    sheet.m_PathPage.pLegendTable = &ElevationLegend();
    sheet.m_SystemPage.SetAcceleratorManager(&MXApp().AcceleratorManager(), [] { MXApp().RebuildAccelerators(); });
    if (sheet.exec() != QDialog::Accepted)
        return;
    if (!m_pDocument)
        return;
    // Another background needs the map drawn again; another selection colour a repaint.
    if (MXAppSettings().m_bWhiteBackground != bWhite)
        for (QWidget* view : m_pDocument->Views())
            ForwardToView(view, UWM_MX_REFRESH_VIEW, 1, 0);
    else if (MXAppSettings().m_crSelectColor != crSelect)
        for (QWidget* view : m_pDocument->Views())
            view->update();
}
