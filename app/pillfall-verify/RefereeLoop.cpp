/*
 * Runs many two-sided matches at once from a stream of JSON lines, keeping one referee for each
 * open match in a map under the number in `m`. Each line is checked before it touches a match, and
 * a bad one leaves the matches as they were. An open line builds the referee; feed and forfeit
 * lines go to it and collect the messages it answers with, which are printed before the next line
 * is read. A match stays in the map, finished or not, until its close line or the end of the
 * input.
 */
#include "app/pillfall-verify/RefereeLoop.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "runner/VersusReferee.h"
#include "wire/VersusFields.h"
#include "wire/VersusParser.h"

namespace verify {
namespace {

namespace wv = wire::versus;
using nlohmann::json;

// More matches than one process is given by the service: the rest is refused.
constexpr size_t kMaxMatches = 20000;
constexpr size_t kMaxLine = 4096;

// A number written as 3.0 is refused, since JSON reads it as a floating one. `out` is written
// before the range check, so after a false answer it can hold a value out of range and must not be
// used.
bool Whole(const json& j, const char* key, int64_t lo, int64_t hi, int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<int64_t>();
    return out >= lo && out <= hi;
}

void Note(const std::string& why) { std::fprintf(stderr, "pillfall-verify: referee: %s\n", why.c_str()); }

}  // namespace

int RefereeLoop() {
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
    std::map<uint64_t, std::unique_ptr<runner::VersusReferee>> matches;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.size() > kMaxLine) {
            Note("a line of " + std::to_string(line.size()) + " bytes");
            continue;
        }
        // With exceptions turned off, broken JSON gives a discarded value. That is not an object,
        // so the test below turns it away as well.
        const json j = json::parse(line, nullptr, false);
        // `op` and `m` may be read with [] only once they are known to be there, as j is const and
        // cannot add a missing key. A negative `m` fails the unsigned test.
        if (!j.is_object() || !j.contains("op") || !j["op"].is_string() || !j.contains("m") ||
            !j["m"].is_number_unsigned()) {
            Note("not a referee line");
            continue;
        }
        const std::string op = j["op"].get<std::string>();
        const uint64_t key = j["m"].get<uint64_t>();
        std::vector<runner::VersusReferee::Out> out;
        if (op == "open") {
            int64_t level = 0, speed = 0;
            auto seed = j.find("seed");
            auto six = j.find("six");
            // A key that is already open is refused, and its running match goes on untouched. The
            // limit counts matches not yet closed, so a close line makes room for another.
            if (matches.count(key) || matches.size() >= kMaxMatches || seed == j.end() || !seed->is_number_unsigned() ||
                seed->get<uint64_t>() > wv::kMaxSeed || !Whole(j, "level", 0, wv::kMaxLevel, level) ||
                !Whole(j, "speed", wv::kMinSpeed, wv::kMaxSpeed, speed) || six == j.end() || !six->is_boolean()) {
                Note("cannot open match " + std::to_string(key));
                continue;
            }
            runner::RefereeOptions o;
            o.seed = seed->get<uint64_t>();
            o.level = static_cast<int>(level);
            o.speed = static_cast<int>(speed);
            o.sixColours = six->get<bool>();
            int64_t bound = wv::kAttackBoundFrames;
            // Without `bound` the default stands; one that is present but out of range refuses the
            // match rather than falling back to the default.
            if (j.contains("bound") && !Whole(j, "bound", 1, wv::kMaxFrame, bound)) {
                Note("cannot open match " + std::to_string(key) + ": a bad bound");
                continue;
            }
            o.attackBoundFrames = bound;
            matches[key] = std::make_unique<runner::VersusReferee>(o, resources);
            continue;
        }
        auto match = matches.find(key);
        if (match == matches.end()) continue;  // closed already: late lines are expected
        if (op == "close") {
            matches.erase(match);
            continue;
        }
        int64_t side = 0;
        if (!Whole(j, "s", 0, 1, side)) {
            Note("no side");
            continue;
        }
        if (op == "feed") {
            wv::Message m;
            auto text = j.find("msg");
            // Other kinds are skipped even when they parse, so the referee is fed only these
            // three.
            if (text == j.end() || !text->is_string() || !wv::Parse(text->get<std::string>(), wv::From::Game, m).ok() ||
                (m.kind != wv::Kind::Input && m.kind != wv::Kind::Reached && m.kind != wv::Kind::Applied)) {
                Note("not a stamped message");
                continue;
            }
            out = match->second->Feed(static_cast<int>(side), m);
        } else if (op == "forfeit") {
            auto reason = j.find("reason");
            out = match->second->Forfeit(static_cast<int>(side),
                                         reason != j.end() && reason->is_string() ? reason->get<std::string>() : "forfeit");
        } else {
            Note("unknown op");
            continue;
        }
        const bool ended = std::any_of(out.begin(), out.end(), [](const runner::VersusReferee::Out& o) {
            return o.message.kind == wv::Kind::Result;
        });
        // This line goes out ahead of the messages, so the reader has both fields before it sees
        // the result.
        if (ended) {
            // The fields the result was judged on, for the service's record of the match.
            std::cout << json{{"m", key}, {"fields", {match->second->FieldState(0), match->second->FieldState(1)}}}.dump()
                      << '\n';
        }
        for (runner::VersusReferee::Out& o : out) {
            o.message.number = 1;  // the service numbers what it sends on each connection
            std::cout << json{{"m", key}, {"to", o.to}, {"msg", wv::Text(o.message, wv::From::Service)}}.dump() << '\n';
        }
        // Hands the answers over before the loop blocks on its next read.
        std::cout << std::flush;
    }
    return 0;
}

}  // namespace verify
