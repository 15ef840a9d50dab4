/*
 * Signs players in and out, changes their accounts and tells listeners when the current user
 * changes. Sign-ins and sign-ups pass through SignIn, changes to an existing account through
 * Update. Both turn the body into text first, call the service inside a runner task, store the
 * session in the client, and publish the user with State::Set in the completion. Completions of
 * account changes compare user ids first, because the player may have signed out or switched
 * accounts while the call was under way.
 */
#include "platform/services/client/CloudAuthService.h"

#include "platform/services/client/OidcCredential.h"

#include "platform/services/AuthError.h"
#include "wire/AccountFields.h"

namespace services {
namespace {

namespace field = wire::account;

// Reads each field on its own: one that is missing or not a string becomes an empty string, so an
// incomplete answer gives a partly blank user and no exception.
AuthUser UserFrom(const nlohmann::json& j) {
    auto str = [&](const char* k) { return j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : ""; };
    return {str(field::kUid), str(field::kEmail), str(field::kDisplayName), str(field::kProviderId)};
}

engine::TaskError NoUser() { return {auth_error::kNoSignedInUser, "No user is signed in."}; }

// Strings the game typed may not be valid UTF-8; refuse them instead of sending garbage.
std::optional<std::string> DumpOrNull(const nlohmann::json& body) {
    try {
        // With its default settings dump() throws on a string that is not valid UTF-8; it does not
        // replace the bad bytes.
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Stores the user before any listener runs, so a listener that calls CurrentUser() sees the new
// value. Listeners take no arguments and have to read the state themselves.
void CloudAuthService::State::Set(std::optional<AuthUser> u) {
    // Only a new user clears the flag. Setting none leaves it alone, which lets the revocation
    // path raise it and then call Set(nullopt) without losing it.
    if (u) refused = false;
    user = std::move(u);
    // The copy also keeps a function alive while it runs, even if it removes itself. A listener
    // removed during the round is still called in that round, and one added waits for the next
    // Set.
    auto snapshot = listeners;  // a listener may add or remove listeners
    for (auto& [id, fn] : snapshot) fn();
}

CloudAuthService::CloudAuthService(ServiceClient& client, RequestRunner& runner)
    : client_(client), runner_(runner), state_(std::make_shared<State>()) {
    // The user is written directly, not through Set: no listener can be registered before the
    // constructor ends.
    if (auto saved = client_.LoadSaved()) state_->user = saved->user;
    // A weak pointer, so a revocation callback kept by the client does not keep the state block
    // alive; once the block is gone the posted step does nothing.
    std::weak_ptr<State> weak = state_;
    client_.SetOnRevoked([this, weak] {
        runner_.PostToMain([weak] {
            // With no user left, for example after SignOut, a late revocation is ignored and does
            // not mark the session as refused.
            if (auto s = weak.lock(); s && s->user) {
                // Must come before Set, whose listeners may ask SessionRefused() to tell a refusal
                // from an ordinary sign-out.
                s->refused = true;
                s->Set(std::nullopt);
            }
        });
    });
}

// Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
// listener. The listener is not called on registration, only at the next Set.
int CloudAuthService::AddStateChangedListener(std::function<void()> listener) {
    int id = state_->nextId++;
    state_->listeners.emplace(id, std::move(listener));
    return id;
}

// Removing an unknown or already removed id does nothing.
void CloudAuthService::RemoveStateChangedListener(int id) { state_->listeners.erase(id); }

// The shared path of e-mail sign-in, credential sign-in and sign-up, which differ only in
// operation name, target and body. An error answer returns before StartSession and Set, so the
// current user stays as it was.
engine::Task<AuthUser> CloudAuthService::SignIn(const std::string& operation, const std::string& target,
                                                nlohmann::json body) {
    auto text = DumpOrNull(body);
    if (!text) return runner_.FailLater<AuthUser>({auth_error::kFailure, "Text is not valid UTF-8"});
    // The completion holds the state block itself and not this, so it can still run after the
    // service object is destroyed.
    auto state = state_;
    return runner_.Run<AuthUser>(operation, [this, target, text = *text, state]() {
        auto answer = ServiceClient::Parse(client_.Call({"POST", target, "", text}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<AuthUser>::Fail(*err);
        const auto& j = std::get<nlohmann::json>(answer);
        AuthUser user = UserFrom(j);
        // The session is stored before the user is published, so listeners that make an authorised
        // call on the change already find the new session in the client.
        client_.StartSession(user, j);
        return Completion<AuthUser>::Ok(user, [state, user] { state->Set(user); });
    });
}

engine::Task<AuthUser> CloudAuthService::SignInWithEmailAndPassword(const std::string& email,
                                                                    const std::string& password) {
    return SignIn("auth.signIn", "/v1/accounts:signInWithPassword", {{field::kEmail, email}, {field::kPassword, password}});
}

engine::Task<AuthUser> CloudAuthService::SignInWithCredential(const SocialCredential& credential) {
    // A provider's code travels in the token text; the service exchanges it.
    if (auto oidc = OidcCredential::FromTokenText(credential.accessToken))
        return SignIn("auth.signInWithCredential", "/v1/accounts:signInWithIdp",
                      {{"provider", oidc->provider}, {"code", oidc->code}, {"codeVerifier", oidc->codeVerifier},
                       {"redirectUri", oidc->redirectUri}, {"nonce", oidc->nonce}});
    // Token text that does not parse as an OIDC credential goes out unchanged as a provider token.
    // The path is the same for both forms; only the body's fields differ.
    return SignIn("auth.signInWithCredential", "/v1/accounts:signInWithIdp", {{field::kProviderToken, credential.accessToken}});
}

// The answer is a new session of the same account, kept as the current one.
engine::Task<engine::Unit> CloudAuthService::LinkCredential(const SocialCredential& credential) {
    // Other tokens are refused here, before any request is made.
    auto oidc = OidcCredential::FromTokenText(credential.accessToken);
    if (!oidc)
        return runner_.FailLater<engine::Unit>({auth_error::kInvalidCredential, "Only a provider's sign-in can be linked"});
    // Goes through Update and not SignIn, so a signed-in user is required and the user id is
    // compared on completion. The link field sets this body apart from a plain sign-in to the same
    // path.
    return Update("auth.linkCredential",
                  {{"provider", oidc->provider}, {"code", oidc->code}, {"codeVerifier", oidc->codeVerifier},
                   {"redirectUri", oidc->redirectUri}, {"nonce", oidc->nonce}, {"link", true}},
                  "/v1/accounts:signInWithIdp");
}

engine::Task<AuthUser> CloudAuthService::CreateUserWithEmailAndPassword(const std::string& email,
                                                                        const std::string& password) {
    return SignIn("auth.createUser", "/v1/accounts:signUp", {{field::kEmail, email}, {field::kPassword, password}});
}

// The shared path of the profile changes and of linking. With no user, or with text that cannot be
// encoded, it fails through the runner and nothing is sent.
engine::Task<engine::Unit> CloudAuthService::Update(const std::string& operation, nlohmann::json body,
                                                  const std::string& target) {
    if (!state_->user) return runner_.FailLater<engine::Unit>(NoUser());
    auto text = DumpOrNull(body);
    if (!text) return runner_.FailLater<engine::Unit>({auth_error::kFailure, "Text is not valid UTF-8"});
    auto state = state_;
    // The id is copied now because the user may differ by the time the answer arrives.
    const std::string uid = state_->user->userId;
    return runner_.Run<engine::Unit>(operation, [this, target, text = *text, state, uid]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"POST", target, "", text}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<engine::Unit>::Fail(*err);
        const auto& j = std::get<nlohmann::json>(answer);
        AuthUser user = UserFrom(j);
        // A new e-mail or password ends the old session; the answer carries the new one.
        if (j.contains(field::kRefreshToken)) client_.StartSession(user, j);
        else client_.UpdateSavedUser(user);
        // If "u1" asks for a change and signs out before the completion runs, state->user is empty
        // and Set is skipped; otherwise the late answer would sign "u1" back in on screen.
        return Completion<engine::Unit>::Ok({}, [state, user, uid] {
            if (state->user && state->user->userId == uid) state->Set(user);
        });
    });
}

engine::Task<engine::Unit> CloudAuthService::UpdateDisplayName(const std::string& displayName) {
    return Update("auth.updateDisplayName", {{field::kDisplayName, displayName}});
}

engine::Task<engine::Unit> CloudAuthService::UpdateEmail(const std::string& email) {
    return Update("auth.updateEmail", {{field::kEmail, email}});
}

engine::Task<engine::Unit> CloudAuthService::UpdatePassword(const std::string& password) {
    return Update("auth.updatePassword", {{field::kPassword, password}});
}

// The local session ends only after the service has accepted the deletion, so a failed call leaves
// the player signed in. The completion clears the user only if it is still the deleted one.
engine::Task<engine::Unit> CloudAuthService::DeleteUser() {
    if (!state_->user) return runner_.FailLater<engine::Unit>(NoUser());
    auto state = state_;
    const std::string uid = state_->user->userId;
    return runner_.Run<engine::Unit>("auth.deleteUser", [this, state, uid]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"POST", "/v1/accounts:delete", "", "{}"}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<engine::Unit>::Fail(*err);
        client_.EndSession();
        return Completion<engine::Unit>::Ok({}, [state, uid] {
            if (state->user && state->user->userId == uid) state->Set(std::nullopt);
        });
    });
}

// Needs no signed-in user and changes no local state.
engine::Task<engine::Unit> CloudAuthService::SendPasswordResetEmail(const std::string& email) {
    auto text = DumpOrNull({{field::kEmail, email}});
    // The address is the only text in this body, so bad UTF-8 can be reported as an invalid e-mail
    // and not as a general failure.
    if (!text) return runner_.FailLater<engine::Unit>({auth_error::kInvalidEmail, auth_error::kInvalidEmailText});
    return runner_.Run<engine::Unit>("auth.sendPasswordReset", [this, text = *text]() {
        auto answer = ServiceClient::Parse(client_.Call({"POST", "/v1/accounts:sendPasswordReset", "", text}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<engine::Unit>::Fail(*err);
        return Completion<engine::Unit>::Ok({});
    });
}

// Does not sign the player in: the answer's content is dropped, and a sign-in with the new
// password is a separate call.
engine::Task<engine::Unit> CloudAuthService::ConfirmPasswordReset(const std::string& code,
                                                                  const std::string& newPassword) {
    auto text = DumpOrNull({{field::kCode, code}, {field::kNewPassword, newPassword}});
    if (!text) return runner_.FailLater<engine::Unit>({auth_error::kFailure, "Text is not valid UTF-8"});
    return runner_.Run<engine::Unit>("auth.confirmPasswordReset", [this, text = *text]() {
        auto answer = ServiceClient::Parse(client_.Call({"POST", "/v1/accounts:resetPassword", "", text}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<engine::Unit>::Fail(*err);
        return Completion<engine::Unit>::Ok({});
    });
}

void CloudAuthService::SignOut() {
    // Forgotten here first, then the service is told to end the session so a
    // copied refresh token dies with it. That call may fail (offline, a
    // service that is down): this device is signed out all the same.
    if (auto ended = client_.EndSession(); ended && !ended->refreshToken.empty()) {
        if (auto text = DumpOrNull({{field::kRefreshToken, ended->refreshToken}})) {
            // The id token is copied from the ended session and passed by hand, since the client
            // no longer holds a session for AuthedCall to use.
            runner_.Run<engine::Unit>("auth.signOut", [this, text = *text, id = ended->idToken]() {
                // The answer is ignored on purpose; the task reports success either way.
                client_.Call({"POST", "/v1/accounts:signOut", id, text});
                return Completion<engine::Unit>::Ok({});
            });
        }
    }
    // The session has been ended above even when there is no user; only the notification is
    // skipped, as nothing changed for listeners.
    if (!state_->user) return;
    auto state = state_;
    // Listeners are told later from the main loop, not from inside SignOut, so a caller is not
    // re-entered by its own listeners.
    runner_.PostToMain([state] { state->Set(std::nullopt); });
    // The game reads CurrentUser() right after signing out; it is none at once.
    state_->user.reset();
}

}  // namespace services
