#pragma once
// What the save controller asks of the game's online side, and nothing more:
// who is signed in (their saves are theirs), whether the game is connected,
// whether a save deletion is still on its way, and where the cloud copy of a
// save and a new best go. The online controller answers it; the scene that
// makes the save controller tells it where to ask.
#include <string>
#include <string_view>

class SaveServices {
public:
    virtual ~SaveServices() = default;
    // Whether a player is signed in, and their id (empty when nobody is).
    virtual bool SignedIn() const = 0;
    virtual std::string_view SignedInUserId() const = 0;
    // Whether the game counts as connected to its service.
    virtual bool Connected() const = 0;
    // The signed-in player's save is being deleted: no save counts as found meanwhile.
    virtual bool DeletingSave() const = 0;
    // Sends the enciphered save text to the signed-in player's cloud save.
    virtual void UpdateSaveGame(const std::string& cipherText) = 0;
    // A new best score of the signed-in player.
    virtual void UpdateHighScore(int score) = 0;
};
