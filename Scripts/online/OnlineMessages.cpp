/*
 * Turns failures of the sign-in service into the texts the dialogs show. Most functions choose by
 * error code and fall back to a general text for codes they do not list. Where a code is too
 * coarse, or no code is passed, they search the service's own text for a phrase, and the
 * assertions below tie those phrases to the service's constants at build time.
 */
#include "Scripts/online/OnlineMessages.h"

#include <charconv>
#include <optional>

#include "platform/services/AuthError.h"
#include "wire/TextHas.h"

namespace OnlineMessages {

namespace ae = services::auth_error;

// The reset messages are picked by phrases of the service's texts: a text
// reworded on the service's side stops the build here, not the message.
static_assert(wire::TextHas(ae::kInvalidEmailText, kBadAddressPhrase), "the bad-address phrase left the service's text");
static_assert(wire::TextHas(ae::kUserNotFoundText, kNoUserPhrase), "the no-user phrase left the service's text");
static_assert(wire::TextHas(ae::kIdentityTakenText, kIdentityTakenPhrase),
              "the taken-identity phrase left the service's text");

namespace {

// "... Try again in 12 minutes." in the service's text; none when it has no number.
std::optional<long> MinutesToWait(const std::string& text) {
    static const std::string kMarker = "Try again in ";
    const size_t at = text.find(kMarker);
    if (at == std::string::npos) return std::nullopt;
    long minutes = 0;
    // Parsing starts right behind the marker and stops at the first non-digit: for "Try again in
    // 12 minutes." it reads 12 and ends at the space.
    const char* begin = text.data() + at + kMarker.size();
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), minutes);
    // from_chars reports text without a leading number and values too large for a long; it does
    // accept a minus sign, so zero and negative waits are refused separately.
    if (ec != std::errc() || end == begin || minutes <= 0) return std::nullopt;
    return minutes;
}

}  // namespace

std::string LoginFailure(int code, const std::string& fullText) {
    // Handled before the switch because only this code needs the full text: a wait of 12 gives "in
    // 12 minutes.", 1 gives "in 1 minute.", and the default empty text gives "later".
    if (code == ae::kTooManyRequests) {
        const std::optional<long> minutes = MinutesToWait(fullText);
        if (!minutes) return "Too many attempts! Please try again later.";
        return "Too many attempts! Please try again in " + std::to_string(*minutes) +
               (*minutes == 1 ? " minute." : " minutes.");
    }
    switch (code) {
        case ae::kInvalidEmail: return "Invalid email!";
        // One text for all three, whichever the service sends: the player is
        // not told whether an address has an account.
        case ae::kInvalidLoginCredentials:
        case ae::kWrongPassword:
        case ae::kUserNotFound: return kWrongEmailOrPassword;
        case ae::kMissingEmail: return "Missing email!";
        case ae::kMissingPassword: return "Missing password!";
        case ae::kUserDisabled: return kBarred;
        default: return "Login Failed! Please check your connection and try again.";
    }
}

std::string RegisterFailure(int code) {
    switch (code) {
        case ae::kInvalidEmail: return "Invalid email!";
        case ae::kEmailAlreadyInUse: return "Email Already In Use!";
        case ae::kWeakPassword: return "Weak password!";
        case ae::kMissingEmail: return "Missing email!";
        case ae::kMissingPassword: return "Missing password!";
        // Codes without a text of their own end here, so an unlisted one is also shown as a
        // connection problem.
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
        case ae::kUserDisabled: return kSocialBarred;
        // The provider's verified address belongs to an account made with a
        // password: the provider can only be added to it from inside.
        case ae::kEmailAlreadyInUse: return kSocialLinkFirst;
        default: return "Login Failed";
    }
}

std::string LinkFailure(int code, const std::string& fullText) {
    switch (code) {
        case ae::kInvalidCredential:
            // The service uses this one code for several refusals, so only the phrase in its text
            // shows that the identity is another player's.
            if (fullText.find(kIdentityTakenPhrase) != std::string::npos)
                return "This social account already belongs to another player.";
            return "This sign-in cannot be linked.";
        // These three all mean there is no usable sign-in to link to, so they share one request to
        // sign in again.
        case ae::kInvalidUserToken:
        case ae::kUserTokenExpired:
        case ae::kNoSignedInUser: return "Please sign in again to link a social sign-in.";
        case ae::kUserDisabled: return kBarred;
        default: return "Linking failed! Please check your connection and try again.";
    }
}

// No code is passed here, so the text alone decides; anything without a known phrase, an empty
// text included, gives kResetFailed.
std::string ResetFailure(const std::string& fullText) {
    if (fullText.find(kBadAddressPhrase) != std::string::npos) return kResetBadAddress;
    if (fullText.find(kNoUserPhrase) != std::string::npos) return kResetNoUser;
    return kResetFailed;
}

std::string ResetCodeFailure(int code, const std::string& fullText) {
    switch (code) {
        case ae::kInvalidCredential: return "This code is wrong, used or expired. Please ask for a new e-mail.";
        case ae::kWeakPassword: return "Weak password!";
        case ae::kMissingPassword: return "Please enter your new password!";
        // Unlike ResetFailure, this passes the service's own words on to the player, so an
        // unlisted code remains recognisable.
        default: return "Setting the new password encountered an error: " + fullText;
    }
}

}  // namespace OnlineMessages
