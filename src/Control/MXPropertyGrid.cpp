/*
 * Shows captions and values in a two-column tree whose rows carry their kind, order, number and
 * limits as item data, so the tree itself is the store. Adding a row fills that data, and
 * ShowValue turns the number into text. An operator's edit goes from the delegate's editor through
 * ApplyEditorValue, which queues it to the event loop, into ApplyOperatorValue, which limits and
 * stores it and emits itemValueChanged. SetValue, for the program's own changes, skips the limits
 * and that signal.
 */
#include "Control/MXPropertyGrid.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

namespace {

// Both columns use the same role numbers: Qt::UserRole is the kind in the caption column but the
// number in the value column, so a role means something only together with its column.
constexpr int kCaptionColumn = 0;
constexpr int kValueColumn = 1;
// Data of the caption column.
constexpr int kRoleKind = Qt::UserRole;
constexpr int kRoleOrder = Qt::UserRole + 1;
// Data of the value column.
constexpr int kRoleValue = Qt::UserRole;
constexpr int kRoleReadOnly = Qt::UserRole + 1;
constexpr int kRoleChoiceTexts = Qt::UserRole + 2;
constexpr int kRoleChoiceNumbers = Qt::UserRole + 3;
constexpr int kRoleMinimum = Qt::UserRole + 4;
constexpr int kRoleMaximum = Qt::UserRole + 5;
// Set by an operator's change and kept afterwards, even when the value returns to what it was.
constexpr int kRoleChanged = Qt::UserRole + 6;

// Red is in the low byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the lowest 24 are
// ignored.
QColor FromColorRef(std::uint32_t colorRef)
{
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

std::uint32_t ToColorRef(const QColor& color)
{
    return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

// Maps use few colours: one swatch per colour serves every row that shows it.
QIcon Swatch(std::uint32_t colorRef)
{
    static QHash<std::uint32_t, QIcon> cache;
    const auto it = cache.constFind(colorRef);
    if (it != cache.constEnd())
        return *it;
    QPixmap swatch(16, 12);
    swatch.fill(FromColorRef(colorRef));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the given size, so 15 by
    // 11 frames the 16 by 12 swatch exactly.
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    painter.end();
    // Bounds the memory when very many colours pass through. Rows hold their own QIcon copies, so
    // emptying the cache does not take away their swatches.
    if (cache.size() > 4096)
        cache.clear();
    return *cache.insert(colorRef, QIcon(swatch));
}

// Rows keep the order they were added in unless the grid sorts by caption.
class CMXPropertyItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Called by sortItems for rows under the same parent. A row outside a grid has no
    // treeWidget(), so it falls back to the order number.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto* grid = qobject_cast<const CMXPropertyGrid*>(treeWidget());
        if (grid && grid->IsAlphabetical())
            return text(kCaptionColumn).compare(other.text(kCaptionColumn), Qt::CaseInsensitive) < 0;
        return data(kCaptionColumn, kRoleOrder).toInt() < other.data(kCaptionColumn, kRoleOrder).toInt();
    }
};

// The colour editor: the components as text, and "..." for the colour dialog.
class CMXColorEditor : public QWidget
{
public:
    explicit CMXColorEditor(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_pEdit = new QLineEdit(this);
        m_pEdit->setObjectName("ColorText");
        auto* button = new QToolButton(this);
        button->setObjectName("ColorButton");
        button->setText("...");
        layout->addWidget(m_pEdit, 1);
        layout->addWidget(button);
        // Focus given to the editor as a whole lands in the text field, so the operator can type
        // at once.
        setFocusProxy(m_pEdit);
        connect(button, &QToolButton::clicked, this, [this] {
            // ParseColorText leaves this alone when the text is no colour, so the dialog then
            // opens on black. A cancelled dialog returns an invalid colour and the text stays as
            // it was.
            std::uint32_t current = 0;
            CMXPropertyGrid::ParseColorText(m_pEdit->text(), current);
            const QColor chosen = QColorDialog::getColor(FromColorRef(current), this);
            if (chosen.isValid())
                m_pEdit->setText(CMXPropertyGrid::ColorText(ToColorRef(chosen)));
            m_pEdit->setFocus();
        });
    }
    QLineEdit* Edit() const { return m_pEdit; }

private:
    QLineEdit* m_pEdit = nullptr;
};

} // namespace

// Makes the editor of a row's kind; the value goes back through the grid, not the model.
class CMXPropertyGridDelegate : public QStyledItemDelegate
{
public:
    explicit CMXPropertyGridDelegate(CMXPropertyGrid* grid) : QStyledItemDelegate(grid), m_pGrid(grid) {}

