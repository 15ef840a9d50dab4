#pragma once
// The game's files in the data folder. Each name starts with "/" and is
// appended to the folder's path as it stands.
//
// A user id comes from the sign-in service and ends up in a file name, so it
// is checked first: letters, digits, "-" and "_" only, at most 128 of them.
// Anything else ("../", "/", a NUL) would let a remote value choose a path.
#include <optional>
#include <string>
#include <string_view>

class SaveFileNames {
public:
    static constexpr std::string_view kSignedOutSave = "/SaveData_00000000000000000000";
    static constexpr std::string_view kUserSavePrefix = "/SaveData_";
    static constexpr std::string_view kUserDataPrefix = "/UserData_";
    // The signed-out player's own record beside the signed-out save: it keeps
    // their best score (the name and photo stay empty).
    static constexpr std::string_view kSignedOutData = "/UserData_00000000000000000000";
    // A lost level whose deletion the cloud has not confirmed yet: holds the
    // record date text of the deletion, so the next online profile load can
    // send it and let it beat the older cloud save.
    static constexpr std::string_view kUnsentDeletionPrefix = "/SaveDeleted_";
    // Proofs of the player's runs the service has not got yet (JSON), so a
    // lost level, which deletes the save, does not take its proof with it.
    static constexpr std::string_view kUnsentProofsPrefix = "/UnsentProofs_";
    static constexpr std::string_view kFirstRun = "/FirstRun";
    // What the first-run marker holds; only its existence is ever tested.
    static constexpr std::string_view kFirstRunContent = "0000-0000-0000-00000000";

    static std::string SignedOutSave(std::string_view dataFolder);
    static std::string SignedOutData(std::string_view dataFolder);
    static std::string FirstRun(std::string_view dataFolder);
    // None when the user id is not safe in a file name.
    static std::optional<std::string> UserSave(std::string_view dataFolder, std::string_view userId);
    static std::optional<std::string> UserData(std::string_view dataFolder, std::string_view userId);
    static std::optional<std::string> UnsentDeletion(std::string_view dataFolder, std::string_view userId);
    static std::optional<std::string> UnsentProofs(std::string_view dataFolder, std::string_view userId);

    // A file name (no folder) the game itself writes in the data folder:
    // its saves, user data, markers, preferences and review answer, and the
    // ".damaged" copies it keeps aside. Used to tell our own left-overs from
    // anything else a player keeps in a folder they chose.
    static bool IsGameFile(std::string_view name);

    // The twenty zeros of the signed-out save are refused too: that id would
    // make a user's files and the signed-out files one file.
    static bool IsSafeUserId(std::string_view userId);
};
