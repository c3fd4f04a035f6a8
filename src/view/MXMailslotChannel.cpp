/*
 * Turns the byte streams of local socket connections into drawing commands and passes them to one
 * handler. Listen claims the socket path, OnNewConnection admits peers of the same user and gives
 * each a reader, and OnReadyRead feeds arriving bytes to that reader and calls the handler for the
 * commands it completes. The reader map decides which connections are still served: a socket
 * missing from it is ignored. A reader takes bytes off its buffer only for a whole command, so a
 * partial one is parsed again from its first byte when more arrive.
 */
#include "view/MXMailslotChannel.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXCoordinateRule.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr std::size_t kCodeSize = 2;
constexpr std::size_t kVertexSize = 24;
constexpr std::size_t kLengthSize = 4;
constexpr std::size_t kRectSize = 48;

// Builds the value byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of p. n may be at most 8. The two bytes 1B 00 give 27.
std::uint64_t ReadLittleEndian(const char* p, std::size_t n)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return value;
}

double ReadDouble(const char* p)
{
    const std::uint64_t bits = ReadLittleEndian(p, 8);
    double value = 0;
    // Copying the bits avoids the undefined behaviour of reading an integer through a double
    // pointer.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The caller must have checked that 24 bytes are there. The vertex is written even when the result
// is false.
bool ReadVertex(const char* p, CMXVertex& vertex)
{
    vertex = CMXVertex(ReadDouble(p), ReadDouble(p + 8), ReadDouble(p + 16));
    // A point no map may hold (not finite, or past the coordinate limit) is damage.
    return MXIsUsableCoordinate(vertex.x) && MXIsUsableCoordinate(vertex.y) && MXIsUsableCoordinate(vertex.z);
}

} // namespace

// Next tests these bits in the order vertex, text, rectangle, whatever order they are combined in
// here. A code that gives 0 is complete after its two bytes.
unsigned MXMailslotItems(std::uint16_t nCode)
{
    switch (nCode) {
    case 27:
    case 29:
    case 45:
    case 60:
    case 62:
        return MX_MAILSLOT_VERTEX;
    case 58:
        return MX_MAILSLOT_TEXT;
    case 59:
        return MX_MAILSLOT_RECT;
    case 61:
        return MX_MAILSLOT_VERTEX | MX_MAILSLOT_TEXT;
    default:
        return 0;
    }
}

// Parses into a local command and moves it out only at the end, so NeedMore leaves both the buffer
// and the caller's command as they were. Code 61 with a 5-byte name takes 2 + 24 + 4 + 5 = 35
// bytes; with 34 buffered the answer is NeedMore.
CMXMailslotReader::Status CMXMailslotReader::Next(MXMailslotCommand& command)
{
    if (m_buffer.size() < kCodeSize)
        return Status::NeedMore;
    const char* p = m_buffer.data();
    const std::size_t available = m_buffer.size();
    MXMailslotCommand parsed;
    parsed.nCode = static_cast<std::uint16_t>(ReadLittleEndian(p, kCodeSize));
    const unsigned items = MXMailslotItems(parsed.nCode);
    std::size_t used = kCodeSize;
    auto malformed = [this] {
        m_buffer.clear();
        return Status::Malformed;
    };
    if (items & MX_MAILSLOT_VERTEX) {
        if (available < used + kVertexSize)
            return Status::NeedMore;
        if (!ReadVertex(p + used, parsed.vertex))
            return malformed();
        used += kVertexSize;
    }
    if (items & MX_MAILSLOT_TEXT) {
        if (available < used + kLengthSize)
            return Status::NeedMore;
        // The bytes FF FF FF FF become -1 here and are refused at once. The range test must come
        // before the length is widened to size_t, where -1 would turn into a huge count to wait
        // for.
        const auto length = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(p + used, 4)));
        if (length < 0 || length > kMaxTextLength)
            return malformed();
        used += kLengthSize;
        if (available < used + std::size_t(length))
            return Status::NeedMore;
        parsed.text = CMXEncoding::FromCp949(std::string_view(p + used, std::size_t(length)));
        used += std::size_t(length);
    }
    if (items & MX_MAILSLOT_RECT) {
        if (available < used + kRectSize)
            return Status::NeedMore;
        CMXVertex low;
        CMXVertex high;
        if (!ReadVertex(p + used, low) || !ReadVertex(p + used + kVertexSize, high))
            return malformed();
        // The constructor is given only the x and y limits, so the z limits are set one by one.
        parsed.rect = CMXMBR(low.x, low.y, high.x, high.y);
        parsed.rect.m_vtMin.z = low.z;
        parsed.rect.m_vtMax.z = high.z;
        used += kRectSize;
    }
    // p points into the buffer and must not be used after this erase; parsed holds its own text by
    // now.
    m_buffer.erase(0, used);
    command = std::move(parsed);
    return Status::Command;
}

