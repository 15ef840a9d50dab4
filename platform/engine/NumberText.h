#pragma once
// The shortest decimal text that reads back as the same float: 7 gives "7",
// 15 "15", 7.5 "7.5", 0.1f "0.1". NaN and the infinities as printf spells them ("nan", "inf").
#include <string>

namespace engine {

std::string ShortestText(float value);

// The same through printf, for standard libraries without floating-point
// to_chars (the browser build's). Public so that tests hold it to to_chars.
std::string ShortestTextByPrintf(float value);

}  // namespace engine
