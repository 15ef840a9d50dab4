// The scoreboard: the service's indexed answer (top ten and the player's own
// entry) turned into rows under the start screen's row container. A failed
// query keeps the old rows, and an empty list says it could not be loaded;
// either way the loading overlay ends.
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/online/ScoreElement.h"
#include "Scripts/online/ScoreboardRows.h"

void CloudManager::ScoreboardButton() { LoadScoreBoardData(); }

engine::RoutineHandle CloudManager::LoadScoreBoardData() { return StartRoutine(ScoreboardLoad()); }

engine::Routine CloudManager::ScoreboardLoad() {
    if (!services_ || !DBReference) {
        if (UIManagerScript* ui = online::StartScreen()) ui->EndLoading();
        co_return;
    }
    const uint64_t ticket = ++latest_.scoreboard;
    if (UIManagerScript* ui = online::StartScreen()) ui->ShowScoreboardState(UIManagerScript::ScoreboardState::Loading);
    // On a verified board the player's own claim waits in the record until its verdict.
    std::optional<int32_t> pending;
    if (user) {
        engine::Task<services::DataSnapshot> claim =
            DBReference->Child("users").Child(user->UserId).Child("HighScorePending").GetValue();
        co_await online::Completion(claim);
        if (ticket != latest_.scoreboard) co_return;
        if (claim.Succeeded()) pending = ScoreboardRows::ParseScore(claim.Result());
    }
    engine::Task<services::ScoreboardResult> query =
        services_->Db().GetScoreboard("HighScore", ScoreboardRows::kTop, user ? user->UserId : "");
    co_await online::Completion(query);
    if (ticket != latest_.scoreboard) co_return;  // a later query builds the rows
    UIManagerScript* ui = online::StartScreen();
    if (!query.Succeeded()) {
        if (ui) {
            ui->ShowScoreboardState(UIManagerScript::ScoreboardState::Failed);
            ui->EndLoading();
        }
        co_return;
    }
    if (!ui) co_return;
    engine::GameObject* content = ui->scoreboardContent.get();
    if (content && ui->scoreElement && *ui->scoreElement) {
        for (engine::GameObject* row : content->transform().children()) engine().Destroy(row);
        std::optional<OwnProfile> own;
        if (user) own = OwnProfile{user->UserId, user->DisplayName, pending};
        for (const ScoreboardRow& row : ScoreboardRows::Build(query.Result(), own)) {
            engine::GameObject* made = engine().Instantiate(*ui->scoreElement, {0, 0, 0}, 0, content);
            ScoreElement* element = made ? made->GetComponent<ScoreElement>() : nullptr;
            if (!element && made) element = made->GetComponentInChildren<ScoreElement>(true);
            if (element) {
                element->NewScoreElement(row.username, row.points, row.number,
                                         row.placeholder ? _userMissingPhotoSprite : PhotoSpriteFor(row.photoText));
                if (row.pendingPoints) element->MarkPending(*row.pendingPoints);
            }
        }
    }
    ui->ShowScoreboardState(UIManagerScript::ScoreboardState::Loaded);
    ui->EndLoading();
}
