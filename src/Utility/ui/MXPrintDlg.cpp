/*
 * Lays out a printed map page on a given printer and lets the operator adjust it through a modal
 * dialog with a small picture of the page. Values travel in a loop: ReadControls takes the widgets
 * into m_settings and the path and switch members, CalcPageLayout turns those into page, inner and
 * map rectangles, UpdatePreview hands them to the picture, and FillControls writes the members
 * back to the widgets. The caller sets the map extent, the engine pointers and the layout record
 * after construction and before the dialog is shown, so the first layout waits for showEvent. OK
 * and Preview save the settings and copy the rectangles to the caller's record. The frame and data
 * handlers keep the chosen paths and load the frame file into the caller's file set.
 */
#include "Utility/ui/MXPrintDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// Index i means the same margin here, in kMarginIds and in m_wndMargins: 0 to 3 are the border
// margins, 4 to 7 those of the frame layer, each group in the order top, left, bottom, right.
// BuildControls and EnableControls rely on both the split at 4 and that order.
constexpr MXPrintMargin kMargins[8] = {MXPrintMargin::Top,         MXPrintMargin::Left,      MXPrintMargin::Bottom,
                                       MXPrintMargin::Right,       MXPrintMargin::FrameTop,  MXPrintMargin::FrameLeft,
                                       MXPrintMargin::FrameBottom, MXPrintMargin::FrameRight};
// The ids have to be listed one by one: right is 1158 and bottom 1159, so counting up from the top
// margin's id would swap the two.
constexpr int kMarginIds[8] = {CPrintDlg::IDC_MARGIN_TOP,   CPrintDlg::IDC_MARGIN_LEFT, CPrintDlg::IDC_MARGIN_BOTTOM,
                               CPrintDlg::IDC_MARGIN_RIGHT, CPrintDlg::IDC_FRAME_TOP,   CPrintDlg::IDC_FRAME_LEFT,
                               CPrintDlg::IDC_FRAME_BOTTOM, CPrintDlg::IDC_FRAME_RIGHT};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QRect ToQRect(const MXPrintRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

} // namespace

// The first call constructs the printer, so it must come after the application object exists. The
// pointer is never deleted, so no printer destructor runs while the program's statics are torn
// down.
QPrinter& MXApplicationPrinter()
{
    // Lives as long as the program: the print setup's choices hold for every later job.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

// Measures in printer dots inside the page's own margins: a printable width of 8 inches at 600 dpi
// gives 4800. Only the size of the area is passed on, not its offset on the paper. Callers ask
// anew each time, so a page changed in the page setup counts at once.
MXPrintPage MXPageOfPrinter(const QPrinter& printer)
{
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    return {area.width(), area.height(), double(printer.logicalDpiX()), double(printer.logicalDpiY())};
}

// ---------------------------------------------------------------- preview picture

CMXPrintPreviewStatic::CMXPrintPreviewStatic(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(MXControlName(CPrintDlg::IDC_PREVIEW));
}

void CMXPrintPreviewStatic::SetFlags(std::uint8_t byFlags)
{
    m_bTitle = byFlags & 1;
    m_bComment = (byFlags >> 1) & 1;
    m_bBoundaryOrFrame = (byFlags >> 2) & 1;
    update();
}

void CMXPrintPreviewStatic::SetRects(const MXPrintPreviewRects& rects)
{
    m_rects = rects;
    update();
}

// The paper is filled first and the brush is then switched off, so the band and the map are
// outlines that leave the white visible. The green map comes last and stays visible where its edge
// falls on the black band. Pen width 0 gives a one-pixel line at any scale.
void CMXPrintPreviewStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(ToQRect(m_rects.paper));
    painter.setBrush(Qt::NoBrush);
    if (m_bBoundaryOrFrame)
        painter.drawRect(ToQRect(m_rects.inner));
    painter.setPen(QPen(QColor(0, 255, 0), 0));
    painter.drawRect(ToQRect(m_rects.map));
}

// ---------------------------------------------------------------- dialog

CPrintDlg::CPrintDlg(QPrinter& printer, QWidget* pParent)
    : QDialog(pParent ? pParent : MXMainWindow()), m_printer(printer)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle(QStringLiteral("Print"));
    // The settings and the frame path must be in place before BuildControls, which ends by filling
    // the widgets from them.
    m_settings.Load();
    m_strFrameFilePath = MXCurrentFrameFilePath();
    BuildControls();
}

