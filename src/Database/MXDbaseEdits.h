#pragma once
// The edits of a shapefile map's .dbf between two saves, held in memory over the file.
//
// The operator's file is opened read-only and kept open: a store reads it through these
// edits, which hold every 512-byte page a write changed (and what was written past the
// file's end). Nothing is written to the file and nothing to the system's temporary folder:
// the edits cost what they change, and the map's save writes the file whole, beside it, from
// what the store reads here.
//
// shapelib reaches the edits by their name (Name), a path of a folder that does not exist
// beside the map, through Hooks: every store operation opens that name as it would a file.
//
// So that a program that is killed does not lose them, the changed pages go to a journal
// beside the file (JournalOf: "<name>.dbf.kvedits"), checksummed batch by batch and locked
// (flock) while the program has the map. The next open of the map finds a journal left by a
// program that ended without saving (LeftEdits) and offers it back.
#include <shapefil.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CMXDbaseEdits
{
public:
    static constexpr std::size_t kPageSize = 512;

    // What a journal left beside a file holds, read and checked.
    struct Journal
    {
        enum class State
        {
            None,        // no journal
            HeldByOther, // a running program writes it (its lock, or the map's, is held)
            Stale,       // made over another state of the file: its pages do not apply
            Unreadable,  // no batch of it is whole
            Found
        };
        State state = State::None;
        std::string path;
        std::uint64_t nSize = 0;
        std::map<std::uint64_t, std::vector<char>> pages;
        // The journal open and locked for this program, while it decides (-1: none).
        int nFd = -1;
        Journal() = default;
        Journal(Journal&& other) noexcept;
        Journal& operator=(Journal&& other) noexcept;
        Journal(const Journal&) = delete;
        Journal& operator=(const Journal&) = delete;
        ~Journal();
        // Removes the journal from the disk (the lock held). True when it is gone.
        bool Remove();
    };

    // Opens the file read-only and names the edits after it; null with why (the file, the
    // reason) when it cannot be read.
    static std::shared_ptr<CMXDbaseEdits> Open(const std::string& basePath, std::string& why);
    ~CMXDbaseEdits();
    CMXDbaseEdits(const CMXDbaseEdits&) = delete;
    CMXDbaseEdits& operator=(const CMXDbaseEdits&) = delete;

    // The journal of a .dbf: a file beside it.
    static std::string JournalOf(const std::string& basePath);
    // A journal left beside the file (mapPath: the map it belongs to, whose hold by another
    // program keeps the journal that program's). Found: locked for this program until the
    // Journal is dropped, or taken by TakeJournal.
    static Journal LeftEdits(const std::string& basePath, const std::string& mapPath);

    const std::string& Name() const { return m_strName; }
    const std::string& BasePath() const { return m_strBase; }
    std::uint64_t Size() const;
    // Whether anything was written since the file was opened.
    bool HasEdits() const;
    // Whether the file at the path the edits are over is still the one they were opened on,
    // as it was (size and time of its last write).
    bool BaseUnchanged() const;
    // Bytes held for the edits (the pages changed).
    std::uint64_t HeldBytes() const;
    std::size_t ReadAt(std::uint64_t nAt, char* data, std::size_t n) const;
    bool WriteAt(std::uint64_t nAt, const char* data, std::size_t n);
    bool Resize(std::uint64_t nSize);
    // The pages changed since the last call go to the journal; the journal is made with the
    // first. False (why says what and why) when it cannot be written: the edits stay in
    // memory and the operator is told once.
    bool WriteJournal(std::string& why);
    // The pages of a found journal become these edits; the journal is this program's from
    // now on (its lock kept).
    void TakeJournal(Journal&& journal);
    // The map the journal belongs to (whose hold by another program keeps this program from
    // making one).
    void SetMapPath(const std::string& path) { m_strMapPath = path; }
    // Removes the journal (after a save, or when the map is closed without saving).
    void DropJournal();
    // Whether this program holds a journal for the edits.
    bool HasJournal() const { return m_nJournalFd >= 0; }

    // The edits opened under the name; null when there are none.
    static std::shared_ptr<CMXDbaseEdits> Find(const std::string& name);
    // shapelib hooks that open the edits by their name and any other file through fallback.
    static SAHooks Hooks(const SAHooks& fallback);

private:
    explicit CMXDbaseEdits(std::string base);
    bool ReadBase(std::uint64_t nAt, char* data, std::size_t n) const;
    bool StartJournal(std::string& why);

    std::string m_strBase;
    std::string m_strName;
    std::string m_strMapPath;
    int m_nBaseFd = -1;
    std::uint64_t m_nBaseSize = 0;
    std::int64_t m_nBaseTime = 0;
    // The file's bytes the edits still show (a smaller size hides the rest).
    std::uint64_t m_nBaseVisible = 0;
    std::uint64_t m_nSize = 0;
    std::map<std::uint64_t, std::vector<char>> m_pages;
    std::set<std::uint64_t> m_unjournaled;
    bool m_bResized = false;
    int m_nJournalFd = -1;
    bool m_bJournalRefused = false;
    mutable std::mutex m_mutex;
};

// A store file's bytes and size as the store sees them: through its edits when the path
// names edits, the file on disk otherwise.
bool MXReadStoreFile(const std::string& path, std::uint64_t nAt, char* data, std::size_t n);
bool MXStoreFileSize(const std::string& path, std::uint64_t& nSize);
bool MXWriteStoreFile(const std::string& path, std::uint64_t nAt, const char* data, std::size_t n);
bool MXResizeStoreFile(const std::string& path, std::uint64_t nSize);
