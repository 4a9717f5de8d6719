// The one place that picks the coroutine header: <coroutine> on g++, <experimental/coroutine> on
// clang 14 with libc++ 14 (the web toolchain), which has no std <coroutine> yet.
#pragma once

#if defined(__clang__) && defined(_LIBCPP_VERSION) && __clang_major__ < 15
#include <experimental/coroutine>
namespace coro = std::experimental;
#else
#include <coroutine>
namespace coro = std;
#endif
