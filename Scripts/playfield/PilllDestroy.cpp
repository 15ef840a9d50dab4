/*
 * Polls its child count each frame and destroys its object at zero.
 */
#include "Scripts/playfield/PilllDestroy.h"

#include "platform/engine/Engine.h"

void PilllDestroy::Update() {
    if (transform().childCount() == 0) engine().Destroy(&gameObject());
}
