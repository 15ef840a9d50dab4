#pragma once
// Writes each message as a standard e-mail file (.eml) into a folder: the
// default when no relay is configured. Files appear whole or not at all.
#include <filesystem>

#include "cloud/Clock.h"
#include "cloud/mail/Mailer.h"

namespace cloud {

class OutboxMailer final : public Mailer {
public:
    OutboxMailer(std::filesystem::path folder, const Clock& clock);
    std::optional<std::string> Send(const MailMessage& m) override;

private:
    std::filesystem::path folder_;
    const Clock& clock_;
};

}  // namespace cloud
