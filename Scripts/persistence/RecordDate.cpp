/*
 * Converts between a calendar date in local time, its fixed-width text and a system clock time
 * point. Parse checks length and separators, then digits, then calendar ranges, and gives no date
 * at the first failure. FromLocal and ToTimePoint go through the C library's tm, so their results
 * depend on the device's time zone.
 */
#include "Scripts/persistence/RecordDate.h"

#include <cstdio>
#include <ctime>

namespace {

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads `width` decimal digits at text[pos]; none on anything else.
std::optional<int> Digits(std::string_view text, size_t pos, size_t width) {
    // Does no bounds check of its own; Parse fixes the text at 19 characters before calling.
    int value = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsValid(const RecordDate& d) {
    // The month must pass before DaysIn uses it as an array index. Lower bounds on the time fields
    // are not needed, since Digits accepts no minus sign.
    if (d.month < 1 || d.month > 12) return false;
    if (d.day < 1 || d.day > DaysIn(d.year, d.month)) return false;
    return d.hour <= 23 && d.minute <= 59 && d.second <= 59;
}

}  // namespace

RecordDate RecordDate::Now() { return FromLocal(std::chrono::system_clock::now()); }

RecordDate RecordDate::FromLocal(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    RecordDate d;
    // tm counts years from 1900 and months from 0, so 2024 is held as 124 and March as 2.
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    return d;
}

std::optional<RecordDate> RecordDate::Parse(std::string_view text) {
    // dd/MM/yyyy HH:mm:ss
    constexpr size_t kLength = 19;
    if (text.size() != kLength) return std::nullopt;
    if (text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto day = Digits(text, 0, 2);
    const auto month = Digits(text, 3, 2);
    const auto year = Digits(text, 6, 4);
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    const auto second = Digits(text, 17, 2);
    if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
    RecordDate d{*year, *month, *day, *hour, *minute, *second};
    if (!IsValid(d)) return std::nullopt;
    return d;
}

std::string RecordDate::Format() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", day, month, year, hour, minute, second);
    return buffer;
}

std::chrono::system_clock::time_point RecordDate::ToTimePoint() const {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value asks mktime to work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}