    // A null editor means the cell cannot be edited. The kind is stored with the caption, so it is
    // read from the sibling cell, while choices and limits come from the value cell itself.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (index.column() != kValueColumn || index.data(kRoleReadOnly).toBool())
            return nullptr;
        const auto kind = static_cast<MXPropertyKind>(index.siblingAtColumn(kCaptionColumn).data(kRoleKind).toInt());
        switch (kind) {
        case MXPropertyKind::Color:
            return new CMXColorEditor(parent);
        case MXPropertyKind::Enum: {
            auto* combo = new QComboBox(parent);
            const QStringList texts = index.data(kRoleChoiceTexts).toStringList();
            const QVariantList numbers = index.data(kRoleChoiceNumbers).toList();
            for (qsizetype i = 0; i < texts.size() && i < numbers.size(); ++i)
                combo->addItem(texts[i], numbers[i]);
            return combo;
        }
        case MXPropertyKind::Bool: {
            auto* combo = new QComboBox(parent);
            // The item data must match the 1 and 0 that Bool rows store, since setEditorData finds
            // the current entry by it.
            combo->addItem("True", 1);
            combo->addItem("False", 0);
            return combo;
        }
        case MXPropertyKind::Number: {
            auto* spin = new QSpinBox(parent);
            // The range has to be set before setEditorData fills in the value: a spin box starts
            // with 0..99 and would cut a value of 150 to 99.
            spin->setRange(index.data(kRoleMinimum).toInt(), index.data(kRoleMaximum).toInt());
            return spin;
        }
        default:
            return nullptr;
        }
    }

    // An Enum value that is not among the choices makes findData return -1, which leaves the combo
    // box without a selection; setModelData then applies nothing unless the operator picks an
    // entry.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const qlonglong value = index.data(kRoleValue).toLongLong();
        // CMXColorEditor has no Q_OBJECT macro, so qobject_cast cannot tell it from other widgets
        // and dynamic_cast is needed.
        if (auto* color = dynamic_cast<CMXColorEditor*>(editor))
            color->Edit()->setText(CMXPropertyGrid::ColorText(static_cast<std::uint32_t>(value)));
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findData(static_cast<int>(value)));
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(static_cast<int>(value));
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        std::int64_t value = 0;
        if (auto* color = dynamic_cast<CMXColorEditor*>(editor)) {
            std::uint32_t colorRef = 0;
            // Text such as "300, 0, 0" is no colour: the edit is dropped and the row keeps its
            // value.
            if (!CMXPropertyGrid::ParseColorText(color->Edit()->text(), colorRef))
                return;
            value = colorRef;
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() < 0)
                return;
            value = combo->currentData().toInt();
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            value = spin->value();
        } else {
            return;
        }
        m_pGrid->ApplyEditorValue(index, value);
    }

private:
    CMXPropertyGrid* m_pGrid;
};

