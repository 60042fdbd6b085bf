// Nodemill: writes binkd node lines (and an itrack routing file) for the
// nodes of the newest FidoNet nodelist that publish an Internet host.
#include <new>
#include <string>
#include <vector>

#include "app/memory_guard.h"
#include "app/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::prepare_process();
  std::set_new_handler(stop_for_lack_of_memory);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  RunEnvironment env;
  env.console.out = platform::write_stdout;
  env.console.err = platform::write_stderr;
  env.list_directory = platform::list_directory;
  env.current_year = platform::current_local_year();
  env.files = platform::real_file_system();
  return run_nodemill(arguments, env);
}
