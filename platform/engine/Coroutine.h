#pragma once
// The coroutine library under one name, engine::co: the standard <coroutine>
// where the library has it, else the <experimental/coroutine> that libc++
// before 14 ships (the browser build's), which clang 14 accepts for C++20
// coroutines as well.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::co
#endif
