#pragma once
// The About box: the program's version and the registered user of the installation.
#include <QDialog>
#include <string>

class CMXAboutDlg : public QDialog
{
public:
    enum
    {
        IDD = 100,
        IDC_USER = 1535,
        IDC_VERSION = 1536,
        IDOK_BUTTON = 1,
    };

    explicit CMXAboutDlg(QWidget* pParent = nullptr);

    // The user lines for an owner name: the owner line and an empty organisation line.
    // A name longer than 255 characters counts as not read, as does an empty one.
    static std::string BuildUserText(const std::string& owner);
    // The full name of the user account running the program; empty when it has none.
    static std::string RegisteredOwner();

    std::string m_strUser;
    std::string m_strVersion;
};
