#pragma once
#include <cstdint>
#include <string>

namespace cloud {

struct MailMessage {
    std::string from;
    std::string to;       // a checked address (no line breaks)
    std::string subject;  // our own text
    std::string body;     // plain text, lines ending in \n
};

// The message as a standard e-mail file (RFC 5322, CRLF line ends).
std::string FormatMail(const MailMessage& m, int64_t nowMs, const std::string& messageId);

}  // namespace cloud
