#pragma once

#include <exception>
#include <functional>

// The steps of a background task. Exceptions travel as std::exception_ptr, so a handler can rethrow
// and classify them by type on the UI thread.
using TAsyncStartProc = std::function<void(bool& AContinue)>;
using TAsyncProc = std::function<void()>;
using TAsyncTerminateProc = std::function<void(bool ASuccess)>;
using TAsyncExceptionHandleProc = std::function<void(const std::exception_ptr& AException)>;
using TAsyncInterceptExceptionHandleProc = std::function<void(const std::exception_ptr& AException, bool& AContinue)>;