void CPrintDlg::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    // Qt makes a focused auto-default button the dialog's default. Switching that off keeps Enter
    // on OK wherever the focus is.
    auto button = [this](int id, const char* text) {
        auto* b = MXSetControlId(new QPushButton(QString::fromUtf8(text), this), id);
        b->setAutoDefault(false);
        return b;
    };
    // The validator keeps out letters and signs but still lets the edit be empty while the
    // operator types; ReadControls copes with that case.
    auto intEdit = [this](int id) {
        auto* edit = MXSetControlId(new QLineEdit(this), id);
        edit->setValidator(new QIntValidator(0, 99999999, edit));
        edit->setMaximumWidth(MXDialogUnitsToPixels(this, 40, 0).width());
        return edit;
    };

    // The short dialog: printer, scale and the buttons.
    auto* upper = new QGridLayout;
    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* printerRow = new QHBoxLayout(printerBox);
    m_wndPrinter = MXSetControlId(new QLabel(printerBox), IDC_PRINTER);
    printerRow->addWidget(m_wndPrinter, 1);
    QPushButton* properties = button(IDC_PROPERTIES, "Properties(&P)...");
    printerRow->addWidget(properties);
    upper->addWidget(printerBox, 0, 0, 1, 2);
    auto* scaleBox = new QGroupBox(QStringLiteral("Scale"), this);
    auto* scaleRow = new QHBoxLayout(scaleBox);
    scaleRow->addWidget(new QLabel(QStringLiteral("1 :"), scaleBox));
    m_wndScale = intEdit(IDC_SCALE);
    m_wndScale->setMaximumWidth(MXDialogUnitsToPixels(this, 60, 0).width());
    scaleRow->addWidget(m_wndScale);
    QPushButton* fit = button(IDC_FIT_TO_PAPER, "Fit to Paper");
    scaleRow->addWidget(fit);
    scaleRow->addStretch(1);
    upper->addWidget(scaleBox, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    QPushButton* ok = button(MX_IDOK, "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(button(MX_IDCANCEL, "Cancel"));
    QPushButton* preview = button(IDC_PREVIEW_BUTTON, "Preview");
    buttons->addWidget(preview);
    m_wndDetail = button(IDC_DETAIL, "Detail >>");
    buttons->addWidget(m_wndDetail);
    buttons->addStretch(1);
    upper->addLayout(buttons, 0, 2, 2, 1);
    outer->addLayout(upper);
    auto* separator = MXSetControlId(new QFrame(this), IDC_SEPARATOR);
    separator->setFrameShape(QFrame::HLine);
    outer->addWidget(separator);

    // The lower part: title, comment, border and frame margins, the page picture and
    // the sheet frame files.
    m_wndLower = new QWidget(this);
    auto* lower = new QGridLayout(m_wndLower);
    lower->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QGridLayout;
    m_wndUseTitle = MXSetControlId(new QCheckBox(QStringLiteral("Title"), m_wndLower), IDC_USE_TITLE);
    m_wndTitle = MXSetControlId(new QLineEdit(m_wndLower), IDC_TITLE);
    m_wndUseComment = MXSetControlId(new QCheckBox(QStringLiteral("Comment"), m_wndLower), IDC_USE_COMMENT);
    m_wndComment = MXSetControlId(new QLineEdit(m_wndLower), IDC_COMMENT);
    texts->addWidget(m_wndUseTitle, 0, 0);
    texts->addWidget(m_wndTitle, 0, 1);
    texts->addWidget(m_wndUseComment, 1, 0);
    texts->addWidget(m_wndComment, 1, 1);
    lower->addLayout(texts, 0, 0, 1, 2);
    // The edits are made before marginBox runs because it places them by index. They start as
    // children of the dialog and move into the group box when its layout takes them.
    for (int i = 0; i < 8; ++i)
        m_wndMargins[i] = intEdit(kMarginIds[i]);
    // Puts label, edit and "mm" in three columns, two margins to a row. With first = 4 and k = 2
    // the edit is m_wndMargins[6], the frame's bottom margin, in row 2, column 1; k = 3 goes to
    // the same row, column 4.
    auto marginBox = [&](QCheckBox* check, int first) {
        auto* box = new QGroupBox(m_wndLower);
        auto* grid = new QGridLayout(box);
        grid->addWidget(check, 0, 0, 1, 4);
        const char* names[4] = {"Top", "Left", "Bottom", "Right"};
        for (int k = 0; k < 4; ++k) {
            grid->addWidget(new QLabel(QString::fromLatin1(names[k]), box), 1 + k / 2, (k % 2) * 3);
            grid->addWidget(m_wndMargins[first + k], 1 + k / 2, (k % 2) * 3 + 1);
            grid->addWidget(new QLabel(QStringLiteral("mm"), box), 1 + k / 2, (k % 2) * 3 + 2);
        }
        return box;
    };
    m_wndUseBoundary = MXSetControlId(new QCheckBox(QStringLiteral("Use Boundary"), m_wndLower), IDC_USE_BOUNDARY);
    m_wndUseFrame = MXSetControlId(new QCheckBox(QStringLiteral("Use Frame Layer"), m_wndLower), IDC_USE_FRAME);
    auto* margins = new QVBoxLayout;
    margins->addWidget(marginBox(m_wndUseBoundary, 0));
    margins->addWidget(marginBox(m_wndUseFrame, 4));
    margins->addStretch(1);
    lower->addLayout(margins, 1, 0);
    m_wndPreview = new CMXPrintPreviewStatic(m_wndLower);
    m_wndPreview->setFixedSize(MXDialogUnitsToPixels(this, 182, 170));
    lower->addWidget(m_wndPreview, 1, 1);
    auto* frameBox = new QGroupBox(QStringLiteral("Print Frame"), m_wndLower);
    auto* frameGrid = new QGridLayout(frameBox);
    m_wndFrame = MXSetControlId(new QCheckBox(QStringLiteral("Frame"), frameBox), IDC_FRAME);
    m_wndFrameFile = MXSetControlId(new QLineEdit(frameBox), IDC_FRAME_FILE);
    m_wndFrameFile->setMaxLength(259);
    m_wndFrameBrowse = button(IDC_FRAME_BROWSE, "...");
    m_wndData = MXSetControlId(new QCheckBox(QStringLiteral("Data"), frameBox), IDC_DATA);
    m_wndDataFile = MXSetControlId(new QLineEdit(frameBox), IDC_DATA_FILE);
    m_wndDataBrowse = button(IDC_DATA_BROWSE, "...");
    frameGrid->addWidget(m_wndFrame, 0, 0);
    frameGrid->addWidget(m_wndFrameFile, 0, 1);
    frameGrid->addWidget(m_wndFrameBrowse, 0, 2);
    frameGrid->addWidget(m_wndData, 1, 0);
    frameGrid->addWidget(m_wndDataFile, 1, 1);
    frameGrid->addWidget(m_wndDataBrowse, 1, 2);
    lower->addWidget(frameBox, 2, 0, 1, 2);
    outer->addWidget(m_wndLower);

    // The edits are connected through textEdited and the boxes through clicked, which Qt sends for
    // the operator's actions but not for setText or setChecked. FillControls can therefore rewrite
    // the widgets without starting the handlers again.
    connect(properties, &QPushButton::clicked, this, [this] { OnProperties(); });
    connect(fit, &QPushButton::clicked, this, [this] { OnFitToPaper(); });
    connect(ok, &QPushButton::clicked, this, &CPrintDlg::accept);
    connect(MXFindControl<QPushButton>(this, MX_IDCANCEL), &QPushButton::clicked, this, &CPrintDlg::reject);
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(m_wndDetail, &QPushButton::clicked, this, [this] { OnDetail(); });
    connect(m_wndScale, &QLineEdit::textEdited, this, [this] { OnUpdateScale(); });
    for (int i = 0; i < 8; ++i)
        connect(m_wndMargins[i], &QLineEdit::textEdited, this, [this, i] { OnUpdateMargin(kMargins[i]); });
    connect(m_wndUseTitle, &QCheckBox::clicked, this, [this] { OnTitleOrComment(); });
    connect(m_wndUseComment, &QCheckBox::clicked, this, [this] { OnTitleOrComment(); });
    connect(m_wndUseBoundary, &QCheckBox::clicked, this, [this] { OnUseBoundary(); });
    connect(m_wndUseFrame, &QCheckBox::clicked, this, [this] { OnUseFrame(); });
    connect(m_wndFrame, &QCheckBox::clicked, this, [this] { OnFrame(); });
    connect(m_wndData, &QCheckBox::clicked, this, [this] { OnData(); });
    connect(m_wndFrameBrowse, &QPushButton::clicked, this, [this] { OnFrameFileBrowse(); });
    connect(m_wndDataBrowse, &QPushButton::clicked, this, [this] { OnDataFileBrowse(); });

    // A frame file chosen earlier in this run is offered again, switched on.
    m_wndFrameFile->setText(Q(m_strFrameFilePath));
    // Only the switch is set here; the file is not loaded, as the engine pointers are still null
    // during construction.
    m_bFrame = !m_strFrameFilePath.empty();
    ShowPrinter();
    FillControls();
    EnableControls();
    UpdateDetailLayout(m_settings.m_bDetail);
}

// The result 0 covers both Cancel and Preview, so the caller has to look at m_bPreviewAsked to
// tell them apart. The flag is cleared first so that an earlier run does not show through.
int CPrintDlg::DoModal()
{
    m_bPreviewAsked = false;
    return exec() == QDialog::Accepted ? MX_IDOK : 0;
}

void CPrintDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored. Filling the controls then would overwrite what the operator has typed.
    if (event->spontaneous())
        return;
    // The layout comes before FillControls because it may replace a scale of 0 by the fitting one,
    // which the scale edit should then show.
    CalcPageLayout(false);
    FillControls();
    EnableControls();
}

