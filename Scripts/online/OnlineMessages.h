#pragma once
// Every text the online controller shows the player, by failure code where
// the service's code picks it. Kept in one place so the dialogs and the tests
// read the same words.
#include <string>

namespace OnlineMessages {

// E-mail sign-in, shown in the login dialog's warning. `fullText` is the
// service's failure text (it says how long a blocked sign-in must wait).
std::string LoginFailure(int code, const std::string& fullText = "");
// Registration, shown in the register dialog's warning.
std::string RegisterFailure(int code);
// Social-network sign-in: the same codes, shorter texts.
std::string SocialLoginFailure(int code);

// A failed e-mail sign-in, whether the password was wrong or no account has the address.
inline constexpr const char* kWrongEmailOrPassword = "Wrong e-mail or password";
inline constexpr const char* kMissingUsername = "Missing username!";
inline constexpr const char* kPasswordMismatch = "Password does not match!";
inline constexpr const char* kUsernameSetFailed = "Username Set Failed!";
// The operator has barred the account; in the login dialog and the social one.
inline constexpr const char* kBarred = "This account is barred!";
inline constexpr const char* kSocialBarred = "This account is barred";
inline constexpr const char* kSocialLinkFirst =
    "This e-mail has an account already: sign in with your password, then link this sign-in in its Account settings";
inline constexpr const char* kSocialInitError = "Social sign-in initialization error!";
inline constexpr const char* kSocialNoUser = "Error!";
// The service no longer accepts the sign-in kept on this device.
inline constexpr const char* kSignInAgain = "Please sign in again.";

// Account maintenance: what a cancelled request, a code-1 failure and any
// other failure (followed by its full text) say.
struct AccountTexts {
    const char* cancelled;
    const char* code1;
    const char* otherPrefix;
};
// A change of sign-in data refused because the sign-in is not recent.
inline constexpr const char* kSignInAgainForEmail = "Please sign in again to change your e-mail.";
inline constexpr const char* kSignInAgainForPassword = "Please sign in again to change your password.";
inline constexpr AccountTexts kChangeEmail{"E-mail update was canceled.",
                                           "E-mail update failed! Please check your connection and try again.",
                                           "E-mail update encountered an error: "};
inline constexpr AccountTexts kChangePassword{"Password update was canceled.",
                                              "Password update failed! Please check your connection and try again.",
                                              "Password update encountered an error: "};
inline constexpr AccountTexts kChangeUsername{"",
                                              "User name updating failed! Please check your connection and try again.",
                                              "User name updating encountered an error: "};
inline constexpr AccountTexts kDeleteAccount{"Deleting account was canceled.",
                                             "Acoount deleting failed! Please check your connection and try again.",
                                             "Acoount deleting encountered an error: "};

// The password-reset mail.
inline constexpr const char* kResetCancelled = "Sending e-mail was canceled.";
inline constexpr const char* kResetBadAddress = "E-mail address is incorrect, please enter correct e-mail address.";
inline constexpr const char* kResetNoUser = "There is no user with this e-mail in database, please register.";
// Any other failure: the transport's own words are long and technical, and
// the dialog has room for one short line, as the sign-in's failure says it.
inline constexpr const char* kResetFailed = "Sending e-mail failed! Please check your connection and try again.";
// Phrases of the sign-in service's own failure texts that pick the two messages above.
inline constexpr const char* kBadAddressPhrase = "address is badly formatted";
inline constexpr const char* kNoUserPhrase = "There is no user record corresponding to this identifier";
std::string ResetFailure(const std::string& fullText);
// Linking a provider's sign-in to the signed-in account, in the account
// settings' warning. `fullText` tells a provider account that is another
// player's from other refused credentials.
std::string LinkFailure(int code, const std::string& fullText);
inline constexpr const char* kIdentityTakenPhrase = "already belongs to another player";

// Setting the new password with the mail's code, shown in the sign-in warning.
std::string ResetCodeFailure(int code, const std::string& fullText);
inline constexpr const char* kResetCodeMissing = "Please enter the code from the mail.";

}  // namespace OnlineMessages
