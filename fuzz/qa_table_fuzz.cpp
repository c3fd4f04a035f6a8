// The Q/A table files: any bytes as each of the five tables. Whatever a reader takes in
// and the matching writer accepts must read back as the same rows.
#include "FuzzFile.h"
#include "Platform/Prompt.h"
#include "QA/QARecords.h"
#include "QA/QATableFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// Rows are compared by position, so the same rows in another order count as different. The count
// check comes first because the loop indexes both lists by the count of the first.
bool SameRows(const CQAAttributeList& a, const CQAAttributeList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const CQAAttributeRecord& x = *a.GetAt(i);
        const CQAAttributeRecord& y = *b.GetAt(i);
        if (x.m_strTable != y.m_strTable || x.m_strField != y.m_strField || x.m_nKind != y.m_nKind ||
            x.m_values != y.m_values)
            return false;
    }
    return true;
}

bool SameRows(const CQAGraphicList& a, const CQAGraphicList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a.GetAt(i)->m_strLayerName != b.GetAt(i)->m_strLayerName || a.GetAt(i)->m_nClass != b.GetAt(i)->m_nClass)
            return false;
    return true;
}

// A reference the row left unset is written as "*".
const std::string& Reference(const std::string& path)
{
    // Static, because the function returns a reference that must outlive the call; the other
    // branch hands back the caller's own string without a copy.
    static const std::string none = "*";
    return path.empty() ? none : path;
}

bool SameRows(const CQACommandList& a, const CQACommandList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const CQACommandRecord& x = *a.GetAt(i);
        const CQACommandRecord& y = *b.GetAt(i);
        if (x.m_strTarget != y.m_strTarget || x.m_nIndex != y.m_nIndex)
            return false;
        // Both sides go through Reference, so a slot that was empty before saving and reads back
        // as "*" still matches.
        for (std::size_t k = 0; k < 4; ++k)
            if (Reference(x.m_arrReference[k]) != Reference(y.m_arrReference[k]))
                return false;
    }
    return true;
}

// List appears in no parameter, so each call must name it; it also picks the SameRows overload.
template <class List, class Load, class Save>
void RoundTrip(const CFuzzFile& input, const CFuzzFile& output, Load load, Save save)
{
    List read;
    // A refused load or save ends the trip quietly, and the save is not tried after a refused
    // load. Once a save has succeeded, a failed reload or a differing row traps.
    if (!load(input.Path(), read) || !save(output.Path(), read))
        return;
    List again;
    if (!load(output.Path(), again) || !SameRows(read, again))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    static const CFuzzFile input("qa_table.tbl");
    static const CFuzzFile output("qa_table_out.tbl");
    // The prompts object is static and lives across inputs, so it is cleared before each one.
    prompts.Clear();
    if (!input.Write(data, size))
        return 0;
    for (const QAHeaderTest test : {QAHeaderTest::Test, QAHeaderTest::Skip}) {
        // The lambda binds the header mode, so the first load and the reload within one trip use
        // the same mode.
        RoundTrip<CQAAttributeList>(
            input, output,
            [test](const std::string& p, CQAAttributeList& l) { return QALoadAttributeTable(p, l, test); },
            QASaveAttributeTable);
        RoundTrip<CQAGraphicList>(
            input, output, [test](const std::string& p, CQAGraphicList& l) { return QALoadGraphicTable(p, l, test); },
            QASaveGraphicTable);
        // Shares the row type and comparison of the graphic table, but goes through its own loader
        // and saver.
        RoundTrip<CQAGraphicList>(
            input, output, [test](const std::string& p, CQAGraphicList& l) { return QALoadLayerMissTable(p, l, test); },
            QASaveLayerMissTable);
    }
    for (const QACommandFiles files : {QACommandFiles::SeedFiles, QACommandFiles::SeedAndMapFiles})
        RoundTrip<CQACommandList>(
            input, output, [files](const std::string& p, CQACommandList& l) { return QALoadCommandTable(p, l, files); },
            QASaveCommandTable);
    CQAIndexList index;
    // This table is only loaded, with the result ignored: nothing is saved or compared.
    QALoadIndexTable(input.Path(), index);
    return 0;
}
