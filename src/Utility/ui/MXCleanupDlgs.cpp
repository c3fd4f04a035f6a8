/*
 * Builds five Qt dialogs by hand and carries what the user enters to the checks or back to the
 * caller. Each constructor makes the controls, gives them their ids and connects the buttons; the
 * handlers read the controls again on a click. The duplicate and short-line dialogs stay open
 * after a run so that it can be repeated, while the polygon filter closes itself once its run
 * succeeds. The composition dialog only reads the data set and shows counts. The crossing dialog
 * makes no entity itself: SetVectorEngine must fill its target box first, and accept then turns
 * layer names into pointers left in public members.
 */
#include "Utility/ui/MXCleanupDlgs.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXMainWindowMessage.h"
#include "Control/MXOperationProgressDlg.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace {

// Section and keys under which the crossing dialog keeps its last input in the profile. The
// constructor reads them and accept writes them, so both must use the same names; a renamed key
// loses the stored value.
constexpr const char* kRecent = "DialogRecentValue";
constexpr const char* kRecentType = "UtilityMakeCrossEntity_EntityType";
constexpr const char* kRecentSources = "UtilityMakeCrossEntity_SourceLayers";
constexpr const char* kRecentReferences = "UtilityMakeCrossEntity_ReferenceLayers";
constexpr const char* kBadLength = "유효한 숫자를 입력하여 주십시요!";

// Makes a push button with a control id. The text is taken as UTF-8 because the captions are
// Korean literals.
QPushButton* Button(QWidget* parent, const char* text, int id)
{
    auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(text), parent), id);
    // Inside a QDialog a push button is auto-default unless told otherwise, so Enter in a line
    // edit would press it and could start a run or close the dialog.
    button->setAutoDefault(false);
    return button;
}

// Tells the main window that the layers changed. The address of the data set's own layer list
// travels as an integer in the first message argument, so the receiver must treat it as borrowed.
void AskLayerRefresh(CMXVectorEngine* pDataSet)
{
    if (pDataSet)
        MXSendToMainWindow(UWM_MX_UPDATE_LAYER_CONTROLS, reinterpret_cast<std::uintptr_t>(&pDataSet->m_mxUserLayerList),
                           0);
}

// Layer names separated by blanks or semicolons, empty pieces skipped.
std::vector<std::string> SplitNames(const QString& text)
{
    // Every single blank or semicolon separates: "A1 B2;;C3" gives A1, B2 and C3. A layer whose
    // name contains a blank therefore cannot be entered, and an empty text gives an empty list.
    std::vector<std::string> names;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts))
        names.push_back(piece.toStdString());
    return names;
}

// Compares layer names as UTF-8 text without regard to case, so "a008" equals "A008". Used for the
// clash test and for choosing the preferred target.
bool SameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- Duplicate check ---------------------------------------------------------------------------

CMXDuplicateCheckDlg::CMXDuplicateCheckDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("중첩 검사"));
    auto* hint = new QLabel(QStringLiteral("서로겹친 개체들을 검사하고,\nLine, Polygon의 중복점을 제거합니다."), this);
    auto* group = new QGroupBox(QStringLiteral("중접 객체 생성 레이어"), this);
    // The field starts with the check's own default layer name, so that default is kept in one
    // place, the check object.
    m_wndErrorLayer =
        MXSetControlId(new QLineEdit(QString::fromStdString(m_check.m_strErrorLayer), group), IDC_ERROR_LAYER);
    (new QHBoxLayout(group))->addWidget(m_wndErrorLayer);
    m_wndMarkCircle = MXSetControlId(new QCheckBox(QStringLiteral("Mark To Circle"), this), IDC_MARK_CIRCLE);
    m_wndVerticesOnly = MXSetControlId(new QCheckBox(QStringLiteral("중복점만 삭제"), this), IDC_VERTICES_ONLY);
    auto* check = Button(this, "검사", IDC_CHECK);
    auto* close = Button(this, "닫기", IDC_CLOSE);
    auto* layout = new QGridLayout(this);
    layout->addWidget(hint, 0, 0, 1, 2);
    layout->addWidget(group, 1, 0, 1, 2);
    layout->addWidget(m_wndMarkCircle, 2, 0);
    layout->addWidget(m_wndVerticesOnly, 2, 1);
    layout->addWidget(check, 3, 0);
    layout->addWidget(close, 3, 1);
    // Removing only duplicate vertices excludes marking with circles. The box is unchecked as well
    // as disabled because OnCheck reads its state even while it is disabled; thus the two options
    // never reach the check both set.
    connect(m_wndVerticesOnly, &QCheckBox::toggled, this, [this](bool bOn) {
        if (bOn)
            m_wndMarkCircle->setChecked(false);
        m_wndMarkCircle->setEnabled(!bOn);
    });
    connect(check, &QPushButton::clicked, this, &CMXDuplicateCheckDlg::OnCheck);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    MXKeepDialogPlace(this);
}