// Handlers such as OnFitToPaper call this before they change anything, since their later
// FillControls would otherwise put old values over typed text.
void CPrintDlg::ReadControls()
{
    // An edit that is empty or holds no valid number leaves the stored value alone: with a margin
    // of 10, clearing the edit keeps 10 until a new number is typed.
    auto readInt = [](QLineEdit* edit, int& value) {
        bool ok = false;
        const int n = edit->text().toInt(&ok);
        if (ok && n >= 0)
            value = n;
    };
    readInt(m_wndScale, m_settings.m_nScale);
    for (int i = 0; i < 8; ++i)
        readInt(m_wndMargins[i], MXMarginValue(m_settings, kMargins[i]));
    m_settings.m_bUseTitle = m_wndUseTitle->isChecked();
    m_settings.m_bUseComment = m_wndUseComment->isChecked();
    m_settings.m_strTitleString = m_wndTitle->text().toStdString();
    m_settings.m_strCommentString = m_wndComment->text().toStdString();
    m_settings.m_bUseBoundary = m_wndUseBoundary->isChecked();
    m_settings.m_bUseFrame = m_wndUseFrame->isChecked();
    m_bFrame = m_wndFrame->isChecked();
    m_bData = m_wndData->isChecked();
    m_strFrameFilePath = m_wndFrameFile->text().toStdString();
    m_strDataFilePath = m_wndDataFile->text().toStdString();
}

