# A configuration whose lines end in lone carriage returns reads as one
# line that names every keyword: each keyword takes its second word,
# "./nodelistnodescan", as the nodelist, and that dated copy does not exist.
printf '%b' 'nodelist ./nodelist\rnodescan ibn ina\rdomainname @fidonet\r' \
  'binkdout ./nodes.inc\ritrackroutingfile ./routes.txt\rdefault_zone 2\r' > nodemill.cfg
