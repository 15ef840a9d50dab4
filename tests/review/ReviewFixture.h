#pragma once
// One launch of the app as far as the review prompt sees it: an engine, the
// preference store and the files on a scratch data folder, an event system
// for clicking the desktop prompt.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Scenes/ReviewSetup.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/services/review/FakeReviewService.h"
#include "tests/support/TempFolder.h"

namespace reviewtest {

constexpr float kDt = 1.0f / 60;

class Launch {
public:
    Launch(const testsupport::TempFolder& folder, std::optional<int32_t> storedCount)
        : files(engine::SilentLogSink()),
          prefs(files, folder.File(std::string(engine::Preferences::kFileName)), engine::SilentLogSink()) {
        if (storedCount) prefs.SetInt(PreferenceKeys::kLaunchCount, *storedCount);
        e.CreateObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) e.Step(kDt);
    }
    // Presses and lets go over the middle of the named widget.
    bool Click(const std::string& name) {
        engine::GameObject* o = e.Find(name);
        if (!o) return false;
        const engine::ui::Rect r = o->GetComponent<engine::ui::RectTransform>()->CanvasRect();
        ClickAt(r.x + r.width / 2, r.y + r.height / 2);
        return true;
    }
    void ClickAt(float x, float y) {
        e.input().SetPointer(x, y, true);
        Step();
        e.input().SetPointer(x, y, false);
        Step();
    }

    engine::Files files;
    engine::Preferences prefs;
    engine::Engine e;
};

}  // namespace reviewtest