CMXPropertyGrid::CMXPropertyGrid(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setSectionResizeMode(kCaptionColumn, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    setColumnWidth(kCaptionColumn, 160);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    // Editing starts on a double click, on a click in a row already selected, or with the
    // platform's edit key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    // A view does not own its delegate; the grid, as its parent, deletes it.
    setItemDelegate(new CMXPropertyGridDelegate(this));
    // With automatic sorting off, rows stay where they are added until sortItems is called.
    setSortingEnabled(false);
    setIndentation(12);
}

QTreeWidgetItem* CMXPropertyGrid::AddRow(QTreeWidgetItem* parent, const QString& caption, MXPropertyKind kind)
{
    auto* item = parent ? new CMXPropertyItem(parent) : new CMXPropertyItem(this);
    item->setText(kCaptionColumn, caption);
    item->setData(kCaptionColumn, kRoleKind, static_cast<int>(kind));
    // One counter serves all levels of the tree. Only siblings are compared, so gaps between their
    // numbers do no harm.
    item->setData(kCaptionColumn, kRoleOrder, m_nNextOrder++);
    item->setData(kValueColumn, kRoleValue, qlonglong{0});
    // Editing is barred twice: without the editable flag the view opens no editor, and the
    // read-only mark makes createEditor and ApplyOperatorValue refuse. SetReadOnly changes both
    // together.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind != MXPropertyKind::Category && kind != MXPropertyKind::Text)
        flags |= Qt::ItemIsEditable;
    else
        item->setData(kValueColumn, kRoleReadOnly, true);
    item->setFlags(flags);
    return item;
}

QTreeWidgetItem* CMXPropertyGrid::AddCategory(const QString& caption, const QString& description)
{
    QTreeWidgetItem* item = AddRow(nullptr, caption, MXPropertyKind::Category);
    // Takes effect only for an item already in a tree, which AddRow has seen to.
    item->setFirstColumnSpanned(true);
    QFont font = item->font(kCaptionColumn);
    font.setBold(true);
    item->setFont(kCaptionColumn, font);
    item->setBackground(kCaptionColumn, palette().button());
    if (!description.isEmpty())
        item->setToolTip(kCaptionColumn, description);
    return item;
}

QTreeWidgetItem* CMXPropertyGrid::AddTextItem(QTreeWidgetItem* parent, const QString& caption, const QString& value)
{
    QTreeWidgetItem* item = AddRow(parent, caption, MXPropertyKind::Text);
    item->setText(kValueColumn, value);
    return item;
}

QTreeWidgetItem* CMXPropertyGrid::AddColorItem(QTreeWidgetItem* parent, const QString& caption, std::uint32_t colorRef)
{
    QTreeWidgetItem* item = AddRow(parent, caption, MXPropertyKind::Color);
    // Keeps the 24 colour bits only, as ApplyOperatorValue does; a leftover high bit would make
    // entering the same colour again count as a change.
    item->setData(kValueColumn, kRoleValue, qlonglong{colorRef & 0xFFFFFF});
    ShowValue(item);
    return item;
}

QTreeWidgetItem* CMXPropertyGrid::AddEnumItem(QTreeWidgetItem* parent, const QString& caption, const Choices& choices,
                                              int value)
{
    QTreeWidgetItem* item = AddRow(parent, caption, MXPropertyKind::Enum);
    QStringList texts;
    QVariantList numbers;
    for (const auto& [text, number] : choices) {
        texts << text;
        numbers << number;
    }
    // Texts and numbers are kept as two lists matched by position, so they must be written
    // together.
    item->setData(kValueColumn, kRoleChoiceTexts, texts);
    item->setData(kValueColumn, kRoleChoiceNumbers, numbers);
    item->setData(kValueColumn, kRoleValue, qlonglong{value});
    ShowValue(item);
    return item;
}

QTreeWidgetItem* CMXPropertyGrid::AddBoolItem(QTreeWidgetItem* parent, const QString& caption, bool value)
{
    QTreeWidgetItem* item = AddRow(parent, caption, MXPropertyKind::Bool);
    item->setData(kValueColumn, kRoleValue, qlonglong{value ? 1 : 0});
    ShowValue(item);
    return item;
}

// The limits bind the operator, not the caller: a value of 150 in a row limited to 0..100 is
// stored and shown as 150. The minimum must not exceed the maximum, because std::clamp in
// ApplyOperatorValue requires that.
QTreeWidgetItem* CMXPropertyGrid::AddNumberItem(QTreeWidgetItem* parent, const QString& caption, int value, int minimum,
                                                int maximum)
{
    QTreeWidgetItem* item = AddRow(parent, caption, MXPropertyKind::Number);
    item->setData(kValueColumn, kRoleMinimum, minimum);
    item->setData(kValueColumn, kRoleMaximum, maximum);
    item->setData(kValueColumn, kRoleValue, qlonglong{value});
    ShowValue(item);
    return item;
}

// Deletes the rows, so item pointers handed out earlier become invalid. An edit still queued finds
// its index invalid and is dropped.
void CMXPropertyGrid::Clear()
{
    clear();
    m_nNextOrder = 0;
}

// Also holds back itemValueChanged until EndUpdate. Pairs do not nest: the first EndUpdate turns
// painting and signals on again.
void CMXPropertyGrid::BeginUpdate()
{
    setUpdatesEnabled(false);
    blockSignals(true);
}

void CMXPropertyGrid::EndUpdate()
{
    // New rows are appended, so a grid sorted by caption has to be put in order here. Rows added
    // outside BeginUpdate and EndUpdate stay at the end until the next sort.
    if (m_bAlphabetical)
        sortItems(kCaptionColumn, Qt::AscendingOrder);
    blockSignals(false);
    setUpdatesEnabled(true);
}

MXPropertyKind CMXPropertyGrid::Kind(const QTreeWidgetItem* item)
{
    return static_cast<MXPropertyKind>(item->data(kCaptionColumn, kRoleKind).toInt());
}

// Accepts null, unlike Kind, which reads the item directly; CategoryOf relies on the kind test
// made here.
bool CMXPropertyGrid::IsCategory(const QTreeWidgetItem* item)
{
    return item && Kind(item) == MXPropertyKind::Category;
}

QString CMXPropertyGrid::Caption(const QTreeWidgetItem* item)
{
    return item->text(kCaptionColumn);
}

std::int64_t CMXPropertyGrid::Value(const QTreeWidgetItem* item)
{
    return item->data(kValueColumn, kRoleValue).toLongLong();
}

QString CMXPropertyGrid::ValueText(const QTreeWidgetItem* item)
{
    return item->text(kValueColumn);
}

// Returns the item itself when it is a category, and null when neither it nor a parent is one.
QTreeWidgetItem* CMXPropertyGrid::CategoryOf(QTreeWidgetItem* item)
{
    while (item && !IsCategory(item))
        item = item->parent();
    return item;
}

// Stores the number as given: no limits, no read-only check, no changed mark and no
// itemValueChanged.
void CMXPropertyGrid::SetValue(QTreeWidgetItem* item, std::int64_t value)
{
    item->setData(kValueColumn, kRoleValue, qlonglong{value});
    ShowValue(item);
}

// Changes the shown text only. In a row that shows a number, the next SetValue writes over it.
void CMXPropertyGrid::SetValueText(QTreeWidgetItem* item, const QString& text)
{
    item->setText(kValueColumn, text);
}

void CMXPropertyGrid::SetReadOnly(QTreeWidgetItem* item, bool bReadOnly)
{
    item->setData(kValueColumn, kRoleReadOnly, bReadOnly);
    const MXPropertyKind kind = Kind(item);
    const bool bEditable = !bReadOnly && kind != MXPropertyKind::Category && kind != MXPropertyKind::Text;
    // Category and Text rows stay uneditable even when bReadOnly is false.
    item->setFlags(bEditable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    // Read-only values are drawn dimmed, as the operator cannot change them.
    if (kind != MXPropertyKind::Category && kind != MXPropertyKind::Text)
        item->setForeground(kValueColumn, bReadOnly ? palette().brush(QPalette::Disabled, QPalette::Text)
                                                    : palette().brush(QPalette::Active, QPalette::Text));
}

bool CMXPropertyGrid::IsReadOnly(const QTreeWidgetItem* item)
{
    return item->data(kValueColumn, kRoleReadOnly).toBool();
}

// An invalid colour leaves its part as it is, so a caller can colour one part alone. SetReadOnly
// sets the value's text colour anew for rows with an editable kind, so a colour given here must
// come after it.
void CMXPropertyGrid::SetItemColors(QTreeWidgetItem* item, const QColor& captionText, const QColor& captionBack,
                                    const QColor& valueText)
{
    if (captionText.isValid())
        item->setForeground(kCaptionColumn, captionText);
    if (captionBack.isValid())
        item->setBackground(kCaptionColumn, captionBack);
    if (valueText.isValid())
        item->setForeground(kValueColumn, valueText);
}

// Rows without choices give an empty list.
CMXPropertyGrid::Choices CMXPropertyGrid::ChoicesOf(const QTreeWidgetItem* item)
{
    Choices choices;
    const QStringList texts = item->data(kValueColumn, kRoleChoiceTexts).toStringList();
    const QVariantList numbers = item->data(kValueColumn, kRoleChoiceNumbers).toList();
    for (qsizetype i = 0; i < texts.size() && i < numbers.size(); ++i)
        choices.emplace_back(texts[i], numbers[i].toInt());
    return choices;
}

// Returns true only when the stored value changes. The value is first brought into the form the
// row stores and then compared: 500 entered in a row limited to 0..100 that already holds 100 is
// no change, so nothing is marked or emitted.
bool CMXPropertyGrid::ApplyOperatorValue(QTreeWidgetItem* item, std::int64_t value)
{
    const MXPropertyKind kind = Kind(item);
    if (IsReadOnly(item) || kind == MXPropertyKind::Category || kind == MXPropertyKind::Text)
        return false;
    if (kind == MXPropertyKind::Number)
        value = std::clamp<std::int64_t>(value, item->data(kValueColumn, kRoleMinimum).toInt(),
                                         item->data(kValueColumn, kRoleMaximum).toInt());
    if (kind == MXPropertyKind::Color)
        value &= 0xFFFFFF;
    if (kind == MXPropertyKind::Bool)
        value = value ? 1 : 0;
    if (value == Value(item))
        return false;
    SetValue(item, value);
    item->setData(kValueColumn, kRoleChanged, true);
    if (m_bHighlightChanged) {
        QFont font = item->font(kValueColumn);
        font.setBold(true);
        item->setFont(kValueColumn, font);
    }
    // Comes last because a slot may clear the grid and delete the item; nothing may touch the item
    // after this.
    emit itemValueChanged(item);
    return true;
}

bool CMXPropertyGrid::IsValueChanged(const QTreeWidgetItem* item)
{
    return item->data(kValueColumn, kRoleChanged).toBool();
}

void CMXPropertyGrid::ApplyEditorValue(const QModelIndex& index, std::int64_t value)
{
    // The slots may clear the grid, which must not happen while the view still holds
    // the editor: the value is applied from the event loop, to the row if it still exists.
    const QPersistentModelIndex row(index);
    // The persistent index follows the row when sorting or inserting moves it and turns invalid
    // when the row is removed. With the grid as context object, the call is dropped if the grid is
    // destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, row, value] {
            if (!row.isValid())
                return;
            if (QTreeWidgetItem* item = itemFromIndex(row))
                ApplyOperatorValue(item, value);
        },
        Qt::QueuedConnection);
}

