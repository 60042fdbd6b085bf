# The binkd configuration is a named pipe that no program writes to.
mkfifo binkd.cfg
