#pragma once
// A two-column property grid on QTreeWidget: category rows, plain rows with a text value,
// and typed rows whose value the operator edits in place (a colour, a choice from a list,
// yes/no, a whole number). Rows keep the order they were added in ("by category") or are
// sorted by caption ("alphabetical"). Read-only rows show their value but open no editor.
//
// Values are integers: a colour is a 0x00BBGGRR value as the data model stores it, a list
// row holds the number of its chosen entry, a yes/no row 1 or 0. Only the operator's edits
// emit itemValueChanged; SetValue changes a value silently. A slot of itemValueChanged may
// clear or rebuild the grid: the editor is gone before the signal is emitted.
#include <QColor>
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <utility>
#include <vector>

class QTreeWidgetItem;

enum class MXPropertyKind
{
    Category,
    Text,
    Color,
    Enum,
    Bool,
    Number,
};

class CMXPropertyGrid : public QTreeWidget
{
    Q_OBJECT
public:
    using Choices = std::vector<std::pair<QString, int>>;

    explicit CMXPropertyGrid(QWidget* parent = nullptr);

    // ---- Building ----

    // Rows are added below the parent (a category or any other row); categories at the top.
    QTreeWidgetItem* AddCategory(const QString& caption, const QString& description = QString());
    QTreeWidgetItem* AddTextItem(QTreeWidgetItem* parent, const QString& caption, const QString& value);
    QTreeWidgetItem* AddColorItem(QTreeWidgetItem* parent, const QString& caption, std::uint32_t colorRef);
    // The value is the number of one choice; a number no choice carries shows no text.
    QTreeWidgetItem* AddEnumItem(QTreeWidgetItem* parent, const QString& caption, const Choices& choices, int value);
    QTreeWidgetItem* AddBoolItem(QTreeWidgetItem* parent, const QString& caption, bool value);
    QTreeWidgetItem* AddNumberItem(QTreeWidgetItem* parent, const QString& caption, int value, int minimum,
                                   int maximum);
    // Removes every row.
    void Clear();
    // Around a rebuild: no painting and no signals in between.
    void BeginUpdate();
    void EndUpdate();

    // ---- Rows ----

    static MXPropertyKind Kind(const QTreeWidgetItem* item);
    static bool IsCategory(const QTreeWidgetItem* item);
    static QString Caption(const QTreeWidgetItem* item);
    // The row's value: a colour, a choice's number, 1/0, a number; 0 for text and categories.
    static std::int64_t Value(const QTreeWidgetItem* item);
    // The text shown in the value column.
    static QString ValueText(const QTreeWidgetItem* item);
    // The category row above the row (the row itself for a category); null outside one.
    static QTreeWidgetItem* CategoryOf(QTreeWidgetItem* item);
    // Silent changes (no itemValueChanged).
    void SetValue(QTreeWidgetItem* item, std::int64_t value);
    void SetValueText(QTreeWidgetItem* item, const QString& text);
    void SetReadOnly(QTreeWidgetItem* item, bool bReadOnly);
    static bool IsReadOnly(const QTreeWidgetItem* item);
    // Caption text and background and value text colours; an invalid colour keeps the grid's.
    void SetItemColors(QTreeWidgetItem* item, const QColor& captionText, const QColor& captionBack,
                       const QColor& valueText);
    // The choices of a list row.
    static Choices ChoicesOf(const QTreeWidgetItem* item);
    // Row under a point of the grid's viewport; null when none.
    QTreeWidgetItem* ItemAtPoint(const QPoint& viewportPoint) const { return itemAt(viewportPoint); }

    // What an operator's edit does: refuses read-only rows and categories, stores the
    // value, marks it changed (bold when highlighting is on) and emits itemValueChanged.
    // The in-place editors end here. false when refused or unchanged.
    bool ApplyOperatorValue(QTreeWidgetItem* item, std::int64_t value);
    // Whether the operator changed the row's value since it was added.
    static bool IsValueChanged(const QTreeWidgetItem* item);

    // ---- Grid settings ----

    // Values the operator changed are drawn in bold.
    void SetHighlightChangedValues(bool bHighlight);
    bool HighlightsChangedValues() const { return m_bHighlightChanged; }
    // false: the order rows were added in; true: sorted by caption ignoring case.
    void SetAlphabetical(bool bAlphabetical);
    bool IsAlphabetical() const { return m_bAlphabetical; }
    // Expands or collapses every row that has child rows.
    void SetAllExpanded(bool bExpanded);

    // Text of a colour value ("R, G, B") and its reading back; false when not three numbers 0..255.
    static QString ColorText(std::uint32_t colorRef);
    static bool ParseColorText(const QString& text, std::uint32_t& colorRef);

signals:
    void itemValueChanged(QTreeWidgetItem* item);

protected:
    // The captions take three fifths of the width, so values stay in sight in a narrow pane.
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CMXPropertyGridDelegate;
    // An in-place editor's value, applied once the editor has closed.
    void ApplyEditorValue(const QModelIndex& index, std::int64_t value);
    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const QString& caption, MXPropertyKind kind);
    void ShowValue(QTreeWidgetItem* item);

    bool m_bHighlightChanged = false;
    bool m_bAlphabetical = false;
    int m_nNextOrder = 0;
};
