#pragma once
// Keeps the curtain canvas for as long as the app runs.
#include "Scripts/level_screen/KeptObject.h"

class CurtainsCanvasDontDestroyOnLoad : public KeptObject<CurtainsCanvasDontDestroyOnLoad> {};
