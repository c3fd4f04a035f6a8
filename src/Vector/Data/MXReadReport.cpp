/*
 * Gathers what readers could not take from a file and words it for the operator. Each scope puts
 * its own report in place as the current one, and when it ends restores the previous report and,
 * unless told otherwise, merges its notes into it. Counts run on without limit while places and
 * reasons stop at kKeptPlaces, so the texts add ", ..." when more were counted than kept.
 * Separately, a question installed per thread decides whether a partly read file is kept and
 * remembers its answer for each path.
 */
#include "Vector/Data/MXReadReport.h"

#include <utility>

namespace {

// Returns a reference to the pointer so that scopes can replace it. There is one for the whole
// process, whereas the question below belongs to its thread.
MXReadReport*& CurrentReport()
{
    static MXReadReport* report = nullptr;
    return report;
}

// The question of the thread's merge, if any (merges run on workers of their own).
thread_local CMXPartReadQuestion* t_pPartReadQuestion = nullptr;

} // namespace

void MXReadReport::NoteDropped(std::int64_t at, const std::string& why)
{
    ++m_nDropped;
    // Place and reason are always added as a pair, because Summary reads both lists with one
    // index. Twelve drops give a count of 12 and ten pairs.
    if (m_droppedAt.size() < kKeptPlaces) {
        m_droppedAt.push_back(at);
        m_droppedWhy.push_back(why);
    }
}

void MXReadReport::NotePassedOver(std::int64_t at, const std::string& why)
{
    ++m_nPassedOver;
    if (m_passedOverAt.size() < kKeptPlaces) {
        m_passedOverAt.push_back(at);
        m_passedOverWhy.push_back(why);
    }
}

void MXReadReport::NoteStopped(std::int64_t at, const std::string& reason)
{
    // The first stop is where the damage begins.
    if (m_bStopped)
        return;
    m_bStopped = true;
    m_nStoppedAt = at;
    m_strStopReason = reason;
}

void MXReadReport::Merge(const MXReadReport& other)
{
    // A report has a single unit for all its places, and the one merged last wins.
    m_unit = other.m_unit;
    m_nRead += other.m_nRead;
    m_nDropped += other.m_nDropped;
    // With 7 places here and 5 in the other, the first 3 are taken over; the count above still
    // grows by all that were dropped.
    for (std::size_t i = 0; i < other.m_droppedAt.size() && m_droppedAt.size() < kKeptPlaces; ++i) {
        m_droppedAt.push_back(other.m_droppedAt[i]);
        m_droppedWhy.push_back(other.m_droppedWhy[i]);
    }
    m_nPassedOver += other.m_nPassedOver;
    for (std::size_t i = 0; i < other.m_passedOverAt.size() && m_passedOverAt.size() < kKeptPlaces; ++i) {
        m_passedOverAt.push_back(other.m_passedOverAt[i]);
        m_passedOverWhy.push_back(other.m_passedOverWhy[i]);
    }
    // A stop already noted here stays, since NoteStopped ignores later ones.
    if (other.m_bStopped)
        NoteStopped(other.m_nStoppedAt, other.m_strStopReason);
    for (const std::string& what : other.m_notKept)
        NoteNotKept(what);
    // The loop counted only the texts that found no room here; this adds those the other had
    // already left out. With 8 here and 10 plus 4 more there, 2 are kept and 8 + 4 = 12 are
    // counted.
    m_nNotKeptMore += other.m_nNotKeptMore;
}

void MXReadReport::NoteNotKept(const std::string& what)
{
    if (m_notKept.size() < kKeptPlaces)
        m_notKept.push_back(what);
    else
        ++m_nNotKeptMore;
}

std::vector<std::string> MXReadReport::NotKept() const
{
    // Works on a copy, so the closing line never enters the stored list.
    std::vector<std::string> lines = m_notKept;
    if (m_nNotKeptMore > 0)
        lines.push_back("그 밖에 " + std::to_string(m_nNotKeptMore) + "가지");
    return lines;
}

std::string MXReadReport::Place(std::int64_t at) const
{
    return (m_unit == Unit::Line ? "줄 " : "레코드 ") + std::to_string(at);
}

std::string MXReadReport::Summary() const
{
    std::string text;
    if (m_nDropped > 0) {
        text += "손상된 레코드 " + std::to_string(m_nDropped) + "개를 건너뛰었습니다 (";
        // Reasons are collected apart and follow the closing bracket, one to a line, so the list
        // of places stays unbroken. A drop without a reason shows only its place.
        std::string reasons;
        for (std::size_t i = 0; i < m_droppedAt.size(); ++i) {
            text += (i ? ", " : "") + Place(m_droppedAt[i]);
            if (!m_droppedWhy[i].empty())
                reasons += "\n" + Place(m_droppedAt[i]) + ": " + m_droppedWhy[i];
        }
        if (m_nDropped > static_cast<std::int64_t>(m_droppedAt.size()))
            text += ", ...";
        text += ")." + reasons;
    }
    if (m_nPassedOver > 0) {
        if (!text.empty())
            text += "\n";
        text += "알 수 없는 줄 " + std::to_string(m_nPassedOver) + "개를 건너뛰었습니다 (";
        std::string reasons;
        for (std::size_t i = 0; i < m_passedOverAt.size(); ++i) {
            text += (i ? ", " : "") + Place(m_passedOverAt[i]);
            reasons += "\n" + Place(m_passedOverAt[i]) + ": " + m_passedOverWhy[i];
        }
        if (m_nPassedOver > static_cast<std::int64_t>(m_passedOverAt.size()))
            text += ", ...";
        text += ")." + reasons;
    }
    if (m_bStopped) {
        if (!text.empty())
            text += "\n";
        text += Place(m_nStoppedAt) + "부터는 읽지 못했습니다: " + m_strStopReason;
    }
    return text;
}

