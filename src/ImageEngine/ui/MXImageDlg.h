#pragma once
// The "Images" dialog: loads and unloads the raster images shown under the map, shows
// and hides them, switches the colours of bilevel images, chooses the active image (the
// one the Warping dialog works on) and saves warped images. Modeless, made hidden with
// the main frame; the view's "&Image..." command shows it. Its list mirrors the frame's
// image engine, one row per image in load order.
#include "Control/MXFrameClient.h"
#include "Dialog/MXInputDialogSupport.h"

#include <QDialog>

#include <string>
#include <vector>

class CMXImage;
class CMXImgEngine;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CMXImageDlg : public QDialog, public IMXFrameClient
{
public:
    enum
    {
        IDD = 229,
        IDC_LIST = 1053,
        IDC_LOAD = 1200,
        IDC_SAVE = 1201,
        IDC_UNLOAD = 1144,
        IDC_SWITCH_COLOR = 1029,
        IDC_SET_ACTIVE = 1030,
        IDC_CLOSE = 2,
    };
    explicit CMXImageDlg(QWidget* parent = nullptr);
    ~CMXImageDlg() override;

    // The engine whose images the dialog lists (borrowed).
    void SetImgEngine(CMXImgEngine* pEngine);
    CMXImgEngine* GetImgEngine() const { return m_pImgEngine; }
    // Rebuilds the rows from the engine.
    void FillList();

    void OnImageLoad();
    // Loads the files in order, reporting those that cannot be shown.
    void LoadFiles(const std::vector<std::string>& paths);
    void OnImageUnload();
    void OnImageSave();
    void OnSwitchColor();
    void OnSetActive();
    // Marks the row "Active" and makes its image the engine's active image.
    void SetActiveItem(int nRow);
    // Places the loaded image by the world file beside it (the engine reads it); a world
    // file without six numbers is reported. False when nothing was placed.
    bool ApplyWorldFile(const std::string& path);

    CMXImage* ImageOfRow(int nRow) const;
    QTreeWidget* List() const { return m_wndList; }

    // Where the dialog's redraw requests go (tests record them).
    MXViewMessageSender m_fnSend;

    void OnDocumentCleared() override { FillList(); }
    // The images are the frame's, shown under every map: a leaving data set takes none.
    void OnDataSetLeaving(CMXVectorEngine*) override {}

    // Enter does nothing; Close and Escape hide the dialog.
    void accept() override {}
    void reject() override { hide(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int nColumn);
    void OnSelectionChanged();
    std::vector<int> SelectedRows() const;
    void SendRedraw();

    CMXImgEngine* m_pImgEngine = nullptr;
    QTreeWidget* m_wndList = nullptr;
    QPushButton* m_btnSwitchColor = nullptr;
    bool m_bFilling = false;
};

// The world file beside an image: its path with the last three characters replaced by
// "tfw". The six numbers are read into values; false when the file does not open or
// holds fewer than six numbers.
bool MXReadWorldFileNumbers(const std::string& imagePath, double values[6]);
