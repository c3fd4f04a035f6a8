#pragma once
// The "Color Select" dialog: the operator picks N colours at once from a hue,
// saturation and value field, either two colours between which the N levels are
// graded ("Continuous Select") or one colour per level ("Non Continueous Select"),
// optionally turned to grey. After OK the caller applies the results only when the
// completion flag is set.
#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;

class CMXColorSelectDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 197,
        FIELD_WIDTH = 256,
        FIELD_HEIGHT = 180
    };

    explicit CMXColorSelectDlg(QWidget* parent = nullptr);

    void SetLevelCount(int nLevels) { m_nLevelCount = nLevels < 1 ? 1 : nLevels; }
    int DoModal();

    // 1 once the required picks are made (two in continuous mode, N otherwise).
    int m_nComplete = 0;
    // One entry per level, each 0 to 255.
    std::vector<unsigned> m_arrRed;
    std::vector<unsigned> m_arrGreen;
    std::vector<unsigned> m_arrBlue;
    // The k-th result as 0x00BBGGRR.
    std::uint32_t ResultColor(std::size_t k) const;

    // A click on the field cell (x, y).
    void Pick(int x, int y);

    // The six-sector conversions, in single precision with results cut toward zero:
    // H in whole degrees (360 reads as 0), S and V and R, G, B from 0 to 255.
    static void HSVToRGB(int h, int s, int v, int& r, int& g, int& b);
    static void RGBToHSV(int r, int g, int b, int& h, int& s, int& v);
    // The colour of field cell (column i, row j).
    static std::uint32_t FieldColor(int i, int j);
    // The levels between two colours: the first, n - 2 graded in HSV, the last.
    static std::vector<std::uint32_t> BuildGradient(std::uint32_t crFirst, std::uint32_t crSecond, int n, bool bGrey);
    static std::uint32_t Grey(std::uint32_t crColor);

    const std::vector<QPoint>& Picks() const { return m_arrPick; }
    std::uint32_t PickColor(std::size_t k) const;
    std::vector<std::uint32_t> Results() const;

private:
    void SetMode(int nMode);
    void OnReSelection();
    void OnBack();
    void OnGreyToggled(bool bGrey);
    void Restart();
    void RebuildResults();
    void UpdateControls();

    std::vector<QPoint> m_arrPick;
    int m_nLevelCount = 1;
    int m_nMode = 0; // 0 continuous, 1 one pick per level
    bool m_bGrey = false;

    QWidget* m_pField = nullptr;
    QWidget* m_pResultBar = nullptr;
    QLabel* m_pFirstBox = nullptr;
    QLabel* m_pSecondBox = nullptr;
    QLabel* m_pPickBox = nullptr;
    QLabel* m_pCounter = nullptr;
    QWidget* m_pContinuousGroup = nullptr;
    QWidget* m_pSingleGroup = nullptr;
    QPushButton* m_pReSelection = nullptr;
    QPushButton* m_pBack = nullptr;
};
