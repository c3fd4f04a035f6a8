#pragma once
// The dialog with which the operator connects the program to a framework database or
// disconnects it. The database list comes from ordblist.txt in the folder named by
// ZEUSX_DATABASES (the first word of each line); a name may also be typed. The server's
// host, port and TLS mode are kept in the settings (empty host and port: libpq's
// environment); the password is never kept. The connection result always tells whether a connection is really open.
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The database names of an ordblist.txt file: the first word of each line, in file
// order; empty when the file cannot be read.
std::vector<std::string> MXReadDatabaseList(const std::string& path);

class CMXConnectDBMSDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXConnectDBMSDlg(QWidget* parent = nullptr);
    ~CMXConnectDBMSDlg() override;

    void OnInitDialog();
    int DoModal();
    void OnConnectMode();
    void OnDisconnectMode();
    void OnOK();
    // 1 while a connection is open after the dialog's action, 0 otherwise.
    int IsConnected() const { return m_nConnected; }

    std::string m_strPassword;
    std::string m_strUserName;
    std::string m_strDatabase;
    std::string m_strHost;
    std::string m_strPort;
    // The TLS mode (see MXFrameworkServer).
    std::string m_strSslMode = "require";
    int m_nMode = 0;

private:
    void UpdateData(bool bSaveAndValidate);
    // The server as the host and port fields name it now.
    MXFrameworkServer TypedServer() const;
    // A TLS mode picked: a weaker one holds for the server typed now (both host and port
    // typed), else require comes back.
    void OnSslModeChosen(const QString& mode);
    // The host or port changed: a weaker mode chosen for another server gives way to
    // require.
    void OnServerEdited();
    // Shows require again, with why the weaker choice was let go.
    void FallBackToRequire(const char* why);
    // The environment sends a connection to the socket typed over TCP instead: require
    // comes back, said so (true).
    bool RefusedForEnvironment(const MXFrameworkServer& typed);
    void SelectDatabase(const std::string& name);

    CMXSpatialDB m_db;
    int m_nConnected = 0;
    // The server ("host:port") the weaker mode shown holds for; empty: none.
    std::string m_weakFor;
    // The fields are being filled from the settings.
    bool m_bLoading = false;
    QComboBox* m_pDatabase = nullptr;
    QLineEdit* m_pHost = nullptr;
    QLineEdit* m_pPort = nullptr;
    QComboBox* m_pSslMode = nullptr;
    QLabel* m_pSslMeaning = nullptr;
    QLineEdit* m_pUserName = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QRadioButton* m_pConnect = nullptr;
    QRadioButton* m_pDisconnect = nullptr;
};
