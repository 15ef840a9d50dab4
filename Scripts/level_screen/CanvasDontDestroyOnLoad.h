#pragma once
// Keeps a canvas of the level scene for the whole run of play.
#include "Scripts/level_screen/KeptObject.h"

class CanvasDontDestroyOnLoad : public KeptObject<CanvasDontDestroyOnLoad> {};
