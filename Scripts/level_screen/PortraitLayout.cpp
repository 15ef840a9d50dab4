/*
 * Turns the window's shape into a zoom and a set of heights, then moves the items and the camera
 * to match. Update runs FitFor when the view or the number of items changes, keeps the result in
 * fit_ and hands it to Arrange and SetCamera. A camera that appears later is set from the stored
 * fit_, with no new lay-out.
 */
#include "Scripts/level_screen/PortraitLayout.h"

#include <algorithm>

#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace {
constexpr float kCanvasW = engine::ui::Canvas::kWidth;
constexpr float kCanvasH = engine::ui::Canvas::kHeight;
}  // namespace

PortraitLayout::Fit PortraitLayout::FitFor(const engine::ui::Rect& view, const Metrics& m) {
    Fit fit;
    fit.fieldCentreY = kCanvasH / 2 + m.cameraY * m.unitsPerWorldUnit;
    const float fixed = m.topBand + m.nextCaption + m.gapUnderField + m.underField + m.bottomBand;
    const float grows = (m.nextTop + m.fieldHalfHeight) * m.unitsPerWorldUnit;  // next pill's top to the field's bottom
    // Guards the division below; the fit returned keeps zoom 1 and the built field centre.
    if (grows <= 0) return fit;
    // With the default metrics fixed is 360 and grows 748, so portrait begins at a view height of
    // 1108; a height of 1200 gives 840 / 748, about 1.12.
    const float zoom = (view.height - fixed) / grows;
    // Only where the whole stack fits at the built size or larger: a window
    // a little taller than the canvas keeps the built layout, and its
    // backdrop reaches the edges.
    if (zoom < 1) return fit;
    fit.portrait = true;
    fit.zoom = std::min(zoom, m.maxZoom);
    const float stack = m.nextCaption + grows * fit.zoom + m.gapUnderField + m.underField;
    // At a height of 1400 the zoom stops at 1.2, the stack is 1047.6 and 142.4 is spare, so the
    // row starts 71.2 lower. Below the largest zoom this is zero but for rounding.
    const float spare = view.height - m.topBand - m.bottomBand - stack;  // beyond the largest zoom: shared above and below
    fit.nextRowTop = view.y + m.topBand + spare / 2;
    fit.fieldCentreY = fit.nextRowTop + m.nextCaption + m.nextTop * m.unitsPerWorldUnit * fit.zoom;
    fit.underFieldTop = fit.fieldCentreY + m.fieldHalfHeight * m.unitsPerWorldUnit * fit.zoom + m.gapUnderField;
    return fit;
}

engine::Vector2 PortraitLayout::CanvasPoint(const Fit& fit, const Metrics& m, float worldX, float worldY) {
    const float perUnit = m.unitsPerWorldUnit * fit.zoom;
    // World y grows upward and canvas y downward, hence the minus.
    return {kCanvasW / 2 + worldX * perUnit, fit.fieldCentreY - worldY * perUnit};
}

void PortraitLayout::SetCamera(engine::Camera& camera) const {
    const float perUnit = metrics.unitsPerWorldUnit * fit_.zoom;
    // A smaller half height shows less of the world, so the field looks larger: 12 at zoom 1.2
    // becomes 10.
    camera.orthographicSize = metrics.orthographicSize / fit_.zoom;
    engine::Vector3 at = camera.gameObject().transform().localPosition;
    // Solves CanvasPoint's mapping for the camera: world y 0 then lands on fieldCentreY.
    at.y = (fit_.fieldCentreY - kCanvasH / 2) / perUnit;
    camera.gameObject().transform().localPosition = at;
}

void PortraitLayout::Arrange(const Fit& fit) {
    applied_.resize(items.size(), {0, 0});
    const float perUnit = metrics.unitsPerWorldUnit * fit.zoom;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        engine::GameObject* obj = item.object.get();
        if (!obj) continue;
        const float rowTop = item.place == Place::BesideNext ? fit.nextRowTop : fit.underFieldTop;
        if (item.world) {
            engine::Vector3& at = obj->transform().localPosition;
            if (!fit.portrait) {
                at.x = item.built.x;
                at.y = item.built.y;
                continue;
            }
            engine::Vector3 parent{0, 0, 0};
            // The target is a world position, so the parent's is taken off to get a local one;
            // this holds for a parent without rotation or scale.
            if (const engine::GameObject* p = obj->transform().parent()) parent = p->transform().position();
            at.x = (item.target.x - kCanvasW / 2) / perUnit - parent.x;
            at.y = (fit.fieldCentreY - (rowTop + item.target.y)) / perUnit - parent.y;
            continue;
        }
        engine::Vector2 shift{0, 0};
        if (fit.portrait) {
            switch (item.place) {
                case Place::Top: shift = {0, laidOutFor_.y}; break;
                case Place::Bottom: shift = {0, laidOutFor_.bottom() - kCanvasH}; break;
                case Place::BesideNext:
                case Place::UnderField: shift = {item.target.x - item.built.x, rowTop + item.target.y - item.built.y}; break;
            }
        }
        // Only the change since the last lay-out is added, so repeated calls do not pile up: a
        // shift going from 30 to 50 moves the widget by 20.
        const engine::Vector2 delta{shift.x - applied_[i].x, shift.y - applied_[i].y};
        applied_[i] = shift;
        if (delta.x == 0 && delta.y == 0) continue;
        if (auto* rect = obj->GetComponent<engine::ui::RectTransform>()) {
            rect->anchoredPosition.x += delta.x;
            rect->anchoredPosition.y += delta.y;
        }
    }
}

void PortraitLayout::Update() {
    const engine::ui::Rect& view = engine().viewArea();
    // Unseen, the view never changes after this first lay-out; the one that
    // gives each level's camera its zoom goes on.
    if (!drivesCamera && !engine().lookUpdates()) StopUpdates();
    // The size test forces the first lay-out of a filled list even when the view equals
    // laidOutFor_'s starting value.
    if (!(view == laidOutFor_ && applied_.size() == items.size())) {
        // Set before Arrange, which reads it for the Top and Bottom shifts.
        laidOutFor_ = view;
        fit_ = FitFor(view, metrics);
        Arrange(fit_);
        if (engine::Camera* camera = camera_.get()) SetCamera(*camera);
    }
    if (!drivesCamera || camera_.get()) return;
    // Every level brings its own camera: the first frame that has one sets it.
    if (engine::Camera* camera = engine::Camera::main(engine())) {
        camera_ = camera;
        SetCamera(*camera);
    }
}
