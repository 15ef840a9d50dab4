#pragma once
// "NoData" stands where a save text would be and means: no saved game. It is
// recognised before any decryption and never handed to the cipher.
#include <string_view>

class NoSaveMarker {
public:
    static constexpr std::string_view kText = "NoData";

    static bool Is(std::string_view saveText) { return saveText == kText; }
    // What the resume check treats as nothing to resume: the marker or an empty text.
    static bool MeansNoSave(std::string_view saveText) { return saveText.empty() || Is(saveText); }
};