void CMXPropertyGrid::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    // The caption gets three fifths of the width but at least 80 pixels, and the stretched last
    // column takes the rest: 400 gives 240 and 160, while 100 gives 80 and 20. A width the
    // operator dragged lasts until the next resize.
    setColumnWidth(kCaptionColumn, std::max(80, viewport()->width() * 3 / 5));
}

// Affects later changes only; rows already changed keep their font.
void CMXPropertyGrid::SetHighlightChangedValues(bool bHighlight)
{
    m_bHighlightChanged = bHighlight;
}

void CMXPropertyGrid::SetAlphabetical(bool bAlphabetical)
{
    // The flag must be set before sorting, because the rows' operator< reads it. Ascending order
    // serves both modes: with the flag off it compares the order numbers and so restores the order
    // of adding.
    m_bAlphabetical = bAlphabetical;
    sortItems(kCaptionColumn, Qt::AscendingOrder);
}

void CMXPropertyGrid::SetAllExpanded(bool bExpanded)
{
    if (bExpanded)
        expandAll();
    else
        collapseAll();
}

// Writes red, green, blue in the form ParseColorText reads back: 0xFF8000 becomes "0, 128, 255".
QString CMXPropertyGrid::ColorText(std::uint32_t colorRef)
{
    return QString("%1, %2, %3").arg(colorRef & 0xFF).arg((colorRef >> 8) & 0xFF).arg((colorRef >> 16) & 0xFF);
}

