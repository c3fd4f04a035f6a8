#pragma once
// A TCP socket that tells its owner window of every socket event: the owner gets a user
// message with the notifier as wParam and the event's error code (0: none) as lParam.
// Nothing in the program uses it yet.
#include <QObject>

#include <cstdint>
#include <memory>

class IMXUserMessageTarget;
class QTcpServer;
class QTcpSocket;

constexpr int MX_WM_APP = 0x8000;

enum MXSocketMessage : int
{
    UWM_MX_SOCKET_ACCEPT = MX_WM_APP + 1018,
    UWM_MX_SOCKET_CLOSE = MX_WM_APP + 1019,
    UWM_MX_SOCKET_CONNECT = MX_WM_APP + 1020,
    UWM_MX_SOCKET_OUT_OF_BAND = MX_WM_APP + 1021,
    UWM_MX_SOCKET_RECEIVE = MX_WM_APP + 1022,
    UWM_MX_SOCKET_SEND = MX_WM_APP + 1023,
};

class CMXSocketNotifier : public QObject
{
public:
    // The owner is borrowed and outlives the notifier.
    explicit CMXSocketNotifier(IMXUserMessageTarget* pOwner);
    ~CMXSocketNotifier() override;

    // Connects to a host (connect, receive, send and close follow).
    void Connect(const QString& host, std::uint16_t nPort);
    // Listens on the loopback interface; false when the port cannot be had. Each connection
    // that arrives is an accept event; NextPendingConnection hands it over.
    bool Listen(std::uint16_t nPort);
    std::uint16_t ServerPort() const;
    QTcpSocket* NextPendingConnection();
    QTcpSocket& Socket() { return *m_pSocket; }

private:
    void Notify(int nMessage, std::intptr_t nError);

    IMXUserMessageTarget* m_pOwner = nullptr;
    std::unique_ptr<QTcpSocket> m_pSocket;
    std::unique_ptr<QTcpServer> m_pServer;
};
