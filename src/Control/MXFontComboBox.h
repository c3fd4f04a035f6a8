#pragma once
// A flat drop-down list of the installed font families. It draws a sunken frame only
// while the mouse is over it or it has the focus, and keeps the chosen face selected
// when fonts are installed or removed.
#include <QComboBox>

class CMXFontComboBox : public QComboBox
{
public:
    explicit CMXFontComboBox(QWidget* parent = nullptr);

    // Refills the list with the font families that have Latin letters and selects the
    // chosen face again when it is still there.
    void FillFontList();

    QString GetFace() const { return m_strFace; }
    void SetFace(const QString& face);

    // Switches between the raised (hot) and the flat look.
    virtual void DrawCombo(bool bHot);
    bool IsDrawnHot() const { return m_bDrawnHot; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_bFocus = false;
    bool m_bHot = false;
    bool m_bDrawnHot = false;
    bool m_bFilling = false;
    QString m_strFace;
};