// Any run of commas, semicolons or spaces separates the parts, so "10; 20 30" gives 0x1E140A.
// Exactly three whole numbers from 0 to 255 are required. On failure colorRef is left untouched,
// which the colour button relies on.
bool CMXPropertyGrid::ParseColorText(const QString& text, std::uint32_t& colorRef)
{
    const QStringList parts = text.split(QRegularExpression("[,;\\s]+"), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return false;
    std::uint32_t result = 0;
    for (int i = 0; i < 3; ++i) {
        bool bOk = false;
        const int component = parts[i].toInt(&bOk);
        if (!bOk || component < 0 || component > 255)
            return false;
        result |= static_cast<std::uint32_t>(component) << (8 * i);
    }
    colorRef = result;
    return true;
}

void CMXPropertyGrid::ShowValue(QTreeWidgetItem* item)
{
    const std::int64_t value = Value(item);
    switch (Kind(item)) {
    case MXPropertyKind::Color: {
        const auto colorRef = static_cast<std::uint32_t>(value);
        item->setIcon(kValueColumn, Swatch(colorRef));
        item->setText(kValueColumn, ColorText(colorRef));
        break;
    }
    case MXPropertyKind::Enum: {
        // Stays empty when no choice has the number, so the text of an earlier value does not
        // remain. If two choices share a number, the first one is shown.
        QString text;
        for (const auto& [choice, number] : ChoicesOf(item))
            if (number == value) {
                text = choice;
                break;
            }
        item->setText(kValueColumn, text);
        break;
    }
    case MXPropertyKind::Bool:
        item->setText(kValueColumn, value ? "True" : "False");
        break;
    case MXPropertyKind::Number:
        item->setText(kValueColumn, QString::number(value));
        break;
    // Category and Text rows keep the text they were given, whatever number they store.
    default:
        break;
    }
}
