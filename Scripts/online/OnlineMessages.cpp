#include "Scripts/online/OnlineMessages.h"

#include "platform/services/AuthError.h"

namespace OnlineMessages {

namespace ae = services::auth_error;

std::string LoginFailure(int code) {
    switch (code) {
        case ae::kInvalidEmail: return "Invalid email!";
        case ae::kWrongPassword: return "Wrong password!";
        case ae::kUserNotFound: return "Account does not exist!";
        case ae::kMissingEmail: return "Missing email!";
        case ae::kMissingPassword: return "Missing password!";
        default: return "Login Failed! Please check your connection and try again.";
    }
}

std::string RegisterFailure(int code) {
    switch (code) {
        case ae::kEmailAlreadyInUse: return "Email Already In Use!";
        case ae::kWeakPassword: return "Weak password!";
        case ae::kMissingEmail: return "Missing email!";
        case ae::kMissingPassword: return "Missing password!";
        default: return "Register failed! Please check your connection and try again.";
    }
}

std::string SocialLoginFailure(int code) {
    switch (code) {
        case ae::kInvalidEmail: return "Invalid email";
        case ae::kWrongPassword: return "Wrong password";
        case ae::kUserNotFound: return "Account does not exist";
        case ae::kMissingEmail: return "Missing email";
        case ae::kMissingPassword: return "Missing password";
        default: return "Login Failed";
    }
}

std::string ResetFailure(const std::string& fullText) {
    if (fullText.find(kBadAddressPhrase) != std::string::npos) return kResetBadAddress;
    if (fullText.find(kNoUserPhrase) != std::string::npos) return kResetNoUser;
    return kResetOtherPrefix + fullText;
}

std::string ResetCodeFailure(int code, const std::string& fullText) {
    switch (code) {
        case ae::kInvalidCredential: return "This code is wrong, used or expired. Please ask for a new e-mail.";
        case ae::kWeakPassword: return "Weak password!";
        case ae::kMissingPassword: return "Please enter your new password!";
        default: return "Setting the new password encountered an error: " + fullText;
    }
}

}  // namespace OnlineMessages
