// Feeds arbitrary messages to the match socket's reader: the first byte says
// which end sent them, the rest is split at newlines into messages taken in
// turn by one stream. A message the parser takes must read back the same from
// its own text, and a refused one must leave the stream where it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wire/VersusParser.h"
#include "wire/VersusStream.h"

using namespace wire::versus;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const From from = (data[0] & 1) ? From::Service : From::Game;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    VersusStream stream(from);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        Message m;
        if (!Parse(text, from, m).ok()) continue;
        Message back;
        const Verdict again = Parse(Text(m, from), from, back);
        // Written compactly the text can still grow a little (a whole rating gains ".0").
        if (again.fault != Fault::TooLarge && (!again.ok() || !(back == m))) std::abort();

        const int64_t number = stream.lastNumber();
        const int64_t covered = stream.covered();
        const int round = stream.round();
        if (!stream.Accept(m).ok() &&
            (stream.lastNumber() != number || stream.covered() != covered || stream.round() != round))
            std::abort();
    }
    return 0;
}
