#pragma once
// Hands messages to an SMTP relay through libcurl.
#include "cloud/Clock.h"
#include "cloud/CloudOptions.h"
#include "cloud/mail/Mailer.h"

namespace cloud {

class SmtpMailer final : public Mailer {
public:
    SmtpMailer(SmtpOptions options, const Clock& clock);
    std::optional<std::string> Send(const MailMessage& m) override;

private:
    SmtpOptions options_;
    const Clock& clock_;
};

}  // namespace cloud
