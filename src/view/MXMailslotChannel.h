#pragma once
// The drawing channel through which an outside program on the same machine draws into
// the open map: a local socket named "Test" that only the user running the program can
// reach. A command is a 2-byte code followed by its payload items, little-endian:
//
//   vertex     24 bytes  x, y, z as IEEE 754 doubles
//   length      4 bytes  signed byte count of the text that follows (0..4096)
//   text       length    a name in CP949
//   rectangle  48 bytes  min x, y, z then max x, y, z as doubles
//
// Codes 27, 29, 45, 60 and 62 carry a vertex, 58 a length and text, 59 a rectangle, 61 a
// vertex, a length and text; every other code carries nothing. The bytes of a command are
// kept until the command is complete, so a client may write it in any pieces. A command
// with a text length out of range or a coordinate that is not a finite number ends the
// connection, and whatever the connection left incomplete is dropped.
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

struct MXMailslotCommand
{
    std::uint16_t nCode = 0;
    CMXVertex vertex;
    // UTF-8 (converted from the CP949 of the wire).
    std::string text;
    CMXMBR rect;
};

// The payload items of a code, in order.
enum MXMailslotItem : unsigned
{
    MX_MAILSLOT_VERTEX = 1,
    MX_MAILSLOT_TEXT = 2,
    MX_MAILSLOT_RECT = 4,
};
unsigned MXMailslotItems(std::uint16_t nCode);

// Splits the bytes of one connection into commands.
class CMXMailslotReader
{
public:
    static constexpr std::int32_t kMaxTextLength = 4096;
    enum class Status
    {
        NeedMore,
        Command,
        Malformed,
    };

    void Append(const char* pData, std::size_t nSize) { m_buffer.append(pData, nSize); }
    // Takes the next complete command off the buffer. Malformed empties the buffer: the
    // rest of the stream cannot be framed any more.
    Status Next(MXMailslotCommand& command);
    std::size_t Buffered() const { return m_buffer.size(); }

private:
    std::string m_buffer;
};

// Listens on the channel and hands every complete command of an accepted peer to the
// handler, in arrival order.
class CMXMailslotServer : public QObject
{
public:
    using Handler = std::function<void(const MXMailslotCommand&)>;
    explicit CMXMailslotServer(Handler handler);
    ~CMXMailslotServer() override;

    // False when another program listens there already or the socket cannot be made.
    bool Listen(const QString& path);
    QString Path() const;
    // "Test" in the user's private run-time folder.
    static QString DefaultPath();
    // Connections refused because they came from another user.
    int RefusedPeers() const { return m_nRefused; }
    // Connections ended for a malformed command.
    int DroppedPeers() const { return m_nDropped; }

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    void OnDisconnected(QLocalSocket* socket);

    Handler m_handler;
    std::unique_ptr<QLocalServer> m_pServer;
    std::map<QLocalSocket*, CMXMailslotReader> m_readers;
    int m_nRefused = 0;
    int m_nDropped = 0;
};

// True when the peer of the connected local socket runs as the same user as this program.
bool MXIsSameUserPeer(long long nSocketDescriptor);
