# A named pipe with the highest day number, written this year, that no
# program writes to: opening it for reading in the ordinary way would wait
# for a writer forever.
mkfifo NODELIST.214