void CMXDuplicateCheckDlg::done(int nResult)
{
    QDialog::done(nResult);
}

// Copies the controls into m_check and runs the check, leaving the dialog open. The options are
// stored before the data set is tested, so they are kept even when there is nothing to run on.
void CMXDuplicateCheckDlg::OnCheck()
{
    m_check.m_strErrorLayer = m_wndErrorLayer->text().trimmed().toStdString();
    // A field left blank or holding only blanks falls back to this fixed layer name, so the check
    // never gets an empty one. The field itself is not rewritten.
    if (m_check.m_strErrorLayer.empty())
        m_check.m_strErrorLayer = "DupplicateEntity";
    m_check.m_bMarkToCircle = m_wndMarkCircle->isChecked() ? 1 : 0;
    m_check.m_bVerticesOnly = m_wndVerticesOnly->isChecked() ? 1 : 0;
    if (!m_pDataSet)
        return;
    CMXOperationProgressDlg progress(this);
    progress.SetCaption("Duplicate");
    m_check.Check(*m_pDataSet, m_pUndoManager, progress);
    // The layer controls need a refresh only when the run added a layer; the flag is read after
    // Check because the run is what decides it.
    if (m_check.m_bLayerMade)
        AskLayerRefresh(m_pDataSet);
}

// ---- Polygon filter ----------------------------------------------------------------------------

CMXPolygonFilterDlg::CMXPolygonFilterDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("폴리곤 필터"));
    m_wndSymbolLayers = MXSetControlId(new QLineEdit(this), IDC_SYMBOL_LAYERS);
    m_wndPolygonLayer = MXSetControlId(new QLineEdit(this), IDC_POLYGON_LAYER);
    auto* run = Button(this, "실행", IDC_RUN);
    auto* cancel = Button(this, "Cancel", IDC_CANCEL);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("기준 Symbol 레이어 :"), this), 0, 0);
    layout->addWidget(m_wndSymbolLayers, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("기준 심볼을 포함하는 레이어가 복수일 경우는 ';'으로 구분"), this), 1,
                      0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Polygon 레이어 :"), this), 2, 0);
    layout->addWidget(m_wndPolygonLayer, 2, 1);
    layout->addWidget(run, 3, 0);
    layout->addWidget(cancel, 3, 1);
    connect(run, &QPushButton::clicked, this, &CMXPolygonFilterDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Hands both texts to the filter and closes the dialog on success. The symbol text goes over as
// typed, since it may hold several names, while the polygon text is one name and loses its outer
// blanks.
void CMXPolygonFilterDlg::OnOK()
{
    if (!m_pDataSet)
        return;
    const int nRemoved = MXFilterPolygons(*m_pDataSet, m_pUndoManager, m_wndSymbolLayers->text().toStdString(),
                                          m_wndPolygonLayer->text().trimmed().toStdString());
    // A negative result means failure: the dialog stays open for another try and m_nRemoved keeps
    // its value. Zero is a success, so a run that removes nothing still closes the dialog.
    if (nRemoved < 0)
        return;
    m_nRemoved = nRemoved;
    QDialog::accept();
}

// ---- Short lines -------------------------------------------------------------------------------

CMXShortestDlg::CMXShortestDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Shortest"));
    // QString::number writes at most six significant digits, and OnVerify reads the length back
    // from this text. A default of 0.12345678 would thus be used as 0.123457 even if the user
    // never touched the field.
    m_wndLength = MXSetControlId(new QLineEdit(QString::number(m_check.m_dLength), this), IDC_LENGTH);
    m_wndDelete = MXSetControlId(new QCheckBox(QStringLiteral("Delete Shortest Entity"), this), IDC_DELETE);
    auto* verify = Button(this, "Verify", IDC_VERIFY);
    auto* close = Button(this, "Close", IDC_CLOSE);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Line 개체의 정점사이의 거리가"), this), 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Length :"), this), 1, 0);
    layout->addWidget(m_wndLength, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Length이하를 검색합니다."), this), 2, 0, 1, 2);
    layout->addWidget(m_wndDelete, 3, 0, 1, 2);
    layout->addWidget(verify, 4, 0);
    layout->addWidget(close, 4, 1);
    connect(verify, &QPushButton::clicked, this, &CMXShortestDlg::OnVerify);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    MXKeepDialogPlace(this);
}

