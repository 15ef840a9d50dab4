// The scoreboard: the service's indexed answer (top ten and the player's own
// entry) turned into rows under the start screen's row container. A failed
// query keeps the old rows, and an empty list says it could not be loaded;
// either way the loading overlay ends.
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/online/ScoreElement.h"
#include "Scripts/online/ScoreboardRows.h"

void CloudManager::ScoreboardButton() { LoadScoreBoardData(); }

void CloudManager::WatchBestRun(const std::string& uid) {
    if (latest_.watchLoading) return;  // one game at a time; the first Watch pressed is the one loading
    StartRoutine(WatchLoad(uid));
}

std::optional<proof::WatchedRun> CloudManager::TakeWatchRequest() {
    std::optional<proof::WatchedRun> run = std::move(watchRequest_);
    watchRequest_.reset();
    return run;
}

// The whole run (a long one in several answers), checked before the app plays any of it.
engine::Routine CloudManager::WatchLoad(std::string uid) {
    const auto tell = [](const std::string& line) {
        if (UIManagerScript* ui = online::StartScreen()) ui->ShowWatchNotice(line);
    };
    if (!services_) {
        tell(proof::WatchedRun::FailureText(engine::TaskError{1, "A network error: the game has no service"}));
        co_return;
    }
    latest_.watchLoading = true;
    const uint64_t ticket = ++latest_.watch;
    tell(UIManagerScript::kWatchLoadingText);
    services::BestRunProofs answer;
    std::string failure;
    for (int from = 1; failure.empty();) {
        engine::Task<services::BestRunProofs> page = services_->Db().GetBestRunProofs(uid, from);
        co_await online::Completion(page);
        if (ticket != latest_.watch) co_return;
        if (!page.Succeeded()) {
            failure = proof::WatchedRun::FailureText(page.Error());
        } else if (from == 1) {
            answer = page.Result();
        } else if (auto bad = proof::WatchedRun::Join(answer, page.Result())) {
            failure = proof::WatchedRun::FailureText(*bad);
        }
        if (!failure.empty() || answer.next == 0) break;
        from = answer.next;
    }
    latest_.watchLoading = false;
    if (failure.empty()) {
        auto checked = proof::WatchedRun::From(answer);
        if (auto* bad = std::get_if<std::string>(&checked)) failure = proof::WatchedRun::FailureText(*bad);
        else watchRequest_ = std::move(std::get<proof::WatchedRun>(checked));
    }
    tell(failure);
}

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
                element->OfferWatch(!row.placeholder && CanWatchRuns() ? row.key : "");
            }
        }
    }
    ui->ShowWatchColumn(CanWatchRuns());
    ui->ShowScoreboardState(UIManagerScript::ScoreboardState::Loaded);
    ui->EndLoading();
}
