/*
 * Edits a text, an integer or a real number and keeps the field to the rule of its kind.
 * SetInputRule, called by both constructors, stores the kind and range that the other methods go
 * by. Typed characters pass through TypeCharacter and pasted text through Paste, and both test the
 * whole resulting text with IsAcceptableText before changing the field. The range is not tested
 * until Commit, on Enter or when the focus leaves, so until then the text may be out of range,
 * empty or a lone sign.
 */
#include "Control/MXNumericEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <cstdlib>

CMXNumericEdit::CMXNumericEdit(QWidget* parent) : QLineEdit(parent)
{
    SetInputRule(MX_INPUT_TEXT, 255, 0.0, 0.0);
}

CMXNumericEdit::CMXNumericEdit(int nKind, int nMaxChars, double dMin, double dMax, QWidget* parent) : QLineEdit(parent)
{
    SetInputRule(nKind, nMaxChars, dMin, dMax);
}

void CMXNumericEdit::SetInputRule(int nKind, int nMaxChars, double dMin, double dMax)
{
    m_nKind = nKind;
    m_nMaxChars = nMaxChars;
    m_dMin = dMin;
    m_dMax = dMax;
    // The length limit counts for texts only; a number edit gets 32767, the usual limit of a
    // QLineEdit.
    setMaxLength(m_nKind == MX_INPUT_TEXT && nMaxChars > 0 ? nMaxChars : 32767);
    // Whatever way text arrives (drop, input method, selection paste), a number edit
    // holds only a sign, digits and, for reals, one point.
    if (m_nKind == MX_INPUT_INTEGER)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this));
    else if (m_nKind == MX_INPUT_REAL)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), this));
    else
        setValidator(nullptr);
}

// Accepts beginnings of numbers too, such as an empty text or "-", because it is asked while the
// user is still typing.
bool CMXNumericEdit::IsAcceptableText(int nKind, const QString& text)
{
    if (text.isEmpty() || nKind == MX_INPUT_TEXT)
        return true;
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const QChar first = text.front();
    if (nKind == MX_INPUT_INTEGER) {
        // An integer may not begin with 0, so "0", "05" and "-0" are refused.
        if (first != QLatin1Char('-') && !(isDigit(first) && first != QLatin1Char('0')))
            return false;
        for (qsizetype i = 1; i < text.size(); ++i)
            if (!isDigit(text[i]))
                return false;
        return !text.startsWith(QLatin1String("-0"));
    }
    if (first != QLatin1Char('-') && !isDigit(first))
        return false;
    int points = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('.'))
            ++points;
        else if (!isDigit(text[i]))
            return false;
    }
    // A real needs a digit before its point: "-.5" is refused here and ".5" by the test of the
    // first character, while "5." passes.
    if (points > 1 || text.startsWith(QLatin1String("-.")))
        return false;
    if (first == QLatin1Char('0') && text.size() > 1 && isDigit(text[1]))
        return false;
    // "-0" and "-0.5" pass, but "-05" does not.
    return !(text.startsWith(QLatin1String("-0")) && text.size() > 2 && isDigit(text[2]));
}

bool CMXNumericEdit::TypeCharacter(QChar ch)
{
    // A typed character replaces the selection, so the rules look at the text without it: "-12"
    // with "12" selected leaves "-" and position 1.
    const int position = hasSelectedText() ? selectionStart() : cursorPosition();
    QString rest = text();
    if (hasSelectedText())
        rest.remove(selectionStart(), selectedText().size());
    const bool afterMinus = position == 1 && rest.startsWith(QLatin1Char('-'));
    QString insertion(ch);

    if (ch == QLatin1Char('-')) {
        if (position != 0)
            return false;
    } else if (m_nKind == MX_INPUT_INTEGER) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        if (ch == QLatin1Char('0') && (position == 0 || afterMinus))
            return false;
    } else if (ch == QLatin1Char('.')) {
        if (rest.contains(QLatin1Char('.')))
            return false;
        // A point without a digit before it gets a zero: after "-" it gives "-0.", and typed in
        // front of "5" it gives "0.5".
        if (position == 0 || afterMinus)
            insertion = QStringLiteral("0.");
    } else {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        if ((position == 1 && rest.startsWith(QLatin1Char('0'))) ||
            (position == 2 && rest.startsWith(QLatin1String("-0"))))
            return false;
    }

    // Catches what the tests by position let through, such as a second "-" in front of "-5" or, in
    // a real, a 0 in front of "5".
    QString candidate = rest;
    candidate.insert(position, insertion);
    if (!IsAcceptableText(m_nKind, candidate))
        return false;
    insert(insertion);
    return true;
}

void CMXNumericEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        event->accept();
        return;
    }
    // The event still goes on to QLineEdit below, so whoever handles returnPressed reads the
    // committed number.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Commit();
    const QString typed = event->text();
    if (IsNumeric() && typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar ch = typed.front();
        // Printable ASCII is consumed even when TypeCharacter refuses it; otherwise QLineEdit
        // would insert it after all. Keys such as Backspace (8) and Delete (127) lie outside this
        // range and keep their usual effect.
        if (ch.unicode() >= 32 && ch.unicode() < 127) {
            TypeCharacter(ch);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CMXNumericEdit::Paste()
{
    if (isReadOnly())
        return;
    QString pasted = QGuiApplication::clipboard()->text();
    const QString current = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const QString before = current.left(start);
    const QString after = current.mid(start + length);
    // With a limit of 10, four characters before the selection and three after it, three pasted
    // characters fit. Numbers are not cut but taken whole or refused, so pasting "12a" changes
    // nothing.
    if (m_nKind == MX_INPUT_TEXT && m_nMaxChars > 0)
        pasted.truncate(std::max<qsizetype>(0, m_nMaxChars - before.size() - after.size()));
    const QString result = before + pasted + after;
    if (!IsAcceptableText(m_nKind, result))
        return;
    setText(result);
    setCursorPosition(static_cast<int>(before.size() + pasted.size()));
}

QString CMXNumericEdit::FormatNumber(double value) const
{
    if (m_nKind == MX_INPUT_INTEGER)
        return QString::number(static_cast<long long>(value));
    // Six decimals are written: 2.5 becomes "2.500000".
    return QString::asprintf("%f", value);
}

void CMXNumericEdit::Commit()
{
    if (!IsNumeric())
        return;
    const QString current = text();
    double value = 0.0;
    bool replace = current.isEmpty();
    if (replace) {
        // An empty field becomes the minimum if that is positive, else 0, which the range test
        // below may still move: in a range of -10 to -5 it ends as -5.
        value = m_dMin > 0.0 ? m_dMin : 0.0;
    } else {
        // A lone sign or point is no number: it commits as 0, clamped like any value.
        const QByteArray latin = current.toLatin1();
        char* end = nullptr;
        value = std::strtod(latin.constData(), &end);
        replace = end != latin.constData() + latin.size();
    }
    if (value < m_dMin) {
        value = m_dMin;
        replace = true;
    } else if (value > m_dMax) {
        value = m_dMax;
        replace = true;
    }
    // A complete number within the range stays as it was typed, so "2.50" is not rewritten as
    // "2.500000".
    if (replace)
        setText(FormatNumber(value));
}

void CMXNumericEdit::focusOutEvent(QFocusEvent* event)
{
    // Comes before the base call, which emits editingFinished, so its receivers see the committed
    // value.
    Commit();
    QLineEdit::focusOutEvent(event);
}

void CMXNumericEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's Paste follows the same rule as the keyboard's.
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Drops the standard paste, which would otherwise run beside Paste and insert the text
        // without its rule.
        paste->disconnect();
        connect(paste, &QAction::triggered, this, &CMXNumericEdit::Paste);
    }
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
