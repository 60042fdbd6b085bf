#include "app/memory_guard.h"

#include <new>

#include "text/messages.h"

int run_nodemill_within_memory(const std::vector<std::string>& arguments,
                               const RunEnvironment& env) {
  try {
    return run_nodemill(arguments, env);
  } catch (const std::bad_alloc&) {
    // The message is a constant: printing it needs no memory.
    env.console.err(message::out_of_memory);
    return exit_incomplete;
  }
}
