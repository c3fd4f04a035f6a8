#pragma once
// What the layer-group dialog and the layer dialog share: name and description, line and
// fill colour as three component edits each with a swatch and a colour-dialog button,
// line type and width lists, and the checks of the name and the colour components.
// Neither dialog changes the data set; the caller applies the fields on MX_IDOK.
#include <QDialog>
#include <cstdint>
#include <string>

class CMXVectorEngine;
class QComboBox;
class QFrame;
class QGridLayout;
class QLineEdit;

class CMXLayerDlgBase : public QDialog
{
    Q_OBJECT
public:
    // Fills the controls from the fields, runs the dialog and reads the fields back on OK.
    int DoModal();

    // Set by the caller before DoModal.
    int m_bModify = 0;
    int m_bMultiple = 0;
    std::string m_strPrevName;
    CMXVectorEngine* m_pVectorEngine = nullptr;

    std::string m_strName;
    std::string m_strDescription;
    int m_nLineType = 0;
    int m_nWidth = 0;
    // Decimal components 0..255; "?" in the multiple mode keeps each object's own.
    std::string m_strLineRed, m_strLineGreen, m_strLineBlue;
    std::string m_strFillRed, m_strFillGreen, m_strFillBlue;

    // A colour from three component texts: each converted like atoi, its low 8 bits taken.
    static std::uint32_t ColorFromTexts(const std::string& red, const std::string& green, const std::string& blue);
    std::uint32_t LineColor() const { return ColorFromTexts(m_strLineRed, m_strLineGreen, m_strLineBlue); }
    std::uint32_t FillColor() const { return ColorFromTexts(m_strFillRed, m_strFillGreen, m_strFillBlue); }
    // Writes a colour's components as decimal texts.
    static void SetColorTexts(std::uint32_t color, std::string& red, std::string& green, std::string& blue);

    // The name and colour rules; shows the first failing rule's message. false when one fails.
    bool Validate();

protected:
    // nColorChars: the most characters a component edit takes (0: no limit).
    CMXLayerDlgBase(QWidget* parent, const char* caption, int nColorChars);
    // Where the dialog's own controls go above the shared ones (row 0 on).
    QGridLayout* Grid() const { return m_pGrid; }
    int FirstSharedRow() const { return m_nFirstSharedRow; }
    void BuildSharedControls(int nFirstRow);
    virtual void OnInitDialog();
    // Controls <-> fields.
    virtual void UpdateData(bool bSaveAndValidate);
    // The duplicate-name search in the data set; true when the name is taken.
    virtual bool NameExists(const std::string& name) const = 0;
    virtual const char* DuplicatePrefix() const = 0;
    void OnOK();
    void OnColorEdited();
    void OnColorButton(bool bLine);
    void UpdateSwatches();

    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pDescription = nullptr;
    QLineEdit* m_pColor[6] = {}; // line red, green, blue, fill red, green, blue
    QFrame* m_pLineSwatch = nullptr;
    QFrame* m_pFillSwatch = nullptr;
    QComboBox* m_pLineType = nullptr;
    QComboBox* m_pWidth = nullptr;

private:
    QGridLayout* m_pGrid = nullptr;
    int m_nColorChars = 0;
    int m_nFirstSharedRow = 0;
};
