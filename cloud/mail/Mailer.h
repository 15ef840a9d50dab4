#pragma once
// Sends one message; the error text when it could not (never holds the body,
// which may carry a reset code).
#include <optional>
#include <string>

#include "cloud/mail/MailMessage.h"

namespace cloud {

class Mailer {
public:
    virtual ~Mailer() = default;
    virtual std::optional<std::string> Send(const MailMessage& m) = 0;
};

}  // namespace cloud