void CPrintDlg::FillControls()
{
    m_wndScale->setText(QString::number(m_settings.m_nScale));
    for (int i = 0; i < 8; ++i)
        m_wndMargins[i]->setText(QString::number(MXMarginValue(m_settings, kMargins[i])));
    m_wndUseTitle->setChecked(m_settings.m_bUseTitle);
    m_wndUseComment->setChecked(m_settings.m_bUseComment);
    m_wndTitle->setText(Q(m_settings.m_strTitleString));
    m_wndComment->setText(Q(m_settings.m_strCommentString));
    m_wndUseBoundary->setChecked(m_settings.m_bUseBoundary);
    m_wndUseFrame->setChecked(m_settings.m_bUseFrame);
    m_wndFrame->setChecked(m_bFrame);
    m_wndData->setChecked(m_bData);
    m_wndFrameFile->setText(Q(m_strFrameFilePath));
    m_wndDataFile->setText(Q(m_strDataFilePath));
}

// With a sheet frame or sheet data the surround carries its own texts: the title,
// comment and border settings do not apply.
void CPrintDlg::EnableControls()
{
    // Decides from the members, not the widgets, so after a click ReadControls has to run first.
    const bool bSheet = m_bFrame || m_bData;
    m_wndUseTitle->setEnabled(!bSheet);
    m_wndUseComment->setEnabled(!bSheet);
    m_wndTitle->setEnabled(!bSheet && m_settings.m_bUseTitle);
    m_wndComment->setEnabled(!bSheet && m_settings.m_bUseComment);
    for (int i = 0; i < 4; ++i)
        m_wndMargins[i]->setEnabled(!bSheet && m_settings.m_bUseBoundary);
    // The frame layer's margins follow their own check box only; a sheet frame or sheet data does
    // not switch them off.
    for (int i = 4; i < 8; ++i)
        m_wndMargins[i]->setEnabled(m_settings.m_bUseFrame);
    m_wndFrameFile->setEnabled(m_bFrame);
    m_wndFrameBrowse->setEnabled(m_bFrame);
    m_wndDataFile->setEnabled(m_bData);
    m_wndDataBrowse->setEnabled(m_bData);
}

