#pragma once
// "DB Transformation": copies the framework tables named in a transformation table from
// an input database to an output database, every coordinate converted by a Coordal
// transformation that "Option..." sets up. Each database is opened with the login typed
// for it (the input with the framework connection's own when that one is prefilled).
#include "FrameworkData/MXFWDTransform.h"
#include "Utility/MXTransformationClient.h"

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

class CMXFWDTransDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 354
    };

    explicit CMXFWDTransDlg(QWidget* parent = nullptr);
    ~CMXFWDTransDlg() override;

    void OnInitDialog();
    int DoModal();
    void OnBrowseTable();
    // False when the file cannot be read or is refused; *pWhy then names the file, the
    // line and what is wrong.
    bool LoadTable(const std::string& path, std::string* pWhy = nullptr);
    void OnOption();
    // Takes over a transformation made elsewhere; OK is enabled while one is held.
    void SetTransformation(CMXTransformationClient transformation);
    void OnOK();

    std::vector<CMXFWDTransTable> m_tables;
    std::string m_strTablePath;
    // Where refused rows are logged; empty: the client's log folder.
    std::string m_strErrorFolder;
    IMXOperationProgress* m_pProgress = nullptr;

private:
    QLineEdit* Edit(int id) const;

    CMXTransformationClient m_transformation;
    bool m_bInputFromConnection = false;
    QPushButton* m_pOK = nullptr;
};
