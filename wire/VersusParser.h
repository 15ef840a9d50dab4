#pragma once
// Reads one message of the match socket from its text: the size first, then
// the JSON, the version, the kind (only those the sending end may send) and
// every field the kind carries, each of its type and in its range; a field
// the kind does not carry is refused too. Order across messages is
// VersusStream's business.
#include <string_view>

#include "wire/VersusFault.h"
#include "wire/VersusMessage.h"

namespace wire::versus {

// Fills `out` only when the verdict is good.
Verdict Parse(std::string_view text, From from, Message& out);

}  // namespace wire::versus