void CMXShortestDlg::done(int nResult)
{
    QDialog::done(nResult);
}

// Validates the length, stores the options and runs the check with the dialog still open. The text
// is tested before m_check is changed, so a refused entry leaves the previous options intact.
void CMXShortestDlg::OnVerify()
{
    bool bNumber = false;
    const double dLength = m_wndLength->text().trimmed().toDouble(&bNumber);
    if (!bNumber || !(dLength >= 0.0)) {
        MXMessageBox(kBadLength);
        return;
    }
    m_check.m_dLength = dLength;
    m_check.m_bDelete = m_wndDelete->isChecked() ? 1 : 0;
    if (!m_pDataSet)
        return;
    CMXOperationProgressDlg progress(this);
    progress.SetCaption("Shortest");
    // Run comes first in the condition and is therefore executed in every case. The view is
    // redrawn only when it succeeded, deletion was requested and at least one vertex or line was
    // counted; a pure search sends no redraw.
    if (m_check.Run(*m_pDataSet, m_pUndoManager, progress) && m_check.m_bDelete &&
        (m_check.m_nVertexCount > 0 || m_check.m_nLineCount > 0))
        MXSendToMainWindow(UWM_MX_REDRAW_VIEW, 1, 0);
}

// ---- Layer composition -------------------------------------------------------------------------

