/*
 * Declares the painters for the interface sprites. Each returns a new image by value; bool flags
 * and the two enums choose the state or symbol drawn.
 */
#pragma once
#include "Assets/art/Paint.h"

namespace Assets::art {

enum class ButtonLook { Normal, Hovered, Pressed, Disabled };

Image DrawPanel();
Image DrawButton(ButtonLook look);
Image DrawToggle(bool on);
Image DrawSliderTrack(bool filled);
Image DrawSliderKnob();
Image DrawInputField(bool focused);
Image DrawMusicIcon(bool on);
Image DrawSoundIcon(bool on);
enum class PadIcon { Left, Right, Down, Rotate };
Image DrawPadButton(PadIcon icon);
Image DrawPagerArrow(bool right);
Image DrawPreviewBox();

}  // namespace Assets::art
