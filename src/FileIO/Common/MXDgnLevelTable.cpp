/*
 * Turns a token file into rows and answers lookups over them in file order, so that of two rows
 * that fit, the earlier one wins. Load cuts the tokens into fives and sends the last four through
 * MXTableNumber, whose -1 for '*' is what the attribute lookup takes as a wildcard. The pointers
 * the lookups and GetNext return point into the row vector, so a later Load that adds rows can
 * invalidate them.
 */
#include "FileIO/Common/MXDgnLevelTable.h"

#include "FileIO/Common/MXTableTokens.h"

#include <climits>
#include <cstdint>

short MXTableNumber(const std::string& token)
{
    // Only the first character is tested, so "*" with a trailing CR still counts as the wildcard.
    if (!token.empty() && token[0] == '*')
        return -1;
    std::size_t i = 0;
    while (i < token.size() &&
           (token[i] == ' ' || token[i] == '\t' || token[i] == '\r' || token[i] == '\v' || token[i] == '\f'))
        ++i;
    bool bNegative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        bNegative = token[i++] == '-';
    // Saturates at the int range instead of overflowing on a very long digit run.
    long long value = 0;
    // Once past INT_MAX the value stops growing but the remaining digits are still consumed; the
    // largest it can reach, about 21 billion, fits a long long. The CR of a line end stops the
    // loop like any other non-digit.
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (token[i] - '0');
    if (bNegative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    // Keeps the low 16 bits: 65537 gives 1, and 40000 gives -25536.
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<int>(value)));
}

int CMXDgnLevelTable::Load(const std::string& path)
{
    std::vector<std::string> tokens;
    if (!MXReadTableTokens(path, tokens))
        return 0;
    // With 12 tokens the rows start at 0 and 5; at 10 the test 14 < 12 fails and the last two
    // tokens are dropped.
    for (std::size_t i = 0; i + 4 < tokens.size(); i += 5) {
        MXDgnLevelRow row;
        row.name = tokens[i];
        row.level = MXTableNumber(tokens[i + 1]);
        row.style = MXTableNumber(tokens[i + 2]);
        row.weight = MXTableNumber(tokens[i + 3]);
        row.colour = MXTableNumber(tokens[i + 4]);
        m_arrRow.push_back(std::move(row));
    }
    return 1;
}

const MXDgnLevelRow* CMXDgnLevelTable::FindByName(const std::string& name) const
{
    for (const MXDgnLevelRow& row : m_arrRow)
        if (row.name == name)
            return &row;
    return nullptr;
}

const char* CMXDgnLevelTable::FindNameByAttributes(short level, short style, short weight, short colour) const
{
    // The wildcard works on the row's side only: a -1 passed in as the value matches just the rows
    // that hold -1.
    const auto matches = [](short field, short value) { return field == -1 || field == value; };
    for (const MXDgnLevelRow& row : m_arrRow)
        if (matches(row.level, level) && matches(row.style, style) && matches(row.weight, weight) &&
            matches(row.colour, colour))
            return row.name.c_str();
    return nullptr;
}

const MXDgnLevelRow* CMXDgnLevelTable::GetNext()
{
    return m_nCursor < m_arrRow.size() ? &m_arrRow[m_nCursor++] : nullptr;
}
