/*
 * Declares painters that each return one finished scenery image by value.
 */
#pragma once
#include "Assets/art/Paint.h"

namespace Assets::art {

Image DrawFieldBackground();
Image DrawFieldFrame();
Image DrawLevelBackdrop();
Image DrawStartBackdrop();
Image DrawTitleLogo();

}  // namespace Assets::art
