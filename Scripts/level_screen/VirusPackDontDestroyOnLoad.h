#pragma once
// Keeps the virus counters (tag "VirusPack") for the whole run of play.
#include "Scripts/level_screen/KeptObject.h"

class VirusPackDontDestroyOnLoad : public KeptObject<VirusPackDontDestroyOnLoad> {};
