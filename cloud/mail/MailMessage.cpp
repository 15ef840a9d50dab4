/*
 * Turns a MailMessage into the text of a mail: header lines, an empty line, then the body. Line
 * breaks are removed from header values but become CRLF in the body.
 */
#include "cloud/mail/MailMessage.h"

#include <ctime>

namespace cloud {
namespace {

// The time is UTC, which the fixed +0000 relies on; milliseconds are cut off, so 1999 gives second
// 1.
std::string RfcDate(int64_t nowMs) {
    std::time_t t = static_cast<std::time_t>(nowMs / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

std::string WithCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Every CR is dropped first, so a body that already has CRLF does not end up with two CRs.
        if (c == '\r') continue;
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

// Header values are ours or checked addresses; dropping line breaks anyway
// keeps a future caller from injecting headers.
std::string HeaderValue(const std::string& v) {
    std::string out;
    for (char c : v)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

std::string FormatMail(const MailMessage& m, int64_t nowMs, const std::string& messageId) {
    std::string out;
    out += "From: " + HeaderValue(m.from) + "\r\n";
    out += "To: " + HeaderValue(m.to) + "\r\n";
    out += "Subject: " + HeaderValue(m.subject) + "\r\n";
    out += "Date: " + RfcDate(nowMs) + "\r\n";
    out += "Message-ID: <" + HeaderValue(messageId) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    out += WithCrlf(m.body);
    return out;
}

}  // namespace cloud
