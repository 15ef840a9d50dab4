#pragma once
// The local copy of a signed-in user's profile: four text members, in this
// order, as indented JSON through the save-text cipher.
#include <string>
#include <string_view>

#include "Scripts/persistence/Outcome.h"

class UserData {
public:
    std::string HighScore;  // decimal digits
    std::string UserName;
    std::string UserPhoto;  // standard Base64 of the JPEG bytes; empty: no photo
    std::string SaveDate;   // record date text (RecordDate) of the file's last write

    bool operator==(const UserData&) const = default;

    bool HasPhoto() const { return !UserPhoto.empty(); }

    std::string ToJson() const;
    // Takes members by name, ignores unknown ones; each of the four must be text.
    static Outcome<UserData> FromJson(std::string_view text);

    Outcome<std::string> ToSaveText(std::string_view password) const;
    static Outcome<UserData> FromSaveText(std::string_view saveText, std::string_view password);
};
