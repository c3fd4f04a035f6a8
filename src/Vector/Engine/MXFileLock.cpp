#include "Vector/Engine/MXFileLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kFirstLine[] = "Kartovia";
constexpr char kLockSuffix[] = ".kartovia-lock";
// A holder writes who it is right after taking the lock: a reader that comes in between
// waits for it this many times, a few milliseconds each.
constexpr int kHolderReadTries = 40;

std::string UserName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return std::to_string(::geteuid());
}

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "?";
    return name;
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string IdentityText()
{
    return std::string(kFirstLine) + "\nuser=" + UserName() + "\nhost=" + HostName() +
           "\npid=" + std::to_string(::getpid()) + "\nsince=" + Now() + "\n";
}

bool WriteIdentity(int fd)
{
    const std::string text = IdentityText();
    if (::ftruncate(fd, 0) != 0)
        return false;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::map<std::string, std::string> ReadFields(int fd)
{
    std::string text;
    char buffer[1024];
    for (off_t offset = 0; text.size() < 4096;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (const std::size_t equal = line.find('='); equal != std::string::npos)
            fields[line.substr(0, equal)] = line.substr(equal + 1);
        start = end + 1;
    }
    return fields;
}

// Who holds the lock, from the file the holder wrote, in the operator's words; whether
// that is this process.
std::string ReadHolder(int fd, bool& bThisProcess)
{
    bThisProcess = false;
    for (int i = 0; i < kHolderReadTries; ++i) {
        std::map<std::string, std::string> fields = ReadFields(fd);
        if (fields.count("user") && fields.count("host") && fields.count("pid") && fields.count("since")) {
            bThisProcess = fields["host"] == HostName() && fields["pid"] == std::to_string(::getpid());
            return "사용자 " + fields["user"] + ", 컴퓨터 " + fields["host"] + ", 프로세스 " + fields["pid"] + " (" +
                   fields["since"] + "부터)";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "알 수 없는 프로그램 (잠금 파일에 쓴 사람이 적혀 있지 않습니다)";
}

// Whether another open file description holds a lock on the file.
bool OtherHolds(int fd)
{
    struct flock probe
    {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool SameFile(int fd, const std::string& path)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

CMXFileLock::~CMXFileLock()
{
    Release();
}

std::string CMXFileLock::LockFileOf(const std::string& path)
{
    // The same map reached through another name (a link, "..") shares one lock file.
    std::error_code error;
    std::filesystem::path map = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error || map.empty())
        map = path;
    return (map.parent_path() / ("." + map.filename().string() + kLockSuffix)).string();
}

bool CMXFileLock::IsLockFile(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return name.size() > 1 && name[0] == '.' && name.ends_with(kLockSuffix);
}

bool CMXFileLock::Acquire(const std::string& path)
{
    Release();
    m_strHolder.clear();
    m_bHolderIsThisProcess = false;
    m_strPath = path;
    const std::string lockFile = LockFileOf(path);
    // A few rounds: a holder that releases removes its file, which may happen between our
    // open and our lock; the file we then hold is no longer the one beside the map.
    for (int nRound = 0; nRound < 5; ++nRound) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EACCES && errno != EPERM)
                return false;
            // Another user's lock file: someone holds the map, or it was left behind.
            const int reader = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
            if (reader >= 0) {
                const bool bHeld = OtherHolds(reader);
                if (bHeld)
                    m_strHolder = ReadHolder(reader, m_bHolderIsThisProcess);
                ::close(reader);
                if (bHeld)
                    return false;
            }
            if (::unlink(lockFile.c_str()) != 0)
                return false;
            continue;
        }
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            if (errno == EAGAIN || errno == EACCES)
                m_strHolder = ReadHolder(fd, m_bHolderIsThisProcess);
            ::close(fd);
            return false;
        }
        if (!SameFile(fd, lockFile) || !WriteIdentity(fd)) {
            ::close(fd);
            continue;
        }
        m_nFd = fd;
        m_strLockFile = lockFile;
        return true;
    }
    return false;
}

void CMXFileLock::Release()
{
    if (m_nFd >= 0) {
        // Removed while still held: whoever opened it meanwhile finds it gone and tries again.
        if (SameFile(m_nFd, m_strLockFile))
            ::unlink(m_strLockFile.c_str());
        ::close(m_nFd);
    }
    m_nFd = -1;
    m_strLockFile.clear();
}
