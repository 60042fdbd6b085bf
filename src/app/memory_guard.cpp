#include "app/memory_guard.h"

#include "app/run.h"
#include "platform/platform.h"
#include "text/messages.h"

void stop_for_lack_of_memory() {
  // The message is a constant: printing it needs no memory.
  platform::write_stderr(message::out_of_memory);
  platform::end_process_now(exit_incomplete);
}