// The user id comes from the kernel, not from anything the peer sends. A failed query counts as
// another user.
bool MXIsSameUserPeer(long long nSocketDescriptor)
{
    const int fd = static_cast<int>(nSocketDescriptor);
    if (fd < 0)
        return false;
#if defined(SO_PEERCRED)
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(fd, &uid, &gid) != 0)
        return false;
    return uid == getuid();
#endif
}

CMXMailslotServer::CMXMailslotServer(Handler handler) : m_handler(std::move(handler)) {}

CMXMailslotServer::~CMXMailslotServer()
{
    // The connections are the server's children and end with it: their disconnect signal
    // must not reach this object once its readers are gone.
    for (const auto& entry : m_readers)
        entry.first->disconnect(this);
    if (m_pServer)
        m_pServer->close();
    m_pServer.reset();
}

QString CMXMailslotServer::DefaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The user id in the folder name keeps the fallback paths of two users apart in the shared
    // temporary folder.
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/kartovia-") + QString::number(getuid());
    return folder + QStringLiteral("/Kartovia/Test");
}

QString CMXMailslotServer::Path() const
{
    return m_pServer ? m_pServer->fullServerName() : QString();
}

bool CMXMailslotServer::Listen(const QString& path)
{
    const QFileInfo info(path);
    QDir folder = info.dir();
    if (!folder.exists() && !QDir().mkpath(folder.absolutePath()))
        return false;
    // The folder must be the user's own and closed to others.
    QFile::setPermissions(folder.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Read only after mkpath, so a folder just made and one found there pass the same owner test.
    const QFileInfo folderInfo(folder.absolutePath());
    if (folderInfo.ownerId() != getuid())
        return false;
    if (info.exists()) {
        // Another program that answers there keeps the channel, as a second mailslot of
        // the same name cannot be made; a socket nobody answers is left over and removed.
        QLocalSocket probe;
        // The probe can block the caller for up to 200 ms.
        probe.connectToServer(path);
        if (probe.waitForConnected(200))
            return false;
        QLocalServer::removeServer(path);
    }
    // Kept local until listen succeeds, so a failed call leaves m_pServer, and with it Path,
    // unchanged.
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
        return false;
    connect(server.get(), &QLocalServer::newConnection, this, &CMXMailslotServer::OnNewConnection);
    m_pServer = std::move(server);
    return true;
}

void CMXMailslotServer::OnNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        if (!MXIsSameUserPeer(socket->socketDescriptor())) {
            ++m_nRefused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Creates the empty reader. It must exist before OnReadyRead runs, which ignores a socket
        // without one.
        m_readers[socket];
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
        // Bytes that came with the connection.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CMXMailslotServer::OnReadyRead(QLocalSocket* socket)
{
    auto it = m_readers.find(socket);
    if (it == m_readers.end())
        return;
    const QByteArray bytes = socket->readAll();
    it->second.Append(bytes.constData(), std::size_t(bytes.size()));
    MXMailslotCommand command;
    // One read may hold several commands, and bytes already read are not signalled again, so the
    // loop runs until the reader asks for more. If the handler runs an event loop, a nested call
    // for this socket may take later commands, and this loop goes on with what is left.
    for (;;) {
        // The handler may run a modal loop; look the reader up again each time.
        it = m_readers.find(socket);
        if (it == m_readers.end())
            return;
        const CMXMailslotReader::Status status = it->second.Next(command);
        if (status == CMXMailslotReader::Status::NeedMore)
            return;
        if (status == CMXMailslotReader::Status::Malformed) {
            ++m_nDropped;
            // The reader goes before abort, so the disconnected signal finds no entry and
            // OnDisconnected does not schedule the deletion as well.
            m_readers.erase(it);
            socket->abort();
            socket->deleteLater();
            return;
        }
        // Without a handler the commands are still taken off the buffer, and dropped.
        if (!m_handler)
            continue;
        // The handler may end the channel (the map window closing on the command): the
        // call runs on its own copy, and nothing of this object is touched once it is gone.
        const QPointer<CMXMailslotServer> alive(this);
        const Handler handler = m_handler;
        handler(command);
        if (!alive)
            return;
    }
}

void CMXMailslotServer::OnDisconnected(QLocalSocket* socket)
{
    // An incomplete command is dropped with its connection.
    if (m_readers.erase(socket) > 0)
        socket->deleteLater();
}
