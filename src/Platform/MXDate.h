#pragma once
// The one reading of a date that every store shares. A date is written "YYYY-MM-DD" or
// "YYYYMMDD" (blanks around it allowed) and names a day of the calendar: a month 1-12,
// a day the month has, February 29 in leap years of the Gregorian calendar only, years
// 0001-9999. A store keeps a date as its eight digits and gives it back "YYYY-MM-DD".
#include <string>
#include <string_view>

// The eight digits of a date; empty for a text that is no date (of another form, or a
// day the calendar does not have). Every store takes a date value only through this.
std::string MXDateDigits(std::string_view text);

// The eight digits of a text written in either form, whether or not the calendar has
// the day: how a value that a file already holds is kept as it was read.
std::string MXDateDigitsAsWritten(std::string_view text);

// Whether eight digits name a day of the calendar.
bool MXIsCalendarDate(std::string_view digits);

// "YYYY-MM-DD" of eight digits.
std::string MXDashedDate(std::string_view digits);
