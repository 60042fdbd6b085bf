// A reference to something callable, for a function that calls it many
// times while it runs, as a scan calls its sink once per entry: the call
// goes through one plain function pointer, without std::function's copy
// of the callable and its checks. It refers to a named callable, which
// must outlive it; a temporary one (a lambda written in the call) does not
// compile.
#pragma once

#include <type_traits>

template <typename Signature>
struct FunctionRef;

template <typename Result, typename... Args>
struct FunctionRef<Result(Args...)> {
  void* callable = nullptr;  // nullptr: refers to nothing, and must not be called
  Result (*call)(void* callable, Args... args) = nullptr;

  FunctionRef() = default;

  // Implicit, so that a callable is passed where a reference is taken.
  template <typename Callable,
            typename = std::enable_if_t<!std::is_same_v<std::remove_cv_t<Callable>, FunctionRef>>>
  FunctionRef(Callable& target)  // NOLINT(google-explicit-constructor)
      : callable(const_cast<void*>(static_cast<const void*>(&target))),
        call([](void* object, Args... args) -> Result {
          return (*static_cast<Callable*>(object))(args...);
        }) {}

  Result operator()(Args... args) const { return call(callable, args...); }

  explicit operator bool() const { return call != nullptr; }
};