void CPrintDlg::UpdateDetailLayout(bool bShow)
{
    m_wndDetail->setText(bShow ? QStringLiteral("<< Hide") : QStringLiteral("Detail >>"));
    m_wndLower->setVisible(bShow);
    // Shrinks or grows the window to its new contents, so it must follow the change of visibility.
    adjustSize();
    // The longer dialog keeps its place, moved up as far as it must to stay on the screen.
    if (isVisible() && screen()) {
        const QRect available = screen()->availableGeometry();
        // The frame geometry includes the title bar, as y() does, so the two can be combined. With
        // the window's bottom at 1100, the screen's at 1040 and y at 300, the window moves to 240;
        // the screen's top is the upper limit.
        const QRect frame = frameGeometry();
        if (frame.bottom() > available.bottom())
            move(x(), std::max(available.top(), y() - (frame.bottom() - available.bottom())));
    }
    FillControls();
}

void CPrintDlg::ShowPrinter()
{
    const QString name =
        m_printer.outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : m_printer.printerName();
    m_wndPrinter->setText(name + QStringLiteral(" — ") + m_printer.pageLayout().pageSize().name());
}

// Works from m_settings, not from the edits, so typed values count only after ReadControls. With
// bNoPreview the rectangles are computed but the picture stays as it is, and a scale of 0 is not
// replaced.
void CPrintDlg::CalcPageLayout(bool bNoPreview)
{
    const MXPrintPage page = MXPageOfPrinter(m_printer);
    m_rcPage = page.Rect();
    m_mbrFrameLayer = MXSheetLayerExtent(m_pVectorEngine);
    MXCalcPageLayout(m_settings, page, m_mbrWorld, m_rcInner, m_rcMap);
    if (!bNoPreview)
        UpdatePreview();
}

// Uses m_rcMap, so CalcPageLayout must have run with the current margins and page.
int CPrintDlg::GetFitScale() const
{
    return MXFitScale(MXPageOfPrinter(m_printer), m_rcMap, m_mbrWorld);
}

void CPrintDlg::UpdatePreview()
{
    const int nFit = GetFitScale();
    // A scale of 0 means none is chosen yet, and the fitting scale is stored in its place. This
    // changes the settings, not the edit.
    if (m_settings.m_nScale == 0)
        m_settings.m_nScale = nFit;
    const QRect client = m_wndPreview->rect();
    // QRect::right() and bottom() name the last pixel inside, so 1 is added to give the outer
    // edge: a picture 300 pixels wide passes 300, not 299.
    m_wndPreview->SetRects(MXCalcPreviewRects({client.left(), client.top(), client.right() + 1, client.bottom() + 1},
                                              m_rcPage, m_rcInner, m_rcMap, m_settings.m_nScale, nFit,
                                              m_settings.m_bUseFrame));
    m_wndPreview->m_strTitle = m_settings.m_strTitleString;
    m_wndPreview->m_strComment = m_settings.m_strCommentString;
    // Title on, comment off and frame layer on give 1 | 0 | 4 = 5. Border and frame layer share
    // one bit, as either makes the picture draw the band.
    m_wndPreview->SetFlags(std::uint8_t((m_settings.m_bUseTitle ? 1 : 0) | (m_settings.m_bUseComment ? 2 : 0) |
                                        (m_settings.m_bUseBoundary || m_settings.m_bUseFrame ? 4 : 0)));
}

