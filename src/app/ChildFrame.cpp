#include "app/ChildFrame.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "app/KartoviaApp.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "app/MXPanePlaceholder.h"
#include "app/MainFrame.h"

#include <QCloseEvent>

namespace {
CChildFrame::ViewFactory& ViewFactoryStore()
{
    static CChildFrame::ViewFactory factory;
    return factory;
}

std::function<bool()>& DocumentCloser()
{
    static std::function<bool()> closer;
    return closer;
}

// The elevation grids have an entry of their own, so that the operator can find them; the
// first entry lists the seed form too, which opens like the other maps.
const char* const kOpenFilter = "Map Files (*.zrm;*.zrb;*.dxf;*.shp;*.kvs)|*.zrm;*.zrb;*.dxf;*.shp;*.kvs|"
                                "Mirox Files (*.kvs)|*.kvs|"
                                "Elevation Grids (*.sdm)|*.sdm||";

std::string LowerExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}
} // namespace

void CChildFrame::SetViewFactory(ViewFactory factory)
{
    ViewFactoryStore() = std::move(factory);
}

void CChildFrame::DetachDocument()
{
    if (m_fnDocumentDetached)
        m_fnDocumentDetached();
    m_pDocument = nullptr;
}

void CChildFrame::SetDocumentCloser(std::function<bool()> closer)
{
    DocumentCloser() = std::move(closer);
}

CChildFrame::CChildFrame(CMainFrame& mainFrame, CKartoviaDoc* pDocument)
    : QMdiSubWindow(nullptr), m_mainFrame(mainFrame), m_pDocument(pDocument)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget* view = ViewFactoryStore() ? ViewFactoryStore()(*this) : nullptr;
    if (!view) {
        view = new CMXPanePlaceholder;
        view->setPalette(QPalette(Qt::white));
    }
    setWidget(view);
    m_mainFrame.OnChildFrameCreated();
}

CChildFrame::~CChildFrame()
{
    m_mainFrame.OnChildFrameClosed();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // No window of a map closes while a merge writes into it: the merge's own window
    // may be the one, and the last one would close the map.
    if (m_pDocument && m_pDocument->GetMapFileSet().IsWriteHeld()) {
        m_mainFrame.RefuseWhileMerging();
        event->ignore();
        return;
    }
    // The last window of a document closes the document, which may ask to keep it.
    if (m_pDocument) {
        int nWindows = 0;
        for (CChildFrame* child : m_mainFrame.ChildFrames())
            if (child->GetDocument() == m_pDocument)
                ++nWindows;
        if (nWindows == 1 && !m_mainFrame.CloseAllDocuments(this)) {
            event->ignore();
            return;
        }
    }
    m_mainFrame.setWindowTitle(QString::fromUtf8(g_szMainWindowTitle));
    QMdiSubWindow::closeEvent(event);
}

bool CChildFrame::OnCommand(int id)
{
    if (id == MX_ID_FILE_NEW) {
        OnFileNew();
        return true;
    }
    if (id == MX_ID_FILE_OPEN) {
        OnFileOpen();
        return true;
    }
    if (id == MX_ID_FILE_SAVE_AS) {
        if (m_pDocument)
            m_pDocument->OnFileSaveAs();
        return true;
    }
    if (id == MX_ID_FILE_CLOSE) {
        // The document's close asks the save question; the frame then closes its windows.
        m_mainFrame.CloseAllDocuments();
        return true;
    }
    return false;
}

void CChildFrame::OnFileNew()
{
    // Closing the documents may take this window with them.
    CMainFrame& mainFrame = m_mainFrame;
    const bool bClosed = !DocumentCloser() || DocumentCloser()();
    if (!bClosed || mainFrame.m_bCloseRefused)
        return;
    mainFrame.OnFrameCommand(MX_ID_FILE_NEW);
}

void CChildFrame::OnFileOpen()
{
    CMXFileDialog dialog(true, "zrm", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, kOpenFilter,
                         MXMainWindow());
    if (dialog.DoModal() != MX_IDOK)
        return;
    OpenChosenPath(dialog.GetPathName());
}

void CChildFrame::OpenChosenPath(const std::string& path)
{
    if (LowerExtension(path) == "sdm") {
        m_mainFrame.OpenElevationGrid(path);
        return;
    }
    m_mainFrame.m_nOpenMode = 2;
    MXApp().OpenDocumentFile(path);
}