CMXLayerCompositionDlg::CMXLayerCompositionDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("구성"));
    m_wndList = MXSetControlId(new QTreeWidget(this), IDC_LIST);
    m_wndList->setColumnCount(3);
    m_wndList->setHeaderLabels({QStringLiteral("레이어"), QStringLiteral("레이어 그룹"), QStringLiteral("Count")});
    m_wndList->setColumnWidth(0, 105);
    m_wndList->setColumnWidth(1, 105);
    m_wndList->setColumnWidth(2, 70);
    m_wndList->setRootIsDecorated(false);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A header emits sectionClicked only when its sections are clickable, which a tree view does
    // not set by itself. Qt's own sorting stays off, because it would reorder rows while Fill
    // inserts them by position and would also sort the count column.
    m_wndList->header()->setSectionsClickable(true);
    connect(m_wndList->header(), &QHeaderView::sectionClicked, this, [this](int nColumn) { SortBy(nColumn); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_wndList, 0, 0, 1, 4);
    // One table drives the label and field pairs, so a new count needs an entry here and one in
    // the table of Fill.
    const std::array<std::pair<int, const char*>, 10> counts{{{IDC_ARCS, "호"},
                                                              {IDC_CIRCLES, "원"},
                                                              {IDC_ELLIPSES, "타원"},
                                                              {IDC_LINES, "선"},
                                                              {IDC_POINTS, "점"},
                                                              {IDC_POLYGONS, "면"},
                                                              {IDC_TEXTS, "글자"},
                                                              {IDC_SYMBOLS, "기호"},
                                                              {IDC_USER_LINES, "사용자정의 선"},
                                                              {IDC_TOTAL, "총합"}}};
    // Two pairs share a grid row, in columns 0-1 and 2-3; the row advances after the second pair.
    // The ten entries fill rows 1 to 5 and leave nRow at 6, so the OK button lands in row 7.
    int nRow = 1;
    int nColumn = 0;
    for (const auto& [id, label] : counts) {
        auto* edit = MXSetControlId(new QLineEdit(QStringLiteral("0"), this), id);
        edit->setReadOnly(true);
        layout->addWidget(new QLabel(QString::fromUtf8(label), this), nRow, nColumn);
        layout->addWidget(edit, nRow, nColumn + 1);
        nColumn = nColumn == 0 ? 2 : 0;
        if (nColumn == 0)
            ++nRow;
    }
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    layout->addWidget(ok, nRow + 1, 3);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Rebuilds the list and all counts from scratch. With a null data set the list ends empty and
// every field shows 0.
void CMXLayerCompositionDlg::Fill(const CMXVectorEngine* pDataSet)
{
    m_wndList->clear();
    // Indexed directly by the entity type value, so its size must exceed
    // MX_ENTITY_USER_STYLE_LINE; the range test in the loop keeps other values from writing
    // outside it.
    std::array<int, 10> byType{};
    if (pDataSet) {
        for (const CMXUserLayer* group : pDataSet->m_mxUserLayerList) {
            // The position restarts at 0 for each group while the rows of earlier groups remain.
            // With group G1 holding A and B and group G2 holding C, the list goes A, then A B,
            // then C A B.
            int j = 0;
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
                // Each group's rows go in from the top: later groups come first.
                auto* item = new QTreeWidgetItem;
                item->setText(0, QString::fromStdString(layer->m_pszName));
                item->setText(1, QString::fromStdString(group->m_pszName));
                // This is the raw length of the layer's list. A null entry or a type outside the
                // counted range is included here but not in the totals by type, so the column can
                // add up to more than the total field.
                item->setText(2, QString::number(layer->m_mxEntityList.GetCount()));
                m_wndList->insertTopLevelItem(j++, item);
                for (const CMXEntity* entity : layer->m_mxEntityList)
                    if (entity && entity->GetType() >= MX_ENTITY_POINT &&
                        entity->GetType() <= MX_ENTITY_USER_STYLE_LINE)
                        ++byType[static_cast<std::size_t>(entity->GetType())];
            }
        }
    }
    // Rows 0, 2, 4, ... tinted.
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i)
        for (int c = 0; c < 3; ++c)
            m_wndList->topLevelItem(i)->setBackground(c, i % 2 == 0 ? QColor(255, 235, 90) : QColor(Qt::white));
    const std::array<std::pair<int, int>, 9> fields{{{IDC_ARCS, MX_ENTITY_ARC},
                                                     {IDC_CIRCLES, MX_ENTITY_CIRCLE},
                                                     {IDC_ELLIPSES, MX_ENTITY_ELLIPSE},
                                                     {IDC_LINES, MX_ENTITY_LINE},
                                                     {IDC_POINTS, MX_ENTITY_POINT},
                                                     {IDC_POLYGONS, MX_ENTITY_POLYGON},
                                                     {IDC_TEXTS, MX_ENTITY_TEXT},
                                                     {IDC_SYMBOLS, MX_ENTITY_SYMBOL},
                                                     {IDC_USER_LINES, MX_ENTITY_USER_STYLE_LINE}}};
    // The total is the sum of the nine fields shown, not of the list's count column.
    // MXFindControl's result is used at once, so each id in the table must belong to a field made
    // by the constructor.
    int nTotal = 0;
    for (const auto& [id, type] : fields) {
        MXFindControl<QLineEdit>(this, id)->setText(QString::number(byType[static_cast<std::size_t>(type)]));
        nTotal += byType[static_cast<std::size_t>(type)];
    }
    MXFindControl<QLineEdit>(this, IDC_TOTAL)->setText(QString::number(nTotal));
}

// Sorts the rows by layer or group name; a click on the count column is ignored. A second click on
// the same column reverses the order and another column starts ascending. Since m_nSortColumn
// begins at -1, the very first click is ascending too.
void CMXLayerCompositionDlg::SortBy(int nColumn)
{
    if (nColumn > 1)
        return;
    m_bAscending = nColumn == m_nSortColumn ? !m_bAscending : true;
    m_nSortColumn = nColumn;
    // takeTopLevelItem hands over ownership, so between here and the last loop the rows belong to
    // nobody but this vector. Leaving early would leak them and empty the list.
    std::vector<QTreeWidgetItem*> rows;
    while (m_wndList->topLevelItemCount() > 0)
        rows.push_back(m_wndList->takeTopLevelItem(0));
    // Compares UTF-8 bytes, so "A10" comes before "A2" and "Z" before "a". Equal names keep their
    // order in both directions: sorting by layer and then by group gives layers ordered within
    // each group. Descending swaps the operands instead of negating the result, because a
    // comparison that is true for equal rows breaks the sort.
    std::stable_sort(rows.begin(), rows.end(), [this, nColumn](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const QByteArray x = a->text(nColumn).toUtf8(), y = b->text(nColumn).toUtf8();
        return m_bAscending ? x < y : y < x;
    });
    for (QTreeWidgetItem* row : rows)
        m_wndList->addTopLevelItem(row);
}