// The record is the caller's and optional. It takes whatever the rectangle members hold at this
// moment, so they must be up to date before the call.
void CPrintDlg::CopyLayoutToRecord()
{
    if (m_pPrintInfo)
        *m_pPrintInfo = {m_rcInner, m_rcMap, m_mbrWorld, m_mbrFrameLayer};
}

void CPrintDlg::accept()
{
    ReadControls();
    // The layout is worked out again at the chosen scale, and its results replace the members
    // before CopyLayoutToRecord reads them. m_mbrWorld then holds the window of the printout
    // rather than the extent the caller set, so set it again before showing the same dialog once
    // more.
    const MXPrintLayoutRecord record =
        MXLayoutAtScale(m_settings, MXPageOfPrinter(m_printer), m_mbrWorld, m_pVectorEngine);
    m_rcPage = MXPageOfPrinter(m_printer).Rect();
    m_rcInner = record.rcInner;
    m_rcMap = record.rcMap;
    m_mbrWorld = record.mbrWindow;
    m_mbrFrameLayer = record.mbrFrameLayer;
    m_settings.Save();
    CopyLayoutToRecord();
    QDialog::accept();
}

// Escape also ends up here. The members take the last entries, but nothing is saved and the record
// is not touched.
void CPrintDlg::reject()
{
    ReadControls();
    QDialog::reject();
}

void CPrintDlg::OnFitToPaper()
{
    ReadControls();
    // Two passes are needed: this one brings m_rcMap in line with the margins just read, which
    // GetFitScale depends on, and the second lays the page out at the scale found and redraws the
    // picture.
    CalcPageLayout(true);
    m_settings.m_nScale = GetFitScale();
    CalcPageLayout(false);
    FillControls();
}

void CPrintDlg::OnDetail()
{
    m_settings.m_bDetail = !m_settings.m_bDetail;
    UpdateDetailLayout(m_settings.m_bDetail);
    // How the dialog opens is not a print setting: it is kept at once.
    MXProfile::WriteProfileInt("PrintConfiguration", "Detail", m_settings.m_bDetail ? 1 : 0);
    UpdatePreview();
}

void CPrintDlg::OnPreview()
{
    ReadControls();
    // The dialog is about to close, so the picture is not redrawn.
    CalcPageLayout(true);
    m_settings.Save();
    CopyLayoutToRecord();
    m_bPreviewAsked = true;
    // The base class's reject closes the dialog without reading the controls a second time.
    // DoModal then returns 0, and the flag set above marks the preview.
    QDialog::reject();
}

void CPrintDlg::OnProperties()
{
    // The setup works directly on the borrowed printer, so a page chosen here stays even if the
    // print dialog is cancelled afterwards. The result of exec is not needed: name and layout are
    // simply taken from the printer again.
    QPageSetupDialog setup(&m_printer, this);
    setup.exec();
    ShowPrinter();
    ReadControls();
    CalcPageLayout(false);
}

void CPrintDlg::OnTitleOrComment()
{
    ReadControls();
    EnableControls();
    // Reuses the rectangles of the last CalcPageLayout; only the flags and texts of the picture
    // are renewed.
    UpdatePreview();
}

// Runs at each keystroke and does not refill the edits, so the operator's typing is not disturbed.
void CPrintDlg::OnUpdateScale()
{
    ReadControls();
    CalcPageLayout(false);
}

void CPrintDlg::OnUpdateMargin(MXPrintMargin margin)
{
    ReadControls();
    // The edits are rewritten only when MXCorrectMargin returns true, because setText moves the
    // cursor to the end of the text being typed.
    if (MXCorrectMargin(m_settings, margin, MXPageOfPrinter(m_printer)))
        FillControls();
    CalcPageLayout(false);
}

void CPrintDlg::OnUseBoundary()
{
    ReadControls();
    // Must follow ReadControls, as the border's margin edits are enabled according to the setting
    // just read.
    EnableControls();
    CalcPageLayout(false);
}

void CPrintDlg::OnUseFrame()
{
    ReadControls();
    EnableControls();
    CalcPageLayout(false);
}

// ---------------------------------------------------------------- sheet frame

