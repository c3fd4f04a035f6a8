#pragma once
// The print dialog of a map sheet: the scale (or the scale that fits the paper), the
// margins, a title and a comment line, the frame band of "Use Frame Layer", a small
// picture of the page, and the sheet frame and sheet data files. It does not draw the
// printout: it lays the page out on the printer it is given and hands the layout to the
// map view, which draws the page. The system's own print dialog (printer, copies, file)
// follows it when the operator confirms.
//
// The settings are read from the profile section "PrintConfiguration" when the dialog is
// made and written back when the operator confirms or asks for the preview; Cancel
// leaves the stored settings as they were.
#include "Utility/MXPrintLayout.h"
#include "Utility/MXSheetFrame.h"
#include "Vector/Data/MXMBR.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <string>

class CMXMapFileSet;
class CMXVectorEngine;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

// The printer every print command of the program uses; the print setup changes it.
// Made on first use.
QPrinter& MXApplicationPrinter();
// The printable area and resolution of the printer's current page.
MXPrintPage MXPageOfPrinter(const QPrinter& printer);

// The small picture of the page: the paper in white, the band around the map in black
// when a border or frame is printed, the map in green.
class CMXPrintPreviewStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CMXPrintPreviewStatic(QWidget* pParent = nullptr);
    // Bit 0 title, bit 1 comment, bit 2 border or frame.
    void SetFlags(std::uint8_t byFlags);
    void SetRects(const MXPrintPreviewRects& rects);

    std::uint8_t m_bTitle = 0;
    std::uint8_t m_bComment = 0;
    std::uint8_t m_bBoundaryOrFrame = 0;
    MXPrintPreviewRects m_rects;
    std::string m_strTitle;
    std::string m_strComment;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CPrintDlg : public QDialog
{
public:
    enum
    {
        IDD = 187,
        IDC_PRINTER = 1139,
        IDC_PROPERTIES = 1025,
        IDC_SCALE = 1155,
        IDC_FIT_TO_PAPER = 3,
        IDC_DETAIL = 4,
        IDC_PREVIEW_BUTTON = 5,
        IDC_SEPARATOR = 1103,
        IDC_USE_TITLE = 1104,
        IDC_USE_COMMENT = 1105,
        IDC_TITLE = 1106,
        IDC_COMMENT = 1107,
        IDC_USE_BOUNDARY = 1546,
        IDC_MARGIN_TOP = 1156,
        IDC_MARGIN_LEFT = 1157,
        IDC_MARGIN_RIGHT = 1158,
        IDC_MARGIN_BOTTOM = 1159,
        IDC_USE_FRAME = 1582,
        IDC_FRAME_TOP = 1578,
        IDC_FRAME_LEFT = 1579,
        IDC_FRAME_BOTTOM = 1580,
        IDC_FRAME_RIGHT = 1581,
        IDC_PREVIEW = 1102,
        IDC_FRAME = 1109,
        IDC_DATA = 1108,
        IDC_FRAME_FILE = 1002,
        IDC_FRAME_BROWSE = 1269,
        IDC_DATA_FILE = 1479,
        IDC_DATA_BROWSE = 1480,
    };

    // The printer is borrowed: the layout is measured on it and Properties changes its page.
    explicit CPrintDlg(QPrinter& printer, QWidget* pParent = nullptr);

    // MX_IDOK when the operator confirmed: the layout record then holds the layout at the
    // chosen scale. 0 otherwise; m_bPreviewAsked tells whether the preview was asked for.
    int DoModal();

    void CalcPageLayout(bool bNoPreview);
    int GetFitScale() const;
    void UpdatePreview();
    // The sheet's row and its neighbours' rows of the sheet data file.
    void ReadSheetData();
    // Loads the frame file of the frame file edit into the document (when "Frame" is on).
    void LoadFrameFile();

    void OnFitToPaper();
    void OnDetail();
    void OnPreview();
    void OnProperties();
    void OnFrame();
    void OnData();
    void OnFrameFileBrowse();
    void OnDataFileBrowse();
    void accept() override;
    void reject() override;

    // Set by the view before the dialog is shown.
    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    MXPrintLayoutRecord* m_pPrintInfo = nullptr;
    CMXMBR m_mbrWorld;

    MXSheetData m_sheetData;
    MXPrintSettings m_settings;
    MXPrintRect m_rcPage;
    MXPrintRect m_rcInner;
    MXPrintRect m_rcMap;
    CMXMBR m_mbrFrameLayer;
    std::string m_strFrameFilePath;
    std::string m_strDataFilePath;
    bool m_bFrame = false;
    bool m_bData = false;
    bool m_bPreviewAsked = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ReadControls();
    void FillControls();
    void EnableControls();
    void UpdateDetailLayout(bool bShow);
    void OnUpdateScale();
    void OnUpdateMargin(MXPrintMargin margin);
    void OnTitleOrComment();
    void OnUseBoundary();
    void OnUseFrame();
    void ShowPrinter();
    void CopyLayoutToRecord();

    QPrinter& m_printer;
    QLabel* m_wndPrinter = nullptr;
    QLineEdit* m_wndScale = nullptr;
    QPushButton* m_wndDetail = nullptr;
    QWidget* m_wndLower = nullptr;
    QCheckBox* m_wndUseTitle = nullptr;
    QCheckBox* m_wndUseComment = nullptr;
    QLineEdit* m_wndTitle = nullptr;
    QLineEdit* m_wndComment = nullptr;
    QCheckBox* m_wndUseBoundary = nullptr;
    QCheckBox* m_wndUseFrame = nullptr;
    QLineEdit* m_wndMargins[8] = {};
    QCheckBox* m_wndFrame = nullptr;
    QCheckBox* m_wndData = nullptr;
    QLineEdit* m_wndFrameFile = nullptr;
    QPushButton* m_wndFrameBrowse = nullptr;
    QLineEdit* m_wndDataFile = nullptr;
    QPushButton* m_wndDataBrowse = nullptr;
    CMXPrintPreviewStatic* m_wndPreview = nullptr;
};