// ---- Crossing entities -------------------------------------------------------------------------

CMXMakeCrossEntityDlg::CMXMakeCrossEntityDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("교차지점 객체 생성"));
    // Only a stored 0 selects points; a missing key or any other value becomes 1, faces, so the
    // member holds nothing but 0 or 1.
    m_nEntityType = MXProfile::GetProfileInt(kRecent, kRecentType, 1) == 0 ? 0 : 1;
    m_wndPoints = MXSetControlId(new QRadioButton(QStringLiteral("교차 점 생성"), this), IDC_POINTS);
    m_wndFaces = MXSetControlId(new QRadioButton(QStringLiteral("교차 면 생성"), this), IDC_FACES);
    m_wndSource = MXSetControlId(
        new QLineEdit(QString::fromStdString(MXProfile::GetProfileString(kRecent, kRecentSources, "")), this),
        IDC_SOURCE);
    m_wndReference = MXSetControlId(
        new QLineEdit(QString::fromStdString(MXProfile::GetProfileString(kRecent, kRecentReferences, "")), this),
        IDC_REFERENCE);
    m_wndTarget = MXSetControlId(new QComboBox(this), IDC_TARGET);
    auto* ok = Button(this, "생성 (&M)", IDC_OK);
    // Kept so that SetVectorEngine can disable the button when there is no layer to choose.
    m_wndOK = ok;
    auto* cancel = Button(this, "취소", 2);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_wndPoints, 0, 0);
    layout->addWidget(m_wndFaces, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("원본 레이어"), this), 1, 0);
    layout->addWidget(m_wndSource, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Reference 레이어"), this), 2, 0);
    layout->addWidget(m_wndReference, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("대상 레이어"), this), 3, 0);
    layout->addWidget(m_wndTarget, 3, 1);
    layout->addWidget(ok, 4, 0);
    layout->addWidget(cancel, 4, 1);
    (m_nEntityType == 0 ? m_wndPoints : m_wndFaces)->setChecked(true);
    // Connected to clicked, which setChecked does not emit, so the preselection above runs neither
    // handler. The source field gets its first state in SetVectorEngine.
    connect(m_wndPoints, &QRadioButton::clicked, this, &CMXMakeCrossEntityDlg::OnCrossPoints);
    connect(m_wndFaces, &QRadioButton::clicked, this, &CMXMakeCrossEntityDlg::OnCrossFaces);
    connect(ok, &QPushButton::clicked, this, &CMXMakeCrossEntityDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the target box with every layer of the data set and preselects one. Must run before the
// dialog is used: with an empty box accept cannot find a target and refuses to close.
void CMXMakeCrossEntityDlg::SetVectorEngine(CMXVectorEngine* pDataSet)
{
    m_pDataSet = pDataSet;
    m_wndTarget->clear();
    int nPreferred = -1;
    if (pDataSet)
        for (CMXUserLayer* group : pDataSet->m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
                // The first layer with either name wins. The count is read before the item is
                // added, so it equals the index that item is about to get: with two items present,
                // the new one becomes index 2.
                if (nPreferred < 0 && (SameName(layer->m_pszName, "교차로") || SameName(layer->m_pszName, "A008")))
                    nPreferred = m_wndTarget->count();
                // The layer pointer travels with the item, so accept gets the layer itself without
                // a search by name. The box does not own it; the layers must outlive the dialog's
                // use.
                m_wndTarget->addItem(QString::fromStdString(layer->m_pszName),
                                     QVariant::fromValue(static_cast<void*>(layer)));
            }
    // Reached for a null data set as well as for one without layers. Both radio buttons and the OK
    // button are disabled, leaving Cancel as the way out.
    if (m_wndTarget->count() == 0) {
        MXMessageBox("Layer가 존재하지 않으면 기능을 수행할 수 없습니다.");
        for (QWidget* control : {static_cast<QWidget*>(m_wndPoints), static_cast<QWidget*>(m_wndFaces), m_wndOK})
            control->setEnabled(false);
        return;
    }
    // Source layers matter only for faces; for points the field is locked and accept ignores its
    // text.
    m_wndSource->setEnabled(m_wndFaces->isChecked());
    // Without a preferred layer nPreferred is -1, and max turns that into 0, the first item.
    m_wndTarget->setCurrentIndex(std::max(nPreferred, 0));
}

void CMXMakeCrossEntityDlg::OnCrossPoints()
{
    m_wndSource->setEnabled(false);
}

void CMXMakeCrossEntityDlg::OnCrossFaces()
{
    m_wndSource->setEnabled(true);
}

// Checks the input and turns it into m_arrSources, m_arrReferences and m_pTarget. Each failure
// shows a message and returns with the dialog open; only the last line closes it, so the members
// are valid as a set only after acceptance.
void CMXMakeCrossEntityDlg::accept()
{
    m_nEntityType = m_wndPoints->isChecked() ? 0 : 1;
    // Stored before any test, so even a refused entry comes back the next time the dialog is made.
    MXProfile::WriteProfileInt(kRecent, kRecentType, m_nEntityType);
    MXProfile::WriteProfileString(kRecent, kRecentSources, m_wndSource->text().toStdString());
    MXProfile::WriteProfileString(kRecent, kRecentReferences, m_wndReference->text().toStdString());
    const std::vector<std::string> references = SplitNames(m_wndReference->text());
    // For points the list stays empty, so an old text in the locked source field can neither clash
    // nor be reported as an unknown layer.
    const std::vector<std::string> sources =
        m_nEntityType == 1 ? SplitNames(m_wndSource->text()) : std::vector<std::string>{};
    const std::string target = m_wndTarget->currentText().toStdString();
    // A source may be neither the target nor a reference; references are then tested against the
    // target alone, as their overlap with sources is already covered. Sources "A;B" with reference
    // "b" clash on B, because case does not count. A name repeated within one list is no clash.
    auto clash = [&](const std::string& name) {
        return SameName(name, target) ||
               std::any_of(references.begin(), references.end(), [&](const auto& r) { return SameName(name, r); });
    };
    if (std::any_of(sources.begin(), sources.end(), clash) ||
        std::any_of(references.begin(), references.end(), [&](const auto& r) { return SameName(r, target); })) {
        MXMessageBox("서로 다른 Layer를 지정해야 합니다.");
        return;
    }
    // An earlier refused attempt may have left the lists partly filled, so they are emptied before
    // the names are looked up again.
    m_arrSources.clear();
    m_arrReferences.clear();
    for (const std::string& name : sources) {
        // Without a data set each name counts as unknown. The first name that is not found ends
        // the attempt; an empty list passes, and the caller then gets no layers in it.
        CMXSystemLayer* layer = m_pDataSet ? m_pDataSet->FindSystemLayerByName(name.c_str()) : nullptr;
        if (!layer) {
            MXMessageBox("Source Layer로 목록에 없는 Layer를 지정하셨습니다.");
            return;
        }
        m_arrSources.push_back(layer);
    }
    for (const std::string& name : references) {
        CMXSystemLayer* layer = m_pDataSet ? m_pDataSet->FindSystemLayerByName(name.c_str()) : nullptr;
        if (!layer) {
            MXMessageBox("Reference Layer로 목록에 없는 Layer를 지정하셨습니다.");
            return;
        }
        m_arrReferences.push_back(layer);
    }
    // The target is taken from the item, not looked up by its text, so two layers of the same name
    // remain distinct. An empty box has index -1 and gives null.
    const int at = m_wndTarget->currentIndex();
    m_pTarget = at < 0 ? nullptr : static_cast<CMXSystemLayer*>(m_wndTarget->itemData(at).value<void*>());
    if (!m_pTarget) {
        MXMessageBox("Target Layer로 목록에 없는 Layer를 지정하셨습니다.");
        return;
    }
    QDialog::accept();
}