void CPrintDlg::OnFrame()
{
    ReadControls();
    if (!m_bFrame && !m_strFrameFilePath.empty()) {
        if (MXPrompt("Frame File을 언로드 하시겠습니까?", MXPromptButtons::YesNo, MXPromptAnswer::No) !=
            MXPromptAnswer::Yes) {
            // ReadControls has already taken over the cleared box, so member and widget both have
            // to be set back. setChecked sends no clicked signal, so the question is not asked
            // twice.
            m_bFrame = true;
            m_wndFrame->setChecked(true);
            return;
        }
        // The frame data set goes; a map opened from the same file stays.
        if (m_pMapFileSet)
            if (CMXVectorEngine* frame = m_pMapFileSet->FindByPath(m_strFrameFilePath);
                frame && frame->m_nDataSetId != m_pMapFileSet->GetActiveId())
                m_pMapFileSet->RemoveById(frame->m_nDataSetId);
        // The path has to go from every place that holds it. The shared current path would offer
        // the file again in the next dialog, and text left in the edit would come back through the
        // ReadControls below.
        MXProfile::WriteProfileString("Application", "framefilepath", "");
        MXCurrentFrameFilePath().clear();
        m_strFrameFilePath.clear();
        m_wndFrameFile->clear();
    }
    EnableControls();
    // With the box just switched on and no path yet, LoadFrameFile returns without a message, and
    // the operator can pick a file with the browse button.
    if (m_bFrame)
        LoadFrameFile();
    ReadControls();
}

// Only the state of the controls changes here; the data file is read when a frame file is loaded.
void CPrintDlg::OnData()
{
    ReadControls();
    EnableControls();
}

void CPrintDlg::OnFrameFileBrowse()
{
    ReadControls();
    CMXFileDialog dialog(true, "kvs", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         "Frame Files(*.kvs)|*.kvs||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strFrameFilePath = dialog.GetPathName();
    // Must come before LoadFrameFile, which starts by reading the path back from the edit; without
    // it the old text would replace the file just chosen.
    FillControls();
    MXProfile::WriteProfileString("Application", "framefilepath", m_strFrameFilePath);
    // The shared path lets a dialog made later in this run start with the same file.
    MXCurrentFrameFilePath() = m_strFrameFilePath;
    LoadFrameFile();
}

void CPrintDlg::OnDataFileBrowse()
{
    ReadControls();
    CMXFileDialog dialog(true, "txt", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, "txt Files(*.txt)|*.txt||",
                         this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    // Kept in this dialog only, not in the profile. ReadSheetData uses it the next time it runs
    // with "Data" on.
    m_strDataFilePath = dialog.GetPathName();
    FillControls();
}

void CPrintDlg::ReadSheetData()
{
    if (!m_pVectorEngine)
        return;
    const std::string& mapPath = m_pVectorEngine->m_pszFilePath;
    // The sheet number is the map's file name without folder and last extension: "maps/12345.kvs"
    // gives "12345". It is set before MXReadSheetData is handed the same record.
    m_sheetData.strSheetNumber = std::filesystem::path(mapPath).stem().string();
    // The data file chosen under "Data", else the one beside the map.
    const std::string path = m_bData && !m_strDataFilePath.empty() ? m_strDataFilePath : MXSheetDataFilePath(mapPath);
    MXReadSheetData(path, m_sheetData);
}

void CPrintDlg::LoadFrameFile()
{
    // Reading first lets a path typed by hand count as much as one chosen by browsing.
    ReadControls();
    if (!m_bFrame || m_strFrameFilePath.empty() || !m_pMapFileSet || !m_pVectorEngine)
        return;
    // The frame loader is given m_sheetData, so the sheet's data must be read before it runs.
    ReadSheetData();
    switch (MXLoadFrameFile(*m_pMapFileSet, *m_pVectorEngine, m_strFrameFilePath, m_sheetData)) {
    case MXFrameLoadResult::Loaded:
        MXMessageBox("Frame File을 로드 하였습니다.", std::string(), MXPromptIcon::Information);
        break;
    case MXFrameLoadResult::NotReadable:
        MXMessageBox("Frame File을 읽을 수 없습니다: " + m_strFrameFilePath +
                     "\n(열 수 없거나 Seed 파일(.kvs)이 아닙니다.)");
        break;
    // These two results end quietly, without a message to the operator.
    case MXFrameLoadResult::AlreadyLoaded:
    case MXFrameLoadResult::NoSheetBoundary:
        break;
    }
}