namespace {

// "읽지 못한 <what> N개 (places, ...)"; empty for none.
std::string Counted(const MXReadReport& report, const std::string& what, std::int64_t count,
                    const std::vector<std::int64_t>& places)
{
    if (count == 0)
        return std::string();
    // The same form as the lists in Summary, but without reasons.
    std::string text = "읽지 못한 " + what + " " + std::to_string(count) + "개 (";
    for (std::size_t i = 0; i < places.size(); ++i)
        text += (i ? ", " : "") + report.Place(places[i]);
    return text + (count > static_cast<std::int64_t>(places.size()) ? ", ..." : "") + ")";
}

std::string Joined(const std::string& first, const std::string& second)
{
    // If either text is empty, the plain sum is the other one, so no stray separator appears.
    return first.empty() || second.empty() ? first + second : first + ", " + second;
}

} // namespace

std::string MXReadReport::LeftOutOfRecords(const std::string& what) const
{
    return Joined(Counted(*this, what, m_nDropped, m_droppedAt),
                  m_bStopped ? Place(m_nStoppedAt) + "부터 파일 끝까지" : std::string());
}

std::string MXReadReport::LeftOutLines() const
{
    return Counted(*this, "줄", m_nPassedOver, m_passedOverAt);
}

std::string MXReadReport::LeftOut(const std::string& what) const
{
    return Joined(LeftOutOfRecords(what), LeftOutLines());
}

std::string MXLeftOutOfMap(const MXReadReport& report)
{
    // Records go with their attribute rows; a line passed over is no record.
    const std::string records = report.LeftOutOfRecords("레코드");
    // The attribute rows are mentioned only when records were lost; lines passed over alone do not
    // bring them in.
    return Joined(records.empty() ? records : records + "와(과) 그 속성 행", report.LeftOutLines());
}

MXReadReport& MXCurrentReadReport()
{
    // Notes made outside a scope gather here unread; the report stays small.
    static MXReadReport unread;
    MXReadReport* report = CurrentReport();
    // The reference is good only while the scope that owns the report lives, so fetch it anew
    // instead of storing it.
    return report ? *report : unread;
}

// The previous report is saved before the body replaces it. Scopes must end in the reverse order
// of their opening, or the wrong report becomes current.
CMXReadReportScope::CMXReadReportScope() : m_pPrevious(CurrentReport())
{
    CurrentReport() = &m_report;
}

CMXReadReportScope::~CMXReadReportScope()
{
    CurrentReport() = m_pPrevious;
    // The outermost scope has nowhere to pass its notes, so its owner must read Report() before it
    // ends.
    if (m_pPrevious && m_bPassOn)
        m_pPrevious->Merge(m_report);
}

CMXPartReadQuestion::CMXPartReadQuestion(std::function<bool(const std::string&, const std::string&)> ask)
    : m_fnAsk(std::move(ask)), m_pPrevious(t_pPartReadQuestion)
{
    t_pPartReadQuestion = this;
}

CMXPartReadQuestion::~CMXPartReadQuestion()
{
    // Must run on the thread that installed the question, and inner questions must end first, as
    // the pointer is per thread and restored like a stack.
    t_pPartReadQuestion = m_pPrevious;
}

std::optional<bool> CMXPartReadQuestion::AnswerFor(const std::string& path) const
{
    // Paths are compared as exact text, so two spellings of one file count as two files. No value
    // means not asked, which differs from an answer of false.
    for (const Answer& answer : m_answers)
        if (answer.path == path)
            return answer.bKept;
    return std::nullopt;
}

std::optional<bool> CMXPartReadQuestion::Ask(const std::string& path, const std::string& damage)
{
    // Tests whether an answer exists, not what it was: an earlier refusal is returned too, without
    // asking again.
    if (const std::optional<bool> given = AnswerFor(path))
        return given;
    // An empty function counts as a refusal. The answer is recorded only after the call returns,
    // so a call that throws leaves the file unasked.
    const bool bKept = m_fnAsk && m_fnAsk(path, damage);
    m_answers.push_back({path, damage, bKept});
    return bKept;
}

std::optional<bool> MXKeepPartRead(const std::string& path, const std::string& damage)
{
    if (!t_pPartReadQuestion)
        return std::nullopt;
    // Only the innermost question of the thread is consulted; one it replaced is not.
    return t_pPartReadQuestion->Ask(path, damage);
}

std::optional<bool> MXPartReadAnswer(const std::string& path)
{
    // Looks up and never asks, so it gives no value both without a question and for a file not yet
    // asked about.
    return t_pPartReadQuestion ? t_pPartReadQuestion->AnswerFor(path) : std::nullopt;
}
