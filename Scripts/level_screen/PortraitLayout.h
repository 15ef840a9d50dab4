#pragma once
// The level in a window taller than the canvas (a phone held upright): the
// score and the buttons go up to the window's top, the touch pad down to its
// bottom, and the field, with the next pill above it, grows into the height
// between them. The level and speed stand left and right of the next pill,
// the virus counters in a grid under the field. A window too short for that
// at full size keeps the layout the scene built. Reapplied whenever the
// window changes shape.
//
// One instance lives on each kept object whose widgets (or world objects) it
// moves, so a reloaded level does not move them twice; the one that drives
// the camera sets every new level's camera as it appears.
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Rect.h"

class PortraitLayout : public engine::Component {
public:
    enum class Place {
        Top,         // moved up with the window's top edge
        Bottom,      // moved down with the window's bottom edge
        BesideNext,  // in the row of the next pill: `target` from the canvas's left and the row's top
        UnderField,  // in the band under the field: `target` from the canvas's left and the band's top
    };
    struct Item {
        engine::ObjectRef object;
        Place place = Place::Top;
        // Where the scene put it: a widget's top-left in canvas units, or a
        // world object's local position.
        engine::Vector2 built;
        // Beside the next pill or under the field: a widget's top-left, or
        // the centre of a world object, canvas units.
        engine::Vector2 target;
        bool world = false;
    };
    // What the level scene holds, in its own units.
    struct Metrics {
        float unitsPerWorldUnit = 40;   // canvas units per world unit at the built zoom
        float cameraY = 0.5f;           // the built camera: its centre
        float orthographicSize = 12;    // and half its height, world units
        float fieldHalfHeight = 8.4f;   // the field with its frame, about its centre (world 0, 0)
        float nextTop = 10.3f;          // the top of the next pill's box, world units above the field's centre
        float topBand = 92;             // the score and the buttons, from the window's top
        float nextCaption = 26;         // the caption over the next pill's box
        float gapUnderField = 12;
        float underField = 112;         // the band of counters under the field
        float bottomBand = 118;         // the touch pad, up from the window's bottom
        float maxZoom = 1.2f;           // beyond this the counters' grid runs into the level and speed
    };
    struct Fit {
        bool portrait = false;
        float zoom = 1;          // the field's size against the built layout
        float fieldCentreY = 0;  // canvas units
        float nextRowTop = 0;    // the next pill's caption
        float underFieldTop = 0;
    };

    std::vector<Item> items;
    Metrics metrics;
    bool drivesCamera = false;

    PortraitLayout() { needsStart_ = false; }

    static Fit FitFor(const engine::ui::Rect& view, const Metrics& m);
    // Where a world point shows on the canvas, with the camera set for `fit`.
    static engine::Vector2 CanvasPoint(const Fit& fit, const Metrics& m, float worldX, float worldY);

    // Every frame: compares the window's shape with the one last laid out
    // for, and gives a new level's camera the zoom.
    void Update() override;

private:
    void Arrange(const Fit& fit);
    void SetCamera(engine::Camera& camera) const;

    engine::ui::Rect laidOutFor_{0, 0, 540, 960};
    Fit fit_;
    std::vector<engine::Vector2> applied_;  // each widget's shift now
    engine::Ref<engine::Camera> camera_;
};
