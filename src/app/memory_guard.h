// A run that runs out of memory ends in order, wherever it is: its message
// on standard error, its temporary files removed, the earlier output files
// kept, exit status 2, and what it printed before still reaches the
// console. It ends from the allocation that failed, without an exception,
// so that it ends alike where no exception could be made or passed on.
#pragma once

// The new-handler of the program: prints "FEHLER: nicht genug Speicher"
// and ends the process with exit_incomplete.
[[noreturn]] void stop_for_lack_of_memory();
