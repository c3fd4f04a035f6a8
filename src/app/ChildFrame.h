#pragma once
// The map window inside the main frame: it holds the map view of the open document.
// While a map is open the commands New and Open reach it before the main frame: New
// closes the open map and passes the request on, Open opens a map file or, for an
// elevation grid (".sdm"), loads the grid into the main frame's elevation model.
#include <QMdiSubWindow>
#include <functional>
#include <string>

class CKartoviaDoc;
class CMainFrame;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    // Builds the map view of a new map window (nullptr: a blank stand-in).
    using ViewFactory = std::function<QWidget*(CChildFrame& frame)>;
    static void SetViewFactory(ViewFactory factory);

    // pDocument: the document the window shows (null: none); the frame owns it.
    explicit CChildFrame(CMainFrame& mainFrame, CKartoviaDoc* pDocument = nullptr);
    ~CChildFrame() override;

    QWidget* View() const { return widget(); }
    CKartoviaDoc* GetDocument() const { return m_pDocument; }
    // The document goes away before the window (a window closing itself is deleted after
    // the document): the view lets go of it first, through the handler its maker set.
    void DetachDocument();
    void SetDocumentDetachedHandler(std::function<void()> handler) { m_fnDocumentDetached = std::move(handler); }
    CMainFrame& MainFrame() const { return m_mainFrame; }

    // The child frame's commands; true when it handled the command.
    bool OnCommand(int id);
    void OnFileNew();
    void OnFileOpen();
    // Opens a chosen path: an elevation grid by its extension, any other file as a map.
    void OpenChosenPath(const std::string& path);

    // Closes the documents of the program before a New; false when the operator kept
    // them (nullptr closes nothing and goes on).
    static void SetDocumentCloser(std::function<bool()> closer);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMainFrame& m_mainFrame;
    CKartoviaDoc* m_pDocument;
    std::function<void()> m_fnDocumentDetached;
};
