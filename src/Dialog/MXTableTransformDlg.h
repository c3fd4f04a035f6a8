#pragma once
// Converts a table of surveyed points (name, X(East), Y(North)) between coordinate
// systems: the operator loads a point table file, sets up the conversion in Coordal's
// parameter dialog, converts every point and saves the converted table.
//
// Point table files: a first line holding "Transformation Table", a heading line, then
// name, X and Y tokens separated by runs of commas, blanks, tabs and line ends, in
// CP949. The converted table is written the same way ("%11.6f" values, TABs, CR LF
// between lines, none after the last), so it can be read back as input.
#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

// One point of a table: the texts of its name and coordinates.
struct MXTablePoint
{
    std::string name;
    std::string x;
    std::string y;
};

// Reading and writing point table files (UTF-8 inside, CP949 in the file).
namespace MXPointTable {
enum class ReadResult
{
    Ok,
    CannotOpen,
    NotATable
};
ReadResult Read(const std::string& path, std::vector<MXTablePoint>& points);
// Writes the heading and the points up to the first one without a name; the previous
// file stays until the new one is complete. False when it cannot be written.
bool Write(const std::string& path, const std::vector<MXTablePoint>& points);
} // namespace MXPointTable

class CMXTableTransformDlg : public QDialog
{
public:
    enum
    {
        IDD = 357
    };

    explicit CMXTableTransformDlg(QWidget* pParent = nullptr);

    // 1 after OK, 2 after Cancel.
    int DoModal();

    // Handlers of the buttons.
    void OnSelectInput();  // 1518
    void OnSelectOutput(); // 1441
    void OnTransform();    // 1515
    void accept() override;

    // Points of the input and output lists, as the lists show them.
    std::vector<MXTablePoint> InputPoints() const;
    std::vector<MXTablePoint> OutputPoints() const;
    // Output rows whose point the transformation refused.
    int RefusedCount() const { return m_nRefused; }

private:
    void ReadInputTable();
    // Asks for the output file; false when the operator cancelled.
    bool ChooseOutputFile();
    void AddRow(QTableWidget* list, const MXTablePoint& point);

    QLineEdit* m_wndInputPath = nullptr;
    QLineEdit* m_wndOutputPath = nullptr;
    QTableWidget* m_wndInput = nullptr;
    QTableWidget* m_wndOutput = nullptr;
    QPushButton* m_wndTransform = nullptr;
    int m_nRefused = 0;
};
