#pragma once
// What a map reader could not take from a file. Readers note each record they drop
// (by the line or record where it began) and the place where they had to stop before
// the end; the document turns the report into the operator's message: a file of
// which nothing could be read is refused, a partly read one opens with a warning.
//
// A read that wants the report opens a CMXReadReportScope around it; readers note
// into MXCurrentReadReport(), which outside any scope is a report nobody reads.
#include "Vector/Data/MXCoordinateRule.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class MXReadReport
{
public:
    // Where the places are counted: lines of a text file or records of a binary one.
    enum class Unit
    {
        Line,
        Record
    };

    void SetUnit(Unit unit) { m_unit = unit; }
    Unit GetUnit() const { return m_unit; }
    // A record was dropped; `at` is where it began (0: unknown), `why` what was wrong
    // with it (empty: damaged in a way the reader does not name).
    void NoteDropped(std::int64_t at, const std::string& why = std::string());
    // Reading stopped at `at` before the end of the file, for the reason given.
    void NoteStopped(std::int64_t at, const std::string& reason);
    // A line that is no record and that the reader did not understand (a line of a
    // header) was passed over at `at`; `why` says what it was. What it said is not in the
    // map.
    void NotePassedOver(std::int64_t at, const std::string& why);
    // Records the reader kept.
    void NoteRead(std::int64_t count = 1) { m_nRead += count; }
    // Something the reader took from the file but the map cannot give back when it is
    // saved, said with how many: the file is then not written over without asking, as
    // one read in part.
    void NoteNotKept(const std::string& what);
    // The first kKeptPlaces of them, and a line for how many more.
    std::vector<std::string> NotKept() const;

    std::int64_t DroppedCount() const { return m_nDropped; }
    // The first places of dropped records (at most kKeptPlaces), and what was wrong with
    // each (empty where the reader did not say).
    const std::vector<std::int64_t>& DroppedAt() const { return m_droppedAt; }
    const std::vector<std::string>& DroppedWhy() const { return m_droppedWhy; }
    std::int64_t PassedOverCount() const { return m_nPassedOver; }
    // The first places of lines passed over (at most kKeptPlaces), and what each was.
    const std::vector<std::int64_t>& PassedOverAt() const { return m_passedOverAt; }
    const std::vector<std::string>& PassedOverWhy() const { return m_passedOverWhy; }
    std::int64_t ReadCount() const { return m_nRead; }
    bool HasStopped() const { return m_bStopped; }
    std::int64_t StoppedAt() const { return m_nStoppedAt; }
    const std::string& StopReason() const { return m_strStopReason; }
    bool IsDamaged() const { return m_nDropped > 0 || m_nPassedOver > 0 || m_bStopped; }

    // Adds what another report noted (the outer read of a nested one).
    void Merge(const MXReadReport& other);

    // "줄 12" or "레코드 3": a place of this report's unit.
    std::string Place(std::int64_t at) const;
    // The warning for a partly read file: how many records were dropped, where and why,
    // and where reading stopped. Empty when nothing is wrong.
    std::string Summary() const;
    // What a save over the file would lose: "읽지 못한 <what> N개 (places, ...)",
    // "<place>부터 파일 끝까지" and "읽지 못한 줄 N개 (places, ...)", joined by ", ".
    // Empty when nothing was left out.
    std::string LeftOut(const std::string& what) const;
    // Its first two parts (records and where reading stopped), and its last (lines).
    std::string LeftOutOfRecords(const std::string& what) const;
    std::string LeftOutLines() const;

    static constexpr std::size_t kKeptPlaces = 10;

private:
    Unit m_unit = Unit::Line;
    std::int64_t m_nDropped = 0;
    std::int64_t m_nRead = 0;
    std::vector<std::int64_t> m_droppedAt;
    std::vector<std::string> m_droppedWhy;
    std::int64_t m_nPassedOver = 0;
    std::vector<std::int64_t> m_passedOverAt;
    std::vector<std::string> m_passedOverWhy;
    bool m_bStopped = false;
    std::int64_t m_nStoppedAt = 0;
    std::string m_strStopReason;
    std::vector<std::string> m_notKept;
    std::int64_t m_nNotKeptMore = 0;
};

// What a save over a map file would lose of a read that left records out: the records
// by place and their attribute rows.
std::string MXLeftOutOfMap(const MXReadReport& report);

// The report of the read in progress.
MXReadReport& MXCurrentReadReport();

// Collects the notes of the readers run while it lives. Scopes nest: an inner scope
// lets its reader judge its own notes and passes them to the outer one when it ends.
class CMXReadReportScope
{
public:
    CMXReadReportScope();
    ~CMXReadReportScope();
    CMXReadReportScope(const CMXReadReportScope&) = delete;
    CMXReadReportScope& operator=(const CMXReadReportScope&) = delete;

    MXReadReport& Report() { return m_report; }
    // The notes concern a file of their own (a reference read within an opening): the
    // reader has dealt with them, and they do not reach the outer report.
    void KeepToItself() { m_bPassOn = false; }

private:
    MXReadReport m_report;
    MXReadReport* m_pPrevious;
    bool m_bPassOn = true;
};

// Whether a read keeps what it took from a file it could read only in part. A read that
// cannot be undone afterwards (a merge into the open map) installs a question for its
// thread, which asks the operator once per file before the read changes its target;
// other reads keep the part, and the savers keep the file from being written over.
class CMXPartReadQuestion
{
public:
    // `ask` gets the file and what of it was not read, and answers whether to keep the
    // part read.
    explicit CMXPartReadQuestion(std::function<bool(const std::string& path, const std::string& damage)> ask);
    ~CMXPartReadQuestion();
    CMXPartReadQuestion(const CMXPartReadQuestion&) = delete;
    CMXPartReadQuestion& operator=(const CMXPartReadQuestion&) = delete;

    struct Answer
    {
        std::string path;
        std::string damage;
        bool bKept = false;
    };
    // The files asked about, in order.
    const std::vector<Answer>& Answers() const { return m_answers; }
    std::optional<bool> Ask(const std::string& path, const std::string& damage);
    std::optional<bool> AnswerFor(const std::string& path) const;

private:
    std::function<bool(const std::string&, const std::string&)> m_fnAsk;
    std::vector<Answer> m_answers;
    CMXPartReadQuestion* m_pPrevious;
};

// Asks the question of the calling thread about a file read in part (`damage`: what was
// not read and why). Without a question installed: no answer, and the reader goes on as
// it would (keeping the part, with its own warning). A file asked about before gets the
// answer it got then.
std::optional<bool> MXKeepPartRead(const std::string& path, const std::string& damage);
// The answer the question of the calling thread got for the file; none when it was not asked.
std::optional<bool> MXPartReadAnswer(const std::string& path);
