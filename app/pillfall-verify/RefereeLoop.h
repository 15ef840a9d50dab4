#pragma once
// pillfall-verify --referee: the service's online matches, replayed. One JSON
// object a line on standard input, for the match `m`:
//   {"op":"open","m":M,"seed":S,"level":L,"speed":V,"six":B}
//   {"op":"feed","m":M,"s":SIDE,"msg":TEXT}     a side's stamped message, as the game sent it
//   {"op":"forfeit","m":M,"s":SIDE,"reason":TEXT}
//   {"op":"close","m":M}
// and one a line on standard output for each message the replay sends:
//   {"m":M,"to":SIDE or -1,"msg":TEXT}
// A line that is not one of these is skipped with a note on standard error.
namespace verify {

int RefereeLoop();

}  // namespace verify
