/*
 * Translates Qt socket signals into numbered messages for an owner object. One client socket lives
 * as long as the notifier, while a server exists only after a successful Listen. Everything passes
 * through Notify, which sends the notifier's address along so the owner can tell which one is
 * speaking.
 */
#include "app/MXSocketNotifier.h"

#include "Platform/UserMessages.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

CMXSocketNotifier::CMXSocketNotifier(IMXUserMessageTarget* pOwner)
    : m_pOwner(pOwner), m_pSocket(std::make_unique<QTcpSocket>())
{
    QTcpSocket* socket = m_pSocket.get();
    connect(socket, &QTcpSocket::connected, this, [this] { Notify(UWM_MX_SOCKET_CONNECT, 0); });
    connect(socket, &QTcpSocket::readyRead, this, [this] { Notify(UWM_MX_SOCKET_RECEIVE, 0); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { Notify(UWM_MX_SOCKET_SEND, 0); });
    // A closed connection is reported as such: it must not ask the owner window to close.
    connect(socket, &QTcpSocket::disconnected, this, [this] { Notify(UWM_MX_SOCKET_CLOSE, 0); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A remote close is left to the disconnected signal. The added 1 keeps
        // ConnectionRefusedError, which is 0, apart from the 0 of a successful connect.
        if (error != QAbstractSocket::RemoteHostClosedError && m_pSocket->state() != QAbstractSocket::ConnectedState)
            Notify(UWM_MX_SOCKET_CONNECT, static_cast<std::intptr_t>(error) + 1);
    });
}

CMXSocketNotifier::~CMXSocketNotifier()
{
    // Cleared first because abort() can emit disconnected, which would call the owner during
    // destruction.
    m_pOwner = nullptr;
    m_pSocket->abort();
}

void CMXSocketNotifier::Connect(const QString& host, std::uint16_t nPort)
{
    m_pSocket->connectToHost(host, nPort);
}

bool CMXSocketNotifier::Listen(std::uint16_t nPort)
{
    // Replaces an earlier server. Port 0 lets the system choose one, which ServerPort then
    // reports.
    m_pServer = std::make_unique<QTcpServer>();
    if (!m_pServer->listen(QHostAddress::LocalHost, nPort)) {
        m_pServer.reset();
        return false;
    }
    connect(m_pServer.get(), &QTcpServer::newConnection, this, [this] { Notify(UWM_MX_SOCKET_ACCEPT, 0); });
    return true;
}

std::uint16_t CMXSocketNotifier::ServerPort() const
{
    return m_pServer ? m_pServer->serverPort() : 0;
}

QTcpSocket* CMXSocketNotifier::NextPendingConnection()
{
    // The returned socket is a child of the server and is deleted with it.
    return m_pServer ? m_pServer->nextPendingConnection() : nullptr;
}

void CMXSocketNotifier::Notify(int nMessage, std::intptr_t nError)
{
    if (m_pOwner)
        m_pOwner->HandleUserMessage(nMessage, reinterpret_cast<std::uintptr_t>(this), nError);
}
