#pragma once
// An edit that takes text of a limited length (kind 1), an integer (kind 2) or a real
// number (kind 3). Typing and pasting refuse what cannot become a number of the kind
// (no leading zeros, one sign in front, one decimal point); the range is applied when
// the value is committed (Enter or focus loss), so a number is never altered while it
// is being typed. An empty number commits as the minimum when that is above 0, else 0.
#include <QLineEdit>

enum MXInputKind
{
    MX_INPUT_TEXT = 1,
    MX_INPUT_INTEGER = 2,
    MX_INPUT_REAL = 3
};

class CMXNumericEdit : public QLineEdit
{
public:
    explicit CMXNumericEdit(QWidget* parent = nullptr);
    CMXNumericEdit(int nKind, int nMaxChars, double dMin, double dMax, QWidget* parent = nullptr);

    // nMaxChars counts characters (Korean ones too) and applies to kind 1.
    void SetInputRule(int nKind, int nMaxChars, double dMin, double dMax);
    int GetKind() const { return m_nKind; }

    // Inserts the clipboard's text in place of the selection when the result is
    // acceptable, with the caret behind the pasted text.
    void Paste();
    // Applies the range to a number (kinds 2 and 3).
    void Commit();

    // Whether a whole text is acceptable for the kind (the rule of pasting).
    static bool IsAcceptableText(int nKind, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool IsNumeric() const { return m_nKind == MX_INPUT_INTEGER || m_nKind == MX_INPUT_REAL; }
    // Handles a typed printable ASCII character; false when it is refused.
    bool TypeCharacter(QChar ch);
    QString FormatNumber(double value) const;

    double m_dMax = 0.0;
    double m_dMin = 0.0;
    int m_nKind = MX_INPUT_TEXT;
    int m_nMaxChars = 255;
};
