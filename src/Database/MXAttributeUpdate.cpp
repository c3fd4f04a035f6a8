/*
 * Turns an update request into one UPDATE text and a parameter list whose order matches its
 * question marks. MXUpdateValueFormOf classes each value by its field's type, then Bound picks the
 * parameter kind, so a value classed as a number can still go in as text. Nothing is executed
 * here: the caller gets the filled update or an error text.
 */
#include "Database/MXAttributeUpdate.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value as a parameter: a whole number or a real number when the whole text is
// one, text otherwise (a "number" such as 1.2.3 is compared as text).
CMXOdbcStore::RowValue Bound(const std::string& value, MXUpdateValueForm form)
{
    CMXOdbcStore::RowValue bound;
    bound.m_kind = CMXOdbcStore::RowValue::Text;
    bound.m_strText = value;
    if (form != MXUpdateValueForm::Number)
        return bound;
    char* end = nullptr;
    errno = 0;
    // The whole text must be consumed without overflow: "42" binds as 42, "1.5" stops at the point
    // and falls through to strtod, as does an integer beyond long long.
    const long long integer = std::strtoll(value.c_str(), &end, 10);
    if (errno == 0 && end && *end == '\0') {
        bound.m_kind = CMXOdbcStore::RowValue::Long;
        bound.m_nInteger = integer;
        return bound;
    }
    // Cleared again because an overflow in strtoll leaves errno set, which would make the real
    // number look failed too.
    errno = 0;
    const double real = std::strtod(value.c_str(), &end);
    if (errno == 0 && end && *end == '\0' && std::isfinite(real)) {
        bound.m_kind = CMXOdbcStore::RowValue::Double;
        bound.m_dReal = real;
    }
    return bound;
}

} // namespace

MXUpdateValueForm MXUpdateValueFormOf(const std::string& value, const std::string& type)
{
    if (type == "string")
        return MXUpdateValueForm::Text;
    if (value.empty())
        return MXUpdateValueForm::Empty;
    // Only the end characters count, so "-5" is Text and "12-34" is Number until Bound fails to
    // parse it and keeps the text.
    return IsDigit(value.front()) && IsDigit(value.back()) ? MXUpdateValueForm::Number : MXUpdateValueForm::Text;
}

bool MXBuildAttributeUpdate(const std::string& table, const std::string& sourceField, const std::string& sourceType,
                            const std::string& currentValue, const std::string& targetField,
                            const std::string& targetType, const std::string& newValue, MXAttributeUpdate& update,
                            std::string& error)
{
    // Reset first, so a refused request leaves an empty update and nothing from an earlier call.
    update = MXAttributeUpdate();
    for (const std::string* name : {&table, &sourceField, &targetField}) {
        if (!CMXOdbcStore::IsValidName(*name)) {
            error = "테이블 또는 필드 이름으로 쓸 수 없습니다: \"" + *name + "\"";
            return false;
        }
    }
    const MXUpdateValueForm newForm = MXUpdateValueFormOf(newValue, targetType);
    if (newForm == MXUpdateValueForm::Empty) {
        error = "새로운 값을 입력하십시오. " + targetField + " 필드는 빈 값을 받지 않습니다.";
        return false;
    }
    update.m_strSQL =
        "UPDATE " + CMXOdbcStore::QuoteName(table) + " SET " + CMXOdbcStore::QuoteName(targetField) + " = ?";
    // The new value must be pushed before the current one, as SET precedes WHERE in the statement.
    update.m_arrValues.push_back(Bound(newValue, newForm));

    const MXUpdateValueForm currentForm = MXUpdateValueFormOf(currentValue, sourceType);
    if (currentForm == MXUpdateValueForm::Empty) {
        update.m_bWholeTable = true;
        return true;
    }
    const bool like = currentValue.find('%') != std::string::npos;
    update.m_strSQL += " WHERE " + CMXOdbcStore::QuoteName(sourceField) + (like ? " LIKE ?" : " = ?");
    // A LIKE pattern is forced to text; otherwise the value keeps the form its source field gave
    // it.
    update.m_arrValues.push_back(Bound(currentValue, like ? MXUpdateValueForm::Text : currentForm));
    return true;
}
