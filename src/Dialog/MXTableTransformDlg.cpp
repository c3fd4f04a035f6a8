/*
 * Loads points from a table file into an input list, converts them into an output list and writes
 * that list to a file. The two list widgets are the working storage: ReadInputTable fills the
 * input list, OnTransform reads it through InputPoints and refills the output list, and accept
 * saves the rows it gets from OutputPoints. The conversion and the saved file therefore work with
 * the texts shown, at the precision shown. Points the transformation refuses stay in the output
 * list with REFUSED_TEXT as a marker, which accept uses to leave them out of the file.
 */
#include "Dialog/MXTableTransformDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXProgressDlg.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Utility/MXTransformationClient.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <charconv>

namespace {

constexpr const char* TABLE_FILTER = "Coordinate Table Files(*.tbl)|*.tbl||";
// Shown in the coordinates of a point the transformation refused.
constexpr const char* REFUSED_TEXT = "변환 불가";

// The leading decimal number of a text as the C library reads it (0 when there is
// none), whatever the locale.
double LeadingDecimal(const std::string& text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here.
    // Formatted, for one, pads its numbers on the left.
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    double value = 0;
    // Parsing stops at the first character that does not fit, and value keeps its 0 when nothing
    // can be read or the number is out of range: " +12.5m" gives 12.5, "abc" gives 0.
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

// Six decimals, padded with blanks to at least 11 characters: 1.5 becomes three blanks and
// "1.500000", while 200000.5 becomes "200000.500000", 13 characters without padding.
std::string Formatted(double value)
{
    return QString::asprintf("%11.6f", value).toStdString();
}

} // namespace

CMXTableTransformDlg::CMXTableTransformDlg(QWidget* pParent) : QDialog(pParent ? pParent : MXMainWindow())
{
    setObjectName(MXControlName(IDD));
    setWindowTitle(QStringLiteral("좌표변환 (Table)"));
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    layout->addLayout(lists);
    // edit and list are references to the pointer members, so the assignments in the loop below
    // set m_wndInputPath, m_wndInput and their output counterparts.
    const struct
    {
        const char* title;
        QLineEdit*& edit;
        int editId;
        int buttonId;
        QTableWidget*& list;
        int listId;
    } groups[] = {{"입력 파일", m_wndInputPath, 1517, 1518, m_wndInput, 1519},
                  {"출력 파일", m_wndOutputPath, 1005, 1441, m_wndOutput, 1442}};
    for (const auto& g : groups) {
        auto* group = new QGroupBox(QString::fromUtf8(g.title), this);
        auto* grid = new QGridLayout(group);
        g.edit = MXSetControlId(new QLineEdit(group), g.editId);
        auto* browse = MXSetControlId(new QPushButton(QStringLiteral("..."), group), g.buttonId);
        g.list = MXSetControlId(new QTableWidget(0, 3, group), g.listId);
        g.list->setHorizontalHeaderLabels(
            {QStringLiteral("측점명"), QStringLiteral("X(East)"), QStringLiteral("Y(North)")});
        g.list->setSelectionBehavior(QAbstractItemView::SelectRows);
        g.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g.list->setShowGrid(true);
        g.list->verticalHeader()->hide();
        // The widths in the table are dialog units, 4 of them to unit.width() pixels. If
        // unit.width() is 7, the columns get 50 * 7 / 4 = 87 and twice 85 * 7 / 4 = 148 pixels,
        // and nListWidth ends at 383.
        const QSize unit = MXDialogUnitsToPixels(this, 4, 8);
        int nListWidth = 0;
        for (const auto& [column, width] : {std::pair{0, 50}, std::pair{1, 85}, std::pair{2, 85}}) {
            g.list->setColumnWidth(column, width * unit.width() / 4);
            nListWidth += g.list->columnWidth(column);
        }
        // All three columns in view, with room for the vertical scroll bar.
        g.list->setMinimumWidth(nListWidth + g.list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                2 * g.list->frameWidth());
        grid->addWidget(new QLabel(QStringLiteral("File Path:"), group), 0, 0);
        grid->addWidget(g.edit, 0, 1);
        grid->addWidget(browse, 0, 2);
        grid->addWidget(g.list, 1, 0, 1, 3);
        lists->addWidget(group);
        // The button number tells the input group from the output group, so a number changed in
        // the table above has to be changed here too.
        if (g.buttonId == 1518)
            connect(browse, &QPushButton::clicked, this, [this] { OnSelectInput(); });
        else
            connect(browse, &QPushButton::clicked, this, [this] { OnSelectOutput(); });
    }

    auto* buttons = new QHBoxLayout;
    m_wndTransform = MXSetControlId(new QPushButton(QStringLiteral("변환"), this), 1515);
    // Stays disabled until a file has been chosen in OnSelectInput.
    m_wndTransform->setEnabled(false);
    connect(m_wndTransform, &QPushButton::clicked, this, [this] { OnTransform(); });
    auto* box = new QDialogButtonBox(this);
    MXSetControlId(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
    MXSetControlId(box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    // accept is virtual, so OK runs the override below, which saves the points before it closes
    // the dialog.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addWidget(m_wndTransform);
    buttons->addStretch();
    buttons->addWidget(box);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 311, 187));
}

int CMXTableTransformDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXTableTransformDlg::AddRow(QTableWidget* list, const MXTablePoint& point)
{
    const int row = list->rowCount();
    list->insertRow(row);
    // Pointers in column order, so one loop can fill the row. The list takes ownership of the
    // items through setItem.
    const std::string* texts[] = {&point.name, &point.x, &point.y};
    for (int column = 0; column < 3; ++column) {
        auto* item = new QTableWidgetItem(QString::fromStdString(*texts[column]));
        item->setTextAlignment(Qt::AlignCenter);
        list->setItem(row, column, item);
    }
}

void CMXTableTransformDlg::OnSelectInput()
{
    CMXFileDialog dialog(true, "tbl", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, TABLE_FILTER, this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    // Emptied before reading, so that a file that cannot be read leaves no points of the previous
    // one behind.
    m_wndInput->setRowCount(0);
    // ReadInputTable takes its path from this field, so the text has to be set first.
    m_wndInputPath->setText(QString::fromStdString(dialog.GetPathName()));
    ReadInputTable();
    m_wndTransform->setEnabled(true);
}

void CMXTableTransformDlg::ReadInputTable()
{
    std::vector<MXTablePoint> points;
    std::vector<std::string> refused;
    const std::string path = m_wndInputPath->text().toStdString();
    switch (MXPointTable::Read(path, points, &refused)) {
    case MXPointTable::ReadResult::CannotOpen:
        return;
    case MXPointTable::ReadResult::NotATable:
        MXMessageBox("올바른 Table File이 아닙니다!.", "Warning!!", MXPromptIcon::Information);
        m_wndInputPath->clear();
        return;
    case MXPointTable::ReadResult::Ok:
        break;
    }
    // Repainting is held back while the rows go in. It has to be switched on again afterwards, or
    // the list would no longer be redrawn.
    m_wndInput->setUpdatesEnabled(false);
    m_wndInput->setRowCount(0);
    for (const MXTablePoint& point : points)
        AddRow(m_wndInput, point);
    m_wndInput->setUpdatesEnabled(true);
    // Bad coordinates do not reject the whole file: the usable points are listed by now, and the
    // refused ones are reported one to a line.
    if (!refused.empty()) {
        std::string text = path + "\n좌표가 잘못된 측점을 읽지 않았습니다.";
        for (const std::string& each : refused)
            text += "\n" + each;
        MXMessageBox(text, "Warning", MXPromptIcon::Warning);
    }
}

bool CMXTableTransformDlg::ChooseOutputFile()
{
    CMXFileDialog dialog(false, "tbl", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, TABLE_FILTER, this);
    const std::string recent = MXProfile::GetProfileString("Application", "RecentFile");
    // Starts in the folder of the recent file: "/maps/a.tbl" gives "/maps", and a missing entry
    // gives an empty folder.
    const std::string folder =
        recent.empty() ? std::string() : QFileInfo(QString::fromStdString(recent)).path().toStdString();
    dialog.SetInitialDir(folder.c_str(), false);
    if (dialog.DoModal() != MX_IDOK)
        return false;
    // Set after OK alone, so cancelling keeps a path chosen earlier.
    m_wndOutputPath->setText(QString::fromStdString(dialog.GetPathName()));
    return true;
}

void CMXTableTransformDlg::OnSelectOutput()
{
    ChooseOutputFile();
}

void CMXTableTransformDlg::OnTransform()
{
    const std::vector<MXTablePoint> input = InputPoints();
    CMXTransformationClient transformation;
    if (!transformation.CreateInstance()) {
        MXMessageBox("프로그램 실행에 필요한 요소를 초기화 할 수 없습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    // Leaving the parameter dialog with anything but S_OK ends here, before the output list and
    // m_nRefused are reset, so an earlier result stays.
    if (transformation.SetParameterDialog() != S_OK)
        return;
    // A set-up that changes nothing stores no systems, and every point answers S_FALSE
    // with its own values, which are then the right result. Otherwise S_FALSE is a
    // point the library refused.
    int nInEllipsoid = 0, nInCoord = 0, nOutEllipsoid = 0, nOutCoord = 0;
    // Has to follow SetParameterDialog, where the systems are set up. The variables start at 0,
    // and an input ellipsoid of 0 is taken as the sign that no systems were stored.
    transformation->TransTypeInfo(&nInEllipsoid, &nInCoord, &nOutEllipsoid, &nOutCoord);
    const bool bNothingToChange = nInEllipsoid == 0;

    CMXProgressDlg progress(this);
    progress.Create(this);
    progress.setWindowTitle(QStringLiteral("Transform Projection"));
    progress.show();
    progress.SetStatus("좌표변환을 수행중 입니다.");
    progress.SetPos(0);
    // One step for each point: 250 points give the range 0 to 250, and StepIt advances it by 1 at
    // the start of each pass.
    progress.SetRange(0, static_cast<int>(input.size()));
    progress.SetStep(1);
    m_wndOutput->setRowCount(0);
    m_nRefused = 0;
    m_wndOutput->setUpdatesEnabled(false);
    for (const MXTablePoint& point : input) {
        progress.StepIt();
        // Leaves the loop but not the method: the rows converted so far stay listed, and the
        // clean-up below still runs.
        if (progress.CheckCancelButton())
            break;
        double x = 0;
        double y = 0;
        const HRESULT result =
            transformation.CallTransformation2D(LeadingDecimal(point.x), LeadingDecimal(point.y), &x, &y);
        // Negative results are failures and stop the run. S_OK is 0 and S_FALSE is 1, so a refused
        // point gets past this test to the next one.
        if (result < 0) {
            MXMessageBox("좌표변환 중 오류가 발생하였습니다.", "Kartovia", MXPromptIcon::Error);
            break;
        }
        // A refused point is marked, never listed as if it had been converted.
        if (result != S_OK && !bNothingToChange) {
            AddRow(m_wndOutput, {point.name, REFUSED_TEXT, REFUSED_TEXT});
            // AddRow appends at the end and fills three columns, so the items of the last row
            // exist and can be used without a null test.
            const int row = m_wndOutput->rowCount() - 1;
            for (int column = 0; column < 3; ++column) {
                m_wndOutput->item(row, column)->setForeground(Qt::red);
                m_wndOutput->item(row, column)->setToolTip(QStringLiteral("이 점은 변환할 수 없습니다."));
            }
            ++m_nRefused;
            continue;
        }
        AddRow(m_wndOutput, {point.name, Formatted(x), Formatted(y)});
    }
    // Reached after a full run, a cancel and a failure alike, so the list is repainted and the
    // progress window closed in each case.
    m_wndOutput->setUpdatesEnabled(true);
    progress.DestroyWindow();
    if (m_nRefused > 0)
        MXMessageBox("변환할 수 없는 점이 " + std::to_string(m_nRefused) + "개 있습니다. 표에 \"" + REFUSED_TEXT +
                         "\"(으)로 표시하였으며 저장하지 않습니다.",
                     "Kartovia", MXPromptIcon::Warning);
}

void CMXTableTransformDlg::accept()
{
    if (m_wndOutputPath->text().isEmpty()) {
        // The file dialog opens only when the operator agrees to save. Declining the question or
        // cancelling the file dialog closes this dialog with nothing written.
        if (MXPrompt("변환된 좌표값을 저장 하시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                     "Kartovia", MXPromptIcon::Question) != MXPromptAnswer::Ok ||
            !ChooseOutputFile()) {
            QDialog::accept();
            return;
        }
    }
    // Refused points have no coordinates to save.
    std::vector<MXTablePoint> points;
    // OnTransform puts REFUSED_TEXT in both coordinates, so testing x is enough. The marker must
    // stay a text that Formatted cannot produce.
    for (const MXTablePoint& point : OutputPoints())
        if (point.x != REFUSED_TEXT)
            points.push_back(point);
    if (!MXPointTable::Write(m_wndOutputPath->text().toStdString(), points)) {
        // The converted points would be lost with the dialog: it stays open for another path.
        MXMessageBox("저장에 실패하였습니다.", "Kartovia", MXPromptIcon::Warning);
        return;
    }
    QDialog::accept();
}

namespace {
// Turns the rows back into points, one for each row and in list order. A cell without an item
// gives an empty string.
std::vector<MXTablePoint> PointsOf(const QTableWidget* list)
{
    std::vector<MXTablePoint> points;
    points.reserve(static_cast<std::size_t>(list->rowCount()));
    auto text = [list](int row, int column) {
        const QTableWidgetItem* item = list->item(row, column);
        return item ? item->text().toStdString() : std::string();
    };
    for (int row = 0; row < list->rowCount(); ++row)
        points.push_back({text(row, 0), text(row, 1), text(row, 2)});
    return points;
}
} // namespace

std::vector<MXTablePoint> CMXTableTransformDlg::InputPoints() const
{
    return PointsOf(m_wndInput);
}

std::vector<MXTablePoint> CMXTableTransformDlg::OutputPoints() const
{
    return PointsOf(m_wndOutput);
}
