#pragma once
// What the Versus dialog needs of online versus: find a match through the
// service and say how the search goes. The app provides it (the match's
// connection lives outside the menu's scene); the dialog and its wait only
// start, poll and cancel.
#include <string>

class VersusMatchmaker {
public:
    enum class State { Idle, Connecting, Waiting, Matched, Failed };
    struct Status {
        State state = State::Idle;
        std::string code;   // a friend room's code, once the service opened it
        std::string error;  // Failed: why, in a line for the player
    };

    virtual ~VersusMatchmaker() = default;
    // Starts looking: "" a quick match, "new" opens a friend room, else joins the room of that code.
    virtual void Begin(const std::string& room) = 0;
    // Once a frame while the player waits.
    virtual Status Poll() = 0;
    // The player gave up waiting: the search ends and nothing is left open.
    virtual void Cancel() = 0;
};
