# Loads the completion script named by ORVO_TEST_SCRIPT and prints what fish
# would offer for each command line given as an argument, each answer
# followed by a line "--".
source $ORVO_TEST_SCRIPT
for line in $argv
    complete -C "$line"
    printf '%s\n' --
end
